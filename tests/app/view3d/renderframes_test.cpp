/*
 * Draws scenes through a real render view and judges the grabbed frames by their pixels, and in
 * some tests by draw calls, frame counts or live heap. A test fills the store between a begin and
 * an end call, grabs a frame, which is also saved as a PNG, and reads colours at places worked out
 * from the fixed camera. The store, the parameters and the view come fresh from the fixture for
 * each test. Pixel positions hold only for the view size and camera in force, so a test that
 * changes either has to restore the camera or pick its own places.
 */
#include "app/view3d/gizmo.h"
#include "tests/app/view3d/renderfixture.h"
#include "tests/support/liveheap.h"
#include "tests/support/tempfolder.h"

#include <QImageReader>
#include <QPointer>

#include <fstream>

using namespace view3d;
using namespace view3d::test;

namespace {

using RenderFrames = RenderFixture;

// The tolerance of 6 per channel is far tighter than the default 40, so that even faint drawing
// counts as something other than background.
bool isBackground(QColor c, QColor background) { return near(c, background, 6); }

// A box of 1 x 0.6 x 0.4 with its twelve edges, as the engine sends an extruded body.
void pushBox(VertexBufferStore& store, uint32_t element) {
    // The box is centred on the origin in x and y but stands on z = 0, so its top face, at z =
    // 0.4, is the one the fixed camera sees.
    float3 const lo{-0.5f, -0.3f, 0}, hi{0.5f, 0.3f, 0.4f};
    // The bits of the index pick the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
    // binary 101, which gives (0.5, -0.3, 0.4).
    auto corner = [&](int i) { return float3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
    // The four corners go round the face counter-clockwise as seen from outside, so the winding
    // agrees with the normal. Keep that order when adding a face, because the split into triangles
    // below relies on it.
    struct Face {
        int a, b, c, d;
        float3 normal;
    } const faces[] = {{0, 2, 3, 1, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},  {0, 1, 5, 4, {0, -1, 0}},
                       {2, 6, 7, 3, {0, 1, 0}},  {0, 4, 6, 2, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}}};
    std::vector<zp::MeshElementTriangle> triangles;
    // One counter numbers the faces and then the edges: faces get 1 to 6 in table order, edges 7
    // to 18. Tests name faces by these numbers, so {4, 5, 2} is the top face of element 5;
    // reordering the table changes what they mark.
    uint32_t topology = 1;
    for (Face const& f : faces) {
        float4 const color{0.75f, 0.75f, 0.78f, 1};
        zp::ZephanId const id{4, element, topology++};
        float3 const n = f.normal;
        // The diagonal from a to c splits the face. Both halves carry the same id, so a mark on
        // that id covers the whole face.
        triangles.push_back({corner(f.a), n, corner(f.b), n, corner(f.c), n, color, id});
        triangles.push_back({corner(f.a), n, corner(f.c), n, corner(f.d), n, color, id});
    }
    store.beginUpdatingBuffers();
    store.triangleVertices(triangles);
    // The bottom ring, the top ring, then the four uprights. The two corners of an edge differ in
    // exactly one index bit.
    int const edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (auto const& e : edges)
        store.polyline(1.5f, {0.1f, 0.1f, 0.12f, 1}, 0, {3, element, topology++},
                       std::vector<float3>{corner(e[0]), corner(e[1])});
    store.endUpdatingBuffers();
}

TEST_F(RenderFrames, ExtrudedBodyOnTheWorkplaneWithGizmo) {
    // The default view of the view parameters, as a person sees a new body.
    parameters = std::make_unique<ViewParameters>(makeParameters());
    view = std::make_unique<RenderView>(*store, *parameters, QStringLiteral(MORVEL_RESOURCE_DIR "/fontatlas.png"));
    // At 800 x 600 the middle of the view is pixel (400, 300), the one checked below.
    view->resize(800, 600);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    store->setResourceDirectory(MORVEL_RESOURCE_DIR);  // the program's own gizmo mesh
    store->loadGizmo(ColorScheme::Light);
    Gizmo gizmo(*parameters, [&](float3 o, float3 d) { return store->hitTestGizmo(o, d); }, settings);
    view->setGizmo(&gizmo);
    view->setBackgroundColor(builtInThemeColor("mvlBackground", ColorScheme::Light));
    store->setWorkplane(zp::Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {0.5f, 0.5f, 0.55f, 1});
    pushBox(*store, 5);
    // Marks the top face of the box just pushed, so the saved picture shows a highlight as well.
    store->highlight({{4, 5, 2}});
    // The check takes pixel (2, 2), near the corner, as the background instead of a fixed colour,
    // so it does not depend on the theme's value.
    QImage const image = frame(QStringLiteral("extruded-body"));
    // The body covers the middle of the view.
    EXPECT_FALSE(isBackground(image.pixelColor(400, 300), image.pixelColor(2, 2)));
}

TEST_F(RenderFrames, GizmoFillsItsSquareOnTheSideTheSettingGives) {
    zp::test::TempFolder folder;
    // A flat square from -1.2 to 1.2, made of two triangles, has edges that can be probed to
    // within a few pixels. The stream is a temporary, so the file is flushed and closed at the end
    // of this statement, before loadGizmo reads it.
    std::ofstream(folder.path / "Gizmo.obj") << "v -1.2 -1.2 0\nv 1.2 -1.2 0\nv 1.2 1.2 0\nv -1.2 1.2 0\nvn 0 0 1\n"
                                                "o X_Top\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";
    store->setResourceDirectory(folder.path.string());
    store->loadGizmo(ColorScheme::Light);
    Gizmo gizmo(*parameters, [&](float3 o, float3 d) { return store->hitTestGizmo(o, d); }, settings);
    view->setGizmo(&gizmo);
    view->setBackgroundColor({0, 0, 0, 1});
    struct Case {
        int orientation;
        int left;  // 400 - 85 on the right, 15 on the left
    };
    for (Case c : {Case{0, 315}, Case{1, 15}}) {
        SCOPED_TRACE(c.orientation);
        // The setting changes after the gizmo was built and handed to the view, so the next frame
        // has to pick up the new side without a new gizmo.
        settings.setValue("interfaceOrientation", c.orientation);
        QImage const image = frame(QStringLiteral("gizmo-%1").arg(c.orientation));
        QColor const black(0, 0, 0);
        // Probes just inside and just outside the edges pin both place and size. For left = 315,
        // columns 317 and 382 must be drawn while 312 and 388 stay black; vertically, rows 62 and
        // 127 are drawn while 56 and 134 stay black.
        EXPECT_FALSE(isBackground(image.pixelColor(c.left + 2, 62), black)) << "top left of the square";
        EXPECT_FALSE(isBackground(image.pixelColor(c.left + 67, 127), black)) << "bottom right of the square";
        EXPECT_TRUE(isBackground(image.pixelColor(c.left - 3, 95), black));
        EXPECT_TRUE(isBackground(image.pixelColor(c.left + 73, 95), black));
        EXPECT_TRUE(isBackground(image.pixelColor(c.left + 35, 56), black));
        EXPECT_TRUE(isBackground(image.pixelColor(c.left + 35, 134), black));
    }
}

TEST_F(RenderFrames, GlyphsShowAtlasPixelsAndSpritesTakeTheirSize) {
    view->setBackgroundColor({0, 0, 0, 1});
    std::vector<zp::MeshTextVertex> glyph(4);
    // Corners run top left, top right, bottom left, bottom right, and the texture coordinates
    // below follow the same order with v growing downwards. The quad therefore shows the entire
    // atlas upright.
    float2 const corners[] = {{-1.9f, 1.4f}, {-0.1f, 1.4f}, {-1.9f, -0.4f}, {-0.1f, -0.4f}};
    float2 const uvs[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        glyph[std::size_t(i)].position = corners[i];
        glyph[std::size_t(i)].textureCoordinate = uvs[i];
        glyph[std::size_t(i)].transformation = float4x4::identity();
        glyph[std::size_t(i)].color = {1, 1, 1, 1};
    }
    store->beginUpdatingBuffers();
    store->text(glyph);
    store->tooltip({1, -0.8f, 0}, QStringLiteral("12.50 mm"));
    store->endUpdatingBuffers();
    QImage const image = frame(QStringLiteral("text-and-sprite"));

    int lit = 0, dark = 0;
    // The quad covers about pixels 10 to 190 both ways, some 32400 in all. An atlas that failed to
    // load would come out all dark or all lit, and one of the two checks below would fail.
    QPoint const from = pixelOf(image, -1.9f, 1.4f), to = pixelOf(image, -0.1f, -0.4f);
    for (int x = from.x(); x < to.x(); ++x)
        for (int y = from.y(); y < to.y(); ++y) (image.pixelColor(x, y).value() > 128 ? lit : dark)++;
    EXPECT_GT(lit, 200) << "glyph shapes of the atlas";
    EXPECT_GT(dark, lit) << "and the space between them";

    // The tooltip box is sizeX points either side of its anchor: its texture's width in points.
    QImage const& texture = store->textures.back();
    // The texture has two pixels to the point, hence the half.
    int const expectedWidth = texture.width() / 2;
    QPoint const anchor = pixelOf(image, 1, -0.8f);
    int white = 0;
    // Counts the bright pixels of one row through the box. The anchor is at about (300, 230), so
    // the row is near y = 222, below the glyph quad, which ends near 190 and cannot add to the
    // count.
    for (int x = 0; x < image.width(); ++x) white += image.pixelColor(x, anchor.y() - 8).value() > 200;
    EXPECT_NEAR(white, expectedWidth - 2, 3);
}

TEST_F(RenderFrames, ALabelAnchoredOutsideTheViewIsDrawnWholeAtItsEdge) {
    view->setBackgroundColor({0, 0, 0, 1});
    store->beginUpdatingBuffers();
    // Far beyond the bottom-left corner, as a radius of 99999 puts it; a point marker there stays unseen.
    store->tooltip({-5000, -3000, 0}, QStringLiteral("99999.00 mm"));
    // If this marker were pulled into the view as the label is, its bright pixels could widen the
    // rectangle measured below.
    store->symbol({{-5000, -3000, 0}, 5});
    store->endUpdatingBuffers();
    QImage const image = frame(QStringLiteral("label-beyond-the-view"));

    QImage const& texture = store->textures.back();
    // Starts null, and uniting a null rectangle with another gives the other, so it grows into the
    // bounding box of the bright pixels.
    QRect lit;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).value() > 200) lit |= QRect(x, y, 1, 1);
    ASSERT_FALSE(lit.isEmpty()) << "the label is drawn";
    // A label cut by the edge would show fewer columns than its texture has points, so the full
    // width proves that it was moved and not clipped.
    EXPECT_NEAR(lit.width(), texture.width() / 2 - 2, 3) << "whole, not cut by the view's edge";
    EXPECT_LE(lit.left(), 2) << "at the left edge";
    EXPECT_GE(lit.bottom(), image.height() - 3) << "at the bottom edge";
}

