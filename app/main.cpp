// Morvel's entry point: hands its arguments to a running Morvel if there is one,
// checks for OpenGL 3.3 core, starts the engine and shows the window.
#include "app/shell/colorscheme.h"
#include "app/shell/glprobe.h"
#include "app/shell/assets.h"
#include "app/shell/interimprojectflow.h"
#include "app/shell/mainwindow.h"
#include "app/shell/resourcelocator.h"
#include "app/shell/singleinstance.h"
#include "app/shell/startup.h"
#include "app/shell/urlrouter.h"
#include "app/view3d/vertexbufferstore.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtmainqueue.h"

#include <QApplication>
#include <QDir>
#include <QUrl>

#include <cstdio>

namespace {

// Paths made absolute here: the running program has another working folder.
QStringList absoluteArguments(QStringList const& arguments) {
    QStringList absolute;
    for (auto const& argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        absolute << ((url.isValid() && url.scheme().size() > 1) ? argument : QDir::current().absoluteFilePath(argument));
    }
    return absolute;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Morvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));

    const QStringList handedOver = absoluteArguments(app.arguments().mid(1));
    SingleInstance instance;
    if (instance.forwardToRunning(handedOver)) return 0;

    if (!canCreateCoreGlContext()) {
        std::printf("Morvel needs an OpenGL 3.3 core profile context, and this display offers none.\n");
        return 1;
    }

    installQtMainQueue();
    EngineForwarder engine;
    startApplication(engine, currentStartupPlaces());

    ColorSchemeWatcher scheme;
    ZephanControl control(engine);
    auto& store = control.store();
    store.setThemeColors([](std::string const& name, std::optional<view3d::ColorScheme> s) {
        const QColor c = Assets::color(name, s == view3d::ColorScheme::Dark ? ColorScheme::Dark : ColorScheme::Light);
        return simd::float4{float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())};
    });
    store.setGridStepSource([&engine] { return engine.gridStep(); });
    if (auto resources = locateResourceFolder()) store.setResourceDirectory(resources->toStdString());

    auto importFile = [](QString const& path, std::function<void()> completion) {
        std::printf("Import is not available yet: %s\n", path.toUtf8().constData());
        std::fflush(stdout);
        if (completion) completion();
    };
    UrlRouter router(importFile);
    for (auto const& argument : handedOver) router.routeArgument(argument, QStringLiteral("/"));

    MainViewContainer::Parts parts;
    parts.makeBrowser = [&](QWidget* parent) {
        auto* browser = new BrowserPlaceholder(parent);
        QObject::connect(browser, &BrowserPlaceholder::newProjectRequested, &control,
                         [&] { openNewProjectInterim(engine, control); });
        return browser;
    };
    parts.loadGizmo = [&store](ColorScheme s) {
        store.loadGizmo(s == ColorScheme::Dark ? view3d::ColorScheme::Dark : view3d::ColorScheme::Light);
    };
    parts.importFile = importFile;
    MainWindow window(engine, control, scheme, std::move(parts));
    QObject::connect(&window, &MainWindow::contentAppeared, &router, &UrlRouter::windowContentAppeared);

    instance.listen();
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window, [&](QStringList const& arguments) {
        window.raise();
        window.activateWindow();
        for (auto const& argument : arguments) router.routeArgument(argument, QStringLiteral("/"));
    });
    // Reports that come after the window is gone must not reach destroyed objects.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&engine] { engine.resetBridge(); });

    window.show();
    return app.exec();
}
