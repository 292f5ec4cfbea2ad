/*
 * Shows the grid step above its unit in a column of fixed width. GridSizeView stacks two
 * ShrinkingLabels and fills both again when the step, the unit or the colour scheme changes. A
 * label measures its text at full size, works out how far it must shrink for the present width,
 * and scales the painter by that factor when it draws.
 */
#include "app/commands/gridsizeview.h"

#include "app/shell/assets.h"
#include "bridge/control/zephancontrol.h"
#include "engine/localization.h"

#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPixelSize = 12;

QFont labelFont(qreal pixelSize) {
    QFont font = QGuiApplication::font();
    // At least 1, since Qt does not accept a pixel size of 0 or less.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setBold(true);
    return font;
}

}  // namespace

ShrinkingLabel::ShrinkingLabel(QWidget* parent) : QWidget(parent) {
    setFont(labelFont(kPixelSize));
    // Ignored lets the layout give the label any width, whatever its text asks for. A long text
    // therefore shrinks instead of widening the column.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// A repaint is enough: the height depends on the font alone and the layout ignores the preferred
// width.
void ShrinkingLabel::setText(QString text) {
    text_ = std::move(text);
    setAccessibleName(text_);
    update();
}

void ShrinkingLabel::setColor(QColor const& color) {
    color_ = color;
    update();
}

qreal ShrinkingLabel::fittedPixelSize() const {
    const int natural = QFontMetrics(labelFont(kPixelSize)).horizontalAdvance(text_);
    // Also keeps an empty text away from the division below.
    if (natural <= width() || natural == 0) return kPixelSize;
    // A text 90 wide in 60 is drawn at 12 * 60 / 90 = 8. One 400 wide in 56 would need 1.68 and
    // stops at the floor of 12 * 0.2 = 2.4.
    return std::max(kPixelSize * kMinimumScale, kPixelSize * qreal(width()) / natural);
}

QSize ShrinkingLabel::sizeHint() const {
    const QFontMetrics metrics(labelFont(kPixelSize));
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

// A minimum width of 0 lets the label become narrower than its text.
QSize ShrinkingLabel::minimumSizeHint() const { return {0, QFontMetrics(labelFont(kPixelSize)).height()}; }

void ShrinkingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal pixelSize = fittedPixelSize();
    QFont font = labelFont(kPixelSize);
    // Scaled rather than set to a smaller pixel size: sizes below a few pixels round badly.
    const qreal scale = pixelSize / kPixelSize;
    painter.setFont(font);
    painter.setPen(color_);
    // The origin moves to the middle, so the scaling keeps the text centred.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    // The drawing area is enlarged by the inverse of the scale, so that it covers the widget
    // exactly once scaled. At 0.2 a label 56 wide offers 280 units to the text.
    const qreal w = width() / scale, h = height() / scale;
    const QRectF area(-w / 2, -h / 2, w, h);
    // Still too long at the smallest size: cut, on one line.
    const QString shown = QFontMetrics(font).elidedText(text_, Qt::ElideRight, int(w));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

GridSizeView::GridSizeView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), control_(control), scheme_(scheme), step_(new ShrinkingLabel(this)),
      unit_(new ShrinkingLabel(this)) {
    setObjectName(QStringLiteral("GridSizeView"));
    setFixedWidth(kWidth);
    setAccessibleDescription(QString::fromStdString(Localization::localized("Grid size")));
    step_->setObjectName(QStringLiteral("gridSizeText"));
    unit_->setObjectName(QStringLiteral("gridSizeUnit"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and its twin at the end share the spare height, which keeps the two lines
    // together in the middle.
    column->addStretch(1);
    // The step keeps 2 points free on either side.
    auto* stepRow = new QHBoxLayout;
    // Leaves the step 60 - 4 = 56 of the column's width; the unit gets all 60.
    stepRow->setContentsMargins(2, 0, 2, 0);
    stepRow->addWidget(step_);
    column->addLayout(stepRow);
    column->addWidget(unit_);
    column->addStretch(1);
    connect(&control_, &ZephanControl::gridSizeTextChanged, this, &GridSizeView::refresh);
    connect(&control_, &ZephanControl::gridSizeUnitChanged, this, &GridSizeView::refresh);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, &GridSizeView::refresh);
    refresh();
}

// Sets both texts and both colours whichever signal came, so the slot needs no cases.
void GridSizeView::refresh() {
    const QColor foreground = Assets::color(AssetColor::mvlForeground, scheme_.scheme());
    step_->setText(control_.gridSizeText());
    step_->setColor(foreground);
    unit_->setText(control_.gridSizeUnit());
    unit_->setColor(foreground);
}
