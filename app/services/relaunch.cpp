// The language change's restart.
#include "app/services/relaunch.h"

#include "engine/base/log.h"

#include <QCoreApplication>
#include <QProcess>

Relauncher programRelauncher() {
    Relauncher r;
    r.launch = [] {
        QProcess process;
        process.setProgram(QCoreApplication::applicationFilePath());
        // The new instance gets this one's whole environment plus the one variable, so overrides
        // set for this run carry over.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kRelaunchedVariable), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        // A detached process does not depend on the local QProcess, which is destroyed on return.
        return process.startDetached();
    };
    r.quit = [] { QCoreApplication::quit(); };
    return r;
}

void relaunchWithLanguage(const QString& code, UserSettings& settings, const Relauncher& relauncher) {
    settings.setValue(settingskeys::appleLanguages, QStringList{code});
    // The language has to be written out before the launch, since the new process reads the
    // settings on its own.
    settings.sync();
    // Quitting without a successor would close Morvel for good.
    if (!relauncher.launch || !relauncher.launch()) {
        ::zp::logLine(::zp::LogLayer::app, "Failed to start Morvel again: the new language applies at the next start");
        return;
    }
    if (relauncher.quit) relauncher.quit();
}
