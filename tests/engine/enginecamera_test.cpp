// Zoom to fit on the cameras the window uses: the default perspective view a project
// opens with and the six orthographic standard views, for models from 1 mm to 1 m
// across, off the origin, with panels covering sides of the view. Every body's box
// must end up in front of the camera and inside the part of the view no panel covers.
#include "engine/databaseproperties.h"
#include "engine/parasolid/meshelement.h"
#include "engine/propertydocuments.h"
#include "tests/support/documentfixture.h"
#include "tests/support/recordingstore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

using namespace zp;
using zp::test::DocumentFixture;

namespace {

float4x4 lookAt(float3 eye, float3 center, float3 up) {
    auto unit = [](float3 v) { return v / simd::length(v); };
    const float3 f = unit(center - eye);
    const float3 s = unit(simd::cross(f, unit(up)));
    const float3 u = simd::cross(s, f);
    float4x4 m;
    m[0] = {s.x, u.x, -f.x, 0};
    m[1] = {s.y, u.y, -f.y, 0};
    m[2] = {s.z, u.z, -f.z, 0};
    m[3] = {-simd::dot(s, eye), -simd::dot(u, eye), simd::dot(f, eye), 1};
    return m;
}

float4x4 scaled(float4x4 m, float s) {
    for (int c = 0; c < 3; ++c) m[c] = m[c] * s;
    return m;
}

// The view's two cameras as the window makes them.
float4x4 perspective(float aspect) {
    const float near = 0.0001f, far = 100.0f;
    const float ys = 1.0f / std::tan(0.785398f * 0.5f);
    float4x4 m{};
    m[0].x = ys / aspect;
    m[1].y = ys;
    m[2].z = -(near + far) / (far - near);
    m[2].w = -1;
    m[3].z = (far * -2) * near / (far - near);
    return m;
}

float4x4 orthographic(float aspect) {
    const float near = 1.0f, far = -100.0f, half = 0.01f;
    float4x4 m = float4x4::identity();
    m[0].x = 2 / (aspect * 2 * half);
    m[1].y = 2 / (2 * half);
    m[2].z = 1 / (far - near);
    m[3].z = -near / (far - near);
    return m;
}

struct View {
    const char* name;
    float3 eye, up;
    bool perspective;
};

// The default view and the standard views, at the zoom they start with (0.6).
const View kViews[] = {
    {"default", {-0.023f, -0.023f, 0.023f}, {0, 0, 1}, true}, {"top", {0, 0, 0.04f}, {0, 1, 0}, false},
    {"bottom", {0, 0, -0.04f}, {0, 1, 0}, false},            {"front", {0, -0.04f, 0}, {0, 0, 1}, false},
    {"back", {0, 0.04f, 0}, {0, 0, 1}, false},               {"+x", {0.04f, 0, 0}, {0, 0, 1}, false},
    {"-x", {-0.04f, 0, 0}, {0, 0, 1}, false},
};

struct Box {
    float3 min, max;
};

class CameraFit : public DocumentFixture {
protected:
    // A mesh body whose facets reach every corner of the box.
    void addBoxBody(Box box) {
        std::vector<float3> c;
        for (int i = 0; i < 8; ++i)
            c.push_back({i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z});
        auto b = MeshElement::makeMeshElementFromTriangle(
            {BaseTriangle<float3>{{c[0], c[1], c[2]}}, BaseTriangle<float3>{{c[3], c[4], c[5]}},
             BaseTriangle<float3>{{c[6], c[7], c[0]}}});
        b->visibility = Element::Visible;
        b->generateVertexBuffers(false);
        document()->append(b);
        boxes.push_back(box);
    }
    // An assembly `size` across, at `place` (in sizes): a plate, a tall post, a small part
    // apart and a long shaft.
    void addAssembly(float size, float3 place) {
        const float3 o = place * size;
        addBoxBody({o + float3{0, 0, 0}, o + float3{size, 0.5f * size, 0.1f * size}});
        addBoxBody({o + float3{0.8f * size, 0.4f * size, 0}, o + float3{size, 0.5f * size, 0.6f * size}});
        addBoxBody({o + float3{-0.25f * size, -0.2f * size, 0}, o + float3{-0.15f * size, -0.1f * size, 0.05f * size}});
        // A long shaft pointing along the default view.
        addBoxBody({o + float3{0.4f * size, 0.4f * size, 0}, o + float3{1.4f * size, 1.4f * size, 0.05f * size}});
    }

