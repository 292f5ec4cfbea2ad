/*
 * Builds the scene a tool test works on and drives the engine through it. SetUp fixes the mesh
 * tolerances and the camera. The add functions then make kernel bodies, sketches or planes and
 * pass them through addElement into the engine's database. Input enters as rays falling from z =
 * 10, with queued work drained before a call returns. The remaining helpers make kernel calls fail
 * and query the kernel for bodies, volumes, centres and faces.
 */
#include "tests/support/toolfixture.h"

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "kernel/pk.h"

#include <numbers>

namespace zp::test {

void ToolFixture::SetUp() {
    KernelEngineFixture::SetUp();
    ZephanConfiguration configuration;
    // An angle of pi / 30 is 6 degrees.
    configuration.maxMeshAngleError = std::numbers::pi / 30;
    configuration.maxMeshChordalError = 0.0001;
    engine().setConfiguration(configuration);
    // hoverAt and clickAt pass no matrix with their rays, while downAt puts camera() into its
    // event. The engine's matrix, its inverse and the events must therefore change together.
    engine().projectionViewModelMatrix = camera();
    engine().inverseProjectionViewModelMatrix = simd::inverse(camera());
    // Last, so that calls recorded while setting up are not taken for the test's own.
    bridge->clear();
}

std::shared_ptr<Database> ToolFixture::document() const { return engine().database->database; }

// The element is made visible and its buffers are generated before the append, so the document
// never holds it half prepared.
void ToolFixture::addElement(std::shared_ptr<Element> const& element) {
    element->visibility = Element::Visible;
    element->generateVertexBuffers(false);
    engine().database->perform([&](std::shared_ptr<Database> const& db) { db->append(element); });
}

namespace {
std::shared_ptr<ParasolidBodyElement> bodyElement(int tag) {
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A zero tag is
    // reported, yet still wrapped and returned.
    EXPECT_NE(tag, 0);
    return std::make_shared<ParasolidBodyElement>(tag);
}
}  // namespace

std::shared_ptr<ParasolidBodyElement> ToolFixture::addBox(double3 corner, double3 size) {
    const double c[3] = {corner.x, corner.y, corner.z}, s[3] = {size.x, size.y, size.z};
    int body = 0;
    EXPECT_EQ(PKX_BODY_create_box(c, s, &body), 0);
    auto element = bodyElement(body);
    addElement(element);
    return element;
}

std::shared_ptr<ParasolidBodyElement> ToolFixture::addCylinder(double3 base, double3 axis, double radius,
                                                                double height) {
    const double b[3] = {base.x, base.y, base.z}, a[3] = {axis.x, axis.y, axis.z};
    int body = 0;
    EXPECT_EQ(PKX_BODY_create_cylinder(b, a, radius, height, &body), 0);
    auto element = bodyElement(body);
    addElement(element);
    return element;
}

std::shared_ptr<ParasolidBodyElement> ToolFixture::addLBlock(double3 corner, double size) {
    // The L profile in the x-z plane, swept along +y.
    const double h = size / 2;
    const double2 points[] = {{0, 0}, {size, 0}, {size, h}, {h, h}, {h, size}, {0, size}};
    Contour profile;
    // The modulo joins the last point back to the first, closing the profile. For size 2, h is 1
    // and the corners run (0,0), (2,0), (2,1), (1,1), (1,2), (0,2).
    for (int i = 0; i < 6; ++i) profile.addCurve(std::make_shared<Segment2D>(points[i], points[(i + 1) % 6]));
    // Plane axes x = world x, y = world z, normal = -world y; sweep by -size along it.
    auto plane = std::make_shared<Workplane>(Workplane::fromAxes(corner, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}));
    auto bodies = parasolid::buildBodiesForExtrude({profile}, plane, -size, 0, false);
    EXPECT_EQ(bodies.size(), 1u);
    // front() on an empty list is undefined, so a failed extrusion passes tag 0 on to bodyElement,
    // which reports it.
    auto element = bodyElement(bodies.empty() ? 0 : bodies.front());
    addElement(element);
    return element;
}

std::shared_ptr<ParasolidBodyElement> ToolFixture::addPocketedBox(double3 corner, double3 size, double rim,
                                                                   double floor) {
    // For a 10 x 10 x 5 box at the origin with rim 1 and floor 2, the pocket starts at (1, 1, 2)
    // and measures 8 x 8 x 4. It ends at z = 6, one above the box, so the two top faces do not
    // coincide in the subtraction. The rim must be positive and less than half of either side.
    const double c[3] = {corner.x, corner.y, corner.z}, s[3] = {size.x, size.y, size.z};
    // Through the top, a rim's width above it.
    const double pc[3] = {corner.x + rim, corner.y + rim, corner.z + floor},
                 ps[3] = {size.x - 2 * rim, size.y - 2 * rim, size.z - floor + rim};
    int body = 0, pocket = 0;
    EXPECT_EQ(PKX_BODY_create_box(c, s, &body), 0);
    EXPECT_EQ(PKX_BODY_create_box(pc, ps, &pocket), 0);
    pkx::BooleanOptions subtract;
    subtract.function = pkx::token::boolean_subtract;
    pkx::BooleanResults cut;
    EXPECT_EQ(PK_BODY_boolean_2(body, 1, &pocket, &subtract, nullptr, &cut), 0);
    EXPECT_EQ(PK_boolean_r_f(&cut), 0);
    // The box was the target of the subtraction, so its tag now stands for the cut body.
    auto element = bodyElement(body);
    addElement(element);
    return element;
}

