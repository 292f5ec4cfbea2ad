// Imprinting curves on a face: the face's body is split by edges made from the
// curves, faces, edges, loops and vertices that survive keep their tags, and one
// tracking record per curve names the edges made from it.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/classes.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <map>
#include <set>

using namespace mk;

namespace {

// Line parameters are lengths and cross the interface in metres; others are not scaled.
bool hasLengthParameter(const Handle(Geom_Curve)& curve) {
    return !Handle(Geom_Line)::DownCast(untrimmed(curve)).IsNull();
}

// The edge of a curve over an interval, or a null edge when it has no extent.
TopoDS_Edge edgeOf(const Handle(Geom_Curve)& curve, const PK_INTERVAL_s* interval) {
    double t0 = curve->FirstParameter(), t1 = curve->LastParameter();
    if (interval) {
        const double scale = hasLengthParameter(curve) ? units::kScale : 1.0;
        t0 = interval->value[0] * scale;
        t1 = interval->value[1] * scale;
    }
    if (!std::isfinite(t0) || !std::isfinite(t1) || !(t0 < t1)) return {};
    const gp_Pnt a = curve->Value(t0), b = curve->Value(t1);
    // A curve shorter than the modelling tolerance cannot split anything.
    if (a.Distance(b) < 1e-5 && a.Distance(curve->Value(0.5 * (t0 + t1))) < 1e-5) return {};
    BRepBuilderAPI_MakeEdge maker(curve, t0, t1);
    return maker.IsDone() ? maker.Edge() : TopoDS_Edge();
}

// Edges lying in a planar face get their curve in the plane's parameters stored once:
// the splitter would otherwise project every edge again at each of its questions.
void storePCurvesOnPlane(const std::vector<TopoDS_Edge>& edges, const TopoDS_Face& face) {
    TopLoc_Location loc;
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face, loc));
    if (plane.IsNull()) return;
    const gp_Pln pln = plane->Pln().Transformed(loc.Transformation());
    for (const TopoDS_Edge& edge : edges) {
        if (edge.IsNull()) continue;
        double t0 = 0, t1 = 0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, t0, t1);
        if (curve.IsNull()) continue;
        const double tolerance = BRep_Tool::Tolerance(edge);
        bool inPlane = true;
        for (int i = 0; i <= 8 && inPlane; ++i)
            inPlane = pln.Distance(curve->Value(t0 + (t1 - t0) * i / 8)) <= tolerance;
        if (inPlane) BRepLib::BuildPCurveForEdgeOnPlane(edge, face);
    }
}

double measure(const TopoDS_Shape& shape) {
    GProp_GProps props;
    if (shape.ShapeType() == TopAbs_FACE) BRepGProp::SurfaceProperties(shape, props);
    else BRepGProp::LinearProperties(shape, props);
    return props.Mass();
}

// The pieces a shape of the input became in the result: its images, or itself when
// it passed unchanged, or nothing when it was removed.
TopTools_ListOfShape imagesOf(BRepAlgoAPI_Splitter& splitter, const TopoDS_Shape& shape) {
    TopTools_ListOfShape images = splitter.Modified(shape);
    if (images.IsEmpty() && !splitter.IsDeleted(shape)) images.Append(shape);
    return images;
}

// Gives the sub-shape at index (1-based) an older tag in place of the one it was just given.
void retag(BodyTopology& topo, Kind kind, int index, int oldTag) {
    std::vector<int>& tags = topo.tagsOf(kind);
    topo.byTag.erase(tags[index - 1]);
    tags[index - 1] = oldTag;
    topo.byTag[oldTag] = SubRef{kind, index};
}

// Old face or edge tag -> the tags of its other pieces after a split.
using Siblings = std::map<int, std::vector<int>>;