TEST_F(RenderFrames, ALabelUnderTheMessageBannerIsDrawnBelowIt) {
    view->setBackgroundColor({0, 0, 0, 1});
    // The banner's place at the top centre of the 400 x 300 view, in points.
    QRect const banner(100, 15, 200, 44);
    view->setLabelKeepOut(banner);
    struct Case {
        const char* what;
        float3 anchor;
        bool moved;
    };
    // At y = 1.2 both anchors fall on row 30, within the banner's rows. x = 0 gives column 200,
    // behind the banner; x = 1.7 gives column 370, clear of it, so that label must not move.
    Case const cases[] = {
        {"anchored behind the banner", {0, 1.2f, 0}, true},
        {"anchored beside the banner", {1.7f, 1.2f, 0}, false},
    };
    for (Case const& c : cases) {
        store->beginUpdatingBuffers();
        store->tooltip(c.anchor, QStringLiteral("21.80 mm"));
        store->endUpdatingBuffers();
        QImage const image = frame(QStringLiteral("label-under-banner"));
        QRect lit;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).value() > 200) lit |= QRect(x, y, 1, 1);
        ASSERT_FALSE(lit.isEmpty()) << c.what << ": the label is drawn";
        QPoint const anchor = pixelOf(image, c.anchor.x, c.anchor.y);
        if (c.moved) {
            // Even the topmost bright row has to be past row 58; a label that still overlapped the
            // banner would fail.
            EXPECT_GT(lit.top(), banner.bottom()) << c.what << ": wholly below the banner";
        } else {
            EXPECT_TRUE(lit.contains(anchor)) << c.what << ": where its anchor is";
        }
    }
    // Lifting the keep-out and sending the same label again shows that the banner alone caused the
    // move.
    view->setLabelKeepOut(std::nullopt);
    store->beginUpdatingBuffers();
    store->tooltip({0, 1.2f, 0}, QStringLiteral("21.80 mm"));
    store->endUpdatingBuffers();
    QImage const image = frame(QStringLiteral("label-without-banner"));
    EXPECT_GT(image.pixelColor(pixelOf(image, 0, 1.2f)).value(), 200) << "no banner: the label stays at its anchor";
}

