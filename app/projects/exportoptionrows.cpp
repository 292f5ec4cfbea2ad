/*
 * Builds the labelled rows of the export forms and turns typed tolerances into numbers. A
 * NumberField judges its text at each edit and keeps the last good value; leaving the field or
 * pressing Enter rewrites the text in the display unit and marks it if it is bad. QualityRows puts
 * two such fields under a quality picker and treats the stored setting, not the picker, as the
 * current quality. Before an export, checkTypedValues() must pass, since tolerance() returns the
 * last good values even when the text is bad.
 */
#include "app/projects/exportoptionrows.h"

#include "app/commands/invalidvaluemark.h"
#include "app/projects/segmentedpicker.h"
#include "app/services/usersettings.h"
#include "bridge/enginecalls.h"
#include "engine/localization.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

// The row takes ownership of the control, so callers may pass one without a parent. The label also
// becomes the control's accessible name, which sayRefusedValues() reads back to name a refused
// field.
QWidget* optionRow(QString const& label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, row);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setBuddy(control);
    layout->addWidget(text, 1);
    control->setParent(row);
    control->setAccessibleName(label);
    layout->addWidget(control);
    return row;
}

NumberField::NumberField(EngineCalls& engine, zp::FormatterType type, double value, QWidget* parent)
    : QLineEdit(parent), engine_(engine), type_(type), value_(value) {
    setText(shown(value));
    setMinimumWidth(120);
    // textEdited fires for the user's edits only, not for setText(). The constructor and settle()
    // can therefore set text without a new reading, and must keep value_ right themselves.
    connect(this, &QLineEdit::textEdited, this, [this] {
        const auto typed = valueOf(text());
        holdsValue_ = std::holds_alternative<double>(typed);
        refusal_ = holdsValue_ ? QString() : std::get<QString>(typed);
        // Good text clears the red mark at once. Bad text only records its reason and leaves
        // value_ at the last good number; the mark waits for check(), so half-typed input isn't
        // flagged.
        if (holdsValue_) {
            value_ = std::get<double>(typed);
            markInvalidValue(*this, false);
        }
    });
}

// Validity is tested before parsing, so parseValue() sees only text the engine accepts for this
// type. The range test comes last: "0" may parse, but it is refused with its own reason.
std::variant<double, QString> NumberField::valueOf(QString const& text) const {
    const std::string typed = text.trimmed().toStdString();
    if (!engine_.isValidValue(type_, typed)) return refusedValueReason(type_);
    const double value = engine_.parseValue(type_, typed);
    // A tolerance of zero or below is no limit the faceting can keep to.
    if (!std::isfinite(value) || value <= 0) return localized("Type a value above zero");
    return value;
}

// Converts to the display unit and rounds to twelve significant digits: 0.30000000000000004
// becomes 0.3. The number is then written in the user's locale. The unit is added only if the
// parser accepts the combined text; otherwise the bare number is shown.
QString NumberField::shown(double value) const {
    // Twelve digits hide the rounding of the unit conversion; fixed notation and no
    // digit grouping keep the text one the parser reads back.
    const double display = QString::number(engine_.toDisplayUnits(type_, value), 'g', 12).toDouble();
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString number = locale.toString(display, 'f', QLocale::FloatingPointShortest);
    const QString unit = QString::fromStdString(engine_.unitSuffix(type_));
    // As the model's fields show them: "29°", "0,1 mm".
    const QString withUnit = unit == QChar(0x00B0) ? number + unit : number + QLatin1Char(' ') + unit;
    return engine_.isValidValue(type_, withUnit.toStdString()) ? withUnit : number;
}

bool NumberField::check() {
    markInvalidValue(*this, !holdsValue_, refusal_);
    return holdsValue_;
}

void NumberField::settle() {
    // What the field shows is what Export takes: a typed value is shown again in the
    // field's unit, and taken as that text reads.
    if (isModified() && holdsValue_) {
        const QString again = shown(value_);
        if (const auto value = valueOf(again); std::holds_alternative<double>(value)) {
            setText(again);
            value_ = std::get<double>(value);
        }
    }
    check();
}

