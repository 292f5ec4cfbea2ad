// The project road a person walks, with synthesised input on the real widgets,
// GL view and engine: New Project in the browser, a rectangle in its sketch, E,
// the region picked, the arrow dragged, Return; the shaded body on screen; back
// to the browser, whose tile shows the thumbnail; the tile opened again, and the
// body is back. The frames are kept as PNG files beside the test.
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/projectsgrid.h"
#include "app/shell/mainview.h"
#include "app/shell/morvelapp.h"
#include "app/shell/startup.h"
#include "bridge/control/commandtable.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtmainqueue.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/sketchelement.h"
#include "tests/support/windowroad.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QOpenGLWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace zp::test;

void keep(QImage const& image, QString const& name) { image.save(QStringLiteral(MORVEL_TEST_OUTPUT_DIR "/") + name); }

TEST(ProjectRoad, NewProjectBodyBackToTheBrowserAndReopened) {
    if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "needs a display with OpenGL";
    EngineForwarder engine;
    StartupPlaces places = currentStartupPlaces();  // Documents in the test's own HOME
    places.resourceFolder = QStringLiteral(MORVEL_BUILD_RESOURCE_DIR);
    places.localeName = QStringLiteral("en_US");
    startApplication(engine, places);
    {
        MorvelApp morvel(engine, *places.resourceFolder);
        morvel.window().resize(1200, 800);
        morvel.window().show();
        parkDisplayPointer(morvel.window());
        // Shortcuts such as E act in the active window only.
        EXPECT_TRUE(activateUntilActive(&morvel.window()));
        spin(300);
        auto& control = morvel.control();
        auto browser = [&] { return qobject_cast<ProjectPickerBrowser*>(morvel.window().container()->browser()); };
        ASSERT_TRUE(browser());
        EXPECT_TRUE(browser()->welcome()) << "a fresh store has no projects";

        // New Project from the browser's toolbar: "Untitled", in its sketch.
        QTest::mouseClick(browser()->newProjectButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !control.isProjectPickerPresented() && control.mode() == 1; }));
        EXPECT_EQ(control.currentProjectName(), "Untitled");
        const QString projectId = control.currentProject().id;
        auto* view = morvel.window().findChild<QOpenGLWidget*>();
        ASSERT_NE(view, nullptr);
        // The first GL view remakes the window's native surface, and Xvfb has no window
        // manager to give the new one the focus back: a person's click would.
        EXPECT_TRUE(activateUntilActive(&morvel.window()));

        const QPoint corner = view->rect().center();
        const QPoint opposite = corner + QPoint(140, -70);
        const QPoint inside = (corner + opposite) / 2;
        const QString rectangle = ZPCommand::command(ZPCommandKey::SketchRectangle).tooltip;
        morvel.window().findChild<QAbstractButton*>(rectangle)->click();
        ASSERT_TRUE(waitFor([&] { return control.subMode() == 4; }));
        clickAt(view, corner);
        clickAt(view, opposite);
        ASSERT_TRUE(waitFor([] { return documentCounts().curves == 4u; })) << "the rectangle was not drawn";
        const QImage sketched = view->grabFramebuffer();
        keep(sketched, "project-road-1-rectangle.png");

        ASSERT_TRUE(pressUntil(view, Qt::Key_E, [&] { return control.mode() == 2; })) << "E did not start the extrusion";
        ASSERT_TRUE(pickRegionToExtrude(view, control, inside));
        // The arrow stands on the contour's mean point: its shaft is just above. Under a
        // heavy load a press can come before the hover found the arrow, so the drag is
        // tried again until the distance field moves.
        auto distance = [&] {
            auto const& panel = control.inputPanelDefinition();
            auto field = panel ? panel->field(7) : nullptr;
            return field ? field->rawDoubleValue() : 0.0;
        };
        for (int attempt = 0; attempt < 3 && distance() == 0; ++attempt) {
            dragUp(view, inside - QPoint(0, 20), 120);
            waitFor([&] { return distance() != 0; }, 3000);
        }
        ASSERT_NE(distance(), 0) << "dragging the arrow gave no distance";
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(waitFor([] { return documentCounts().bodies == 1u; })) << "no body was made";

        // Above the rectangle the light background now shows the body's darker shaded side.
        const QPoint probe = inside - QPoint(0, 50);
        EXPECT_GT(grey(sketched, probe), 200);
        QImage extruded;
        EXPECT_TRUE(waitFor([&] {
            extruded = view->grabFramebuffer();
            return grey(extruded, probe) < 190;
        }));
        keep(extruded, "project-road-2-body.png");

        // Back: the thumbnail is written, a fresh browser lists the project with it.
        morvel.window().container()->mainView()->backButton()->click();
        ASSERT_TRUE(waitFor([&] { return browser() != nullptr && browser()->grid() != nullptr; }));
        ProjectTile* tile = browser()->grid()->tile(projectId);
        ASSERT_NE(tile, nullptr);
        // The thumbnail is read back after the close; the window repaints once it is there.
        const QString thumbnailPath = control.currentProject().path + "/thumbnail.png";
        EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(thumbnailPath); }));
        spin(200);
        const QImage thumbnail(thumbnailPath);
        ASSERT_FALSE(thumbnail.isNull()) << "no thumbnail was written";
        EXPECT_LT(grey(thumbnail, QPoint(thumbnail.width() / 2, thumbnail.height() / 2 - thumbnail.height() / 10)), 235);
        const QImage tileImage = tile->grab().toImage();
        keep(morvel.window().grab().toImage(), "project-road-3-browser.png");
        // The picture of the first frame, then the close's once written.
        EXPECT_GE(browser()->state().thumbnails.decodes(), 1) << "the tile drew the thumbnail";
        EXPECT_LE(browser()->state().thumbnails.decodes(), 2);
        EXPECT_NE(tileImage.pixelColor(100, 75), tileImage.pixelColor(5, 140)) << "the tile is one flat colour";

        // The tile clicked twice opens the project again, with its body.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(100, 75));
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(100, 75));
        ASSERT_TRUE(waitFor([&] { return !control.isProjectPickerPresented(); })) << "the tile did not open";
        EXPECT_EQ(control.currentProject().id, projectId);
        EXPECT_EQ(documentCounts().bodies, 1u);
        view = morvel.window().findChild<QOpenGLWidget*>();
        ASSERT_NE(view, nullptr);
        QImage reopened;
        EXPECT_TRUE(waitFor([&] {
            reopened = view->grabFramebuffer();
            return grey(reopened, probe) < 190;
        })) << "the body is not on screen after reopening";
        keep(reopened, "project-road-4-reopened.png");
    }
    engine.resetBridge();
}

}  // namespace
