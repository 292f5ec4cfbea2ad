// New solids through profile sheets: a loft from one profile to the next, each
// boundary starting at its matched vertex so the solid does not twist, and a sweep of
// profiles along a path wire from its start.
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"
#include "kernel/pkedits.h"
#include "kernel/planecurves.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mk;

namespace {

struct Profile {
    RecordPtr body;
    TopoDS_Face face;  // the sheet's face, oriented as in the sheet
};

Profile profileOf(int tag, const char* argument, int number) {
    RecordPtr body = liveBody(tag, argument, number);
    if (body->bodyType != PK_BODY_type_sheet_c) fail(pkx::err::wrong_class, argument, number, tag);
    TopExp_Explorer faces(body->topo->shape, TopAbs_FACE);
    if (!faces.More()) fail(pkx::err::wrong_class, argument, number, tag);
    return Profile{body, TopoDS::Face(faces.Current())};
}

// The face's loops as it runs them (outer first), the outer one starting at the vertex.
std::vector<TopoDS_Wire> loopsFrom(const TopoDS_Face& face, const TopoDS_Shape& start) {
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> loops;
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
        const TopoDS_Wire wire = TopoDS::Wire(it.Current());
        if (wire.IsSame(outer)) loops.insert(loops.begin(), wire);
        else loops.push_back(wire);
    }
    if (loops.empty() || start.IsNull()) return loops;
    std::vector<TopoDS_Edge> edges;
    std::vector<TopoDS_Vertex> starts;
    for (BRepTools_WireExplorer it(loops.front(), face); it.More(); it.Next()) {
        edges.push_back(it.Current());
        starts.push_back(it.CurrentVertex());
    }
    size_t first = 0;
    while (first < starts.size() && !starts[first].IsSame(start)) ++first;
    if (first == starts.size()) fail(pkx::err::bad_argument, "start_vertices", 3);
    if (first == 0) return loops;
    BRepBuilderAPI_MakeWire maker;
    for (size_t k = 0; k < edges.size(); ++k) maker.Add(edges[(first + k) % edges.size()]);
    if (!maker.IsDone()) fail(pkx::err::modelling_failure, "start_vertices", 3);
    loops.front() = maker.Wire();
    return loops;
}

int edgeCount(const TopoDS_Wire& wire) {
    int n = 0;
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) ++n;
    return n;
}

TopoDS_Shape thruSections(const std::vector<TopoDS_Wire>& sections) {
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False, 1e-5);
    // Sections of one edge count already start where they should, and OCCT would move
    // their starts. Sections of different counts need OCCT to cut them alike (without
    // that the solid is not valid); it keeps the first section's start and pairs the
    // others' points with it about their centres.
    const bool sameCounts = std::all_of(sections.begin(), sections.end(), [&](const TopoDS_Wire& w) {
        return edgeCount(w) == edgeCount(sections.front());
    });
    loft.CheckCompatibility(sameCounts ? Standard_False : Standard_True);
    for (const TopoDS_Wire& w : sections) loft.AddWire(w);
    loft.Build();
    if (!loft.IsDone()) return {};
    return loft.Shape();
}

// Publishes a new solid made from nothing the partition holds; its tag.
int publishNew(TopoDS_Shape shape, const char* argument) {
    double size = 0;
    if (!shape.IsNull()) {
        // Stored before the check and the volume, which would otherwise project each many times.
        storePlaneCurves(shape);
        // A profile facing against its path or loft makes a solid turned inside out.
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        if (props.Mass() < 0) shape.Reverse();
        // The volume just found is the solid's size; a shape without solid measures otherwise.
        const bool solid = TopExp_Explorer(shape, TopAbs_SOLID).More();
        size = solid ? std::abs(props.Mass()) : sizeOf(shape);
    }
    if (shape.IsNull() || lumpsOf(shape).size() != 1 || !isValidShape(shape) || size <= 0)
        fail(pkx::err::modelling_failure, argument, 1);
    return publishTransferred(TagTransfer({}).transfer(shape, BRepTools_History())).front();
}

}  // namespace

