// The rendering panel's statistics, sliders and engine calls.
#include "app/services/renderingsettingsview.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// The chordal slider counts half decades; the angle slider counts steps of 5 degrees from 1.
constexpr int kChordalMinHalves = -4, kChordalMaxHalves = 12;
// The last step is 1 + 5 * 11 = 56 degrees.
constexpr int kAngleSteps = 11;

}  // namespace

// Without a format, to_chars writes the shortest text that reads back as the same double, which
// fits easily in 64 characters. Whole numbers get ".0" added, so 3 becomes "3.0" while 2.5 stays;
// the "e" and "n" in the search leave exponents, inf and nan alone.
QString shortestDecimal(double x) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return QString::fromStdString(text);
}

RenderingSettingsView::RenderingSettingsView(EngineCalls& engine, Tolerances defaults, QWidget* parent)
    : QWidget(parent), engine_(engine), defaults_(defaults) {
    setObjectName(QStringLiteral("RenderingSettingsView"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);

    // These labels, statValues_ and the counts in refreshStats are matched by position alone, so a
    // new statistic has to go in at the same place in each.
    const char* labels[] = {"Triangles",         "Transparent Triangles", "Overlapped Triangles",
                            "Polylines Vertices", "Symbols",              "Text",
                            "Contour Triangles",  "Tooltips",             "Workplanes"};
    for (std::size_t i = 0; i < statValues_.size(); ++i) {
        statValues_[i] = new QLabel(this);
        statValues_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromLatin1(labels[i]), statValues_[i]);
    }
    refresh_ = new QPushButton(QStringLiteral("Refresh Stats"), this);
    form->addRow(refresh_);
    column->addStretch(1);

    auto* sliders = new QFormLayout;
    column->addLayout(sliders);
    chordal_ = new QSlider(Qt::Horizontal, this);
    chordal_->setRange(kChordalMinHalves, kChordalMaxHalves);
    chordal_->setPageStep(1);
    chordalText_ = new QLabel(this);
    sliders->addRow(QStringLiteral("maxMeshChordalError"), chordal_);
    sliders->addRow(QString(), chordalText_);
    angle_ = new QSlider(Qt::Horizontal, this);
    angle_->setRange(0, kAngleSteps);
    angle_->setPageStep(1);
    angleText_ = new QLabel(this);
    sliders->addRow(QStringLiteral("renderingMaxMeshAngleError"), angle_);
    sliders->addRow(QString(), angleText_);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    reset_ = new QPushButton(QStringLiteral("Reset Defaults"), this);
    sliders->addRow(apply_);
    sliders->addRow(reset_);

    // The panel opens at what the engine uses now.
    const zp::ZephanConfiguration current = engine_.configuration();
    // An error of 0.01 gives exponent 2, slider position 4. Zero or less has no usable logarithm,
    // so exponent 4 (an error of 0.0001) stands in.
    setChordalExponent(current.maxMeshChordalError > 0 ? -std::log10(current.maxMeshChordalError) : 4);
    // The engine keeps the angle in radians, the slider works in degrees; apply converts back.
    setAngleErrorDegrees(current.maxMeshAngleError * 180 / std::numbers::pi);
    // The sliders are connected only further down, so setting them above did not fill in the
    // texts.
    showSliderTexts();
    refreshStats();

    connect(chordal_, &QSlider::valueChanged, this, &RenderingSettingsView::showSliderTexts);
    connect(angle_, &QSlider::valueChanged, this, &RenderingSettingsView::showSliderTexts);
    connect(refresh_, &QPushButton::clicked, this, &RenderingSettingsView::refreshStats);
    connect(apply_, &QPushButton::clicked, this, &RenderingSettingsView::apply);
    connect(reset_, &QPushButton::clicked, this, &RenderingSettingsView::resetDefaults);
}

// Position 5 is exponent 2.5, an error of about 0.00316. The range of -4 to 12 thus covers errors
// from 100 down to 0.000001.
double RenderingSettingsView::chordalExponent() const { return chordal_->value() / 2.0; }
double RenderingSettingsView::chordalError() const { return std::pow(10.0, -chordalExponent()); }
double RenderingSettingsView::angleErrorDegrees() const { return 1 + 5.0 * angle_->value(); }

void RenderingSettingsView::setChordalExponent(double x) {
    if (!std::isfinite(x)) return;
    // The value lands on the nearest half and is held within the slider's range: 2.3 doubles to
    // 4.6, rounds to 5 and shows as 2.5. Non-finite input is dropped above because it cannot be
    // rounded to an integer.
    chordal_->setValue(std::clamp(int(std::lround(x * 2)), kChordalMinHalves, kChordalMaxHalves));
}

void RenderingSettingsView::setAngleErrorDegrees(double degrees) {
    if (!std::isfinite(degrees)) return;
    // 17 degrees gives 16 / 5 = 3.2, so step 3, which reads back as 16 degrees.
    angle_->setValue(std::clamp(int(std::lround((degrees - 1) / 5)), 0, kAngleSteps));
}

void RenderingSettingsView::showSliderTexts() {
    chordalText_->setText(QStringLiteral("1e-") + shortestDecimal(chordalExponent()));
    angleText_->setText(shortestDecimal(angleErrorDegrees()));
}

void RenderingSettingsView::refreshStats() {
    const zp::DrawableGeometryStats s = engine_.drawableGeometryStats();
    const uint64_t counts[] = {s.meshElementTriangleCount,    s.transparentMeshElementTriangleCount,
                               s.overlappedMeshTriangleCount, s.drawablePolylineVertexCount,
                               s.meshSymbolVertexCount,       s.meshTextVertexCount,
                               s.meshContourTriangleCount,    s.meshToolTipCount,
                               s.workplaneCount};
    for (std::size_t i = 0; i < statValues_.size(); ++i) statValues_[i]->setText(QString::number(counts[i]));
}

void RenderingSettingsView::apply() {
    // Fine tolerances re-tessellate every element on this thread: a large model pauses here.
    zp::ZephanConfiguration settings = engine_.configuration();
    // Only the two tolerances are replaced in the engine's current configuration; its other
    // settings go back as they were. The values come from the slider steps, so applying untouched
    // sliders can still move a tolerance that lay between two steps.
    settings.maxMeshAngleError = angleErrorDegrees() * std::numbers::pi / 180;
    settings.maxMeshChordalError = chordalError();
    engine_.setConfiguration(settings);
    refreshStats();
}

void RenderingSettingsView::resetDefaults() {
    // The sliders stay where they are.
    zp::ZephanConfiguration settings = engine_.configuration();
    // The defaults are handed over unconverted, so defaults_.angle has to be in radians. Since the
    // sliders are not moved, the next Apply puts their values back in force.
    settings.maxMeshAngleError = defaults_.angle;
    settings.maxMeshChordalError = defaults_.chordal;
    engine_.setConfiguration(settings);
    refreshStats();
}
