// The window on a laptop's screen: run by ownscreen.sh on a display of its own at the
// size and scale it names. The first window lies inside the screen, to its last pixel, and every control of
// the browser, of the project view and of a sketch's tool column lies inside the screen
// where a click there reaches it, scrolled to where a scroll area holds it; so again in
// the smallest window the program allows.
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/projectsgrid.h"
#include "app/projects/projecttile.h"
#include "app/projects/welcomeview.h"
#include "app/shell/appsidebar.h"
#include "app/shell/contentview.h"
#include "app/toolbar/sidecontrolsbar.h"
#include "tests/support/reachable.h"
#include "tests/support/windowroadfixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using namespace zp::test;

// What a person clicks or types into, as the window shows it now.
std::vector<QWidget*> controlsOf(QWidget& window) {
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) continue;
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<ProjectTile*>(widget) || qobject_cast<AppSideBar*>(widget) ||
                             qobject_cast<QMenuBar*>(widget) || qobject_cast<QOpenGLWidget*>(widget);
        // A scroll area's own scroll bar buttons are no control of ours.
        if (control && !qobject_cast<QScrollArea*>(widget->parentWidget())) controls.push_back(widget);
    }
    return controls;
}

// The window and its screen as the display has them, in the screen's own pixels.
struct DisplayPixels {
    QRect window;
    QRect screen;
};

std::optional<DisplayPixels> displayPixels(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    xcb_get_geometry_reply_t* own = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!own) return std::nullopt;
    const xcb_window_t root = own->root;
    xcb_get_geometry_reply_t* whole = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    std::optional<DisplayPixels> pixels;
    if (whole && at)
        pixels = DisplayPixels{QRect(at->dst_x, at->dst_y, own->width, own->height),
                               QRect(0, 0, whole->width, whole->height)};
    std::free(own);
    std::free(whole);
    std::free(at);
    return pixels;
}

class WindowOnScreen : public RunningMorvelTest {
protected:
    void SetUp() override {
        // Where and as large as the program places it.
        ASSERT_NO_FATAL_FAILURE(startMorvel(std::nullopt));
        if (!morvel) return;
        closeWhatsNew();
        ASSERT_NO_FATAL_FAILURE(expectTheScreenOwnScreenMade(*window().screen()));
    }
    MainWindow& window() { return morvel->window(); }
    ZephanControl& control() { return morvel->control(); }

    void expectWindowInsideScreen() {
        const QRect screen = window().screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window().frameGeometry()))
            << "window " << area(window().frameGeometry()) << ", screen "
            << area(screen);
        // Scaled, the window's size rounds to pixels: none of them may lie past the screen.
        const auto pixels = displayPixels(window());
        ASSERT_TRUE(pixels) << "no X display";
        EXPECT_TRUE(pixels->screen.contains(pixels->window))
            << "window " << area(pixels->window) << ", screen " << area(pixels->screen) << " in pixels";
    }

    void expectEveryControlReachable(char const* where) {
        SCOPED_TRACE(where);
        const auto controls = controlsOf(window());
        EXPECT_GT(controls.size(), 3u);
        for (QWidget* control : controls) EXPECT_TRUE(reachable(control));
    }

    // The smallest window the program allows, asked for by a much smaller one, as the
    // display would make it without a window manager to hold the least size.
    void shrinkToSmallest() {
        window().windowHandle()->resize(200, 150);
        spin(500);
        const QSize smallest = window().minimumSize();
        EXPECT_EQ(window().size(), smallest);
        EXPECT_TRUE(window().screen()->availableGeometry().contains(window().frameGeometry()))
            << "the smallest window " << area(window().frameGeometry())
            << " is larger than the screen";
        if (const auto pixels = displayPixels(window())) {
            EXPECT_TRUE(pixels->screen.contains(pixels->window))
                << "the smallest window " << area(pixels->window) << " is larger than the screen in pixels";
        }
    }

    void openNewProjectInItsSketch() {
        control().newProject();
        ASSERT_TRUE(waitFor([&] { return control().mode() == 1 && !control().isProjectPickerPresented(); }));
        spin(500);
        auto* side = window().findChild<BarOnSideControlsView*>();
        ASSERT_NE(side, nullptr);
        ASSERT_GT(side->controls().size(), 10u) << "the sketch's tools";
    }

};

TEST_F(WindowOnScreen, TheBrowserFitsTheScreenAtFirstAndAtItsSmallest) {
    expectWindowInsideScreen();
    expectEveryControlReachable("the welcome view in the first window");
    // With a project the grid of tiles takes the welcome view's place.
    auto* browser = qobject_cast<ProjectPickerBrowser*>(window().container()->browser());
    ASSERT_TRUE(browser && browser->welcome());
    browser->welcome()->addSampleButton()->click();
    ASSERT_TRUE(waitFor([&] { return browser->grid() && browser->grid()->findChild<ProjectTile*>(); }));
    spin(300);
    expectEveryControlReachable("the grid in the first window");
    shrinkToSmallest();
    expectEveryControlReachable("the grid in the smallest window");
}

TEST_F(WindowOnScreen, TheProjectAndItsSketchToolsFitTheScreenAtFirstAndAtItsSmallest) {
    openNewProjectInItsSketch();
    expectWindowInsideScreen();
    expectEveryControlReachable("the sketch in the first window");
    shrinkToSmallest();
    expectEveryControlReachable("the sketch in the smallest window");
    auto* view = window().findChild<QOpenGLWidget*>();
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->width(), 200);
    EXPECT_GE(view->height(), 150);
}

}  // namespace
