// Return and Enter press the button the keyboard is on, as Space does and as a dialog's
// buttons do on a Linux desktop, wherever the button lies: a push button outside a dialog,
// or one that is no dialog's default, would otherwise let the key pass. Text fields, the
// 3D view and choices that are checked keep the key as they take it now.
#pragma once

#include <QObject>

class ReturnPressesButton : public QObject {
    Q_OBJECT
public:
    // Watches every widget of the application while it lives.
    explicit ReturnPressesButton(QObject* parent = nullptr);
    ~ReturnPressesButton() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
