// Decoding and value updates of the input panel model.
#include "app/commands/inputpanel.h"

#include "bridge/inputpaneljson.h"

namespace InputPanel {

Field::Field(QString label, int64_t formatterType, int64_t uniqueInputID, ValueFormatter formatter,
             bool negativeAllowed)
    : label_(std::move(label)), formatterType_(formatterType), uniqueInputID_(uniqueInputID),
      formatter_(std::move(formatter)), negativeAllowed_(negativeAllowed) {
    // Force is needed here: rawDoubleValue_ already starts at 0, so an unforced call would return
    // early and leave the text empty and the selection unset.
    setValue(0, true);
}

bool Field::setValue(double value, bool force) {
    // This is an exact comparison without tolerance. NaN differs from itself, so setting it twice
    // counts as a change both times.
    if (!force && value == rawDoubleValue_) return false;
    const std::string text = formatter_ ? formatter_(formatterType_, value) : std::string();
    // Invalid UTF-8 becomes the replacement character.
    rawStringValue_ = QString::fromUtf8(text.data(), qsizetype(text.size()));
    rawDoubleValue_ = value;
    selection_ = TextRange{0, rawStringValue_.size()};
    // Emitted last, once text, value and selection agree, so a slot that reads the field gets one
    // consistent state.
    emit valueChanged();
    return true;
}

std::shared_ptr<Panel> Panel::decode(std::string_view json, const ValueFormatter& formatter, std::string* error) {
    const std::optional<zp::InputPanel> record = readInputPanelJson(json, error);
    // Nothing is built from a refused text; the reader has already been handed error for the
    // reason.
    if (!record) return nullptr;
    Fields fields;
    fields.reserve(qsizetype(record->fields.size()));
    for (const zp::InputPanelField& f : record->fields)
        fields.push_back(std::make_shared<Field>(QString::fromStdString(f.label), int64_t(f.formatterType),
                                                 int64_t(f.uniqueInputID), formatter, f.negativeAllowed));
    return std::make_shared<Panel>(std::move(fields), int64_t(record->uniqueID));
}

// Replaces the whole list and signals even when the new list equals the old one; uniqueID_ stays
// as it was.
void Panel::setFields(Fields fields) {
    fields_ = std::move(fields);
    emit fieldsChanged();
}

std::shared_ptr<Field> Panel::field(int64_t uniqueInputID) const {
    for (const auto& f : fields_)
        if (f->uniqueInputID() == uniqueInputID) return f;
    return nullptr;
}

}  // namespace InputPanel
