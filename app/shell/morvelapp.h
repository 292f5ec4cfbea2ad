// The interface assembled: the controller with its store and camera, the GL view
// (with its gizmo and input) made for each opened project, the window and the hand-over router.
// The program makes one over the real engine; GL tests make one over a fake.
#pragma once

#include "app/services/analytics.h"
#include "app/services/crashreporter.h"
#include "app/services/onlinesettings.h"
#include "app/services/updater.h"
#include "app/services/whatsnew.h"
#include "app/shell/colorscheme.h"
#include "app/shell/mainwindow.h"
#include "app/shell/alertwrapping.h"
#include "app/shell/returnpressesbutton.h"
#include "app/shell/tipsinwindow.h"
#include "app/shell/urlrouter.h"
#include "app/shell/windowkeyboard.h"
#include "app/shell/windowsonscreen.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"

#include <QString>

#include <memory>
#include <optional>

class SingleInstance;

class MorvelApp {
public:
    MorvelApp(EngineCalls& engine, std::optional<QString> const& resourceFolder);
    ~MorvelApp();

    ZephanControl& control() { return control_; }
    ColorSchemeWatcher& scheme() { return scheme_; }
    MainWindow& window() { return *window_; }
    UrlRouter& router() { return *router_; }
    Analytics& analytics() { return *analytics_; }
    WhatsNew& whatsNew() { return *whatsNew_; }
    // The run's one updater, made at start and kept until the process ends.
    Updater& updater() { return *updater_; }
    // Started when the window appears, unless the user opted out.
    CrashReporter& crashReporter() { return *crashReporter_; }
    // The version the release notes name: the application's version and the build number.
    static BundleVersion bundleVersion();
    // What a later launch hands over: the window comes forward and each argument is routed.
    void takeLaterLaunches(SingleInstance& instance);

private:
    QWidget* makeView(QWidget* parent);

    EngineCalls& engine_;
    OnlineSettings online_;
    // Made before everything that offers it, and gone after them.
    std::unique_ptr<Updater> updater_;
    ColorSchemeWatcher scheme_;
    ZephanControl control_;
    QString glyphAtlas_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<CrashReporter> crashReporter_;
    std::unique_ptr<UrlRouter> router_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<WhatsNew> whatsNew_;
    std::unique_ptr<WindowKeyboard> keyboard_;
    std::unique_ptr<ReturnPressesButton> returnPresses_;
    std::unique_ptr<WindowsOnScreen> onScreen_;
    std::unique_ptr<TipsInWindow> tipsInWindow_;
    std::unique_ptr<AlertsWrapAnywhere> alertsWrap_;
};
