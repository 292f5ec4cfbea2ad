// The colour panel's grid: a row of greys from white to black over rows of hues
// that brighten downwards, one 25-point cell per colour. A click picks the cell's
// colour; the picked colour's cell is outlined in white. Cells can be dragged
// away as colours. Painted as one widget.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <optional>
#include <vector>

class ColorGridPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCell = 25;

    // columns and rows (hue rows, under the grey row) are at least 2.
    ColorGridPicker(int columns, int rows, QWidget* parent = nullptr);

    // rows + 1 rows of columns colours: the greys, then the hues by brightness.
    static std::vector<std::vector<QColor>> colors(int columns, int rows);

    QColor selectedColor() const { return selected_; }
    void setSelectedColor(QColor const& color);
    QRect cellRect(int row, int column) const;
    QColor cellColor(int row, int column) const { return colors_[std::size_t(row)][std::size_t(column)]; }

    QSize sizeHint() const override;

signals:
    // A click on a cell: the bound colour becomes the cell's colour.
    void colorPicked(QColor const& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QColor> colorAt(QPoint at) const;

    std::vector<std::vector<QColor>> colors_;
    QColor selected_;
    std::optional<QPoint> pressedAt_;
};

// The same colour in both ways Qt can hold it.
bool sameColor(QColor const& a, QColor const& b);
