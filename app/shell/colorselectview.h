// The colour panel of the appearance tool: the colour grid, a colour well that
// opens the colour dialog, the user's palette and "Done". All of them edit the
// controller's pickerColor; every change of that colour after the panel was made,
// whoever made it, goes to the active tool, and "Done" commits the tool.
#pragma once

#include "app/shell/colorscheme.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"

#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class ColorGridPicker;
class PredefinedColorsView;
class QPushButton;
class UserSettings;

// The colour control: a well showing the colour; a click opens the colour dialog
// (no opacity) beside it, whose every change is the new colour.
class ColorWell : public QToolButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);
    // The dialog goes with the well.
    ~ColorWell() override;
    void setColor(QColor const& color);
    QColor color() const { return color_; }
    QColorDialog* dialog() const { return dialog_; }

signals:
    void colorPicked(QColor const& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDialog();
    QColor color_;
    QPointer<QColorDialog> dialog_;
};

class ColorSelectView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 250;
    static constexpr int kPadding = 12;

    ColorSelectView(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, UserSettings& settings,
                    QWidget* parent = nullptr);

    ColorGridPicker* grid() const { return grid_; }
    ColorWell* well() const { return well_; }
    PredefinedColorsView* presets() const { return presets_; }
    QPushButton* doneButton() const { return done_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pickerColorChanged();

    EngineCalls& engine_;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    // The colour last seen: only a different one is a change.
    QColor shown_;
    ColorGridPicker* grid_;
    ColorWell* well_;
    PredefinedColorsView* presets_;
    QPushButton* done_;
};
