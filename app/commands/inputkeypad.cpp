// Editing a value on the full keypad, and how its buttons look.
#include "app/commands/inputkeypad.h"

#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The default locale, so decimal point, minus sign and digits follow the user's settings. Both
// directions go through here: keypadNumberText() writes with it and keypadNumber() reads with it,
// and they must agree for the sign key to turn a text into a number and back.
QLocale keypadLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The keypad's own drawings of the symbols it names.
void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
    // Each symbol is built from fractions of the box's shorter side around its centre, so it
    // scales with the button and stays undistorted on a wide one. A name that matches no branch
    // draws nothing.
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // The caller still has the button's fill as its brush, and drawPath() would fill the outline
    // and the tick with it.
    painter.setBrush(Qt::NoBrush);
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    if (name == QLatin1String("plusminus")) {
        // With s = 50, h is 8: the plus is centred 7.2 above the middle and its upright runs from
        // 15.2 above to 0.8 below, while the minus lies 8.8 below.
        const qreal h = s * 0.16;
        painter.drawLine(QPointF(c.x() - h, c.y() - h * 0.9), QPointF(c.x() + h, c.y() - h * 0.9));
        painter.drawLine(QPointF(c.x(), c.y() - h * 1.9), QPointF(c.x(), c.y() + h * 0.1));
        painter.drawLine(QPointF(c.x() - h, c.y() + h * 1.1), QPointF(c.x() + h, c.y() + h * 1.1));
    } else if (name == QLatin1String("delete.left")) {
        const qreal w = s * 0.42, h = s * 0.28;
        // The body is moved right to make room for the point on its left: it spans -0.4w to +0.5w
        // around the centre, and the tip reaches -0.62w.
        const QRectF r(c.x() - w / 2 + w * 0.1, c.y() - h / 2, w * 0.9, h);
        QPainterPath outline;
        outline.moveTo(r.left(), r.top());
        outline.lineTo(r.right(), r.top());
        outline.lineTo(r.right(), r.bottom());
        outline.lineTo(r.left(), r.bottom());
        outline.lineTo(r.left() - w * 0.22, c.y());
        outline.closeSubpath();
        painter.drawPath(outline);
        const qreal x = h * 0.22;
        const QPointF m(r.center().x() + w * 0.05, c.y());
        painter.drawLine(m + QPointF(-x, -x), m + QPointF(x, x));
        painter.drawLine(m + QPointF(-x, x), m + QPointF(x, -x));
    } else if (name == QLatin1String("checkmark")) {
        const qreal h = s * 0.18;
        QPainterPath tick;
        tick.moveTo(c.x() - h, c.y());
        tick.lineTo(c.x() - h * 0.3, c.y() + h * 0.75);
        tick.lineTo(c.x() + h * 1.1, c.y() - h * 0.8);
        pen.setWidthF(2.4);
        // The painter holds a copy of the pen, so the heavier width counts only once the pen is
        // set again.
        painter.setPen(pen);
        painter.drawPath(tick);
    }
}

}  // namespace

QString keypadNumberText(double value) {
    const QLocale locale = keypadLocale();
    QString text = locale.toString(value, 'f', 2);
    const QString separator = locale.decimalPoint();
    if (text.contains(separator)) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(separator)) text.chop(separator.size());
    }
    // Minus zero keeps its sign: the sign key pressed first starts a negative value.
    if (std::signbit(value) && !text.startsWith(locale.negativeSign())) text.prepend(locale.negativeSign());
    return text;
}

// An empty text reads as 0, and the sign key relies on that: negated it gives minus zero, which
// keypadNumberText() writes as "-0".
double keypadNumber(const QString& text) {
    bool ok = false;
    const double value = keypadLocale().toDouble(text, &ok);
    return ok ? value : 0;
}

// --- buttons --------------------------------------------------------------------------------