// The grid is pulled towards the viewer so that it shows on a face it lies on; seen
// from behind its plane that face belongs to a body on the far side, which hides it.
TEST_F(RenderFrames, TheGridShowsOnAFaceInItsPlaneOnlyFromItsFront) {
    view->setBackgroundColor({0, 0, 0, 1});
    struct Case {
        const char* what;
        float3 yAxis, normal;  // of the workplane; the camera looks down -z
        bool gridOnFace;
    };
    // The y axis turns over together with the normal, which keeps the axes right-handed: (1, 0, 0)
    // x (0, -1, 0) = (0, 0, -1). The plane itself is the same in both cases and only its front
    // changes.
    Case const cases[] = {
        {"seen from the front of the workplane", {0, 1, 0}, {0, 0, 1}, true},
        {"seen from behind the workplane", {0, -1, 0}, {0, 0, -1}, false},
    };
    for (Case const& c : cases) {
        store->setWorkplane(zp::Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, simd::convert<double>(c.yAxis),
                                                    simd::convert<double>(c.normal)),
                            {0.1f, 0.1f, 0.1f, 1});
        // A face lying in the grid's plane, facing the camera.
        store->beginUpdatingBuffers();
        // Much lighter than the grid's 0.1, so a grid line over the face shows up as a drop in
        // brightness.
        float4 const grey{0.75f, 0.75f, 0.75f, 1};
        store->triangleVertices(std::vector<zp::MeshElementTriangle>{
            quad(0, -1.5f, -1, 1.5f, 1, 0, grey, {4, 5, 1}), quad(1, -1.5f, -1, 1.5f, 1, 0, grey, {4, 5, 1})});
        store->endUpdatingBuffers();
        QImage const image = frame(QStringLiteral("grid-on-face"));
        // Between grid lines, and across the line at x = 0.5 (the grid step is 0.5).
        int const row = pixelOf(image, 0, 0.25f).y();
        // (0.25, 0.25) is the centre of a grid cell, pixel (225, 125), so this is the colour of
        // the bare face.
        int const between = image.pixelColor(pixelOf(image, 0.25f, 0.25f).x(), row).value();
        // Takes the darkest pixel from about column 245 to 255, because a thin line may land on
        // either side of column 250 and may be blended with the face.
        int darkest = 255;
        for (int x = pixelOf(image, 0.45f, 0).x(); x <= pixelOf(image, 0.55f, 0).x(); ++x)
            darkest = std::min(darkest, image.pixelColor(x, row).value());
        if (c.gridOnFace) {
            // The line must be more than 10 levels darker, while the other case allows 3 levels of
            // noise; anything in between fails both.
            EXPECT_LT(darkest, between - 10) << c.what << ": a grid line crosses the face";
        } else {
            EXPECT_NEAR(darkest, between, 3) << c.what << ": the face alone";
        }
    }
}

