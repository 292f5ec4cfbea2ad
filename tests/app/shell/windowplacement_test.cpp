// Where the main window appears: inside the screen's available area whatever size it
// asks for or was left at, and where the user left it when that fits.
#include "app/services/usersettings.h"
#include "app/shell/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WindowPlacementTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
};

TEST_F(WindowPlacementTest, TheFirstWindowFitsTheScreenAtItsMiddle) {
    QWidget window;
    window.setMinimumSize(300, 200);
    new WindowPlacement(window, screen.size() + QSize(480, 200), settings);
    EXPECT_EQ(window.geometry(), screen);

    QWidget smaller;
    new WindowPlacement(smaller, QSize(400, 300), settings);
    EXPECT_EQ(smaller.size(), QSize(400, 300));
    EXPECT_EQ(smaller.geometry().center(), screen.center());
}

TEST_F(WindowPlacementTest, AWindowComesBackWhereItWasLeftInsideTheScreen) {
    const QRect left(screen.topLeft() + QPoint(30, 20), QSize(420, 310));
    {
        QWidget window;
        new WindowPlacement(window, QSize(500, 400), settings);
        window.setGeometry(left);
        window.show();
        window.close();
    }
    QWidget again;
    new WindowPlacement(again, QSize(500, 400), settings);
    EXPECT_EQ(again.geometry(), left);

    // Left larger than this screen (on another one, or at a smaller scale): brought inside it.
    {
        QWidget window;
        new WindowPlacement(window, QSize(500, 400), settings);
        window.setGeometry(QRect(screen.topLeft() + QPoint(200, 100), screen.size() + QSize(300, 300)));
        window.show();
        window.close();
    }
    QWidget fitted;
    new WindowPlacement(fitted, QSize(500, 400), settings);
    EXPECT_TRUE(screen.contains(fitted.geometry())) << fitted.geometry().x() << "," << fitted.geometry().y() << " "
                                                   << fitted.width() << "x" << fitted.height();
}

}  // namespace
