// Placing the keypad beside its value, and the compact form's box.
#include "app/commands/inputkeypadcontainer.h"

#include "app/view3d/viewmatrices.h"
#include "bridge/control/zephancontrol.h"
#include "engine/base/log.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// --- the compact form -------------------------------------------------------------------------

InputKeypadField::InputKeypadField(EngineCalls& engine, ZephanControl& control, int64_t uniqueInputID,
                                   KeypadColors colors, QWidget* parent)
    : QWidget(parent), engine_(engine), control_(control), uniqueInputID_(uniqueInputID), colors_(std::move(colors)) {
    setObjectName(QStringLiteral("InputKeypadField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(128, 128, 128, 128));
    shadow->setBlurRadius(10);
    // No offset, so the shadow spreads evenly on all sides.
    shadow->setOffset(0);
    setGraphicsEffect(shadow);
    connect(&control_, &ZephanControl::inputPanelDefinitionChanged, this, &InputKeypadField::followPanel);
    // The signal reports only later changes; the panel that is already there has to be picked up
    // by hand.
    followPanel();
}

// Runs at construction and on each panel change, and ends in one of three ways: the field is gone
// and its widget is removed, the widget exists and is given the new definition, or a widget is
// built. A field that vanishes and later returns gets a new widget.
void InputKeypadField::followPanel() {
    const auto& panel = control_.inputPanelDefinition();
    auto field = panel ? panel->field(uniqueInputID_) : nullptr;
    if (!field) {
        // Deleted later: the new panel may arrive from inside the field's own handler.
        if (field_) {
            field_->hide();
            field_->deleteLater();
            // Cleared at once, not when the deferred deletion happens, so inputField() already
            // reports none and the container cannot send from or focus a widget on its way out.
            field_ = nullptr;
        }
        return;
    }
    if (field_) {
        field_->setInputTextField(std::move(field));
        return;
    }
    field_ = new ZPInputField(engine_, control_, std::move(field), this);
    connect(field_, &ZPInputField::focusToView, this, &InputKeypadField::focusToView);
    // The cast holds because the constructor installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(field_, 0, Qt::AlignVCenter);
}

void InputKeypadField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-point inset keeps the one-point stroke inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, colors_("mvlBackground"));
    QPen stroke(colors_("mvlSystemGrey2"), 1);
    stroke.setCapStyle(Qt::FlatCap);
    stroke.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(box, stroke);
}

void InputKeypadField::mousePressEvent(QMouseEvent* event) { event->accept(); }

// --- the container ----------------------------------------------------------------------------

InputKeypadContainer::InputKeypadContainer(EngineCalls& engine, ZephanControl& control, int64_t uniqueInputID,
                                           KeypadColors colors, bool fullKeypad, KeypadSizes sizes, QWidget* parent)
    : QWidget(parent), control_(control), uniqueInputID_(uniqueInputID), fullKeypad_(fullKeypad), sizes_(sizes) {
    setObjectName(QStringLiteral("InputKeypadContainer"));
    // Exactly one form is created and it stays for the container's lifetime; the other pointer
    // remains null, and the methods below choose by that.
    if (fullKeypad_) {
        full_ = new InputKeypad(engine, control, uniqueInputID, std::move(colors), this);
    } else {
        compact_ = new InputKeypadField(engine, control, uniqueInputID, std::move(colors), this);
        connect(compact_, &InputKeypadField::focusToView, this, &InputKeypadContainer::focusToView);
    }
}

void InputKeypadContainer::takeFocus() {
    if (auto* field = inputField()) field->takeFocus();
}

void InputKeypadContainer::mousePressEvent(QMouseEvent* event) {
    // Only clicks beside the keypad get here: the keypad's own widgets take theirs.
    // What was typed goes to the value it was typed for before the keypad closes.
    event->accept();
    // The full keypad has no such field, so a click beside it closes it without sending; there the
    // return key sends.
    if (auto* field = inputField()) field->sendEditedValue();
    control_.setShowKeyPadInputId(std::nullopt);
    emit focusToView();
}