InputKeypadButton::InputKeypadButton(KeypadKey key, KeypadColors colors, QWidget* parent)
    : QAbstractButton(parent), key_(key), colors_(std::move(colors)) {
    // InputKeypad::button() finds the button by this name, so the two must be built alike.
    setObjectName(QStringLiteral("keypad-") + rawValue(key));
    // A click must not take the keyboard from the 3D view, since typed keys reach the keypad from
    // there through the controller.
    setFocusPolicy(Qt::NoFocus);
    if (auto text = labelText(key)) setText(*text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont f = font();
    f.setPixelSize(20);
    setFont(f);
}

void InputKeypadButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A capsule with 2 points of room around it.
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Half the shorter side rounds the ends fully: a 60 by 40 button leaves an area of 56 by 36
    // and a radius of 18.
    const qreal radius = std::min(area.width(), area.height()) / 2;
    QColor fill = colors_(keypadKeyInfo(key_).colorName);
    if (isDown()) fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, radius, radius);
    const QColor foreground = colors_("mvlForeground");
    // A symbol wins over a text; keys without one show the label set in the constructor.
    if (auto symbol = symbolName(key_)) {
        paintSymbol(painter, *symbol, area, foreground);
    } else {
        painter.setPen(foreground);
        painter.setFont(font());
        painter.drawText(area, Qt::AlignCenter, text());
    }
}

// --- the keypad -------------------------------------------------------------------------------

InputKeypad::InputKeypad(EngineCalls& engine, ZephanControl& control, int64_t uniqueInputID, KeypadColors colors,
                         QWidget* parent)
    : QWidget(parent), engine_(engine), control_(control), colors_(std::move(colors)), uniqueInputID_(uniqueInputID),
      value_(new QLabel(this)), unit_(new QLabel(this)) {
    setObjectName(QStringLiteral("InputKeypad"));
    // Grid row 0 is the display across all four columns, and the keys fill the rows below it.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(0);

    auto* display = new QWidget(this);
    auto* row = new QHBoxLayout(display);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(4);
    // The stretch takes the spare width on the left, which keeps value and unit at the right edge
    // as the number grows.
    row->addStretch(1);
    QFont big = value_->font();
    big.setPixelSize(32);
    value_->setFont(big);
    value_->setObjectName(QStringLiteral("keypadValue"));
    QFont small = unit_->font();
    small.setPixelSize(18);
    unit_->setFont(small);
    unit_->setObjectName(QStringLiteral("keypadUnit"));
    // Value and unit share the baseline: both sit at the bottom of the row.
    row->addWidget(value_, 0, Qt::AlignBottom);
    row->addWidget(unit_, 0, Qt::AlignBottom);
    grid->addWidget(display, 0, 0, 1, 4);

    for (const KeypadKeyInfo& info : keypadKeys()) {
        auto* button = new InputKeypadButton(info.key, colors_, this);
        // The key is copied into the handler, so the handler does not depend on the loop's
        // reference.
        connect(button, &QAbstractButton::clicked, this, [this, key = info.key] { handleKey(key); });
        // The key table counts rows and columns from 1, the grid from 0: row 2, column 1 goes to
        // cell (1, 0), just under the display.
        grid->addWidget(button, info.row - 1, info.column - 1, 1, info.xSize);
    }
    // Only the key rows stretch, so extra height goes to the buttons in equal shares and not to
    // the display.
    for (int r = 1; r <= 4; ++r) grid->setRowStretch(r, 1);
    refreshDisplay();
}

InputKeypadButton* InputKeypad::button(KeypadKey key) const {
    return findChild<InputKeypadButton*>(QStringLiteral("keypad-") + rawValue(key));
}

// Show events come each time the keypad reappears. The flag keeps a later one from overwriting
// typed text with the field's value and from connecting to the typed keys twice.
void InputKeypad::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        loadField();
    }
}

void InputKeypad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in, so that the one-point border, which is centred on its path, is not cut off
    // at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(colors_("mvlInfoViewBackground"));
    painter.setPen(QPen(colors_("mvlInfoViewBorder"), 1));
    painter.drawRoundedRect(area, 15, 15);
}

// An ignored press would travel on to the parent widget; accepting it ends it here.
void InputKeypad::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Without a panel or a matching field it returns before connecting, so typed keys stay without
// effect. The formatter type has to be read first, because both the conversion to display units
// and the unit's suffix depend on it.
void InputKeypad::loadField() {
    const auto& panel = control_.inputPanelDefinition();
    const auto field = panel ? panel->field(uniqueInputID_) : nullptr;
    if (!field) return;
    formatterType_ = zp::FormatterType(field->formatterType());
    const double shown = engine_.toDisplayUnits(formatterType_, field->rawDoubleValue());
    unitName_ = QString::fromUtf8(engine_.unitSuffix(formatterType_));
    const QString separator = keypadLocale().decimalPoint();
    decimalSeparator_ = separator.isEmpty() ? QStringLiteral(".") : separator;
    currentValueString_ = keypadNumberText(shown);
    // Kept raw, not in display units, because escape hands it back to the engine without parsing.
    originalValue_ = field->rawDoubleValue();
    keySubscription_ = connect(&control_, &ZephanControl::keyPressed, this, &InputKeypad::handleKeyEquivalent);
    refreshDisplay();
}