    // Every corner of every body under the matrices last sent: in front of the camera,
    // between its clipping planes, and inside the free part of the view (clip space).
    void expectEveryBodyInside(float left, float top, float right, float bottom, bool perspectiveCamera) {
        const float4x4 pvm = bridge->lastProjection * bridge->lastView * bridge->lastModel;
        const float w = engine().viewPort.x, h = engine().viewPort.y;
        const float freeLeft = -1 + 2 * left / w, freeRight = 1 - 2 * right / w;
        const float freeTop = 1 - 2 * top / h, freeBottom = -1 + 2 * bottom / h;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (Box const& box : boxes) {
            for (int i = 0; i < 8; ++i) {
                const float3 p{i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                               i & 4 ? box.max.z : box.min.z};
                const float4 clip = pvm * float4(p, 1);
                ASSERT_GT(clip.w, 0) << "a corner behind the camera";
                const float3 ndc = clip.xyz() / clip.w;
                EXPECT_GE(ndc.z, perspectiveCamera ? -1.0f : 0.0f) << "a corner in front of the near plane";
                EXPECT_LE(ndc.z, 1.0f) << "a corner beyond the far plane";
                EXPECT_GE(ndc.x, freeLeft - 1e-3f);
                EXPECT_LE(ndc.x, freeRight + 1e-3f);
                EXPECT_GE(ndc.y, freeBottom - 1e-3f);
                EXPECT_LE(ndc.y, freeTop + 1e-3f);
                minX = std::min(minX, ndc.x), maxX = std::max(maxX, ndc.x);
                minY = std::min(minY, ndc.y), maxY = std::max(maxY, ndc.y);
            }
        }
        // Framed, not lost in the middle: it spans most of the free part one way.
        const float fill = std::max((maxX - minX) / (freeRight - freeLeft), (maxY - minY) / (freeTop - freeBottom));
        EXPECT_GT(fill, 0.6f);
        EXPECT_NEAR((minX + maxX) / 2, (freeLeft + freeRight) / 2, 0.15f * (freeRight - freeLeft));
        EXPECT_NEAR((minY + maxY) / 2, (freeTop + freeBottom) / 2, 0.15f * (freeTop - freeBottom));
    }

    void fitFromEveryView(float left, float top, float right, float bottom) {
        const float2 viewPort{1400, 900};
        // Off the origin, and around the point the default view looks from.
        const float3 places[] = {{0.3f, -0.2f, 0.05f}, {-0.6f, -0.6f, 0.4f}, {3.0f, 2.0f, -1.0f}};
        for (float size : {0.001f, 0.01f, 0.2f, 1.0f})
        for (float3 place : places) {
            document()->elements.clear();
            boxes.clear();
            addAssembly(size, place);
            for (View const& view : kViews) {
                SCOPED_TRACE(std::string(view.name) + " view, model " + std::to_string(size * 1000) + " mm at " +
                             std::to_string(place.x));
                engine().setViewPort(viewPort);
                const float aspect = viewPort.x / viewPort.y;
                engine().setProjectionViewModelMatrix(view.perspective ? perspective(aspect) : orthographic(aspect),
                                                      scaled(lookAt(view.eye, {0, 0, 0}, view.up), 0.6f),
                                                      float4x4::identity());
                bridge->clear();
                engine().zoomToFit();
                ASSERT_EQ(bridge->callsStartingWith("setProjectionMatrix").size(), 1u);
                expectEveryBodyInside(left, top, right, bottom, view.perspective);
            }
        }
    }

    void storeView(std::optional<std::string> view);

    std::vector<Box> boxes;
};

// Where a session may have left the camera: zoomed out until the eye is 1e9 mm away,
// moved that far off along its view, panned that far aside, or zoomed deep into the
// model; from each the fit brings a 20 mm model back, in every standard view.
TEST_F(CameraFit, FramesASmallModelFromACameraFarOutOrFarIn) {
    const float2 viewPort{1400, 900};
    const float aspect = viewPort.x / viewPort.y;
    engine().setViewPort(viewPort);
    engine().setViewPortSafeOffset({300, 0});
    addAssembly(0.02f, {0.3f, -0.2f, 0.05f});
    struct Far {
        const char* name;
        float4x4 (*view)(View const&);
    };
    static constexpr float kAway = 1e6f;  // metres
    const Far cameras[] = {
        {"zoomed out",
         [](View const& v) { return scaled(lookAt(v.eye, {0, 0, 0}, v.up), simd::length(v.eye) / kAway); }},
        {"moved off", [](View const& v) { return lookAt(v.eye * (kAway / simd::length(v.eye)), {0, 0, 0}, v.up); }},
        {"panned aside",
         [](View const& v) {
             float4x4 m = scaled(lookAt(v.eye, {0, 0, 0}, v.up), 0.6f);
             m[3].x += kAway;
             return m;
         }},
        {"zoomed in", [](View const& v) { return scaled(lookAt(v.eye, {0, 0, 0}, v.up), 1e7f); }},
        // Out to a model 5e10 mm across and the step that made it undone.
        {"zoomed out to 5e10 mm", [](View const& v) { return scaled(lookAt(v.eye, {0, 0, 0}, v.up), 0.6f * 4e-13f); }},
    };
    for (Far const& far : cameras)
        for (View const& view : kViews) {
            SCOPED_TRACE(std::string(far.name) + ", " + view.name + " view");
            engine().setProjectionViewModelMatrix(view.perspective ? perspective(aspect) : orthographic(aspect),
                                                  far.view(view), float4x4::identity());
            bridge->clear();
            engine().zoomToFit();
            ASSERT_EQ(bridge->callsStartingWith("setProjectionMatrix").size(), 1u);
            expectEveryBodyInside(300, 0, 0, 0, view.perspective);
            // Fitting again from there stays put.
            const float4x4 fitted = bridge->lastView;
            float largest = 0;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) largest = std::max(largest, std::fabs(fitted[c][r]));
            engine().setProjectionViewModelMatrix(bridge->lastProjection, fitted, float4x4::identity());
            engine().zoomToFit();
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) EXPECT_NEAR(bridge->lastView[c][r], fitted[c][r], 1e-4f * largest);
        }
}

