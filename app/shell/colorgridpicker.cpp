/*
 * Shows a fixed table of colours as square cells and lets the user click or drag them. The table
 * is built once in the constructor; size, painting and hit testing all derive from it and kCell. A
 * left press stores its point, and the gesture then becomes either a drag, once the pointer has
 * moved far enough, or a pick on release. A pick only emits colorPicked: the outline moves when
 * the owner calls setSelectedColor.
 */
#include "app/shell/colorgridpicker.h"

#include "app/shell/colordrop.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// QColor's comparison also looks at the colour model, so red held as HSV would differ from red
// held as RGB without the conversion. Alpha still counts.
bool sameColor(QColor const& a, QColor const& b) { return a.toRgb() == b.toRgb(); }

ColorGridPicker::ColorGridPicker(int columns, int rows, QWidget* parent)
    : QWidget(parent), colors_(colors(columns, rows)) {
    setObjectName(QStringLiteral("ColorGridPicker"));
    // The size is read from colors_, which the initialiser list has already filled. Ten columns
    // and ten hue rows give 250 by 275, the grey row included.
    setFixedSize(sizeHint());
}

std::vector<std::vector<QColor>> ColorGridPicker::colors(int columns, int rows) {
    std::vector<std::vector<QColor>> grid;
    std::vector<QColor> greys;
    for (int i = 0; i < columns; ++i) {
        // Dividing by columns - 1 makes the last grey exactly black; a single column would divide
        // by zero.
        const double white = 1.0 - double(i) / double(columns - 1);
        greys.push_back(QColor::fromRgbF(float(white), float(white), float(white)));
    }
    grid.push_back(greys);
    for (int j = 0; j < rows; ++j) {
        std::vector<QColor> row;
        // Brightness runs from 0.2 to 0.95. With ten rows the second one has 0.2 + 0.75 / 9, about
        // 0.28.
        const double brightness = 0.2 + 0.75 * double(j) / double(rows - 1);
        // Hue is a circle, so it is divided by columns and stops short of 1, which would be red
        // again. Ten columns give 0, 0.1 and so on to 0.9.
        for (int k = 0; k < columns; ++k)
            row.push_back(QColor::fromHsvF(float(double(k) / columns), 1.0f, float(brightness)).toRgb());
        grid.push_back(row);
    }
    return grid;
}

QSize ColorGridPicker::sizeHint() const {
    return {int(colors_.front().size()) * kCell, int(colors_.size()) * kCell};
}

QRect ColorGridPicker::cellRect(int row, int column) const { return {column * kCell, row * kCell, kCell, kCell}; }

void ColorGridPicker::setSelectedColor(QColor const& color) {
    if (sameColor(color, selected_) && color.isValid() == selected_.isValid()) return;
    selected_ = color;
    update();
}

std::optional<QColor> ColorGridPicker::colorAt(QPoint at) const {
    const int row = at.y() / kCell, column = at.x() / kCell;
    // Integer division rounds towards zero, so x = -3 would land in column 0; the signs are
    // therefore tested on the point itself.
    if (at.x() < 0 || at.y() < 0 || row >= int(colors_.size()) || column >= int(colors_.front().size()))
        return std::nullopt;
    return cellColor(row, column);
}

void ColorGridPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    painter.setClipPath(shape);
    std::optional<QRect> outlined;
    for (int r = 0; r < int(colors_.size()); ++r)
        for (int c = 0; c < int(colors_[std::size_t(r)].size()); ++c) {
            painter.fillRect(cellRect(r, c), cellColor(r, c));
            // If several cells match, the last one gets the outline.
            if (selected_.isValid() && sameColor(cellColor(r, c), selected_)) outlined = cellRect(r, c);
        }
    if (outlined) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(*outlined).adjusted(1, 1, -1, -1));
    }
    // The clip would cut into the border's antialiased corners, so it ends before the border is
    // drawn.
    painter.setClipping(false);
    QColor grey(Qt::gray);
    grey.setAlphaF(0.4f);
    painter.setPen(QPen(grey, 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void ColorGridPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
}

void ColorGridPicker::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // The colour comes from where the press began, not from where the pointer is now.
    const auto color = colorAt(*pressedAt_);
    // Cleared before the drag runs, so that a release arriving afterwards does not also pick a
    // colour.
    pressedAt_.reset();
    if (!color) return;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data, hence the release.
    drag->setMimeData(colordrag::mimeData(*color).release());
    QPixmap swatch(16, 16);
    swatch.fill(*color);
    drag->setPixmap(swatch);
    drag->exec(Qt::CopyAction);
}

void ColorGridPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_ || event->button() != Qt::LeftButton) return;
    pressedAt_.reset();
    // The cell under the release counts: a small slip into the next cell picks that one, and a
    // release outside the grid picks none.
    if (const auto color = colorAt(event->position().toPoint())) emit colorPicked(*color);
}
