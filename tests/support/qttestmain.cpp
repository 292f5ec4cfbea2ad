// The main of every Qt test program: widgets on the offscreen platform unless a
// display is set, HOME, XDG folders, settings and the temporary folder in a fresh
// folder of its own, numbers and texts in en_US, and the main queue on the Qt event loop.
#include "bridge/qtmainqueue.h"
#include "tests/support/privatehome.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const zp::test::PrivateHome home;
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