TEST_F(RenderFrames, BackgroundFollowsTheScheme) {
    for (ColorScheme scheme : {ColorScheme::Dark, ColorScheme::Light}) {
        float4 const c = builtInThemeColor("mvlBackground", scheme);
        view->setBackgroundColor(c);
        // No gizmo or workplane has been set in this test, so the corner pixel shows nothing but
        // the background.
        QColor const corner = view->grabFramebuffer().pixelColor(1, 1);
        // The tolerance of 2 leaves room for rounding the float colour to 8 bits a channel.
        EXPECT_TRUE(near(corner, QColor::fromRgbF(c.x, c.y, c.z), 2)) << corner.name().toStdString();
    }
}

TEST_F(RenderFrames, EmptyStoresAndTinyViewsDrawTheBackground) {
    view->setBackgroundColor({0, 0, 0, 1});
    store->beginUpdatingBuffers();
    store->endUpdatingBuffers();
    EXPECT_EQ(view->grabFramebuffer().pixelColor(200, 150), QColor(0, 0, 0));
    // An empty store must not cost even one draw call with nothing in it.
    EXPECT_EQ(view->lastFrameDrawCalls(), 0);
    pushBox(*store, 5);
    // One pixel each way is the smallest view that still has a frame. The box is in the store by
    // now, so the whole drawing path runs at that size.
    view->resize(1, 1);
    // Lets the window system deliver the resize before the frame is grabbed.
    QTest::qWait(20);
    EXPECT_EQ(view->grabFramebuffer().size(), QSize(1, 1));
}

