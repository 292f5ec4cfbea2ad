// Defaults of the manipulator family, the click on a value label, and the
// constant-screen-size placement every handle is drawn with.
#include "engine/manipulator/manipulator3d.h"

#include "engine/engine.h"
#include "engine/manipulator/symbol3d.h"
#include "engine/picking.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {
// Mesh units per screen pixel at 100 dots per inch.
constexpr double kMeshUnitsPerPixel = 7.5;
// Distance of a value label from its handle's base, in mesh units.
constexpr float kLabelHeight = 800.0f;
// Half the height of the box the view draws a value label in, in points.
constexpr float kLabelHalfHeight = 14.0f;

// Where the view draws a label anchored there: just below the panel it would fall under.
double3 drawnLabelPosition(float3 anchor) {
    auto const& engine = Engine::shared();
    if (!engine.labelKeepOut) return simd::convert<double>(anchor);
    const float4 area = *engine.labelKeepOut;
    // The panel's area is given in view points, so the anchor is projected to the screen, compared
    // there, and carried back to the world only if it has to move.
    const float4 clip = engine.projectionViewModelMatrix * float4(anchor, 1.0f);
    const float2 view{std::max(engine.viewPort.x, 1.0f), std::max(engine.viewPort.y, 1.0f)};
    // At or behind the camera plane the division by w has no usable result. Written as a negation,
    // the test also sends a NaN depth this way.
    if (!(clip.w > 1e-6f)) return simd::convert<double>(anchor);
    // Clip y grows upwards and view y downwards, hence the 1 - y: in a view 800 high, a normalized
    // y of 0.5 lands at 200.
    const float x = (clip.x / clip.w + 1) * 0.5f * view.x, y = (1 - clip.y / clip.w) * 0.5f * view.y;
    // Across, only the anchor itself counts; in height the whole label box does, so a label whose
    // anchor is up to 14 points above or below the panel is moved as well.
    if (!(x > area.x && x < area.z && y + kLabelHalfHeight > area.y && y - kLabelHalfHeight < area.w))
        return simd::convert<double>(anchor);
    // The view's bottom edge limits the move: with the panel ending at 300 the label centre goes
    // to 314, but in a view 320 high it stops at 306.
    const float below = std::min(area.w + kLabelHalfHeight, view.y - kLabelHalfHeight);
    const float ndcY = 1 - 2 * below / view.y;
    // Only y changes. Keeping x, z and w leaves the label in its column and at its depth, and
    // multiplying by w undoes the perspective division before the inverse matrix is applied.
    const float4 moved = engine.inverseProjectionViewModelMatrix * float4(clip.x, ndcY * clip.w, clip.z, clip.w);
    return simd::convert<double>(moved.xyz() / moved.w);
}
}  // namespace

Manipulator3D::Manipulator3D() : frame(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0}) {}

Manipulator3D::~Manipulator3D() = default;

int64_t Manipulator3D::uniqueInputId() const { return inputId; }

std::optional<double> Manipulator3D::hitTest(TouchEvent const&) { return std::nullopt; }

std::optional<double> Manipulator3D::hoverTest(TouchEvent const&) { return std::nullopt; }

// Goes through the virtual hoverTest and uniqueInputId, so a subclass with a single handle need
// only override those to be picked.
std::optional<Manipulator3D::Pick> Manipulator3D::pick(TouchEvent const& event) {
    if (auto distance = hoverTest(event)) return Pick{*distance, uniqueInputId()};
    return std::nullopt;
}

bool Manipulator3D::dragBegan(TouchEvent const&) { return false; }
bool Manipulator3D::dragMoved(TouchEvent const&) { return false; }
bool Manipulator3D::dragEnded(TouchEvent const&) { return false; }

// Builds nothing itself; the flag waits until the geometry is next asked for.
void Manipulator3D::setNeedsRedraw() { needsRedraw = true; }

void Manipulator3D::setHoveredInputId(int64_t) {}

void Manipulator3D::setValue(int64_t, double) {}

void Manipulator3D::selectInput(int64_t) {}

std::optional<Manipulator3D::Value> Manipulator3D::value() const { return std::nullopt; }

std::optional<double4x4> Manipulator3D::transform() const { return std::nullopt; }

void Manipulator3D::setActive(bool isActive) { active = isActive; }

void Manipulator3D::setWorkplane(Workplane const& newFrame) { frame = newFrame; }

Workplane Manipulator3D::workplane() const { return frame; }

