// The input panel of the active tool as the interface shows it: the fields the
// user types values into, each with its value in model units and its display
// text. Decoded from the engine's panel JSON; shared by the controller, the value
// fields and the keypad.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace InputPanel {

// Display text of a model value for a formatter type (1 length, 2 angle, 3 scale).
using ValueFormatter = std::function<std::string(int64_t formatterType, double modelValue)>;

struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const TextRange&) const = default;
};

class Field : public QObject {
    Q_OBJECT
public:
    // Starts at the formatted zero of its kind, wholly selected.
    Field(QString label, int64_t formatterType, int64_t uniqueInputID, ValueFormatter formatter,
          bool negativeAllowed = true);

    const QString& label() const { return label_; }
    int64_t formatterType() const { return formatterType_; }
    int64_t uniqueInputID() const { return uniqueInputID_; }
    // False when the tool takes no value below zero here.
    bool negativeAllowed() const { return negativeAllowed_; }
    double rawDoubleValue() const { return rawDoubleValue_; }
    const QString& rawStringValue() const { return rawStringValue_; }
    const std::optional<TextRange>& selection() const { return selection_; }

    // Without force an equal value changes nothing and tells nobody. Answers whether
    // the field changed.
    bool setValue(double value, bool force);

signals:
    void valueChanged();

private:
    QString label_;
    int64_t formatterType_;
    int64_t uniqueInputID_;
    ValueFormatter formatter_;
    bool negativeAllowed_ = true;
    double rawDoubleValue_ = 0;
    QString rawStringValue_;
    std::optional<TextRange> selection_;
};

using Fields = QList<std::shared_ptr<Field>>;

class Panel : public QObject {
    Q_OBJECT
public:
    // The empty panel: no fields, id 0.
    Panel() = default;
    Panel(Fields fields, int64_t uniqueID) : fields_(std::move(fields)), uniqueID_(uniqueID) {}

    // None, with the reason in error, when the text is not a whole valid panel.
    static std::shared_ptr<Panel> decode(std::string_view json, const ValueFormatter& formatter,
                                         std::string* error = nullptr);

    const Fields& fields() const { return fields_; }
    void setFields(Fields fields);
    int64_t uniqueID() const { return uniqueID_; }
    // The first field carrying the id, if any.
    std::shared_ptr<Field> field(int64_t uniqueInputID) const;

signals:
    void fieldsChanged();

private:
    Fields fields_;
    int64_t uniqueID_ = 0;
};

}  // namespace InputPanel
