/*
 * Draws the toolbar buttons by asking a style object for everything that varies. StyledButton
 * holds the hover flag and the image name; on each paint it hands enabled state, hover and colour
 * scheme to its style, which answers with padding, clip shape, background and symbol colours. The
 * toggle styles ask the controller at that moment whether they are selected, so nothing has to be
 * kept in step, but a repaint must follow every change they depend on. The constructor connects
 * the signals that cause it.
 */
#include "app/toolbar/buttonstyles.h"

#include "app/shell/assets.h"
#include "app/toolbar/toolbarsymbols.h"
#include "bridge/control/zephancontrol.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kRoundedCorner = 5;

}  // namespace

// The enabled state is ignored here; styles that grey their symbol override this and come back for
// the enabled case.
ToolbarButtonStyle::Colors ToolbarButtonStyle::symbolColors(bool, ColorScheme scheme) const {
    if (selected())
        return {Assets::color(AssetColor::mvlToolbarIconSelectedPaletteColor1, scheme),
                Assets::color(AssetColor::mvlToolbarIconSelectedPaletteColor2, scheme)};
    return {Assets::color(AssetColor::mvlToolbarIconPaletteColor1, scheme),
            Assets::color(AssetColor::mvlToolbarIconPaletteColor2, scheme)};
}

// Selection wins over hover, so a selected button looks the same under the pointer. The
// transparent answer has alpha 0, which paintEvent() takes as nothing to fill.
QColor ToolbarButtonStyle::background(bool, bool hovering, ColorScheme scheme) const {
    if (selected()) return Assets::color(AssetColor::mvlToolbarSelectedButtonBackground, scheme);
    if (hovering) return Assets::color(AssetColor::mvlToolbarHooveringButtonBackground, scheme);
    return Qt::transparent;
}

ZPToogleCommandStyle::ZPToogleCommandStyle(ZPCommand command, ZephanControl const& control)
    : command_(std::move(command)), control_(control) {}

bool ZPToogleCommandStyle::selected() const { return command_.isActive(control_); }

ZPSideBarButtonOptionToogleStyle::ZPSideBarButtonOptionToogleStyle(int64_t uniqueId, QString tooltip,
                                                                   ZephanControl const& control)
    : uniqueId_(uniqueId), tooltip_(std::move(tooltip)), control_(control) {}

bool ZPSideBarButtonOptionToogleStyle::selected() const { return control_.optionIconActive().contains(uniqueId_); }

// Grey comes before selection: an option that is on but disabled has a grey symbol over the
// selected background, since background() is inherited unchanged.
ToolbarButtonStyle::Colors ZPSideBarButtonOptionToogleStyle::symbolColors(bool enabled, ColorScheme scheme) const {
    if (!enabled) {
        const QColor grey = Assets::color(AssetColor::mvlSystemGrey3, scheme);
        return {grey, grey};
    }
    return ToolbarButtonStyle::symbolColors(enabled, scheme);
}

ZPSideBarButtonStyle::ZPSideBarButtonStyle(std::optional<QColor> foreground1, std::optional<QColor> foreground2)
    : foreground1_(std::move(foreground1)), foreground2_(std::move(foreground2)) {}

ToolbarButtonStyle::Colors ZPSideBarButtonStyle::symbolColors(bool enabled, ColorScheme scheme) const {
    if (!enabled) {
        const QColor grey = Assets::color(AssetColor::mvlSystemGrey3, scheme);
        return {grey, grey};
    }
    // Each colour falls back by itself, so a style given only the first still takes the second
    // from the palette.
    return {foreground1_.value_or(Assets::color(AssetColor::mvlToolbarIconPaletteColor1, scheme)),
            foreground2_.value_or(Assets::color(AssetColor::mvlToolbarIconPaletteColor2, scheme))};
}

