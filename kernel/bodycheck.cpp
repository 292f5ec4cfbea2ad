// The body check: OCCT's checker run over the body, its faults named by entity.
#include "kernel/bodyops.h"
#include "kernel/call.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepCheck_Shell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRep_Tool.hxx>

#include <vector>

using namespace mk;

namespace {

bool anyFault(const BRepCheck_ListOfStatus& statuses) {
    for (BRepCheck_Status status : statuses)
        if (status != BRepCheck_NoError) return true;
    return false;
}

// Faults of the shape itself and of its use in every shape it lies in.
bool hasFault(const Handle(BRepCheck_Result)& result) {
    if (result.IsNull()) return false;
    if (anyFault(result->Status())) return true;
    for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext())
        if (anyFault(result->StatusOnShape())) return true;
    return false;
}

// Each edge bounds two faces of the shell, once each way, and the faces reach one
// another across their edges: closed and oriented as the checker has it, at a cost
// linear in the edges. False only says the checker must look.
// `edges` holds every edge of the shell: the body's own numbering, so no map is built.
bool plainlyClosedAndOriented(const TopoDS_Shell& shell, const TopTools_IndexedMapOfShape& edges) {
    std::vector<TopoDS_Face> faces;
    for (TopoDS_Iterator it(shell); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_FACE) return false;
        faces.push_back(TopoDS::Face(it.Value()));
    }
    if (faces.empty()) return false;
    TopTools_IndexedMapOfShape seen;
    std::vector<int> forward(size_t(edges.Extent()), 0), reversed(size_t(edges.Extent()), 0),
        firstFace(size_t(edges.Extent()), -1);
    std::vector<int> group(faces.size());
    for (size_t f = 0; f < faces.size(); ++f) group[f] = int(f);
    auto root = [&](int f) {
        while (group[size_t(f)] != f) f = group[size_t(f)] = group[size_t(group[size_t(f)])];
        return f;
    };
    for (size_t f = 0; f < faces.size(); ++f) {
        const TopAbs_Orientation o = faces[f].Orientation();
        if ((o != TopAbs_FORWARD && o != TopAbs_REVERSED) || seen.Add(faces[f]) != int(f + 1)) return false;
        for (TopExp_Explorer e(faces[f], TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (BRep_Tool::Degenerated(edge)) continue;
            const int index = edges.FindIndex(edge);
            if (index == 0) return false;
            int& first = firstFace[size_t(index - 1)];
            if (first < 0) first = int(f);
            if (edge.Orientation() == TopAbs_FORWARD) ++forward[size_t(index - 1)];
            else if (edge.Orientation() == TopAbs_REVERSED) ++reversed[size_t(index - 1)];
            else return false;
            group[size_t(root(int(f)))] = root(first);
        }
    }
    for (size_t i = 0; i < forward.size(); ++i)
        if (firstFace[i] >= 0 && (forward[i] != 1 || reversed[i] != 1)) return false;
    for (size_t f = 0; f < faces.size(); ++f)
        if (root(int(f)) != root(0)) return false;
    return true;
}

// A mesh-made body has thousands of faces: the full check would take seconds.
bool shellsClosedAndOriented(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& edges) {
    for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next()) {
        if (plainlyClosedAndOriented(TopoDS::Shell(it.Current()), edges)) continue;
        BRepCheck_Shell shell(TopoDS::Shell(it.Current()));
        if (shell.Closed() != BRepCheck_NoError || shell.Orientation() != BRepCheck_NoError) return false;
    }
    return true;
}

// A solid thinner than the layer's tolerance (1e-8 m) everywhere: twice its volume
// over its surface area is its mean thickness. The checker itself passes such solids.
bool withoutVolume(const TopoDS_Shape& shape) {
    if (!TopExp_Explorer(shape, TopAbs_SOLID).More()) return false;
    GProp_GProps surface;
    BRepGProp::SurfaceProperties(shape, surface);
    return 2 * sizeOf(shape) <= 1e-5 * surface.Mass();
}

}  // namespace

int PK_BODY_check(int body, const pkx::CheckOptions* options, int* n_faults, pkx::Fault** faults) {
    if (n_faults) *n_faults = 0;
    if (faults) *faults = nullptr;
    return fenced("PK_BODY_check", [&] {
        if (!n_faults || !faults) fail(pkx::err::bad_argument, "faults", 4);
        const pkx::CheckOptions defaults;
        const pkx::CheckOptions& o = options ? *options : defaults;
        if (o.max_faults < 0) fail(pkx::err::bad_option, "options", 2);
        RecordPtr record = liveBody(body, "body", 1);
        const BodyTopology& topo = *record->topo;
        std::vector<pkx::Fault> found;
        auto full = [&] { return o.max_faults > 0 && int(found.size()) >= o.max_faults; };
        if (record->facet) {
            // Its curved faces, few and each bounded by many edges, get the full check
            // unless they passed it as they were built.
            const TopTools_IndexedMapOfShape& faces = topo.mapOf(Kind::face);
            for (int i = 1; i <= faces.Extent() && !full() && !topo.checkedValid; ++i) {
                if (BRepAdaptor_Surface(TopoDS::Face(faces(i)), Standard_False).GetType() == GeomAbs_Plane) continue;
                if (!BRepCheck_Analyzer(faces(i), Standard_True).IsValid())
                    found.push_back({pkx::fault::face, topo.tagsOf(Kind::face)[size_t(i - 1)]});
            }
            if (!shellsClosedAndOriented(topo.shape, topo.mapOf(Kind::edge)) && !full()) found.push_back({pkx::fault::body, body});
        } else {
            BRepCheck_Analyzer analyzer(topo.shape, Standard_True);
            if (!analyzer.IsValid()) {
                const std::pair<Kind, int> kinds[] = {
                    {Kind::face, pkx::fault::face}, {Kind::edge, pkx::fault::edge}, {Kind::vertex, pkx::fault::vertex}};
                for (auto [kind, token] : kinds) {
                    const TopTools_IndexedMapOfShape& shapes = topo.mapOf(kind);
                    const std::vector<int>& tags = topo.tagsOf(kind);
                    for (int i = 1; i <= shapes.Extent() && !full(); ++i)
                        if (hasFault(analyzer.Result(shapes(i)))) found.push_back({token, tags[size_t(i - 1)]});
                }
                bool bodyFault = false;
                for (TopAbs_ShapeEnum level : {TopAbs_WIRE, TopAbs_SHELL, TopAbs_SOLID})
                    for (TopExp_Explorer it(topo.shape, level); it.More() && !bodyFault; it.Next())
                        bodyFault = hasFault(analyzer.Result(it.Current()));
                // The checker found something the entity lists do not name: the body carries it.
                if ((bodyFault || found.empty()) && !full()) found.push_back({pkx::fault::body, body});
            }
        }
        const bool checkedMeshBody = record->facet && topo.checkedValid;
        if (found.empty() && record->bodyType == PK_BODY_type_solid_c && !checkedMeshBody && withoutVolume(topo.shape))
            found.push_back({pkx::fault::body, body});
        OutArrays arrays;
        *faults = arrays.add(found);
        *n_faults = int(found.size());
        arrays.keep();
    });
}
