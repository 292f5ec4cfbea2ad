// The shading panel, a developer's tool: six sliders over the stored shading
// settings that the 3D view reads at its next frame, and a reset that removes them
// so that every reader falls back to its default.
#pragma once

#include "app/services/usersettings.h"

#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QSlider;

class ShadingSettingsView : public QWidget {
    Q_OBJECT
public:
    struct Row {
        const char* label;  // the text before the value
        const char* key;
        double minimum, maximum;
        double fallback;  // the reader's default
        int stepsPerUnit;  // the slider's resolution
    };
    static const std::array<Row, 6> rows;

    explicit ShadingSettingsView(UserSettings& settings, QWidget* parent = nullptr);

    QSlider* slider(int row) const { return sliders_[row]; }
    QLabel* label(int row) const { return labels_[row]; }
    QPushButton* resetButton() const { return reset_; }

    // Removes the six keys.
    void resetDefaults();

private:
    void showStored();

    UserSettings& settings_;
    std::array<QSlider*, 6> sliders_{};
    std::array<QLabel*, 6> labels_{};
    QPushButton* reset_ = nullptr;
};
