// A row of side-by-side choices of which exactly one is chosen: the format
// picker of the export dialog, its quality row and the unit row of the mesh
// import dialog. Choosing by click or keyboard emits the index. As a group of
// radio buttons does, the row is one Tab stop on the chosen segment, and the arrows
// choose the segment beside it.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keyboard on the row sits on the chosen segment.
    void keepFocusOnChosen();
    // The enabled segment step places from the chosen one; none past either end.
    QAbstractButton* beside(int step) const;

    QButtonGroup group_;
};
