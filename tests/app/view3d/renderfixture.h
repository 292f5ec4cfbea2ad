// A render view of 400 x 300 points on Xvfb with a fixed orthographic camera
// looking down -z at x in [-2, 2], y in [-1.5, 1.5]; frames are saved as PNG
// beside the test binary for a person to look at.
#pragma once

#include "app/view3d/renderview.h"
#include "tests/app/view3d/storefixture.h"
#include "tests/app/view3d/viewfixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QTest>

namespace view3d::test {

class RenderFixture : public ViewFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "OpenGL tests need a display (run under xvfb-run)";
        store = std::make_unique<VertexBufferStore>();
        store->setGridStepSource([] { return 0.5; });
        parameters = std::make_unique<ViewParameters>(makeParameters());
        view = std::make_unique<RenderView>(*store, *parameters, QStringLiteral(MORVEL_RESOURCE_DIR "/fontatlas.png"));
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->grabFramebuffer();
        fixCamera();
    }

    // x to the right, y up, z towards the viewer; depth 0..1 over z from 10 to -10.
    void fixCamera() {
        float4x4 projection = float4x4::identity();
        projection[0].x = 1.0f / 2.0f;
        projection[1].y = 1.0f / 1.5f;
        projection[2].z = -0.05f;
        projection[3].z = 0.5f;
        parameters->projectionMatrix = projection;
        parameters->viewMatrix = float4x4::identity();
        parameters->modelMatrix = float4x4::identity();
        parameters->viewMatrixInterpolator.reset();
        parameters->projectionMatrixInterpolator.reset();
    }

    QImage frame(QString const& name) {
        QImage image = view->grabFramebuffer();
        QDir().mkpath(QStringLiteral(MORVEL_FRAME_DIR));
        image.save(QStringLiteral(MORVEL_FRAME_DIR "/") + name + QStringLiteral(".png"));
        return image;
    }

    // The colour at a point given in scene units (the fixed camera).
    static QPoint pixelOf(QImage const& image, float x, float y) {
        return {int((x + 2) / 4 * float(image.width())), int((1.5f - y) / 3 * float(image.height()))};
    }
    static QColor at(QImage const& image, float x, float y) { return image.pixelColor(pixelOf(image, x, y)); }

    static zp::MeshElementTriangle quad(int half, float x0, float y0, float x1, float y1, float z, float4 color,
                                        zp::ZephanId id) {
        float3 const n{0, 0, 1};
        if (half == 0) return {{x0, y0, z}, n, {x1, y0, z}, n, {x1, y1, z}, n, color, id};
        return {{x0, y0, z}, n, {x1, y1, z}, n, {x0, y1, z}, n, color, id};
    }

    std::unique_ptr<VertexBufferStore> store;
    std::unique_ptr<ViewParameters> parameters;
    std::unique_ptr<RenderView> view;
};

inline bool near(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace view3d::test
