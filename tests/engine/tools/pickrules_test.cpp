// Which hit of a pick ray a tool gets.
#include "engine/tools/pickrules.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

using Type = ZephanId::Type;
using F = SelectionFilter;

// Checks how resolvePickHits reduces the hits of one ray to a single id. A case gives at most one
// hit of each kind with its parameter along the ray, and names the winner. Preferences between
// kinds apply while the hits are close together, measured in kTolerance; otherwise the smallest
// parameter wins, and the filter can turn the winner into its whole body or mesh. Between a
// sketch's curve and its own region, the pointer's distance from the curve decides instead.
constexpr double kTolerance = 0.001;
// The edge and the face share element 7, so a body tool must answer with body 7 for either of
// them. The other ids have elements of their own, so a mix-up shows in the result.
const ZephanId kEdge(Type::Edge, 7, 31), kFace(Type::Face, 7, 12), kContour(Type::Contour, 9, 2),
    kPlane(Type::Plane, 11, 1), kAxis(Type::Axis, ZephanId::kReferenceElementId, 1), kFacet(Type::MeshFacet, 13, 40);

TEST(PickRules, TheRulesBetweenKindsAndTheNearestHit) {
    struct Case {
        const char* what;
        uint16_t filter;
        // Kinds a case does not name keep their default, which stands for no hit.
        PickHits hits;
        ZephanId expected;
    };
    const uint16_t defaultFilter = 0x23F;
    // The limits differ: a contour at 1.001 still beats a face at 1.0 and one at 1.002 does not,
    // while an edge wins at 1.019 and loses at 1.020, its limit being excluded. The last three
    // cases fix the order for equal parameters, where the kind entered later wins, so reordering
    // the resolver's steps would break them.
    const Case cases[] = {
        {"nothing hit", defaultFilter, {}, ZephanId{}},
        {"contour within the tolerance of the face beyond it", defaultFilter,
         {.face = PickHit{kFace, 1.0}, .contour = PickHit{kContour, 1.0 + kTolerance}}, kContour},
        {"contour within the tolerance in front of the face", defaultFilter,
         {.face = PickHit{kFace, 1.0}, .contour = PickHit{kContour, 1.0 - kTolerance}}, kContour},
        {"contour farther than the tolerance behind the face", defaultFilter,
         {.face = PickHit{kFace, 1.0}, .contour = PickHit{kContour, 1.0 + 2 * kTolerance}}, kFace},
        {"edge within 20 tolerances behind the face", defaultFilter,
         {.polyline = PickHit{kEdge, 1.0 + 19 * kTolerance}, .face = PickHit{kFace, 1.0}}, kEdge},
        {"edge 20 tolerances behind the face", defaultFilter,
         {.polyline = PickHit{kEdge, 1.0 + 20 * kTolerance}, .face = PickHit{kFace, 1.0}}, kFace},
        {"edge hit of a body tool becomes its body", F::Multiple | F::Body,
         {.polyline = PickHit{kEdge, 1.0}, .face = PickHit{kFace, 1.0}}, ZephanId(Type::Body, 7, 0)},
        {"face hit of a body tool becomes its body", F::Multiple | F::Body, {.face = PickHit{kFace, 1.0}},
         ZephanId(Type::Body, 7, 0)},
        {"body needs multiple as well to turn faces into bodies", F::Body | F::Face, {.face = PickHit{kFace, 1.0}},
         kFace},
        {"facet of a mesh tool becomes its mesh", F::Mesh, {.meshFacet = PickHit{kFacet, 0.5}},
         ZephanId(Type::Mesh, 13, 0)},
        {"facet stays a facet without the mesh flag", F::MeshFacet, {.meshFacet = PickHit{kFacet, 0.5}}, kFacet},
        {"nearest wins", defaultFilter, {.face = PickHit{kFace, 2.0}, .plane = PickHit{kPlane, 0.5}}, kPlane},
        {"equal parameters: the axis was entered after the edge", defaultFilter,
         {.polyline = PickHit{kEdge, 3.0}, .axis = PickHit{kAxis, 3.0}}, kAxis},
        {"equal parameters: the plane was entered after the contour", F::Plane | F::Contour,
         {.contour = PickHit{kContour, 3.0}, .plane = PickHit{kPlane, 3.0}}, kPlane},
        {"equal parameters: the facet was entered last", defaultFilter,
         {.axis = PickHit{kAxis, 3.0}, .meshFacet = PickHit{kFacet, 3.0}}, kFacet},
    };
    for (auto const& c : cases) {
        const ZephanId got = resolvePickHits(c.filter, kTolerance, c.hits);
        // The text and the readable key name the failing case, since all of them run in one loop.
        EXPECT_EQ(got, c.expected) << c.what << ": got " << got.toStorageKey();
    }
}

// A sketch's curve and the region it bounds lie in one plane: which of them is nearer
// along the ray says nothing there, how near the pointer is to the curve does.
TEST(PickRules, ASketchCurveWinsOverItsOwnRegionOnlyCloseToItsLine) {
    const uint16_t defaultFilter = 0x23F;
    // The region and its curve share element 9, which marks them as one sketch. The other curve
    // has the same sub-id 5 under element 4, so only the element tells the two curves apart.
    const ZephanId circle(Type::Contour, 9, 3), circleCurve(Type::SketchGeometry, 9, 5),
        otherSketchCurve(Type::SketchGeometry, 4, 5);
    // share: the curve's distance from the ray as a share of the pick radius there
    auto curveAt = [](ZephanId id, double t, double share) { return PickHit{id, t, share}; };
    struct Case {
        const char* what;
        PickHits hits;
        ZephanId expected;
    };
    // The first three cases set share against depth: at 0.8 the curve loses although it is nearer,
    // at 0.9995 against 1.0, and at 0.2 it wins even from behind, at 1.0005. The last keeps the
    // share of 0.8 but comes from another sketch, so plain nearness at 0.5 decides.
    const Case cases[] = {
        {"pointer well inside, the curve nearer along the ray",
         {.polyline = curveAt(circleCurve, 1.0 - kTolerance / 2, 0.8), .contour = PickHit{circle, 1.0}},
         circle},
        {"pointer on the curve's line, the curve farther along the ray",
         {.polyline = curveAt(circleCurve, 1.0 + kTolerance / 2, 0.2), .contour = PickHit{circle, 1.0}},
         circleCurve},
        {"pointer close to the curve, the curve nearer along the ray",
         {.polyline = curveAt(circleCurve, 1.0 - kTolerance / 2, 0.2), .contour = PickHit{circle, 1.0}},
         circleCurve},
        {"a curve of another sketch in front of the region is simply nearer",
         {.polyline = curveAt(otherSketchCurve, 0.5, 0.8), .contour = PickHit{circle, 1.0}},
         otherSketchCurve},
    };
    for (auto const& c : cases) {
        const ZephanId got = resolvePickHits(defaultFilter, kTolerance, c.hits);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << got.toStorageKey();
    }
}

}  // namespace
}  // namespace zp
