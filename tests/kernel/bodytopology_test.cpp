// A body's faces, loops, edges and vertices are numbered as TopExp::MapShapes numbers
// each kind: transmitted attributes name their owners by these numbers, so stored
// blobs depend on the order.
#include "kernel/bodytopology.h"
#include "tests/kernel/kernelfixture.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <string>
#include <utility>
#include <vector>

namespace kerneltest {
namespace {

// Builds shapes that are awkward to number and compares each of the four maps of a body's
// topology, index by index, with a map filled by OCCT for the same shape. The shapes cover holes,
// seams, shared and reversed parts, a wire without a face and a face without a solid. A last count
// ties the tag table to the four maps together.
TopoDS_Shape plateWithHoles() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(40, 30, 5).Shape();
    // Each cylinder runs from z = -1 to 6 while the plate spans 0 to 5, so the holes pass right
    // through and no cylinder end lies on a plate face. Six holes add six curved faces to the
    // box's six.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j)
            plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10 * i, 10 * j, -1), gp::DZ()), 2, 7)
                                               .Shape())
                        .Shape();
    return plate;
}

// The same solid twice at two places and once more reversed at the first: shared
// sub-shapes under different locations and orientations.
TopoDS_Shape placedCopies() {
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(3, 8).Shape();
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(20, 0, 0));
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, cylinder);
    // Moved shares the geometry but changes the location, so these faces count as new ones. The
    // reversed copy below differs in orientation only, which the map ignores: three cylinder faces
    // become six in the compound, not nine.
    builder.Add(compound, cylinder.Moved(TopLoc_Location(shift)));
    builder.Add(compound, cylinder.Reversed());
    // A closed triangle above the cylinders that bounds no face, so its edges and vertices are
    // reached only through the wire.
    builder.Add(compound, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 20), gp_Pnt(5, 0, 20), gp_Pnt(5, 5, 20), true).Wire());
    return compound;
}

class BodyTopologyTest : public KernelTest {};

TEST_F(BodyTopologyTest, SubShapesAreNumberedAsMapShapesNumbersThem) {
    const std::vector<std::pair<std::string, TopoDS_Shape>> cases = {
        {"box", BRepPrimAPI_MakeBox(10, 20, 30).Shape()},
        {"plate with holes", plateWithHoles()},
        {"sphere (seam and poles)", BRepPrimAPI_MakeSphere(5).Shape()},
        {"placed copies and a free wire", placedCopies()},
        {"a lone face", TopoDS::Face(TopExp_Explorer(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), TopAbs_FACE).Current())},
    };
    for (const auto& [name, shape] : cases) {
        SCOPED_TRACE(name);
        auto topo = mk::makeTopology(shape, 0);
        for (auto [type, map] : {std::pair{TopAbs_FACE, &topo->faces}, std::pair{TopAbs_WIRE, &topo->loops},
                                 std::pair{TopAbs_EDGE, &topo->edges}, std::pair{TopAbs_VERTEX, &topo->vertices}}) {
            TopTools_IndexedMapOfShape expected;
            TopExp::MapShapes(shape, type, expected);
            ASSERT_EQ(map->Extent(), expected.Extent()) << "type " << int(type);
            // An empty map on both sides would pass the loop below without comparing anything.
            ASSERT_GT(expected.Extent(), 0);
            for (int i = 1; i <= expected.Extent(); ++i) {
                ASSERT_TRUE(map->FindKey(i).IsSame(expected(i))) << "type " << int(type) << " index " << i;
                // IsSame ignores orientation, so it is compared separately; the map keeps the
                // orientation met first.
                EXPECT_EQ(map->FindKey(i).Orientation(), expected(i).Orientation());
            }
        }
        // Every sub-shape has its own entry and nothing else has one: a plain box gives 6 + 6 + 12
        // + 8 = 32.
        EXPECT_EQ(topo->byTag.size(), size_t(topo->faces.Extent() + topo->loops.Extent() + topo->edges.Extent() +
                                              topo->vertices.Extent()));
    }
}

}  // namespace
}  // namespace kerneltest
