// A row of side-by-side choices of which exactly one is chosen: the format
// picker of the export dialog, its quality row and the unit row of the mesh
// import dialog. Choosing by click or keyboard emits the index.
#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(QStringList const& texts, int current, QWidget* parent = nullptr);

    int currentIndex() const { return group_.checkedId(); }
    // Chooses without emitting.
    void setCurrentIndex(int index);
    QAbstractButton* button(int index) const { return group_.button(index); }
    int count() const { return int(group_.buttons().size()); }

signals:
    void currentIndexChanged(int index);

private:
    QButtonGroup group_;
};
