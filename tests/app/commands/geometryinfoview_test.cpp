// The geometry readout on the recording engine: shown only with a measurement,
// image first, the copy text (not the shown one) on the clipboard, and the pulse.
#include "app/commands/geometryinfoview.h"
#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using zp::test::RecordingEngineCalls;

// Member order matters here: control keeps to the engine declared before it, and window comes
// after the scheme and control, so it is destroyed before them and takes its child view along. The
// bare view pointer therefore needs no delete.
struct Readout {
    RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    QWidget window;
    GeometryInfoView* view;

    Readout() {
        view = new GeometryInfoView(control, scheme, 1.0, &window);
        window.resize(500, 200);
        window.show();
        QApplication::processEvents();
    }
    void click() { QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center()); }
};

// Runs the event loop in slices of up to 5 ms so that animation timers can fire, until done()
// holds or the time is up. The last call of done() decides the result, so a condition met in the
// final slice still counts.
bool waitUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST(GeometryInfoView, ShowsTheMeasurementOnlyWhileThereIsOneImageFirst) {
    Readout r;
    EXPECT_FALSE(r.view->isVisible());
    r.control.setGeometryInfo(QString("Length: 20.00 mm"), std::nullopt, QString("20.00 mm"));
    EXPECT_TRUE(r.view->isVisible());
    EXPECT_EQ(r.view->text(), "Length: 20.00 mm");
    EXPECT_FALSE(r.view->hasImage());
    EXPECT_EQ(r.view->pillRect().height(), GeometryInfoView::kHeight);
    const int plain = r.view->sizeHint().width();
    // The width is the text's own advance between two side paddings, with a pulse margin outside
    // each.
    EXPECT_EQ(plain, 2 * GeometryInfoView::kPulseMargin + 2 * GeometryInfoView::kSidePadding +
                         r.view->fontMetrics().horizontalAdvance("Length: 20.00 mm"));

    r.control.setGeometryInfo(QString("Length: 20.00 mm"), QString("video-tutorial"), QString("20.00 mm"));
    EXPECT_TRUE(r.view->hasImage());
    // With the same text as before, the difference is the image alone: its size and 8 more.
    EXPECT_EQ(r.view->sizeHint().width(), plain + GeometryInfoView::kImageSize + 8);
    // An image the resources lack is left out.
    r.control.setGeometryInfo(QString("Length: 20.00 mm"), QString("no-such-image"), QString("20.00 mm"));
    EXPECT_FALSE(r.view->hasImage());

    r.control.setGeometryInfo(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(r.view->isVisible());
}

TEST(GeometryInfoView, AClickCopiesTheCopyTextEvenAnEmptyOne) {
    Readout r;
    QClipboard* clipboard = QGuiApplication::clipboard();
    struct Case {
        const char* shown;
        const char* copied;
    };
    // The empty copy text is a value of its own: it must replace "before" on the clipboard, not be
    // taken as nothing to copy.
    for (Case c : {Case{"Faces angle 90.00°", "90.00°"}, Case{"Segment", ""}}) {
        clipboard->setText("before");
        r.control.setGeometryInfo(QString(c.shown), std::nullopt, QString(c.copied));
        r.click();
        EXPECT_EQ(clipboard->text(), c.copied) << c.shown;
    }
}

TEST(GeometryInfoView, EachClickPulsesAndCopiesAndThePillSettlesBack) {
    Readout r;
    QClipboard* clipboard = QGuiApplication::clipboard();
    r.control.setGeometryInfo(QString("Radius: 5.00 mm"), std::nullopt, QString("5.00 mm"));
    // The second click may land while the first pulse still runs, and it must copy all the same.
    for (int round = 0; round < 2; ++round) {
        clipboard->setText("before");
        r.click();
        EXPECT_EQ(clipboard->text(), "5.00 mm");
        EXPECT_TRUE(waitUntil([&] { return r.view->scale() > 1.0; })) << "growing";
        EXPECT_LE(r.view->scale(), GeometryInfoView::kPulseScale);
    }
    // The comparison is exact, so the animation has to end on 1.0 itself and not merely near it.
    EXPECT_TRUE(waitUntil([&] { return r.view->scale() == 1.0; })) << "settled";
}

}  // namespace