TEST_F(RenderFrames, AnimatedViewFramesAndFramesOnDemand) {
    pushBox(*store, 5);
    parameters->viewMatrix = view3d::lookAt({-2, -2, 2}, {0, 0, 0}, {0, 0, 1});
    QImage const start = frame(QStringLiteral("animation-0"));
    // The animation runs on this fake clock, so the test picks the moment of each frame exactly,
    // however slow the machine is.
    double const t0 = fakeNow;
    parameters->rotateToTopView();
    ASSERT_TRUE(parameters->viewMatrixInterpolator.has_value());
    // The parameters hold the final matrix as soon as the turn starts, and the interpolator
    // supplies the views in between. Comparing with this copy later shows that the animation did
    // not leave its own last step behind.
    float4x4 const target = parameters->viewMatrix;

    // 0.15 s falls within the animation, as the picture must differ from both ends; 0.4 s is past
    // its end.
    fakeNow = t0 + 0.15;
    QImage const middle = frame(QStringLiteral("animation-015"));
    fakeNow = t0 + 0.4;
    QImage const end = frame(QStringLiteral("animation-040"));
    EXPECT_NE(middle, start);
    EXPECT_NE(middle, end);
    EXPECT_FALSE(parameters->viewMatrixInterpolator.has_value()) << "the frame that finds it over drops it";
    EXPECT_EQ(parameters->viewMatrix, target);
    EXPECT_EQ(view->grabFramebuffer(), end) << "later frames show the final view";

    // A running animation asks for frames; once it is over, and with nothing changing, none come.
    parameters->rotateToFrontView();
    // The fake clock stands still here, so the animation cannot run out while three more frames
    // are awaited.
    int const before = view->framesDrawn();
    view->update();
    // Frames come as fast as the machine draws them: their number is what counts, not their pace.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->framesDrawn() >= before + 3; }, 20000));
    // A second is well past the end, so the next frame drawn finds the animation over.
    fakeNow += 1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !parameters->viewMatrixInterpolator && !parameters->projectionMatrixInterpolator; }, 20000))
        << "a frame finds the animation over";
    int const settled = view->framesDrawn();
    // A full second of real time in which any stray request for a frame would show up in the
    // count.
    QTest::qWait(1000);
    EXPECT_EQ(view->framesDrawn(), settled);
    store->highlight({{6, 5, 0}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->framesDrawn() > settled; }, 20000));
    // The wait above returns at the first new frame; this pause gives a surplus second one time to
    // appear before the exact count.
    QTest::qWait(100);
    EXPECT_EQ(view->framesDrawn(), settled + 1) << "a mark pass asks for one frame";
    // The matrix is assigned directly and nothing calls update(), so the view has to notice the
    // change by itself.
    parameters->viewMatrix = view3d::uniformScale(1.5f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->framesDrawn() > settled + 1; }, 20000));
    QTest::qWait(100);
    EXPECT_EQ(view->framesDrawn(), settled + 2) << "a changed view asks for one frame";
}

