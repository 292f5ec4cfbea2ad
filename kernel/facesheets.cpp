// Sheets copied from faces of bodies, and holes of sheets filled by removing their
// loops; identity travels to the copies' attributes and through the filled faces.
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>

#include <algorithm>
#include <map>
#include <set>

using namespace mk;

namespace {

// The face as it is used in its body, so a copy faces the same way.
TopoDS_Face faceAsUsed(const BodyTopology& topo, const TopoDS_Shape& key) {
    // The key may have another orientation than the one in use, since IsSame ignores it. The
    // explorer's face carries the orientation composed from the shapes above it.
    for (TopExp_Explorer ex(topo.shape, TopAbs_FACE); ex.More(); ex.Next())
        if (ex.Current().IsSame(key)) return TopoDS::Face(ex.Current());
    return TopoDS::Face(key);
}

// Attributes of the face and its edges, vertices and loops, copied onto their copies.
void copyFaceAttributes(const Record& source, const TopoDS_Face& face, BRepBuilderAPI_Copy& copier,
                        Record& sheet) {
    Session& s = Session::get();
    // MapShapes includes the face itself and lists each subshape once, so a seam edge, which the
    // face uses twice, gets its attributes copied once.
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_WIRE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape subs;
        TopExp::MapShapes(face, type, subs);
        for (int i = 1; i <= subs.Extent(); ++i) {
            // Attributes are filed under the tag of their owner. The way to the copy leads from
            // the source tag to the subshape, to its image in the copier, and to the tag of that
            // image in the sheet; a subshape that breaks the chain is skipped.
            auto from = source.attribs.find(tagOfSubShape(source, subs(i)));
            if (from == source.attribs.end()) continue;
            const TopTools_ListOfShape& images = copier.Modified(subs(i));
            if (images.IsEmpty()) continue;
            const int owner = tagOfSubShape(sheet, images.First());
            if (!owner) continue;
            // Each copy gets a tag of its own, owned by the new entity, while the definition and
            // the field values are taken over.
            for (const Attrib& a : from->second)
                sheet.attribs[owner].push_back(Attrib{s.newTag(Kind::attrib, sheet.tag, owner), a.attdef, a.fields});
        }
    }
}

// Ties a wire to the face it is taken from, because removing a loop means rebuilding that face.
struct LoopInFace {
    TopoDS_Face face;  // as used in the body
    TopoDS_Wire wire;
};

// Looks only at the direct children of each face and takes the first face that has the wire. The
// tag serves just to name the loop in the error.
LoopInFace findLoop(const BodyTopology& topo, const TopoDS_Shape& wire, int tag) {
    for (TopExp_Explorer f(topo.shape, TopAbs_FACE); f.More(); f.Next())
        for (TopoDS_Iterator w(f.Current()); w.More(); w.Next())
            if (w.Value().IsSame(wire)) return {TopoDS::Face(f.Current()), TopoDS::Wire(w.Value())};
    fail(pkx::err::wrong_class, "loops", 2, tag);
}

// The sheet with the listed wires taken out of their faces.
Transferred withoutLoops(const RecordPtr& body, const std::vector<std::pair<LoopInFace, int>>& loops) {
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    // Unique ancestors matter here: a seam edge would otherwise list its one face twice and look
    // like a border with another face.
    TopExp::MapShapesAndUniqueAncestors(body->topo->shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    // Removals are gathered per face so that a face losing several loops is rebuilt once.
    // Rebuilding it for each loop would start from the original face every time and bring the
    // earlier loops back.
    std::map<int, std::pair<TopoDS_Face, std::vector<TopoDS_Wire>>> byFace;  // face index -> removals
    for (const auto& [loop, tag] : loops) {
        // The outer wire bounds the face, so only holes can be filled.
        if (loop.wire.IsSame(BRepTools::OuterWire(loop.face))) fail(pkx::err::bad_argument, "loops", 2, tag);
        // Filling a loop that another face borders would lay one face over the other.
        for (TopExp_Explorer e(loop.wire, TopAbs_EDGE); e.More(); e.Next()) {
            // FindIndex gives 0 for an edge that is not in the map, and index 0 must not be read.
            const int i = edgeFaces.FindIndex(e.Current());
            if (i > 0 && edgeFaces(i).Extent() > 1) fail(pkx::err::bad_argument, "loops", 2, tag);
        }
        auto& entry = byFace[body->topo->faces.FindIndex(loop.face)];
        entry.first = loop.face;
        entry.second.push_back(loop.wire);
    }
    BRepTools_ReShape reshape;
    BRepTools_History history;
    BRep_Builder builder;
    for (const auto& [index, entry] : byFace) {
        const auto& [face, removed] = entry;
        // The empty copy keeps the surface, the location and the orientation but has no wires;
        // those that stay are added back one by one.
        TopoDS_Face filled = TopoDS::Face(face.EmptyCopied());
        // The iterator hands out wires with the face's orientation and location composed in, and
        // Add takes them off again relative to the new face. As both faces have the same ones, the
        // kept wires come out unchanged.
        for (TopoDS_Iterator w(face); w.More(); w.Next()) {
            const bool drop = std::any_of(removed.begin(), removed.end(),
                                          [&](const TopoDS_Wire& r) { return r.IsSame(w.Value()); });
            if (!drop) builder.Add(filled, w.Value());
        }
        // The same pair goes to both: the reshape swaps the face in the body, and the history
        // tells the transfer which face the new one came from. They must stay in step.
        reshape.Replace(face, filled);
        history.AddModified(face, filled);
    }
    const TopoDS_Shape result = reshape.Apply(body->topo->shape);
    // The result is checked before any tags are transferred, so an invalid shape never reaches the
    // caller's edit.
    if (!isValidShape(result)) fail(pkx::err::modelling_failure, "loops", 2);
    return TagTransfer({body}).transfer(result, history);
}

}  // namespace

