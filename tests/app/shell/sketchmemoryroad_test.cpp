// What a sketch curve drawn in the running window costs in memory: circles drawn with
// the pointer, as a person draws them, on the real engine and GL view.
#include "tests/support/liveheap.h"
#include "tests/support/windowroadfixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace zp::test;

class SketchMemoryRoad : public WindowRoadTest {
protected:
    // The n-th circle's centre: seven to a row, clear of the tool bar and the gizmo and far
    // enough apart that no click snaps to another circle.
    QPoint centreOf(int n) const { return QPoint(140 + 100 * (n % 7), 110 + 90 * (n / 7)); }

    void drawCircle(int n) {
        const QPoint centre = centreOf(n);
        clickAt(view, centre);
        // The pointer travels to the rim, each move redrawing the preview over the sketch.
        for (int step = 1; step <= 6; ++step) {
            hoverTo(view, centre + QPoint(5 * step, 0));
            spin(15);
        }
        clickAt(view, centre + QPoint(30, 0));
        if (!waitFor([&] { return documentCounts().curves == std::size_t(n + 1); })) {
            keep(morvel->window().grab().toImage(), "sketch-memory-missed.png");
            FAIL() << "circle " << n << " was not drawn";
        }
    }
};

TEST_F(SketchMemoryRoad, ACircleCostsKilobytesOfLiveHeap) {
    ASSERT_TRUE(activateUntilActive(&morvel->window()));
    ASSERT_TRUE(clickCommandButton(morvel->window(), ZPCommandKey::SketchCircle));
    ASSERT_TRUE(waitFor([&] { return morvel->control().subMode() == 3; }));
    view->setFocus();

    // The first circles bring what the tool and the view keep for the session.
    constexpr int kFirst = 5, kMeasured = 25;
    for (int n = 0; n < kFirst; ++n) ASSERT_NO_FATAL_FAILURE(drawCircle(n));
    spin(300);
    const std::size_t before = liveHeapBytes();
    for (int n = kFirst; n < kFirst + kMeasured; ++n) ASSERT_NO_FATAL_FAILURE(drawCircle(n));
    spin(300);
    const double perCircle = (double(liveHeapBytes()) - double(before)) / kMeasured;
    keep(view->grabFramebuffer(), "sketch-memory-circles.png");

    // What a circle must cost: the view's records of its 60 outline segments and 118 fill
    // triangles with their draw ranges (about 45 KB), their GL copy, which a software
    // rasteriser keeps in the process (about 32 KB), and the sketch's own curve, regions
    // and drawing (about 16 KB). A preview tail that repeated the sketch, or storage kept
    // at twice the records, would go past this bound.
    EXPECT_LT(perCircle / 1024, 128.0) << "live heap per circle (KB)";
}

}  // namespace