TEST_F(RenderFrames, ScreenshotIsTransparentWithoutGridOrGizmoAndScaled) {
    // 800 x 500 has the same proportions as the 240 x 150 thumbnail, a scale of 0.3.
    view->resize(800, 500);
    QTest::qWait(20);
    // Puts the known camera back after the resize, so that the box sits in the middle of the
    // picture.
    fixCamera();
    store->setResourceDirectory(MORVEL_VIEW3D_TEST_DATA);
    store->loadGizmo(ColorScheme::Light);
    Gizmo gizmo(*parameters, [&](float3 o, float3 d) { return store->hitTestGizmo(o, d); }, settings);
    view->setGizmo(&gizmo);
    // The grid and the gizmo are both set up for the view, so their absence from the thumbnail
    // means they were left out, not that there was nothing to draw.
    store->setWorkplane(zp::Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {0, 0, 0, 1});
    pushBox(*store, 5);

    zp::test::TempFolder folder;
    QString const path = QString::fromStdString((folder.path / "thumbnail.png").string());
    ASSERT_TRUE(view->saveScreenshot(path));
    QImage const thumbnail(path);
    EXPECT_EQ(thumbnail.size(), QSize(240, 150));
    // The four corners and a point at scene position (1.33, 0.9), well clear of the box, which
    // ends at x = 0.5 and y = 0.3.
    for (QPoint p : {QPoint(0, 0), QPoint(239, 0), QPoint(0, 149), QPoint(239, 149), QPoint(200, 30)})
        EXPECT_EQ(qAlpha(thumbnail.pixel(p)), 0) << p.x() << "," << p.y() << " (grid, axes or gizmo)";
    EXPECT_EQ(qAlpha(thumbnail.pixel(120, 75)), 255) << "the body";
    thumbnail.save(QStringLiteral(MORVEL_FRAME_DIR "/thumbnail.png"));

    // A write that fails leaves the old file whole.
    EXPECT_FALSE(view->saveScreenshot(QString::fromStdString((folder.path / "missing" / "t.png").string())));
    EXPECT_EQ(QImage(path).size(), QSize(240, 150));
}