int PK_BODY_make_lofted_body(int n, const int* profiles, const int* start_vertices, const pkx::LoftOptions*,
                             pkx::TrackedLoft* result) {
    if (result) *result = pkx::TrackedLoft{};
    return fenced("PK_BODY_make_lofted_body", [&] {
        if (!result) fail(pkx::err::bad_argument, "result", 5);
        if (n < 2 || !profiles) fail(pkx::err::bad_argument, "profiles", 2);
        std::vector<std::vector<TopoDS_Wire>> loops;
        for (int i = 0; i < n; ++i) {
            const Profile profile = profileOf(profiles[i], "profiles", 2);
            TopoDS_Shape start;
            if (start_vertices && start_vertices[i]) {
                const Resolved v = requireSub(start_vertices[i], Kind::vertex, "start_vertices");
                if (v.top->tag != profile.body->tag) fail(pkx::err::bad_argument, "start_vertices", 3, start_vertices[i]);
                start = v.top->topo->vertices(v.top->topo->byTag.at(start_vertices[i]).index);
            }
            loops.push_back(loopsFrom(profile.face, start));
            if (loops.back().size() != loops.front().size()) fail(pkx::err::modelling_failure, "profiles", 2);
        }
        // Each loop through its fellows; the holes' lofts are cut from the outer one.
        std::vector<TopoDS_Shape> solids;
        for (size_t k = 0; k < loops.front().size(); ++k) {
            std::vector<TopoDS_Wire> sections;
            for (const auto& l : loops) sections.push_back(l[k]);
            solids.push_back(thruSections(sections));
            if (solids.back().IsNull()) fail(pkx::err::modelling_failure, "profiles", 2);
        }
        TopoDS_Shape shape = solids.front();
        if (solids.size() > 1) {
            TopTools_ListOfShape arguments, tools;
            arguments.Append(shape);
            for (size_t k = 1; k < solids.size(); ++k) tools.Append(solids[k]);
            BRepAlgoAPI_Cut cut;
            cut.SetArguments(arguments);
            cut.SetTools(tools);
            cut.Build();
            if (!cut.IsDone() || cut.HasErrors()) fail(pkx::err::modelling_failure, "profiles", 2);
            shape = cut.Shape();
        }
        result->body = publishNew(shape, "profiles");
        result->status = pkx::token::loft_ok;
    });
}

int PK_BODY_tracked_loft_r_f(pkx::TrackedLoft* result) {
    return fenced(
        "PK_BODY_tracked_loft_r_f",
        [&] {
            if (!result) return;
            PK_ENTITY_track_r_f(&result->tracking);
            *result = pkx::TrackedLoft{};
        },
        Needs::nothing);
}

int PK_BODY_make_swept_body_2(int n, const int* profiles, int path, const int*, const pkx::SweepOptions*,
                              pkx::TrackedSweep* result) {
    if (result) *result = pkx::TrackedSweep{};
    return fenced("PK_BODY_make_swept_body_2", [&] {
        if (!result) fail(pkx::err::bad_argument, "result", 6);
        if (n < 1 || !profiles) fail(pkx::err::bad_argument, "profiles", 2);
        const RecordPtr spineBody = liveBody(path, "path", 3);
        if (spineBody->bodyType != PK_BODY_type_wire_c) fail(pkx::err::wrong_class, "path", 3, path);
        TopExp_Explorer wires(spineBody->topo->shape, TopAbs_WIRE);
        if (!wires.More()) fail(pkx::err::wrong_class, "path", 3, path);
        const TopoDS_Wire spine = TopoDS::Wire(wires.Current());
        TopoDS_Shape shape;
        if (n == 1) {
            // One profile keeps its holes.
            const Profile profile = profileOf(profiles[0], "profiles", 2);
            BRepOffsetAPI_MakePipe pipe(spine, profile.face);
            pipe.Build();
            if (!pipe.IsDone()) fail(pkx::err::modelling_failure, "profiles", 2);
            shape = pipe.Shape();
            // The pipe of a face is a solid; keep only that.
            TopExp_Explorer solid(shape, TopAbs_SOLID);
            if (solid.More()) shape = solid.Current();
        } else {
            BRepOffsetAPI_MakePipeShell pipe(spine);
            pipe.SetMode(Standard_False);  // corrected Frenet
            for (int i = 0; i < n; ++i) pipe.Add(BRepTools::OuterWire(profileOf(profiles[i], "profiles", 2).face));
            pipe.Build();
            if (!pipe.IsDone() || !pipe.MakeSolid()) fail(pkx::err::modelling_failure, "profiles", 2);
            shape = pipe.Shape();
        }
        result->body = publishNew(shape, "profiles");
        result->status = pkx::token::sweep_ok;
    });
}

int PK_BODY_tracked_sweep_2_r_f(pkx::TrackedSweep* result) {
    return fenced(
        "PK_BODY_tracked_sweep_2_r_f",
        [&] {
            if (!result) return;
            PK_ENTITY_track_r_f(&result->tracking);
            *result = pkx::TrackedSweep{};
        },
        Needs::nothing);
}