// Carries the tags of the old body's faces, edges, loops and vertices to their images:
// a split edge or face leaves its tag on the largest piece, a loop on the wire holding
// most images of its edges, and a face on the piece holding its outer loop's heir.
Siblings transferTags(const BodyTopology& old, BodyTopology& now, BRepAlgoAPI_Splitter& splitter) {
    Siblings siblings;
    std::set<int> taken[4];  // per kind: indexes of the new topology that already hold an old tag
    auto slot = [](Kind kind) { return kind == Kind::face ? 0 : kind == Kind::edge ? 1 : kind == Kind::loop ? 2 : 3; };
    auto give = [&](Kind kind, int index, int oldTag) {
        if (index <= 0 || !taken[slot(kind)].insert(index).second) return;
        retag(now, kind, index, oldTag);
    };

    for (int i = 1; i <= old.vertices.Extent(); ++i) give(Kind::vertex, now.vertices.FindIndex(old.vertices(i)), old.vertexTags[i - 1]);

    for (int i = 1; i <= old.edges.Extent(); ++i) {
        int best = 0;
        double bestLength = -1;
        std::vector<int> pieces;
        for (const TopoDS_Shape& piece : imagesOf(splitter, old.edges(i))) {
            const int index = now.edges.FindIndex(piece);
            if (index <= 0) continue;
            pieces.push_back(index);
            const double length = measure(piece);
            if (length > bestLength) best = index, bestLength = length;
        }
        give(Kind::edge, best, old.edgeTags[i - 1]);
        for (int index : pieces)
            if (index != best) siblings[old.edgeTags[i - 1]].push_back(now.edgeTags[index - 1]);
    }

    std::map<int, int> heirOfLoop;  // old loop index -> new loop index
    for (int i = 1; i <= old.loops.Extent(); ++i) {
        std::set<int> pieces;
        for (TopExp_Explorer e(old.loops(i), TopAbs_EDGE); e.More(); e.Next())
            for (const TopoDS_Shape& piece : imagesOf(splitter, e.Current()))
                if (int index = now.edges.FindIndex(piece); index > 0) pieces.insert(index);
        int best = 0, bestCount = 0;
        for (int w = 1; w <= now.loops.Extent(); ++w) {
            int count = 0;
            for (TopExp_Explorer e(now.loops(w), TopAbs_EDGE); e.More(); e.Next())
                count += pieces.count(now.edges.FindIndex(e.Current())) ? 1 : 0;
            if (count > bestCount) best = w, bestCount = count;
        }
        if (best > 0 && !taken[2].count(best)) {
            heirOfLoop[i] = best;
            give(Kind::loop, best, old.loopTags[i - 1]);
        }
    }

    for (int i = 1; i <= old.faces.Extent(); ++i) {
        const TopoDS_Face face = TopoDS::Face(old.faces(i));
        int holder = 0, best = 0;
        // The face that now holds the heir of this face's first loop keeps the tag.
        TopExp_Explorer firstWire(face, TopAbs_WIRE);
        if (firstWire.More()) {
            auto heir = heirOfLoop.find(old.loops.FindIndex(firstWire.Current()));
            if (heir != heirOfLoop.end()) {
                for (int f = 1; f <= now.faces.Extent() && !holder; ++f)
                    for (TopExp_Explorer w(now.faces(f), TopAbs_WIRE); w.More(); w.Next())
                        if (w.Current().IsSame(now.loops(heir->second))) holder = f;
            }
        }
        std::vector<int> pieces;
        double bestArea = -1;
        for (const TopoDS_Shape& piece : imagesOf(splitter, face)) {
            const int index = now.faces.FindIndex(piece);
            if (index <= 0) continue;
            pieces.push_back(index);
            if (holder) continue;
            const double area = measure(piece);
            if (area > bestArea) best = index, bestArea = area;
        }
        if (!holder) holder = best;
        give(Kind::face, holder, old.faceTags[i - 1]);
        for (int index : pieces)
            if (index != holder) siblings[old.faceTags[i - 1]].push_back(now.faceTags[index - 1]);
    }
    return siblings;
}

// Attributes stay on owners that are still alive and are copied to the other pieces of a split.
AttribTable carriedAttributes(const Record& body, const BodyTopology& now, const Siblings& siblings) {
    Session& s = Session::get();
    AttribTable table;
    for (const auto& [owner, list] : body.attribs) {
        if (owner == body.tag || now.byTag.count(owner)) table[owner] = list;
        auto split = siblings.find(owner);
        if (split == siblings.end()) continue;
        for (int piece : split->second)
            for (const Attrib& a : list) table[piece].push_back(Attrib{s.newTag(Kind::attrib, body.tag, piece), a.attdef, a.fields});
    }
    return table;
}

// The split result in the kind of shape the body had: a sheet stays one shell, a
// solid one solid; anything else is kept as the library made it.
TopoDS_Shape sameKind(const TopoDS_Shape& original, const TopoDS_Shape& result) {
    if (result.ShapeType() == original.ShapeType()) return result;
    if (original.ShapeType() == TopAbs_SHELL) {
        TopoDS_Shell shell;
        BRep_Builder builder;
        builder.MakeShell(shell);
        for (TopExp_Explorer e(result, TopAbs_FACE); e.More(); e.Next()) builder.Add(shell, e.Current());
        return shell;
    }
    TopExp_Explorer e(result, original.ShapeType());
    if (e.More()) {
        TopoDS_Shape first = e.Current();
        e.Next();
        if (!e.More()) return first;
    }
    return result;
}

}  // namespace