int PK_FACE_make_sheet_bodies(int n, const int* faces, const pkx::MakeSheetOptions*, int* n_bodies, int** bodies,
                              pkx::TrackResults* tracking) {
    // Cleared before any check, so a refused argument or face leaves a count of 0 and a null
    // array.
    if (n_bodies) *n_bodies = 0;
    if (bodies) *bodies = nullptr;
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_FACE_make_sheet_bodies", [&] {
        // Zero faces is a valid request, and the list may then be null.
        if (n < 0 || (n > 0 && !faces)) fail(pkx::err::bad_argument, "faces", 2);
        if (!n_bodies || !bodies) fail(pkx::err::bad_argument, "bodies", 5);
        Session& s = Session::get();
        std::vector<std::shared_ptr<Record>> sheets;
        for (int i = 0; i < n; ++i) {
            auto found = s.resolve(faces[i]);
            const Resolved& face = requireKind(found, Kind::face, "faces", 2, faces[i]);
            const Record& source = *face.top;
            const TopoDS_Face used = faceAsUsed(*source.topo, faceShape(face));
            // The geometry is copied too, so the sheet shares no surface or curve with its source;
            // the mesh is not copied.
            BRepBuilderAPI_Copy copier(used, Standard_True, Standard_False);
            TopoDS_Shell shell;
            BRep_Builder builder;
            // Each face gets a shell and a body of its own, so neighbouring faces come out
            // unconnected, and a face listed twice gives two sheets.
            builder.MakeShell(shell);
            builder.Add(shell, copier.Shape());
            auto sheet = makeBody(shell, source.facet);
            // The sheet must be made first, because the copying looks up the tags of its
            // subshapes.
            copyFaceAttributes(source, used, copier, *sheet);
            sheets.push_back(std::move(sheet));
        }
        Edit edit;
        for (const auto& sheet : sheets) edit.put(sheet);

        OutArrays arrays;
        std::vector<int> tags;
        for (const auto& sheet : sheets) tags.push_back(sheet->tag);
        *bodies = arrays.add(tags);
        *n_bodies = int(tags.size());
        if (tracking) {
            // One record per sheet, in the order of the faces given. If faces[0] is 40, record 0
            // has 40 as its original and two products: the sheet's single face, then the sheet
            // body.
            std::vector<pkx::TrackRecord> records(sheets.size());
            for (size_t i = 0; i < sheets.size(); ++i) {
                records[i].n_original_entities = 1;
                records[i].original_entities = arrays.add(std::vector<int>{faces[i]});
                records[i].original_classes = arrays.add(std::vector<int>{pkx::cls::face});
                records[i].n_product_entities = 2;
                records[i].product_entities =
                    arrays.add(std::vector<int>{sheets[i]->topo->faceTags[0], sheets[i]->tag});
            }
            tracking->track_records = arrays.add(records);
            tracking->n_track_records = int(records.size());
        }
        // The commit comes after the outputs are built, and the arrays are kept only once it has
        // returned.
        edit.commit();
        arrays.keep();
    });
}

int PK_LOOP_delete_from_sheet_body(int n, const int* loops) {
    return fenced("PK_LOOP_delete_from_sheet_body", [&] {
        if (n < 0 || (n > 0 && !loops)) fail(pkx::err::bad_argument, "loops", 2);
        Session& s = Session::get();
        // Loops are grouped by body so that each body is rebuilt once with all its removals;
        // separate passes would each start from the unchanged shape.
        std::map<int, std::pair<RecordPtr, std::vector<std::pair<LoopInFace, int>>>> byBody;
        std::set<int> seen;
        for (int i = 0; i < n; ++i) {
            auto found = s.resolve(loops[i]);
            const Resolved& loop = requireKind(found, Kind::loop, "loops", 2, loops[i]);
            if (loop.top->bodyType != PK_BODY_type_sheet_c) fail(pkx::err::wrong_class, "loops", 2, loops[i]);
            // A loop listed twice counts once: 7, 7, 9 removes two loops.
            if (!seen.insert(loops[i]).second) continue;
            const BodyTopology& topo = *loop.top->topo;
            const TopoDS_Shape& wire = topo.loops(topo.byTag.at(loops[i]).index);
            auto& entry = byBody[loop.top->tag];
            entry.first = loop.top;
            entry.second.emplace_back(findLoop(topo, wire, loops[i]), loops[i]);
        }
        std::vector<Transferred> results;
        // Every body is worked out before the edit is begun, so a loop refused in the last body
        // leaves the others untouched.
        for (const auto& [tag, entry] : byBody) results.push_back(withoutLoops(entry.first, entry.second));
        Edit edit;
        for (const Transferred& t : results) {
            // Consumed tags are erased before the new bodies are put, so the erasing cannot follow
            // the put of a body with the same tag.
            for (int gone : t.consumed) edit.erase(gone);
            for (const auto& body : t.bodies) edit.put(body);
        }
        edit.commit();
    });
}
