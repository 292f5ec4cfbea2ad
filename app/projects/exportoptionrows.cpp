#include "app/projects/exportoptionrows.h"

#include "app/projects/segmentedpicker.h"
#include "app/services/usersettings.h"
#include "engine/localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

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

NumberField::NumberField(double value, QWidget* parent) : QLineEdit(parent), value_(value) {
    setText(QLocale().toString(value, 'g', 12));
    setMinimumWidth(120);
    connect(this, &QLineEdit::textEdited, this, [this](QString const& text) {
        bool ok = false;
        const double typed = QLocale().toDouble(text.trimmed(), &ok);
        if (ok) value_ = typed;
    });
}

void NumberField::focusOutEvent(QFocusEvent* event) {
    // What the field shows is what Export takes.
    if (isModified()) setText(QLocale().toString(value_, 'g', 12));
    QLineEdit::focusOutEvent(event);
}

QualityRows::QualityRows(UserSettings& settings, zp::ExportOptions::Tolerance customStart, QWidget* parent)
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
    angular_ = new NumberField(customStart.angular_deviation);
    angular_->setObjectName(QStringLiteral("angularDeviation"));
    chordal_ = new NumberField(customStart.chordal_tolerance);
    chordal_->setObjectName(QStringLiteral("chordalTolerance"));
    custom->addWidget(optionRow(localized("Angular deviation"), angular_, customRows_));
    custom->addWidget(optionRow(localized("Chordal tolerance"), chordal_, customRows_));
    column->addWidget(customRows_);

    // Written the moment it changes: the other mesh form opens on it too.
    connect(picker_, &SegmentedPicker::currentIndexChanged, this, [this](int index) {
        storeQuality(settings_, QualityOption(index));
        showCustomRows();
    });
    showCustomRows();
}

void QualityRows::showCustomRows() { customRows_->setVisible(storedQuality(settings_) == QualityOption::Custom); }

zp::ExportOptions::Tolerance QualityRows::tolerance() const {
    return toleranceAtExport(storedQuality(settings_), angular_->value(), chordal_->value());
}