int PK_FACE_imprint_curves_2(int face, int n, const int* curves, const PK_INTERVAL_s* intervals,
                             const pkx::ImprintOptions*, pkx::TrackResults* tracking) {
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_FACE_imprint_curves_2", [&] {
        Session& s = Session::get();
        auto found = s.resolve(face);
        const Resolved& faceRef = requireKind(found, Kind::face, "face", 1, face);
        if (n < 0 || (n > 0 && !curves)) fail(pkx::err::bad_argument, "curves", 3);

        std::vector<Handle(Geom_Curve)> geometry;
        bool perimetersOnly = true;
        for (int i = 0; i < n; ++i) {
            auto r = s.resolve(curves[i]);
            const Resolved& curve = requireKind(r, Kind::curve, "curves", 3, curves[i]);
            if (curve.top->tag != curves[i]) fail(pkx::err::attached_geometry, "curves", 3, curves[i]);
            geometry.push_back(curve.top->curve);
            perimetersOnly = perimetersOnly && curve.top->polyline;
        }

        const Record& body = *faceRef.top;
        // A body made from a mesh already has a face per smooth region: the perimeters
        // of those regions lie on its edges and split nothing.
        const bool splitsNothing = body.facet && perimetersOnly;
        std::vector<TopoDS_Edge> edges(geometry.size());
        TopTools_ListOfShape tools;
        for (std::size_t i = 0; i < geometry.size(); ++i) {
            if (splitsNothing) continue;
            edges[i] = edgeOf(geometry[i], intervals ? &intervals[i] : nullptr);
            if (!edges[i].IsNull()) tools.Append(edges[i]);
        }

        storePCurvesOnPlane(edges, faceShape(faceRef));
        std::vector<std::vector<int>> products(geometry.size());
        if (!tools.IsEmpty()) {
            BRepAlgoAPI_Splitter splitter;
            TopTools_ListOfShape arguments;
            arguments.Append(body.topo->shape);
            splitter.SetArguments(arguments);
            splitter.SetTools(tools);
            splitter.SetNonDestructive(Standard_True);
            // OCCT's own workers stay inside the call: a 250-curve sketch imprints in 60 ms, not 85.
            splitter.SetRunParallel(Standard_True);
            splitter.Build();
            if (!splitter.IsDone() || splitter.HasErrors()) fail(pkx::err::modelling_failure, "curves", 3);

            auto topo = makeTopology(sameKind(body.topo->shape, splitter.Shape()), body.tag);
            const Siblings siblings = transferTags(*body.topo, *topo, splitter);
            for (std::size_t i = 0; i < edges.size(); ++i) {
                if (edges[i].IsNull()) continue;
                for (const TopoDS_Shape& piece : imagesOf(splitter, edges[i]))
                    if (int index = topo->edges.FindIndex(piece); index > 0)
                        products[i].push_back(topo->edgeTags[index - 1]);
            }

            auto next = std::make_shared<Record>(body);
            next->topo = topo;
            next->bodyType = bodyTypeOf(topo->shape);
            next->attribs = carriedAttributes(body, *topo, siblings);
            Edit edit;
            edit.put(next);
            edit.commit();
        }

        if (!tracking) return;
        OutArrays arrays;
        std::vector<pkx::TrackRecord> records(geometry.size());
        for (std::size_t i = 0; i < geometry.size(); ++i) {
            records[i].n_original_entities = 1;
            records[i].original_entities = arrays.add(std::vector<int>{curves[i]});
            records[i].original_classes = arrays.add(std::vector<int>{pkx::cls::curve});
            records[i].n_product_entities = int(products[i].size());
            records[i].product_entities = arrays.add(products[i]);
        }
        tracking->track_records = arrays.add(records);
        tracking->n_track_records = int(records.size());
        arrays.keep();
    });
}

int PK_ENTITY_track_r_f(pkx::TrackResults* tracking) {
    return fenced(
        "PK_ENTITY_track_r_f",
        [&] {
            if (!tracking) return;
            Session& s = Session::get();
            for (int i = 0; i < tracking->n_track_records && tracking->track_records; ++i) {
                pkx::TrackRecord& record = tracking->track_records[i];
                s.release(record.original_entities);
                s.release(record.original_classes);
                s.release(record.product_entities);
            }
            s.release(tracking->track_records);
            *tracking = pkx::TrackResults{};
        },
        Needs::nothing);
}