TEST_F(RenderFrames, AThumbnailShowsTheModelWithoutHandlesLabelsOrMarks) {
    pushBox(*store, 5);
    zp::test::TempFolder folder;
    QString const path = QString::fromStdString((folder.path / "thumbnail.png").string());
    ASSERT_TRUE(view->saveScreenshot(path));
    QImage const plain(path);
    // The colour of the unmarked body at the centre, taken before anything is selected, is the
    // reference for the second thumbnail.
    QColor const body = at(plain, 0, 0);

    // A tool at work, as when the program quits with a fillet pending: its handle and its
    // value label, the body selected and one face under the pointer.
    std::vector<zp::OverlappedMeshTriangle> handle;
    for (int half = 0; half < 2; ++half) {
        zp::MeshElementTriangle const t = quad(half, 1.2f, 0.8f, 1.8f, 1.3f, 0.5f, {1, 0, 0, 1}, {9, 9, 1});
        handle.push_back({t.p0, t.normal0, t.p1, t.normal1, t.p2, t.normal2, t.color, t.zephanId});
    }
    // Temporary geometry has its own begin and end pair, separate from the one pushBox used, so
    // the body stays as it is.
    store->beginUpdatingTemporaryBuffers();
    store->overlappedTemporaryTriangleVertices(handle);
    store->temporaryTooltip({-1.4f, -1.0f, 0}, QStringLiteral("2.00 mm"));
    store->endUpdatingTemporaryBuffers();
    std::vector<MeshZephanId> faces;
    // Topologies 1 to 6 are the six faces pushBox made for element 5.
    for (uint32_t topology = 1; topology <= 6; ++topology) faces.push_back({4, 5, topology});
    store->select(faces);
    // The top face is the one at the centre pixel, so that pixel is both selected and hovered.
    store->highlight({{4, 5, 2}});

    // The label is drawn over its anchor, a few points wide either side.
    auto anyDrawn = [](QImage const& image, QPoint centre, QSize half, auto drawn) {
        // Looks through a rectangle of 2 * half + 1 pixels each way and skips places outside the
        // image. Searching an area rather than one pixel allows for labels with gaps and for a
        // small shift.
        for (int x = centre.x() - half.width(); x <= centre.x() + half.width(); ++x)
            for (int y = centre.y() - half.height(); y <= centre.y() + half.height(); ++y)
                if (image.rect().contains(x, y) && drawn(image.pixelColor(x, y))) return true;
        return false;
    };
    view->setBackgroundColor({0, 0, 0, 1});
    QImage const shown = frame(QStringLiteral("tool-at-work"));
    auto lit = [](QColor c) { return c.value() > 60; };
    // These three checks on the live view come first: if the handle, label or marks were not
    // visible there, their absence from the thumbnail would prove nothing.
    ASSERT_TRUE(near(at(shown, 1.5f, 1.05f), QColor(255, 0, 0), 60)) << "the handle in the view";
    ASSERT_TRUE(anyDrawn(shown, pixelOf(shown, -1.4f, -1.0f), {20, 12}, lit)) << "the label in the view";
    ASSERT_FALSE(near(at(shown, 0, 0), body, 8)) << "the marks in the view";

    ASSERT_TRUE(view->saveScreenshot(path));
    QImage const thumbnail(path);
    thumbnail.save(QStringLiteral(MORVEL_FRAME_DIR "/thumbnail-tool-at-work.png"));
    // The thumbnail's background is transparent, so any alpha above zero means that something was
    // drawn there.
    auto opaque = [](QColor c) { return c.alpha() > 0; };
    EXPECT_FALSE(anyDrawn(thumbnail, pixelOf(thumbnail, 1.5f, 1.05f), {10, 8}, opaque)) << "the handle";
    EXPECT_FALSE(anyDrawn(thumbnail, pixelOf(thumbnail, -1.4f, -1.0f), {10, 6}, opaque)) << "the label";
    EXPECT_TRUE(near(at(thumbnail, 0, 0), body, 8))
        << "the body in its own colour, not selected nor hovered: " << at(thumbnail, 0, 0).name().toStdString()
        << " for " << body.name().toStdString();
}

TEST_F(RenderFrames, AClosingViewsThumbnailLeavesNothingBehind) {
    // As a project closes: the main window's view of it takes the thumbnail and goes
    // once the thumbnail is written.
    zp::test::TempFolder folder;
    QString const path = QString::fromStdString((folder.path / "thumbnail.png").string());
    QWidget window;
    window.resize(800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<double> heaps;
    for (int project = 0; project < 6; ++project) {
        // The QPointer turns null when the view is destroyed, which is how the test sees that it
        // has gone.
        QPointer<RenderView> closing =
            new RenderView(*store, *parameters, QStringLiteral(MORVEL_RESOURCE_DIR "/fontatlas.png"), &window);
        closing->resize(800, 500);
        closing->show();
        // The screenshot starts only after the view has drawn, as it would in a project that was
        // really open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing->framesDrawn() > 0; }, 20000));
        ASSERT_TRUE(closing->startScreenshot(path).valid());
        // From here the view deletes itself once the file is written, so the test must not use it
        // except through the QPointer.
        deleteWhenScreenshotsWritten(closing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 20000));
        QTest::qWait(50);
        // The first view also pays for one-off allocations, so the growth is measured from the
        // second reading. That spans four more views, and 3 MB allows less than one multisampled
        // frame for all of them.
        heaps.push_back(zp::test::megabytes(zp::test::liveHeapBytes()));
    }
    // Each multisampled frame of this size is several megabytes.
    EXPECT_LT(heaps.back() - heaps[1], 3.0) << "live heap after each view (MB): " << ::testing::PrintToString(heaps);
}