void NumberField::focusOutEvent(QFocusEvent* event) {
    settle();
    QLineEdit::focusOutEvent(event);
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    // Settles before the base class handles the key, so whatever Enter sets off there finds the
    // field's final value and mark.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) settle();
    QLineEdit::keyPressEvent(event);
}

QualityRows::QualityRows(EngineCalls& engine, UserSettings& settings, zp::ExportOptions::Tolerance customStart,
                         QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("QualityRows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    QStringList texts;
    for (int q = 0; q < qualityOptionCount; ++q) texts << localized(qualityText(QualityOption(q)));
    picker_ = new SegmentedPicker(texts, int(storedQuality(settings_)));
    picker_->setObjectName(QStringLiteral("quality"));
    picker_->setMinimumWidth(300);
    column->addWidget(optionRow(localized("Quality"), picker_, this));

    customRows_ = new QWidget(this);
    auto* custom = new QVBoxLayout(customRows_);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(20);
    angular_ = new NumberField(engine, zp::FormatterType::Angle, customStart.angular_deviation);
    angular_->setObjectName(QStringLiteral("angularDeviation"));
    chordal_ = new NumberField(engine, zp::FormatterType::Length, customStart.chordal_tolerance);
    chordal_->setObjectName(QStringLiteral("chordalTolerance"));
    custom->addWidget(optionRow(localized("Angular deviation"), angular_, customRows_));
    custom->addWidget(optionRow(localized("Chordal tolerance"), chordal_, customRows_));
    refused_ = new QLabel(customRows_);
    refused_->setObjectName(QStringLiteral("refusedValues"));
    refused_->setTextFormat(Qt::PlainText);  // the typed text never reaches it, but stay safe
    refused_->setWordWrap(true);
    refused_->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    refused_->hide();
    custom->addWidget(refused_);
    column->addWidget(customRows_);
    // A field mended takes its line away at once.
    for (NumberField* field : {angular_, chordal_})
        connect(field, &QLineEdit::textEdited, this, [this] {
            // The field's own handler was connected first, in its constructor, so refusal()
            // already reflects this edit. Until a failed check has shown the lines, typing brings
            // none up.
            if (refused_->isVisible()) sayRefusedValues();
        });

    // Written the moment it changes: the other mesh form opens on it too.
    connect(picker_, &SegmentedPicker::currentIndexChanged, this, [this](int index) {
        // The setting must be written first, because showCustomRows() reads the stored quality and
        // would otherwise act on the previous one.
        storeQuality(settings_, QualityOption(index));
        showCustomRows();
    });
    showCustomRows();
}

void QualityRows::showCustomRows() { customRows_->setVisible(storedQuality(settings_) == QualityOption::Custom); }

zp::ExportOptions::Tolerance QualityRows::tolerance() const {
    return toleranceAtExport(storedQuality(settings_), angular_->value(), chordal_->value());
}

// With a preset chosen, the custom fields are hidden and their text is ignored, so bad text there
// can't block the export. For Custom, the loop goes on after a failure so that both fields get
// marked, while focus goes to the first bad one only.
bool QualityRows::checkTypedValues() {
    if (storedQuality(settings_) != QualityOption::Custom) return true;
    bool all = true;
    for (NumberField* field : {angular_, chordal_}) {
        if (field->check()) continue;
        if (all) field->setFocus(Qt::OtherFocusReason);
        all = false;
    }
    sayRefusedValues();
    return all;
}

void QualityRows::sayRefusedValues() {
    QStringList lines;
    for (NumberField* field : {angular_, chordal_})
        if (!field->refusal().isEmpty()) lines << field->accessibleName() + QStringLiteral(": ") + field->refusal();
    refused_->setText(lines.join(QLatin1Char('\n')));
    refused_->setVisible(!lines.isEmpty());
    // The dialog grows to hold the lines rather than squeezing the fields above them.
    if (QWidget* dialog = window(); dialog && dialog->isVisible() && !lines.isEmpty()) {
        // The layout is activated first so that the size hints count the newly shown lines.
        // expandedTo() takes the larger of each dimension, so the window never shrinks: 500 by 400
        // with a hint of 480 by 430 becomes 500 by 430.
        dialog->layout()->activate();
        dialog->resize(dialog->size().expandedTo(dialog->minimumSizeHint()).expandedTo(dialog->sizeHint()));
    }
}
