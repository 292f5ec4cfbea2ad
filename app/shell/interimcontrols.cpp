/*
 * Lets a value be typed for the engine input whose keypad is open. The control supplies the open
 * field's id and its panel definition, the injected parser turns text into a number, and the
 * engine receives that number. Return and Enter send and close, Escape just closes, and both clear
 * the keypad id before finished is emitted.
 */
#include "app/shell/interimcontrols.h"

#include "engine/formatter.h"

#include "app/shell/glass.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

InterimValueField::InterimValueField(EngineCalls& engine, ZephanControl& control, Parse parse, QWidget* parent)
    : QLineEdit(parent), engine_(engine), control_(control), parse_(std::move(parse)) {
    setObjectName(QStringLiteral("InterimValueField"));
    setPlaceholderText(QStringLiteral("Value"));
    // The digit that opened the field was typed in the view and arrives a turn after the
    // field took focus, possibly after keys typed into the field itself: it goes first.
    connect(&control_, &ZephanControl::keyPressed, this, [this](KeyEquivalent const& key) {
        // Special keys and keys without a character are skipped, as is anything that comes while
        // the field is hidden.
        if (!isVisible() || key.special != KeyEquivalent::Special::none || key.character.isNull()) return;
        // With "5" already typed here and a late "2" from the view, the text becomes "25" and the
        // cursor goes behind the 5.
        setText(QString(key.character) + text());
        setCursorPosition(int(text().size()));
    });
}

void InterimValueField::keyPressEvent(QKeyEvent* event) {
    const auto field = control_.showKeyPadInputId();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (field) {
            auto described = control_.inputPanelDefinition() ? control_.inputPanelDefinition()->field(*field) : nullptr;
            // The kind decides how the text is read. Without a panel, or with a panel that lacks
            // this field, it is read as a length.
            const auto type = described ? zp::FormatterType(described->formatterType()) : zp::FormatterType::Length;
            if (auto value = parse_ ? parse_(type, text()) : std::nullopt)
                engine_.setValueToUniqueInput(*field, *value);
        }
        // Reached for invalid text too: nothing is sent then, but the field still closes.
        control_.setShowKeyPadInputId(std::nullopt);
        emit finished();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        control_.setShowKeyPadInputId(std::nullopt);
        emit finished();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

std::optional<double> parseTypedValue(zp::FormatterType kind, QString const& text) {
    const std::string typed = text.toStdString();
    // Validation comes first, so text the formatter rejects gives no value instead of a number.
    if (!zp::Formatter::validate(kind, typed)) return std::nullopt;
    return zp::Formatter::valueFromFormat(kind, typed);
}
