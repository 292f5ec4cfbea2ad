/*
 * Cuts a ball out of a blended shell at each corner, so that each corner becomes a hole, and
 * proves before returning that the holes can be closed again. The balls are subtracted, the open
 * edges are joined into wires, each wire is matched to a corner by distance, and trial covers are
 * sewn in. That trial solid is then dropped: the open shell, the faces around each hole and the
 * history of the cut go out. A failed check gives an empty result, and so does an exception from
 * the modelling library.
 */
#include "kernel/blendcorners.h"

#include "kernel/bodyops.h"
#include "kernel/holecover.h"

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>

namespace mk {

namespace {

constexpr double kTolerance = 1e-5;

}  // namespace

std::optional<OpenedCorners> openCorners(const TopoDS_Shape& blended, const std::vector<SetbackCorner>& corners) {
    if (corners.empty()) return std::nullopt;
    // Balls that touch or overlap would not leave separate holes, so equality is refused too:
    // setbacks 2 and 3 need vertices more than 5 apart.
    for (size_t i = 0; i < corners.size(); ++i)
        for (size_t j = i + 1; j < corners.size(); ++j)
            if (corners[i].vertex.Distance(corners[j].vertex) <= corners[i].setback + corners[j].setback)
                return std::nullopt;
    try {
        TopExp_Explorer shells(blended, TopAbs_SHELL);
        if (!shells.More()) return std::nullopt;
        // The shell is cut, not its solid: a solid would gain the ball's surface as new faces,
        // while a shell just loses the area inside the ball.
        const TopoDS_Shape shell = shells.Current();
        BRep_Builder builder;
        TopoDS_Compound balls;
        builder.MakeCompound(balls);
        for (const SetbackCorner& c : corners) builder.Add(balls, BRepPrimAPI_MakeSphere(c.vertex, c.setback).Shape());
        const std::optional<ShapeBoolean> cut = cutOrFuse(false, shell, balls);
        if (!cut) return std::nullopt;
        TopExp_Explorer cutShell(cut->shape, TopAbs_SHELL);
        if (!cutShell.More()) return std::nullopt;
        const TopoDS_Shape opened = cutShell.Current();
        cutShell.Next();
        if (cutShell.More()) return std::nullopt;

        // Each hole: a closed loop of six edges on six faces near its corner.
        TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
        TopExp::MapShapesAndAncestors(opened, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
        Handle(TopTools_HSequenceOfShape) free = new TopTools_HSequenceOfShape;
        // An edge with a single face bounds a hole. Degenerated edges have one face as well but no
        // length, and a seam lists its face twice, so neither is taken.
        for (int i = 1; i <= facesOfEdge.Extent(); ++i)
            if (facesOfEdge(i).Extent() == 1 && !BRep_Tool::Degenerated(TopoDS::Edge(facesOfEdge.FindKey(i))))
                free->Append(facesOfEdge.FindKey(i));
        Handle(TopTools_HSequenceOfShape) wires;
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(free, kTolerance, Standard_True, wires);
        if (wires->Length() != int(corners.size())) return std::nullopt;
        OpenedCorners out;
        out.around.resize(corners.size());
        std::vector<bool> found(corners.size(), false);
        std::vector<TopoDS_Wire> holes(corners.size());
        for (int w = 1; w <= wires->Length(); ++w) {
            const TopoDS_Wire wire = TopoDS::Wire(wires->Value(w));
            std::vector<TopoDS_Face> faces;
            int edges = 0;
            std::optional<size_t> corner;
            for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
                ++edges;
                // Free edges have exactly one face in the map, so the first is the one bordering
                // the hole.
                const TopoDS_Face face = TopoDS::Face(facesOfEdge.FindFromKey(it.Current()).First());
                if (std::none_of(faces.begin(), faces.end(), [&](const TopoDS_Face& f) { return f.IsSame(face); }))
                    faces.push_back(face);
                TopoDS_Vertex first, last;
                TopExp::Vertices(TopoDS::Edge(it.Current()), first, last);
                const gp_Pnt p = BRep_Tool::Pnt(first);
                // The band scales with the setback: for 4 the distance must lie between 3.996 and
                // 4.004.
                for (size_t c = 0; c < corners.size(); ++c)
                    if (std::abs(p.Distance(corners[c].vertex) - corners[c].setback) < 1e-3 * corners[c].setback) {
                        if (corner && *corner != c) return std::nullopt;
                        corner = c;
                    }
            }
            // As there are as many wires as corners, refusing a corner already found also ensures
            // that none is left without a hole.
            if (!corner || found[*corner] || edges != 6 || faces.size() != 6) return std::nullopt;
            found[*corner] = true;
            out.around[*corner] = faces;
            holes[*corner] = wire;
        }

        // The holes must cover back into one valid solid, as the caller will cover them.
        BRepBuilderAPI_Sewing sewing(kTolerance);
        sewing.Add(opened);
        for (const TopoDS_Wire& hole : holes) {
            const TopoDS_Face cover = coverOf(hole, facesOfEdge, kTolerance);
            if (cover.IsNull()) return std::nullopt;
            sewing.Add(cover);
        }
        sewing.Perform();
        const std::optional<TopoDS_Shape> made = solidOfClosedShell(sewing.SewedShape());
        if (!made || !isValidShape(*made)) return std::nullopt;

        out.shape = opened;
        for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
            TopTools_IndexedMapOfShape before, after;
            TopExp::MapShapes(blended, type, before);
            TopExp::MapShapes(opened, type, after);
            for (int i = 1; i <= before.Extent(); ++i) {
                const TopoDS_Shape& x = before(i);
                // A shape still present needs no entry. Images that did not reach the opened shell
                // are ignored, and a shape left with none is recorded as removed.
                if (after.Contains(x)) continue;
                bool modified = false;
                for (const TopoDS_Shape& image : cut->history->Modified(x))
                    if (after.Contains(image)) out.history.AddModified(x, image), modified = true;
                if (!modified) out.history.Remove(x);
            }
        }
        return out;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

}  // namespace mk
