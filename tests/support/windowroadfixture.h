// The start of every walk through the running window: Morvel on the real engine and
// GL view, its Documents in a throw-away folder, the window shown, mostly at 1200 x 800
// in the display's corner with a new project open in its sketch. Skipped without a display.
// Needs MORVEL_BUILD_RESOURCE_DIR; links morvel_shell and morvel_engine.
#pragma once

#include "app/shell/morvelapp.h"
#include "app/projects/projectfolders.h"
#include "app/shell/startup.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtmainqueue.h"
#include "tests/support/windowroad.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zp::test {

// Kept for a person to look at when MORVEL_TEST_SHOTS names a folder.
inline void keep(QImage const& image, char const* name) {
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
        image.save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name);
}

// Morvel started on the real engine and GL view and its window shown: at the given
// size in the display's corner, or where and as large as the program places it itself.
// Skipped without a display.
class RunningMorvelTest : public ::testing::Test {
protected:
    void startMorvel(std::optional<QSize> size) {
        if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "needs a display with OpenGL";
        installQtMainQueue();
        StartupPlaces places;
        places.resourceFolder = QStringLiteral(MORVEL_BUILD_RESOURCE_DIR);
        places.projectsRoot = projectsRoot();
        places.localeName = QStringLiteral("en_US");
        startApplication(engine, places);
        morvel = std::make_unique<MorvelApp>(engine, *places.resourceFolder);
        if (size) {
            morvel->window().resize(*size);
            morvel->window().move(0, 0);
        }
        morvel->window().show();
        parkDisplayPointer(morvel->window());
        spin(300);
    }
    void TearDown() override {
        if (!morvel) return;  // skipped: the engine was never started
        // The window reads the controller: both go before the engine's reports stop.
        morvel.reset();
        engine.resetBridge();
    }
    // What's New, shown at a first start, out of the way.
    static void closeWhatsNew() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("WhatsNewWindow") && top->isVisible()) top->close();
        spin(100);
    }

    QTemporaryDir home;
    EngineForwarder engine;
    std::unique_ptr<MorvelApp> morvel;
};

// The window at 1200 x 800 with a new project open in its sketch.
class WindowRoadTest : public RunningMorvelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startMorvel(QSize(1200, 800)));
        if (!morvel) return;
        morvel->control().newProject();
        ASSERT_TRUE(waitFor([&] { return morvel->control().mode() == 1; })) << "a new project starts in its sketch";
        view = morvel->window().findChild<QOpenGLWidget*>();
        ASSERT_NE(view, nullptr);
    }

    QOpenGLWidget* view = nullptr;
};

}  // namespace zp::test
