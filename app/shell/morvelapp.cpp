/*
 * Assembles the running program: settings and updater first, then the controller, then the router
 * and reporters that use it, and finally the window with the helpers that work on it. The window
 * gets its behaviour as a set of callbacks, which reach back into this object when a browser or
 * project view is needed. The window's first appearance then sets off the router, the crash and
 * usage reports and the release notes, in the order they were connected. Teardown runs the other
 * way, closing the project while the view still exists.
 */
#include "app/shell/morvelapp.h"
#include "app/shell/programversion.h"

#include "app/feedback/feedbackpresenter.h"
#include "app/shell/assets.h"
#include "app/shell/contentview.h"
#include "app/shell/hexcolor.h"
#include "app/projects/projectpickerbrowser.h"
#include "app/services/applicationupdater.h"
#include "app/shell/resourcelocator.h"
#include "app/shell/scrollbarstyle.h"
#include "app/shell/singleinstance.h"
#include "app/shell/windowappearance.h"
#include "app/shell/windowkeyboard.h"
#include "app/services/usersettings.h"
#include "app/view3d/renderview.h"
#include "app/view3d/view3dfactory.h"
#include "app/view3d/vertexbufferstore.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLocale>

namespace {

// The app and the 3D code each have their own scheme type; whatever is not Dark becomes Light.
view3d::ColorScheme storeScheme(ColorScheme s) {
    return s == ColorScheme::Dark ? view3d::ColorScheme::Dark : view3d::ColorScheme::Light;
}

}  // namespace

// Members are initialised in the order the header declares them, not the order written here. The
// updater and the controller both read online_, so it must stay declared before them.
MorvelApp::MorvelApp(EngineCalls& engine, std::optional<QString> const& resourceFolder)
    : engine_(engine),
      online_(OnlineSettings::fromBuildAndEnvironment()),
      updater_(makeApplicationUpdater(online_.updateFeed, DeviceSystemInfo::buildDistribution(),
                                      QCoreApplication::applicationVersion())),
      control_(engine, UserSettings::standard(), online_,
               AppfeedManager::Places{online_.feed, AppfeedManager::standardSaveFile()}),
      glyphAtlas_(resourceFile(resourceFolder, QStringLiteral("fontatlas.png")).value_or(QString())) {
    ScrollBarStyle::install();
    auto& store = control_.store();
    // The store asks for colours by name through this callback. A call without a scheme gets the
    // light colour, since an empty optional never equals Dark.
    store.setThemeColors([](std::string const& name, std::optional<view3d::ColorScheme> s) {
        return float4Of(Assets::color(name, s == view3d::ColorScheme::Dark ? ColorScheme::Dark : ColorScheme::Light));
    });
    // The step is fetched from the engine at each call, so no copy here can go stale.
    store.setGridStepSource([this] { return engine_.gridStep(); });
    // Without a folder the store is left with whatever directory it already uses.
    if (resourceFolder) store.setResourceDirectory(resourceFolder->toStdString());

    // One import path serves both the router and the files dropped on the window: each receives
    // its own copy of this callable, and both end in the controller.
    auto importFile = [this](QString const& path, std::function<void()> completion) {
        control_.importFile(path, std::move(completion));
    };
    auto& auth = control_.authViewModel();
    auth.setPresenter([](QUrl const& request) { return QDesktopServices::openUrl(request); });
    // The redirect callback holds a reference to the controller's sign-in model. That is sound
    // because router_ is declared after control_ and is therefore destroyed before it.
    router_ = std::make_unique<UrlRouter>(
        importFile, [&auth](QUrl const& redirect) { return auth.resumeAuthorizationFlow(redirect); });
    analytics_ = std::make_unique<Analytics>(online_, UserSettings::standard());
    crashReporter_ = std::make_unique<CrashReporter>(online_, UserSettings::standard(), CrashReporter::thisBuild());
    MainViewContainer::Parts parts;
    // The folder is captured by value because the browser is built later, when the constructor's
    // reference parameter may no longer be valid. The colour callback reads the scheme at each
    // call, so it gives the current one after a switch.
    parts.makeBrowser = [this, resourceFolder](QWidget* parent) {
        ProjectPickerBrowser::Places places;
        places.colorOf = [this](std::string_view name) { return Assets::color(name, scheme_.scheme()); };
        places.sampleArchive = resourceFile(resourceFolder, QStringLiteral("sample-beta1.zip"));
        places.channel = online_.videoChannel;
        return new ProjectPickerBrowser(engine_, control_, std::move(places), parent);
    };
    parts.makeView = [this](QWidget* parent) { return makeView(parent); };
    parts.loadGizmo = [this](ColorScheme s) { control_.store().loadGizmo(storeScheme(s)); };
    parts.importFile = importFile;
    window_ = std::make_unique<MainWindow>(engine_, control_, scheme_, std::move(parts));
    window_->offerUpdateCheck(*updater_);
    QObject::connect(window_.get(), &MainWindow::contentAppeared, router_.get(), &UrlRouter::windowContentAppeared);
    window_->feedback()->setService(feedbackServiceFrom(online_, MainWindow::aboutCredits()));
    // Runs at each appearance of the window. Crash reporting is started before the appearance is
    // reported to analytics.
    QObject::connect(window_.get(), &MainWindow::contentAppeared, &control_,
                     [this] {
                         crashReporter_->start(control_.userId().userId());
                         reportWindowAppearance(control_.userId(), *analytics_);
                     });

    WhatsNew::Places notes;
    // The notes speak the interface's language, as every other text; English when they have none in it.
    const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0);
    notes.notesFile = resourceFile(resourceFolder, releaseNotesFileName(language));
    if (!notes.notesFile) notes.notesFile = resourceFile(resourceFolder, releaseNotesFileName(QString()));
    notes.version = bundleVersion();
    notes.colorOf = [this](std::string_view name) { return Assets::color(name, scheme_.scheme()); };
    notes.owner = window_.get();
    whatsNew_ = std::make_unique<WhatsNew>(UserSettings::standard(), std::move(notes));
    // The notes have two triggers: an explicit request calls showWindow, while an appearance of
    // the window calls showIfNeeded. The second is connected after the router and the reporters,
    // so it runs after them.
    QObject::connect(&control_, &ZephanControl::whatIsNewRequested, whatsNew_.get(), &WhatsNew::showWindow);
    QObject::connect(window_.get(), &MainWindow::contentAppeared, whatsNew_.get(), &WhatsNew::showIfNeeded);
    keyboard_ = std::make_unique<WindowKeyboard>(*window_);
    returnPresses_ = std::make_unique<ReturnPressesButton>();
    onScreen_ = std::make_unique<WindowsOnScreen>(*window_);
    tipsInWindow_ = std::make_unique<TipsInWindow>();
    alertsWrap_ = std::make_unique<AlertsWrapAnywhere>();
}

