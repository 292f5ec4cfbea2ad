// Changing the selection and what the user interface is told: counts by kind,
// the ids and the measurement of one or two entities.
#include "engine/engine.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/selection.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

using Type = ZephanId::Type;

// Keeps the reported values, not only the call names.
struct ReportingBridge : test::RecordingBridge {
    // Each report is appended, so back() is the state after the latest change and size() tells how
    // many reports were made.
    std::vector<InputCurrentSelection> counts;
    std::vector<std::optional<GeometryInfo>> infos;
    std::vector<std::vector<ZephanId>> selected;
    void setCurrentSelection(InputCurrentSelection const& c) override { counts.push_back(c); }
    void setGeometryInfo(std::optional<GeometryInfo> const& info) override { infos.push_back(info); }
    void selectElements(std::vector<ZephanId> const& ids) override { selected.push_back(ids); }
    // The formatters ignore their second argument and print the bare number, 0.02 as 0.020000. The
    // tests compare only the leading words of a measurement, so the digits do not matter.
    std::string formatLength(double value, int32_t) override { return std::to_string(value); }
    std::string formatArea(double value, int32_t) override { return std::to_string(value); }
    std::string formatAngle(double value, int32_t) override { return std::to_string(value); }
};

class SelectionTest : public test::ToolFixture {
protected:
    // The member initializer of reporting has run by the time this body executes, although it is
    // declared further down. gtest calls SetUp after the constructor, so the replacement is
    // already in place there.
    SelectionTest() { bridge = reporting; }
    Selection& selection() { return *engine().selection; }
    // Selecting with extend toggles, so leftovers from an earlier case must be cleared first, and
    // an id listed twice would cancel itself out. Intermediate selections may be reported too,
    // which is why callers read only the last entry.
    void selectAll(std::vector<ZephanId> const& ids) {
        selection().clear();
        for (auto const& id : ids) selection().select(id, true);
    }
    // The same object as bridge, kept under its own type so that the tests can read the recorded
    // values.
    std::shared_ptr<ReportingBridge> reporting = std::make_shared<ReportingBridge>();
};

TEST_F(SelectionTest, SelectTogglesWithExtendAndReplacesWithout) {
    const ZephanId a(Type::Face, 3, 10), b(Type::Edge, 3, 11), c(Type::Contour, 4, 1);
    struct Step {
        ZephanId id;
        bool extend;
        std::vector<ZephanId> after;
    };
    // The steps share one selection, so each result builds on the one before. Taking b out of {a,
    // b, c} and adding it again puts it last, {a, c, b}. Selecting c without extend twice keeps
    // {c}, while with extend it empties the selection.
    const Step steps[] = {
        {a, true, {a}},  {b, true, {a, b}}, {c, true, {a, b, c}}, {b, true, {a, c}},
        {b, true, {a, c, b}}, {c, false, {c}}, {c, false, {c}},     {c, true, {}},
    };
    for (auto const& step : steps) {
        selection().select(step.id, step.extend);
        EXPECT_EQ(selection().ids(), step.after);
        EXPECT_EQ(reporting->selected.back(), step.after);
    }
}

TEST_F(SelectionTest, CountsByKindAndClearReportsZeros) {
    selectAll({ZephanId(Type::SketchGeometry, 1, 1), ZephanId(Type::SketchGeometry, 1, 2), ZephanId(Type::Contour, 1, 1),
               ZephanId(Type::Edge, 2, 1), ZephanId(Type::Body, 2, 0), ZephanId(Type::Face, 2, 3),
               ZephanId(Type::Axis, ZephanId::kReferenceElementId, 1), ZephanId(Type::Plane, 5, 1),
               ZephanId(Type::OriginPlane, 1, 0), ZephanId(Type::Mesh, 6, 0), ZephanId(Type::MeshFacet, 6, 9),
               ZephanId(Type::Sketch, 1, 0), ZephanId(Type::SketchCurveOnSheetEdge, 1, 7)});
    InputCurrentSelection expected;
    // Plane and OriginPlane ids share one count, hence two planes. The Sketch and
    // SketchCurveOnSheetEdge ids are selected as well but add to no count here.
    expected.sketchGeometries = 2;
    expected.contours = expected.edges = expected.bodies = expected.faces = expected.axis = 1;
    expected.planes = 2;
    expected.meshes = expected.meshFacet = 1;
    EXPECT_EQ(reporting->counts.back(), expected);

    // Dropping the earlier reports lets the size check below prove that clear() reports the
    // measurement exactly once, as an empty value.
    reporting->infos.clear();
    selection().clear();
    EXPECT_EQ(reporting->counts.back(), InputCurrentSelection{});
    EXPECT_TRUE(reporting->selected.back().empty());
    ASSERT_EQ(reporting->infos.size(), 1u);
    EXPECT_FALSE(reporting->infos.back());
}

