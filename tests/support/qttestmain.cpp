// The main of every Qt test program: widgets on the offscreen platform unless a
// display is set, HOME, XDG folders and settings in a fresh temporary folder,
// numbers and texts in en_US, and the main queue on the Qt event loop.
#include "bridge/qtmainqueue.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    const QByteArray root = home.path().toUtf8();
    setenv("HOME", root.constData(), 1);
    for (auto [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "/config"}, std::pair{"XDG_DATA_HOME", "/data"},
                                    std::pair{"XDG_CACHE_HOME", "/cache"}, std::pair{"XDG_STATE_HOME", "/state"}}) {
        const QByteArray path = root + folder;
        QDir().mkpath(QString::fromUtf8(path));
        setenv(variable, path.constData(), 1);
    }
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("MorvelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("morvel-tests"));
    installQtMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