TEST_F(RenderFrames, TheGlCopiesShrinkWithTheStore) {
    // As when large bodies are deleted: the store hands its arrays back, and so must the
    // GL copies, which the software rasteriser keeps in this process.
    std::vector<zp::MeshElementTriangle> triangles(200000);
    // Lays the triangles out in 400 rows of 500. The columns are 0.0076 apart and each triangle is
    // 0.004 wide, so none overlap and all stay inside the view.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        float const x = -1.9f + float(i % 500) * 0.0076f, y = -1.4f + float(i / 500) * 0.007f;
        triangles[i] = quad(0, x, y, x + 0.004f, y + 0.004f, 0, {0.5f, 0.5f, 0.5f, 1}, {4, 1, uint32_t(1 + i % 7)});
    }
    auto show = [&](std::size_t count, bool transparent, QString const& name) {
        store->beginUpdatingBuffers();
        if (transparent) {
            std::vector<zp::TransparentMeshElementTriangle> seeThrough(count);
            // Copies the records byte for byte, which requires both triangle types to have the
            // same size and layout. Change one of them and this has to become a copy by fields.
            std::memcpy(static_cast<void*>(seeThrough.data()), triangles.data(), count * sizeof(triangles[0]));
            store->transparentTriangleVertices(seeThrough);
        } else {
            store->triangleVertices({triangles.data(), count});
        }
        store->endUpdatingBuffers();
        // A frame follows each update, so the heap is read only after GL has drawn from the new
        // contents.
        frame(name);
    };
    // The rasteriser's own working memory for a draw of this size comes first, through
    // another buffer, so that what is measured is the GL copies alone.
    show(triangles.size(), true, QStringLiteral("large-model-first"));
    show(0, true, QStringLiteral("large-model-gone"));
    // The triangles vector is alive at this reading and at the last one, so it cancels out of the
    // difference.
    const double before = zp::test::megabytes(zp::test::liveHeapBytes());
    show(triangles.size(), false, QStringLiteral("large-model"));
    // Going down to 100 triangles rather than none keeps the buffer in use, so it has to shrink,
    // not just be dropped.
    show(100, false, QStringLiteral("large-model-deleted"));
    // The model's records are 38 MB in the store and as much in their GL copy.
    EXPECT_LT(zp::test::megabytes(zp::test::liveHeapBytes()) - before, 4.0);
}

TEST_F(RenderFrames, LargeStoreDrawsInFewCalls) {
    // Small triangles on a 500 x 400 lattice, so the software rasteriser has little to fill.
    std::vector<zp::MeshElementTriangle> triangles(200000);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        float const x = -1.9f + float(i % 500) * 0.0076f, y = -1.4f + float(i / 500) * 0.007f;
        // The id changes with every triangle and the element with every thousand, 200 elements in
        // all. Drawing that broke its calls at a change of id or element would go far over the
        // limit below.
        triangles[i] = quad(int(i % 2), x, y, x + 0.004f, y + 0.004f, 0, {0.5f, 0.5f, 0.5f, 1},
                            {4, uint32_t(1 + i / 1000), uint32_t(1 + i % 7)});
    }
    store->beginUpdatingBuffers();
    store->triangleVertices(triangles);
    std::vector<float3> points(11);
    // 5000 polylines of ten segments each, at z = 0.1, in front of the triangles at z = 0.
    for (int edge = 0; edge < 5000; ++edge) {
        for (int k = 0; k < 11; ++k) points[std::size_t(k)] = {-1.5f + float(k) * 0.3f, -1.4f + float(edge) * 5e-4f, 0.1f};
        store->polyline(1, {0, 0, 0, 1}, 0, {3, 1, uint32_t(edge)}, points);
    }
    store->endUpdatingBuffers();
    store->beginUpdatingTemporaryBuffers();
    // Ten temporary triangles bring in the temporary buffers too, so their calls count towards the
    // total.
    store->temporaryTriangleVertices({triangles.data(), 10});
    store->endUpdatingTemporaryBuffers();
    frame(QStringLiteral("large-store"));
    // The limit does not grow with the contents: 200000 triangles and 5000 polylines have to share
    // 50 calls.
    EXPECT_LE(view->lastFrameDrawCalls(), 50);
    EXPECT_GE(view->lastFrameDrawCalls(), 2) << "triangles with their tail in one call, polylines in one";
}

}  // namespace
