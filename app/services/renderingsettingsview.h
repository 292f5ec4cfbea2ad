// The rendering panel, a developer's tool: how many primitives the drawables hold,
// and the two tessellation tolerances of the engine's settings, applied at once to
// every element. The tolerances are not stored: the next settings record the shell
// sends carries its own.
#pragma once

#include "bridge/enginecalls.h"

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QSlider;

// The shortest decimal text that reads back as x, with at least one digit after
// the point: 4 gives "4.0", 4.5 "4.5", -1 "-1.0".
QString shortestDecimal(double x);

class RenderingSettingsView : public QWidget {
    Q_OBJECT
public:
    struct Tolerances {
        double angle;    // radians
        double chordal;  // model units
    };
    // defaults: what "Reset Defaults" gives the engine.
    RenderingSettingsView(EngineCalls& engine, Tolerances defaults, QWidget* parent = nullptr);

    // The slider's positions: x of the chordal tolerance 10^-x, in -2 ... 6 by halves,
    // and the angle in degrees, 1, 6, ... 56.
    double chordalExponent() const;
    double chordalError() const;
    double angleErrorDegrees() const;
    void setChordalExponent(double x);
    void setAngleErrorDegrees(double degrees);

    QSlider* chordalSlider() const { return chordal_; }
    QSlider* angleSlider() const { return angle_; }
    QLabel* chordalText() const { return chordalText_; }
    QLabel* angleText() const { return angleText_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* refreshButton() const { return refresh_; }
    // The nine counts as shown, in the order of the record.
    std::array<QLabel*, 9> const& statValues() const { return statValues_; }

    void refreshStats();
    void apply();
    void resetDefaults();

private:
    void showSliderTexts();

    EngineCalls& engine_;
    Tolerances defaults_;
    std::array<QLabel*, 9> statValues_{};
    QSlider* chordal_ = nullptr;
    QSlider* angle_ = nullptr;
    QLabel* chordalText_ = nullptr;
    QLabel* angleText_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* reset_ = nullptr;
};
