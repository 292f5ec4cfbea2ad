// Morvel's entry point: hands its arguments to a running Morvel if there is one,
// checks for OpenGL 3.3 core, starts the engine, reads the keychain and shows the window.
#include "app/services/memorykeychainstore.h"
#include "app/services/qtkeychainstore.h"
#include "app/services/relaunch.h"
#include "app/shell/glprobe.h"
#include "app/shell/morvelapp.h"
#include "app/shell/singleinstance.h"
#include "app/shell/startup.h"
#include "app/shell/waitcursor.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtmainqueue.h"
#include "engine/base/log.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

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

// The items the interface reads while it is built: the anonymous identifier and the sign-in.
std::vector<QtKeychainStore::Item> startupKeychainItems() {
    return {{QStringLiteral("com.morvel.userId"), QStringLiteral("user")},
            {QStringLiteral("com.morvel.auth"), QStringLiteral("authState")}};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Morvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));

    const QStringList handedOver = absoluteArguments(app.arguments().mid(1));
    SingleInstance instance;
    // Started by a language change: the instance that started it is quitting and
    // must not be handed this start.
    const bool relaunched = qEnvironmentVariableIsSet(kRelaunchedVariable);
    qunsetenv(kRelaunchedVariable);
    if (!relaunched && instance.forwardToRunning(handedOver)) return 0;

    if (!canCreateCoreGlContext()) {
        zp::warningLine("Morvel needs an OpenGL 3.3 core profile context, and this display offers none.");
        return 1;
    }

    installQtMainQueue();
    EngineForwarder engine;
    engine.setBusyIndication(std::make_shared<WaitCursor>());
    const StartupPlaces places = currentStartupPlaces();
    const std::optional<StoreMove> storeMoved = startApplication(engine, places);

    // The keychain answers asynchronously: what the program reads from it at start
    // is read first, and the interface is built once that has ended.
    auto keychain = std::make_unique<QtKeychainStore>();
    QtKeychainStore& preloading = *keychain;
    KeychainStore::install(std::move(keychain));
    std::unique_ptr<MorvelApp> morvel;
    preloading.preload(startupKeychainItems(), [&] {
        morvel = std::make_unique<MorvelApp>(engine, places.resourceFolder);
        for (auto const& argument : handedOver) morvel->router().routeArgument(argument, QStringLiteral("/"));
        if (!instance.listen() && relaunched) {
            // The quitting instance may hold the socket a moment longer.
            auto* retry = new QTimer(&app);
            QObject::connect(retry, &QTimer::timeout, [&instance, retry, tries = 0]() mutable {
                if (instance.listen() || ++tries == 20) retry->deleteLater();
            });
            retry->start(250);
        }
        morvel->takeLaterLaunches(instance);
        morvel->window().show();
        if (storeMoved) {
            // Said once: the next start finds nothing left to move.
            auto* note = new QMessageBox(QMessageBox::Information, QStringLiteral("Morvel"),
                                         storeMoveNote(*storeMoved), QMessageBox::Ok, &morvel->window());
            note->setAttribute(Qt::WA_DeleteOnClose);
            note->open();
        }
    });
    // Reports that come after the window is gone must not reach destroyed objects.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&engine] { engine.resetBridge(); });

    const int status = app.exec();
    morvel.reset();
    // The desktop keychain's object goes while the application still exists.
    KeychainStore::install(std::make_unique<MemoryKeychainStore>());
    return status;
}