QColor ZPSideBarButtonStyle::background(bool enabled, bool hovering, ColorScheme scheme) const {
    return enabled && hovering ? Assets::color(AssetColor::mvlToolbarHooveringButtonBackground, scheme)
                               : QColor(Qt::transparent);
}

// --- the button ----------------------------------------------------------------------------

StyledButton::StyledButton(std::unique_ptr<ToolbarButtonStyle> style, ColorSchemeWatcher& scheme,
                           ZephanControl& control, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)), scheme_(scheme) {
    setFixedSize(kSide, kSide);
    // A click on the button leaves the keyboard focus with the widget that had it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Selection is never stored: every report of the engine repaints.
    for (auto changed : {&ZephanControl::modeChanged, &ZephanControl::subModeChanged,
                         &ZephanControl::optionIconActiveChanged})
        connect(&control, changed, this, qOverload<>(&QWidget::update));
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
}

// Without a name the background is still painted, at the size symbolSide gives, but no symbol.
void StyledButton::setImage(std::optional<QString> name, int symbolSide) {
    image_ = std::move(name);
    symbolSide_ = symbolSide;
    update();
}

// The old style is destroyed here, so a reference taken earlier from style() must not be used
// afterwards. The new one must not be null, as painting dereferences it unchecked.
void StyledButton::setStyle(std::unique_ptr<ToolbarButtonStyle> style) {
    style_ = std::move(style);
    update();
}

// Clears the flag without emitting hoverChanged, so whoever follows that signal keeps its own
// state.
void StyledButton::resetHoovering() {
    hoovering_ = false;
    update();
}

void StyledButton::hoverWhereThePointerIs() {
    QWidget* at = isVisible() ? QApplication::widgetAt(QCursor::pos()) : nullptr;
    // A child widget lying over the button counts as the button. When hidden, at is null and the
    // hover ends.
    const bool under = at && (at == this || isAncestorOf(at));
    // Unlike the enter and leave handlers, which always emit, this one reports only a change, so
    // it can be called repeatedly.
    if (under == hoovering_) return;
    hoovering_ = under;
    update();
    emit hoverChanged(under);
}

void StyledButton::enterEvent(QEnterEvent* event) {
    hoovering_ = true;
    update();
    emit hoverChanged(true);
    QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
    hoovering_ = false;
    update();
    emit hoverChanged(false);
    QAbstractButton::leaveEvent(event);
}

void StyledButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = scheme_.scheme();
    const bool enabled = isEnabled();
    // Centred in the button: a symbol of 20 in a side of 38 starts at 9.
    const QRectF symbol(QPointF((width() - symbolSide_) / 2.0, (height() - symbolSide_) / 2.0),
                        QSizeF(symbolSide_, symbolSide_));
    const int pad = style_->padding();
    // The padding widens the square on all sides: 20 with padding 8 gives 36, which leaves 1 free
    // at each edge of the 38.
    const QRectF padded = symbol.adjusted(-pad, -pad, pad, pad);
    QPainterPath shape;
    if (style_->clip() == ToolbarButtonStyle::Clip::circle)
        shape.addEllipse(padded);
    else
        shape.addRoundedRect(padded, kRoundedCorner, kRoundedCorner);
    const QColor background = style_->background(enabled, hoovering_, scheme);
    if (background.alpha() > 0) painter.fillPath(shape, background);
    if (!image_) return;
    const auto colors = style_->symbolColors(enabled, scheme);
    // Set only after the fill, whose path already has this shape; it keeps the symbol from showing
    // outside the circle or the rounded corners.
    painter.setClipPath(shape);
    painter.drawPixmap(symbol.topLeft(), toolbar_symbols::pixmap(*image_, QSize(symbolSide_, symbolSide_),
                                                                 colors.primary, colors.secondary,
                                                                 devicePixelRatioF()));
}

std::optional<QString> imageName(ZPCommand const& command) {
    if (!command.image) return std::nullopt;
    return command.image->name;
}