TEST_F(SelectionTest, MeasuresOneOrTwoEntitiesOfAKind) {
    auto box = addBox({0, 0, 0}, {0.02, 0.01, 0.03});
    const ZephanId boxId = box->zephanId;
    std::vector<ZephanId> faces, edges;
    for (int face : parasolid::bodyFaces(box->bodyTag)) faces.emplace_back(Type::Face, boxId.elementId, face);
    for (int edge : parasolid::bodyEdges(box->bodyTag)) edges.emplace_back(Type::Edge, boxId.elementId, edge);
    // The two upward faces of an L-shaped block.
    auto block = addLBlock({0.1, 0, 0}, 0.02);
    std::vector<ZephanId> upward;
    for (int face : parasolid::bodyFaces(block->bodyTag)) {
        auto normal = parasolid::faceInteriorPointAndNormal(face)->second;
        // Upright sides have a normal z near 0 and the underside near -1, so only the top faces
        // pass.
        if (normal.z > 0.5) upward.emplace_back(Type::Face, block->zephanId.elementId, face);
    }
    ASSERT_EQ(upward.size(), 2u);
    // Both sketches have the same outline, so sides 0 and 2 stay parallel across them; the pair
    // goes unmeasured because the sketches differ.
    auto sketchA = addRectangleAndCircleSketch(0.05, {0, 0}, {0.01, 0.01}, {0.03, 0}, 0.005);
    auto sketchB = addRectangleAndCircleSketch(0.08, {0, 0}, {0.01, 0.01}, {0.03, 0}, 0.005);

    struct Case {
        const char* what;
        std::vector<ZephanId> ids;
        const char* startsWith;  // null: no measurement
    };
    const Case cases[] = {
        {"one edge", {edges[0]}, "Length"},
        {"two parallel faces", upward, "Parallel faces"},
        {"one sketch segment", {sketchA.rectangleSides[0]}, "Segment"},
        {"two segments of one sketch", {sketchA.rectangleSides[0], sketchA.rectangleSides[2]}, "Parallel segments"},
        {"curves of two sketches", {sketchA.rectangleSides[0], sketchB.rectangleSides[2]}, nullptr},
        {"a face and an edge", {faces[0], edges[0]}, nullptr},
        {"three faces", {faces[0], faces[1], faces[2]}, nullptr},
        {"a body", {boxId}, nullptr},
        {"an edge naming no entity", {ZephanId(Type::Edge, boxId.elementId, 999999)}, nullptr},
    };
    for (auto const& c : cases) {
        selectAll(c.ids);
        // back() on an empty vector is undefined, so the test stops here if nothing was ever
        // reported.
        ASSERT_FALSE(reporting->infos.empty());
        auto const& info = reporting->infos.back();
        if (!c.startsWith) {
            // The streamed text is evaluated only when the check fails, which is when info holds a
            // value to read.
            EXPECT_FALSE(info) << c.what << ": " << info->info;
        } else {
            ASSERT_TRUE(info) << c.what;
            // With start position 0, rfind can match only at the very beginning, so a result of 0
            // means the text has this prefix.
            EXPECT_EQ(info->info.rfind(c.startsWith, 0), 0u) << c.what << ": " << info->info;
        }
    }
}

}  // namespace
}  // namespace zp