// Placement hangs on resizing alone. Qt delivers a resize event before a widget is first shown, so
// the form is in place when it appears.
void InputKeypadContainer::resizeEvent(QResizeEvent*) { placeForm(); }

void InputKeypadContainer::letClicksThrough(QRegion region) {
    // An unchanged region needs no new mask, so callers may repeat the same one freely.
    if (region == clickThrough_) return;
    clickThrough_ = std::move(region);
    updateClickArea();
}

void InputKeypadContainer::updateClickArea() {
    // With nothing to let through, the whole container takes clicks again.
    if (clickThrough_.isEmpty()) return clearMask();
    QWidget const* form = full_ ? static_cast<QWidget*>(full_) : compact_;
    // A widget gets no mouse events outside its mask. The form is added last, after the
    // subtraction, so it stays whole and clickable where the region overlaps it.
    setMask(QRegion(rect()).subtracted(clickThrough_).united(form->geometry()));
}

void InputKeypadContainer::placeForm() {
    const QSizeF area = size();
    if (full_) {
        const QSizeF s = sizes_.fullKeypadSize;
        // In an 800 by 600 container the 275 by 350 keypad starts at (262.5, 125), before rounding
        // to whole pixels.
        full_->setGeometry(QRectF(QPointF((area.width() - s.width()) / 2, (area.height() - s.height()) / 2), s)
                               .toRect());
    } else {
        const QSizeF s = sizes_.compactKeypadSize;
        const QPointF centre = compactPosition();
        compact_->setGeometry(QRectF(centre - QPointF(s.width() / 2, s.height() / 2), s).toRect());
    }
    // The mask is made from the container's size and the form's geometry, so it must follow once
    // both are set.
    updateClickArea();
}

// Looks the position up by the field's id and projects it with the view's current matrices. The
// result is computed anew on each call and not stored.
QPointF InputKeypadContainer::anchorPoint() const {
    const auto& positions = control_.positionsForInputFields();
    const auto found = positions.find(uniqueInputID_);
    if (found == positions.end()) {
        ::zp::logLine(::zp::LogLayer::app, "No positionfor inputfield");
        return {width() / 2.0, height() / 2.0};
    }
    return anchorPoint(found->second, control_.viewParameters().viewMatrices());
}

QPointF InputKeypadContainer::anchorPoint(simd::float3 position, const ViewMatrices& matrices) {
    const simd::float4 clip = matrices.projectionViewModelMatrix * simd::float4{position.x, position.y, position.z, 1};
    // The division by w turns clip coordinates into normalised ones and has to come before the
    // viewport matrix, which maps those to points in the view. The fourth component is set to 1 so
    // that the matrix's translation applies in full.
    const simd::float4 ndc{clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1};
    const simd::float4 screen = matrices.viewportMatrix * ndc;
    return {double(screen.x), double(screen.y)};
}

QPointF InputKeypadContainer::compactPosition() const {
    return compactPosition(anchorPoint(), size(), sizes_.compactKeypadSize, sizes_.margin);
}

QPointF InputKeypadContainer::compactPosition(QPointF anchor, QSizeF container, QSizeF compact, qreal margin,
                                              QPointF insets) {
    auto clampAxis = [margin](qreal at, qreal extent, qreal box) {
        // The limits are for the box's centre, hence half its size on top of the margin. With a
        // width of 800, a box of 150 and a margin of 100, the centre stays between 175 and 625: an
        // anchor at 50 moves to 175, one at 700 to 625.
        const qreal low = box / 2 + margin;
        const qreal high = extent - margin - box / 2;
        // The limits cross when the axis is shorter than the box and two margins, here 350: a
        // width of 300 gives 175 and 125, and the centre goes to 150.
        if (high < low) return extent / 2;
        return std::min(std::max(at, low), high);
    };
    // The insets come off after clamping, so they shift the result itself and not the limits.
    return {clampAxis(anchor.x(), container.width(), compact.width()) - insets.x(),
            clampAxis(anchor.y(), container.height(), compact.height()) - insets.y()};
}
