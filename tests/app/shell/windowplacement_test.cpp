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

TEST(FittedInside, MovesAndShrinksOnlyWhatLiesOutside) {
    const QRect screen(0, 0, 1366, 768);
    struct Case {
        const char* what;
        QRect wanted;
        QSize minimum;
        QRect fitted;
    };
    const Case cases[] = {
        {"inside", {100, 50, 800, 600}, {}, {100, 50, 800, 600}},
        {"too tall", {0, 0, 1280, 800}, {}, {0, 0, 1280, 768}},
        {"too wide and tall", {40, 40, 1920, 1200}, {}, {0, 0, 1366, 768}},
        {"off the right and bottom", {1000, 600, 800, 400}, {}, {566, 368, 800, 400}},
        {"off the left and top", {-300, -20, 800, 600}, {}, {0, 0, 800, 600}},
        {"minimum larger than the screen", {0, 0, 1400, 800}, {1400, 500}, {0, 0, 1400, 768}},
    };
    for (auto const& c : cases) EXPECT_EQ(fittedInside(c.wanted, screen, c.minimum), c.fitted) << c.what;
    // On a screen not at the origin.
    EXPECT_EQ(fittedInside({0, 0, 3000, 300}, {1920, 100, 1024, 700}), QRect(1920, 100, 1024, 300));
}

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