// A store whose only property is the view text it is given.
class ViewStore : public test::RecordingStore {
public:
    explicit ViewStore(std::optional<std::string> view) : view(std::move(view)) {}
    std::optional<std::string> getProperty(std::string const& key) override {
        return key == DatabasePropertyCurrentView::c_dbkey ? view : std::nullopt;
    }
    std::optional<std::string> view;
};

void CameraFit::storeView(std::optional<std::string> view) {
    auto held = std::make_unique<ViewStore>(std::move(view));
    store = held.get();
    document()->storage = std::move(held);
}

std::string viewText(float4x4 const& projection, float4x4 const& view, float4x4 const& model) {
    return nlohmann::json(DatabasePropertyCurrentView{projection, view, model}).dump();
}

// No view, or one no camera can take: the one a program without a window stored, a
// damaged one, text that is no view. Each opens in the default view framed on the bodies
// rather than on an empty view.
TEST_F(CameraFit, AProjectWithoutAUsableViewOfItsOwnOpensFramedOnItsBodies) {
    const float2 viewPort{1400, 900};
    const float4x4 I = float4x4::identity();
    const float4x4 camera = scaled(lookAt(kViews[0].eye, {0, 0, 0}, kViews[0].up), 0.6f);
    const float4x4 P = perspective(viewPort.x / viewPort.y);
    auto withValue = [&](char const* matrix, const char* value) {
        auto document = nlohmann::json::parse(viewText(P, camera, I));
        document[matrix]["data"][1]["data"][1] = nlohmann::json::parse(value);
        return document.dump();
    };
    struct Case {
        char const* name;
        std::optional<std::string> view;
    };
    const Case cases[] = {
        {"none, as an import makes it", std::nullopt},
        {"identity, as a program without a camera stores it", viewText(I, I, I)},
        {"a projection of zeros", viewText(float4x4{}, camera, I)},
        {"a flattened view", viewText(P, scaled(camera, 0), I)},
        {"NaN, written as null", withValue("viewMatrix", "null")},
        {"a value beyond a float", withValue("projectionMatrix", "1e39")},
        {"text that is no view", std::string("not json")},
    };
    engine().setViewPort(viewPort);
    engine().setViewPortSafeOffset({300, 0});
    for (Case const& c : cases)
        for (float size : {0.001f, 0.2f, 1.0f}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size * 1000) + " mm");
            storeView(c.view);
            document()->elements.clear();
            boxes.clear();
            addAssembly(size, {0.3f, -0.2f, 0.05f});
            engine().setProjectionViewModelMatrix(P, camera, I);
            bridge->clear();
            engine().openProjectStep2UpdateUI();
            EXPECT_EQ(bridge->callsStartingWith("setDefaultView").size(), 1u);
            ASSERT_EQ(bridge->callsStartingWith("setProjectionMatrix").size(), 1u);
            expectEveryBodyInside(300, 0, 0, 0, true);
        }
}

// A view the window stored is the view the project opens in: nothing fitted.
TEST_F(CameraFit, AStoredCameraIsTakenAsItIs) {
    const float4x4 camera = scaled(lookAt(kViews[1].eye, {0, 0, 0}, kViews[1].up), 0.6f);
    const float4x4 P = orthographic(1.5f);
    storeView(viewText(P, camera, float4x4::identity()));
    addAssembly(0.2f, {0.3f, -0.2f, 0.05f});
    bridge->clear();
    engine().openProjectStep2UpdateUI();
    EXPECT_TRUE(bridge->callsStartingWith("setDefaultView").empty());
    ASSERT_EQ(bridge->callsStartingWith("setProjectionMatrix").size(), 1u);
    EXPECT_EQ(bridge->lastProjection, P);
    EXPECT_EQ(bridge->lastView, camera);
}

TEST_F(CameraFit, FramesEveryBodyFromEveryStandardViewWithThePanelOnTheLeft) {
    engine().setViewPortSafeOffset({300, 0});
    fitFromEveryView(300, 0, 0, 0);
}

TEST_F(CameraFit, FramesEveryBodyBesideAPanelOnEitherSideAndAboveTheInfoBar) {
    struct Case {
        float left, top, right, bottom;
    };
    for (Case c : {Case{0, 0, 300, 70}, Case{300, 0, 0, 70}, Case{0, 40, 260, 0}}) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.top) + " " + std::to_string(c.right) + " " +
                     std::to_string(c.bottom));
        engine().setViewPortSafeInsets({c.left, c.top, c.right, c.bottom});
        fitFromEveryView(c.left, c.top, c.right, c.bottom);
    }
}

}  // namespace