std::shared_ptr<AtomicDrawableGeometry> Manipulator3D::drawableGeometry() { return drawable; }

bool Manipulator3D::pointerClick(TouchEvent const& event) {
    // A plain click grabs without a drag end, so the handle stays grabbed until the next drag start.
    if (dragBegan(event)) return true;
    if (!valueLabelPosition) return false;
    // Tested where the label is seen, not at its stored anchor; the two differ when the label was
    // pushed below the panel.
    if (!isNearPointer(event, drawnLabelPosition(*valueLabelPosition))) return false;
    Engine::shared().bridge->showKeypad(uniqueInputId());
    return true;
}

bool Manipulator3D::isNearPointer(TouchEvent const& event, double3 point) {
    const double3 o = event.rayOrigin;
    const double3 d = event.rayDirection;
    const double directionLength = simd::length(d);
    const double depthAtOrigin = double(clipDepth(event.cameraMatrix, o));
    // A ray without direction, or an origin on the camera plane, cannot scale the tolerance.
    if (!(directionLength > 0) || !(std::fabs(depthAtOrigin) > 1e-12) || !std::isfinite(depthAtOrigin))
        return false;
    // The length of the cross product over that of d is the distance to the ray's line, so the
    // direction need not be a unit vector.
    const double distance = simd::length(simd::cross(point - o, d)) / directionLength;
    const double depth = double(clipDepth(event.cameraMatrix, point));
    // The tolerance grows with depth: 0.1 at an origin depth of 1 becomes 1 at depth 10, and three
    // times that is accepted. With a positive origin depth, a point behind the camera gets a
    // negative limit and never matches.
    return distance <= event.pickTolerance / depthAtOrigin * depth * 3.0;
}

// At a spot where a pixel covers 0.03 world units, 750 mesh units are 100 pixels and so 3 world
// units long.
double Manipulator3D::worldLengthOfMeshUnits(double3 at, double meshUnits) {
    return double(Engine::shared().worldUnitPerPixel(at)) / kMeshUnitsPerPixel * meshUnits;
}

float4x4 Manipulator3D::screenScaleMatrix(Workplane const& placement) {
    const double s = worldLengthOfMeshUnits(placement.origin, 1);
    double4x4 scale = double4x4::identity();
    scale[0].x = scale[1].y = scale[2].z = s;
    // The scale stands on the right, so it acts in the mesh's own coordinates before the placement
    // and leaves the origin where it is. The product is formed in double and rounded to float
    // once.
    return simd::convert<float>(placement.toWorld * scale);
}

// Returns a reference to one of the arguments, so the pointers passed in must outlive its use.
std::shared_ptr<Symbol3D> const& Manipulator3D::meshVariant(bool grabbed, bool hovered,
                                                            std::shared_ptr<Symbol3D> const& plain,
                                                            std::shared_ptr<Symbol3D> const& activeMesh,
                                                            std::shared_ptr<Symbol3D> const& hoverMesh) {
    if (grabbed) return activeMesh;
    if (hovered) return hoverMesh;
    return plain;
}

void Manipulator3D::appendSymbol(DrawableGeometry& geometry, Symbol3D const& mesh, float4x4 const& model) {
    if (!mesh.triangles) return;
    auto& out = *geometry.overlappedMeshTriangles;
    out.reserve(out.size() + mesh.triangles->size());
    const auto place = [&model](float3 p) { return (model * float4(p, 1.0f)).xyz(); };
    // Each triangle is copied before it is placed: the mesh is shared between drawings and must
    // stay in its own coordinates.
    for (auto triangle : *mesh.triangles) {
        triangle.p0 = place(triangle.p0);
        triangle.p1 = place(triangle.p1);
        triangle.p2 = place(triangle.p2);
        out.push_back(triangle);
    }
}

void Manipulator3D::placeValueLabel(DrawableGeometry& geometry, float4x4 const& model, int64_t labelInputId,
                                    std::optional<std::string> const& text) {
    // The model's z column carries the screen scale, so the label keeps the same distance from the
    // handle on screen at any zoom.
    const float3 position = (model * float4(0, 0, kLabelHeight, 1)).xyz();
    // Stored even when no text is drawn, so pointerClick still finds the spot where the value
    // field floats.
    valueLabelPosition = std::make_unique<float3>(position);
    Engine::shared().bridge->setPositionToUniqueInput(labelInputId, position);
    if (text) geometry.append(MeshToolTip{position, *text});
}

}  // namespace zp