// The first edit replaces the loaded value, as typing over a selection does: with "12" shown,
// pressing 5 gives "5", and the next 5 gives "55".
void InputKeypad::beginEditing() {
    if (edited_) return;
    currentValueString_.clear();
    edited_ = true;
}

// The gate for edits: a candidate the engine refuses leaves the previous text standing. Empty and
// a lone minus skip the check and clear the text, so deleting the 5 of "-5" removes the sign as
// well.
void InputKeypad::offerValue(const QString& candidate) {
    if (candidate.isEmpty() || candidate == QLatin1String("-"))
        currentValueString_.clear();
    else if (engine_.isValidValue(formatterType_, candidate.toStdString()))
        currentValueString_ = candidate;
}

void InputKeypad::appendDigit(KeypadKey key) {
    // The sign key on an empty value leaves "-0"; dropping that zero makes a following 5 read "-5"
    // and not "-05".
    if (currentValueString_ == QLatin1String("-0")) currentValueString_ = QStringLiteral("-");
    offerValue(currentValueString_ + rawValue(key));
}

void InputKeypad::close() { control_.setShowKeyPadInputId(std::nullopt); }

void InputKeypad::handleKey(KeypadKey key) {
    switch (key) {
    case KeypadKey::plusminus:
        // On an untouched value this clears first, so the key starts a new negative number instead
        // of negating the loaded one. Once edited, it flips the sign: "5" becomes "-5" and back.
        beginEditing();
        offerValue(keypadNumberText(-keypadNumber(currentValueString_)));
        break;
    case KeypadKey::allclear: offerValue(QString()); break;
    case KeypadKey::deleteKey:
        // The first delete on an untouched value removes all of it; later ones take one character
        // each.
        beginEditing();
        offerValue(currentValueString_.isEmpty() ? QString() : currentValueString_.chopped(1));
        break;
    case KeypadKey::decimalSeparator:
        // No beginEditing() here: the separator extends the loaded value, "12" becoming "12.", and
        // setting edited_ afterwards lets the next digit append to it. A second separator is
        // ignored.
        if (currentValueString_.contains(decimalSeparator_)) break;
        offerValue(currentValueString_ + decimalSeparator_);
        edited_ = true;
        break;
    case KeypadKey::returnKey: {
        const std::string text = currentValueString_.toStdString();
        // A text the engine refuses is not sent, but the keypad closes all the same. Nothing here
        // is touched after close().
        if (engine_.isValidValue(formatterType_, text))
            engine_.setValueToUniqueInput(uniqueInputID_, engine_.parseValue(formatterType_, text));
        close();
        return;
    }
    default:
        beginEditing();
        appendDigit(key);
        break;
    }
    refreshDisplay();
}

// Maps typed keys onto the same handleKey() as the buttons, so both follow the same editing rules.
void InputKeypad::handleKeyEquivalent(const KeyEquivalent& key) {
    switch (key.special) {
    case KeyEquivalent::Special::deleteBackward: handleKey(KeypadKey::deleteKey); return;
    case KeyEquivalent::Special::returnKey: handleKey(KeypadKey::returnKey); return;
    case KeyEquivalent::Special::escape:
        // Puts back the value the field had when the keypad loaded it.
        engine_.setValueToUniqueInput(uniqueInputID_, originalValue_);
        close();
        return;
    case KeyEquivalent::Special::tab:
    case KeyEquivalent::Special::none: break;
    }
    // Handled before the lookup, so a typed minus always acts as the sign key.
    if (key.character == u'-') return handleKey(KeypadKey::plusminus);
    if (auto matched = keypadKeyForCharacter(key.character)) handleKey(*matched);
}

void InputKeypad::refreshDisplay() {
    // A space stands in for an empty value, so the label still has a character to take its height
    // from.
    value_->setText(currentValueString_.isEmpty() ? QStringLiteral(" ") : currentValueString_);
    unit_->setText(unitName_);
    QPalette p = value_->palette();
    // The colour is looked up again on each refresh, so it comes from the scheme current at that
    // moment.
    p.setColor(QPalette::WindowText, colors_("mvlForeground"));
    value_->setPalette(p);
    unit_->setPalette(p);
    // The new text's size now, not on a later turn: the row may have grown.
    layout()->activate();
    value_->parentWidget()->layout()->activate();
}
