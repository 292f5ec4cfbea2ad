/*
 * Runs a real view from createView3D in a shown 800 by 500 window, so that drawing, reading back
 * and writing PNG files all take place. The view draws the mesh in the control's store and passes
 * input to the control, which reports camera changes to the recording engine. Set-up empties that
 * record, so a test counts just what it causes itself. Screenshots are checked by the size of the
 * written file, camera changes by the control's matrices and the recorded calls.
 */
#include "app/view3d/view3dfactory.h"
#include "bridge/control/zephancontrol.h"
#include "tests/app/view3d/viewfixture.h"
#include "tests/support/tempfolder.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

using namespace view3d;
using namespace view3d::test;

namespace {

class View3DFactory : public ViewFixture {
protected:
    void SetUp() override {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // may use the view without a null check.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "OpenGL tests need a display (run under xvfb-run)";
        control = std::make_unique<ZephanControl>(engine, settings);
        view.reset(createView3D(nullptr, *control, settings, QStringLiteral(MORVEL_RESOURCE_DIR "/fontatlas.png")));
        view->resize(800, 500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        std::vector<zp::MeshElementTriangle> body{
            {{-1, -1, 0}, {0, 0, 1}, {1, -1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {0.8f, 0.2f, 0.2f, 1}, {4, 1, 1}}};
        // The triangle goes in between the begin and end calls, and gives the frames something to
        // draw.
        control->store().beginUpdatingBuffers();
        control->store().triangleVertices(body);
        control->store().endUpdatingBuffers();
        engine.calls.clear();
    }

    // The view is made from a reference to the control, so it is declared after it and destroyed
    // before it. The engine and settings belong to the base class and outlive both.
    std::unique_ptr<ZephanControl> control;
    std::unique_ptr<RenderView> view;
};

// The frame is drawn inside the send; the file follows once read back, and a view
// retired meanwhile still writes it before it may go.
TEST_F(View3DFactory, ScreenshotRequestDrawsInTheSendAndWritesTheThumbnailAfter) {
    zp::test::TempFolder folder;
    // The retired round comes last because both rounds share one view. Each has its own file name,
    // so the second cannot pass on the file of the first.
    for (bool retire : {false, true}) {
        QString const path = QString::fromStdString((folder.path / (retire ? "r.png" : "thumbnail.png")).string());
        control->requestScreenshot(path);
        if (retire) {
            view->retire();
            control->requestScreenshot(QString::fromStdString((folder.path / "after.png").string()));
            // Here the event loop alone brings the file, with no finishing call, and the wait ends
            // as soon as the view reports it written.
            QTRY_VERIFY_WITH_TIMEOUT(view->screenshotsWritten(), 20000);
        } else {
            view->finishScreenshots();
        }
        // The thumbnail keeps the 8:5 shape of the view: 800 by 500 times 0.3 is 240 by 150.
        EXPECT_EQ(QImage(path).size(), QSize(240, 150)) << retire;
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString((folder.path / "after.png").string())))
        << "a retired view takes no new screenshot";
}

// A project left by a crash has no thumbnail: its first frame writes one, and a
// thumbnail that is there is left for the close to write anew.
TEST_F(View3DFactory, TheFirstFrameGivesAProjectWithoutThumbnailOne) {
    zp::test::TempFolder folder;
    for (bool there : {false, true}) {
        QString const path = QString::fromStdString((folder.path / "thumbnail.png").string());
        // The size marks this file: 4 by 4 afterwards means it was left alone, 240 by 150 that it
        // was overwritten.
        if (there) QImage(4, 4, QImage::Format_ARGB32).save(path);
        engine.thumbnail = path.toStdString();
        std::unique_ptr<RenderView> opened(
            createView3D(nullptr, *control, settings, QStringLiteral(MORVEL_RESOURCE_DIR "/fontatlas.png")));
        opened->resize(800, 500);
        opened->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.get()));
        QTRY_VERIFY(QFileInfo::exists(path));
        // When the file was there beforehand the check above passes at once, so this pause gives
        // an unwanted write time to show.
        QTest::qWait(100);
        EXPECT_EQ(QImage(path).size(), there ? QSize(4, 4) : QSize(240, 150)) << there;
    }
}

TEST_F(View3DFactory, RightDragsTurnTheViewThroughTheCameraReceiver) {
    float4x4 const before = control->viewParameters().viewMatrix;
    QTest::mousePress(view.get(), Qt::RightButton, Qt::ShiftModifier, {400, 250});
    // Built by hand because QTest::mouseMove takes neither buttons nor modifiers, and without the
    // held button this would be a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(440, 230), view->mapToGlobal(QPointF(440, 230)), Qt::NoButton,
                     Qt::RightButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view.get(), &move);
    QTest::mouseRelease(view.get(), Qt::RightButton, Qt::ShiftModifier, {440, 230});
    EXPECT_NE(control->viewParameters().viewMatrix, before);
    EXPECT_FALSE(engine.callsStartingWith("setProjectionViewModelMatrix").empty());
}

}  // namespace

namespace {

TEST_F(View3DFactory, ANewApertureReachesTheProjectionAndTheEngineAtOnce) {
    // The std::get below throws for any other kind of camera.
    ASSERT_TRUE(std::holds_alternative<PerspectiveCamera>(control->viewParameters().camera));
    float4x4 const before = control->viewParameters().projectionMatrix;
    settings.setValue("fovy", 30.0);
    auto const& camera = std::get<PerspectiveCamera>(control->viewParameters().camera);
    EXPECT_NEAR(camera.fovy, 30 * 3.141592 / 180, 1e-6);
    EXPECT_NE(control->viewParameters().projectionMatrix, before);
    // Nothing but the setting was touched, so the one call comes from the control following it; a
    // second would mean the change was sent twice.
    EXPECT_EQ(engine.callsStartingWith("setProjectionViewModelMatrix").size(), 1u);
    // Other keys leave the projection alone.
    engine.calls.clear();
    settings.setValue("lightFactor", 0.5);
    EXPECT_TRUE(engine.callsStartingWith("setProjectionViewModelMatrix").empty());
}

}  // namespace