BundleVersion MorvelApp::bundleVersion() { return programVersion(); }

void MorvelApp::takeLaterLaunches(SingleInstance& instance) {
    // The window is the connection's context, so a launch that arrives after it has been destroyed
    // no longer reaches the lambda, which uses the window and the router.
    QObject::connect(&instance, &SingleInstance::argumentsReceived, window_.get(), [this](QStringList const& arguments) {
        window_->raise();
        window_->activateWindow();
        // An alert or sheet open on the window stays in front of it, where it can be answered.
        for (QDialog* dialog : window_->findChildren<QDialog*>()) {
            // Hidden dialogs are passed over, so that activation goes to one the user can see.
            if (!dialog->isVisible()) continue;
            dialog->raise();
            dialog->activateWindow();
        }
        for (auto const& argument : arguments) router_->routeArgument(argument, QStringLiteral("/"));
    });
}

MorvelApp::~MorvelApp() {
    // Quitting with a project open closes it as the back button does: its view is kept
    // and its thumbnail written, which the 3D view finishes before it goes. A project
    // that a background task still works on is left to it.
    if (!control_.longOperationRunning()) control_.closeProjectForQuit();
    // These three were given the window, so they are released before it. The explicit resets keep
    // that order even if the members are rearranged in the header.
    keyboard_.reset();
    onScreen_.reset();
    whatsNew_.reset();
    // The window's GL view reads the controller's store: it goes first.
    window_.reset();
}

// Called for each project view that is made. Every connection here uses the view as its context,
// so closing a project drops them and the lambdas never hold a dead view.
QWidget* MorvelApp::makeView(QWidget* parent) {
    // The factory wires pointer, key and wheel input, the camera controller and the gizmo.
    auto* view = view3d::createView3D(parent, control_, UserSettings::standard(), glyphAtlas_);
    auto background = [view](ColorScheme s) {
        view->setBackgroundColor(float4Of(Assets::color(AssetColor::mvlBackground, s)));
    };
    // The signal only tells of later changes, so the present scheme's colour has to be set once by
    // hand.
    background(scheme_.scheme());
    QObject::connect(&scheme_, &ColorSchemeWatcher::schemeChanged, view, background);
    view->setSelectionColors([this] {
        // Read from the engine each time the view asks, so changed highlight colours need no
        // further wiring.
        const auto c = engine_.configuration();
        return view3d::SelectionColors{c.contourHighlightColor, c.bodySelectedColor, c.edgeSelectedColor,
                                       c.contourSelectedColor};
    });
    // The free part of the view places the gizmo; the content view tells the engine itself.
    if (auto* content = qobject_cast<ContentView*>(parent)) {
        auto safeArea = [view](QRect area) {
            // Turns Qt's rectangle, measured from the top, into one measured from the bottom. In a
            // view 600 high, an area with top 40 and height 500 has bottom() 539, as that is its
            // last row, so the lower edge becomes 600 - 539 - 1 = 60. The area must be in the
            // view's coordinates.
            view->setSafeArea({float(area.left()), float(view->height() - area.bottom() - 1), float(area.width()),
                               float(area.height())});
        };
        QObject::connect(content, &ContentView::safeAreaChanged, view, safeArea);
        QObject::connect(content, &ContentView::labelKeepOutChanged, view,
                         [view](std::optional<QRect> area) { view->setLabelKeepOut(area); });
    }
    return view;
}
