// The settings window: a tab view of 550 x 400 points, 20 points inside the
// window, with one tab, "General"; smaller on a screen without that room, its
// form then scrolling.
#pragma once

#include "app/services/generalsettingsview.h"

#include <QWidget>

class QTabWidget;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabWidth = 550;
    static constexpr int kTabHeight = 400;
    static constexpr int kPadding = 20;

    SettingsWindow(UserSettings& settings, std::function<void(const QString& code)> restart, int selectedTab = 0,
                   QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    GeneralSettingsView* general() const { return general_; }

private:
    QTabWidget* tabs_;
    GeneralSettingsView* general_;
};

// The "gear" symbol of the General tab, in the given colour.
QIcon gearIcon(const QColor& color);
