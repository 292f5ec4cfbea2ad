// The shading sliders and their reset.
#include "app/services/shadingsettingsview.h"

#include "app/services/renderingsettingsview.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace k = settingskeys;

// The defaults are the 3D view's. The slider's integer i stands for
// (minimum * steps + i) / steps, which keeps the shown values short decimals.
const std::array<ShadingSettingsView::Row, 6> ShadingSettingsView::rows = {{
    {"Light ", k::lightFactor, 0, 1, 1, 1000},
    {"Material Shine ", k::materialShine, 9, 96, 50, 10},
    {"Diffuse ", k::diffuseFactor, 0, 1, 0.5, 1000},
    {"Ambient ", k::ambientFactor, 0, 1, 0.5, 1000},
    {"SpecularFactor ", k::specularFactor, 0, 1, 1, 1000},
    {"Perspective Aperture ", k::fovy, 0, 90, 45, 10},
}};

ShadingSettingsView::ShadingSettingsView(UserSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("ShadingSettingsView"));
    setMinimumWidth(450);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    auto* form = new QFormLayout;
    column->addLayout(form);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        auto* slider = new QSlider(Qt::Horizontal, this);
        // A position is the value times the steps, not an offset from the minimum: Material Shine
        // runs from 90 to 960, and position 505 stands for 50.5. Rounding keeps a product that
        // falls just short of a whole number from losing a step.
        slider->setRange(int(std::lround(row.minimum * row.stepsPerUnit)),
                         int(std::lround(row.maximum * row.stepsPerUnit)));
        auto* label = new QLabel(this);
        label->setMinimumWidth(190);
        form->addRow(label, slider);
        sliders_[i] = slider;
        labels_[i] = label;
        // The row may be captured by reference because the table is static and outlives the
        // sliders. The label is not touched here: its text is set in showStored.
        connect(slider, &QSlider::valueChanged, this, [this, &row](int value) {
            settings_.setValue(QString::fromLatin1(row.key), double(value) / row.stepsPerUnit);
        });
    }
    reset_ = new QPushButton(QStringLiteral("ResetDefaults"), this);
    column->addWidget(reset_, 0, Qt::AlignCenter);
    connect(reset_, &QPushButton::clicked, this, &ShadingSettingsView::resetDefaults);

    // Needs all six sliders and labels in place, since it walks the whole arrays.
    showStored();
    connect(&settings_, &UserSettings::changed, this, &ShadingSettingsView::showStored);
}

void ShadingSettingsView::showStored() {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const double value = settings_.real(QString::fromLatin1(row.key), row.fallback);
        // Without the blocker, moving the slider would write its rounded position back to the
        // settings: a stored light factor of 0.12345 puts the slider at 123 and would become
        // 0.123. The label shows the stored value itself, even where the slider rounds it or stops
        // at the end of its range.
        const QSignalBlocker quiet(sliders_[i]);
        sliders_[i]->setValue(int(std::lround(value * row.stepsPerUnit)));
        labels_[i]->setText(QString::fromLatin1(row.label) + shortestDecimal(value) + QStringLiteral(" )"));
    }
}

// Writes no default and moves no slider: the panel follows through showStored when the settings
// signal a change, and absent keys then read as each row's fallback.
void ShadingSettingsView::resetDefaults() {
    for (const char* key : {k::materialShine, k::diffuseFactor, k::ambientFactor, k::lightFactor, k::specularFactor,
                            k::fovy})
        settings_.remove(QString::fromLatin1(key));
}
