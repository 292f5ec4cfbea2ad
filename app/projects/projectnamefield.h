// The field a project's name is edited in: Return hands on a name that is not blank;
// a blank one, or Escape, puts back the name the field started with. Either way the
// field is left, so the next key goes where it belongs.
#pragma once

#include <QLineEdit>

class ProjectNameField : public QLineEdit {
    Q_OBJECT
public:
    explicit ProjectNameField(QWidget* parent = nullptr);

    // Shows the name, and keeps it as the one Escape or a blank name goes back to.
    void startEditing(QString const& name);

signals:
    void submitted(QString const& name);
    // After a submit, and after the edit was given up.
    void left();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void giveUp();

    QString started_;
};