ToolFixture::RectangleAndCircle ToolFixture::addRectangleAndCircleSketch(double height, double2 lo, double2 hi,
                                                                          double2 centre, double radius) {
    auto sketch = makeSketchElement(
        std::make_shared<Workplane>(Workplane::fromAxes({0, 0, height}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
    RectangleAndCircle result{sketch, {}, {}, {}, {}};
    const double2 corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (int i = 0; i < 4; ++i) {
        // The id is assigned before it is noted in the result, which lets a test name each side in
        // the order bottom, right, top, left.
        auto side = sketch->assignId(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
        sketch->addGeometry(side);
        result.rectangleSides.push_back(side->zephanId);
    }
    auto circle = sketch->assignId(std::make_shared<Circle2D>(centre, radius));
    sketch->addGeometry(circle);
    result.circleCurve = circle->zephanId;
    addElement(sketch);
    for (auto const& contour : sketch->contours) {
        const double2 mean = contour.averagePoint();
        // Contours are told apart by position, not order. With a rectangle from (0,0) to (4,2) and
        // a circle of radius 1 at (6,1), a mean of (2,1) lies 4 from the centre and is the
        // rectangle. The rectangle's middle must stay at least a radius away from the circle's
        // centre.
        const bool inCircle = simd::length(mean - centre) < radius;
        (inCircle ? result.circle : result.rectangle) = contour.id;
    }
    EXPECT_NE(result.rectangle.type, 0);
    EXPECT_NE(result.circle.type, 0);
    return result;
}

std::shared_ptr<PlaneElement> ToolFixture::addPlane(Workplane const& plane) {
    auto element = std::make_shared<PlaneElement>(plane);
    addElement(element);
    return element;
}

float4x4 ToolFixture::camera() {
    // Looking down -z: clip x = x, y = y, z = -z / 100, w = 1.
    float4x4 m = float4x4::identity();
    // A point at z = 10 gets depth -0.1. The scale must not be zero, or SetUp could not invert the
    // matrix.
    m[2].z = -0.01f;
    return m;
}

TouchEvent ToolFixture::downAt(double x, double y, TouchEvent::KeyModifier modifiers, TouchEvent::Source source) {
    TouchEvent event;
    // Geometry meant to be hit must lie below z = 10, where the ray starts.
    event.rayOrigin = {x, y, 10};
    event.rayDirection = {0, 0, -1};
    event.pickTolerance = kPickTolerance;
    event.source = source;
    event.modifiers = modifiers;
    event.cameraMatrix = camera();
    return event;
}

void ToolFixture::hoverAt(double x, double y, TouchEvent::KeyModifier modifiers) {
    const float3 origin{float(x), float(y), 10}, down{0, 0, -1};
    engine().pointerMoved(TouchEvent::Source::Pointer, origin, down, modifiers, float(kPickTolerance));
    // A selecting tool does work on its own task queue. That is waited for first, so that whatever
    // it posts to the main queue is there to be drained; other input managers skip the wait.
    if (auto tool = std::dynamic_pointer_cast<InputManagerWithSelection>(engine().inputManager))
        tool->taskQueue.waitUntilIdle();
    drainMainQueue();
}

void ToolFixture::clickAt(double x, double y, TouchEvent::KeyModifier modifiers) {
    hoverAt(x, y, modifiers);
    const float3 origin{float(x), float(y), 10}, down{0, 0, -1};
    engine().pointerClick(TouchEvent::Source::Pointer, origin, down, modifiers, float(kPickTolerance));
    drainMainQueue();
}

// Whichever kernel call comes next takes the failure, so arm it directly before the step under
// test.
void ToolFixture::failNextKernelCall() { PKX_SESSION_fail_next_call(); }

std::string ToolFixture::lastErrorCall() const {
    // The string returned is the whole recorded call, name included, not the message alone.
    const auto calls = bridge->callsStartingWith("setUIErrorMessage");
    return calls.empty() ? std::string() : calls.back();
}

AimedFailure::AimedFailure(const char* function) { PKX_SESSION_fail_next_call_to(function); }
AimedFailure::~AimedFailure() { PKX_SESSION_fail_next_call_to(nullptr); }

std::vector<int> ToolFixture::partitionBodies() {
    int n = 0, *bodies = nullptr;
    EXPECT_EQ(PK_PARTITION_ask_bodies(Engine::shared().parasolid.partition, &n, &bodies), 0);
    // The tags are copied out before the kernel's array is freed.
    std::vector<int> tags(bodies, bodies + n);
    PK_MEMORY_free(bodies);
    return tags;
}

double ToolFixture::volume(int body) {
    // Starting at zero keeps the result defined if the call fails, which the expectation reports.
    double v = 0, c[3] = {0, 0, 0};
    EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, c, nullptr, nullptr), 0);
    return v;
}

double3 ToolFixture::centre(int body) {
    double v = 0, c[3] = {0, 0, 0};
    EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, c, nullptr, nullptr), 0);
    return {c[0], c[1], c[2]};
}

int ToolFixture::faceCount(int body) {
    int n = 0, *faces = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    // Only the count is wanted, but the kernel allocated the array of faces and the caller must
    // free it.
    PK_MEMORY_free(faces);
    return n;
}

}  // namespace zp::test
