// The partition's entities: immutable records shared between snapshots, so a
// partition mark costs one pointer and a roll-back is a pointer swap.
#pragma once

#include "kernel/subtagindex.h"

#include <Bnd_Box.hxx>
#include <Geom_Curve.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace mk {

enum class Kind { partition, pmark, mark, attdef, body, face, edge, vertex, loop, point, surface, curve, transf, group, attrib, fin,
                  mesh, assembly, instance };

// One attribute field; its type is fixed by the definition.
using Field = std::variant<std::vector<int>, std::vector<double>, std::string, std::u16string>;

struct Attrib {
    int tag = 0;
    int attdef = 0;
    std::vector<Field> fields;
};
// Owner tag (the record's own tag or one of its faces, edges, vertices) -> attributes in creation order.
using AttribTable = std::map<int, std::vector<Attrib>>;

// A body's shape (millimetres) with the tags of its faces, edges and vertices.
// Never changed once published, except the append-only tags of attached
// surfaces, which only name parts of the same shape.
struct FaceUses;  // faces, wires and fins as used in the body; see loops.cpp
class PickCache;  // boxes and face intersectors kept between ray picks; see pickcache.h
struct MeshData;  // positions and triangles of a mesh; see meshdata.h

struct BodyTopology {
    TopoDS_Shape shape;
    TopTools_IndexedMapOfShape faces, edges, vertices, loops;
    std::vector<int> faceTags, edgeTags, vertexTags, loopTags;  // [index - 1]
    SubTagIndex byTag;
    mutable std::map<int, int> surfaceOfFace;          // face index -> attached surface tag
    mutable std::unordered_map<int, int> faceOfSurface;  // attached surface tag -> face index
    mutable std::map<int, int> curveOfEdge;              // edge index -> attached curve tag
    mutable std::unordered_map<int, int> edgeOfCurve;    // attached curve tag -> edge index
    // Fins, tagged when first asked for: (face index, wire index, position in the wire).
    mutable std::map<std::tuple<int, int, int>, int> finTags;
    mutable std::unordered_map<int, std::tuple<int, int, int>> finOfTag;
    // Face boxes, made when a clash test first asks: a target stays the same record
    // through every preview that rolls back to it.
    mutable std::vector<Bnd_Box> faceBoxes;  // [index - 1]
    // Built on the first loop or fin question: walking the shape per question made
    // sheets with hundreds of faces quadratic.
    mutable std::shared_ptr<FaceUses> faceUses;
    // Made on the first ray pick, so a pointer moving over a body tests boxes first.
    mutable std::shared_ptr<PickCache> pickCache;
    // Set once the edges on plane faces carry their plane curves (planecurves.h).
    mutable bool planeCurvesStored = false;
    // Set when the whole shape passed the full body check as it was built, so asking
    // again about any of its faces finds the same.
    bool checkedValid = false;
    // Interior points found for faces (face index -> u, v in the surface's own parameters):
    // the tools ask for the same face's point several times in one operation.
    mutable std::map<int, std::array<double, 2>> interiorPoints;
    // Planar faces an operation changed -> the input faces they replaced, whose facets
    // seed their meshes; an entry goes once its face is meshed (meshing.h).
    mutable std::map<int, TopoDS_Face> formerFaces;  // face index -> former face
    // The quick rule's volume and area properties, made when first asked: the view's
    // centre weighs every body after each step, and only the changed ones are new.
    mutable std::optional<GProp_GProps> quickVolume, quickArea;

    const std::vector<int>& tagsOf(Kind kind) const;
    const TopTools_IndexedMapOfShape& mapOf(Kind kind) const;
    // For building a topology before it is published.
    std::vector<int>& tagsOf(Kind kind);
    TopTools_IndexedMapOfShape& mapOf(Kind kind);
};

// Blends set on a body's edges and not yet fixed: the shape they make, computed when
// they were set, with its history and the faces each blend made.
struct PendingBlends;

// A top-level entity of the partition.
struct Record {
    Kind kind = Kind::body;
    int tag = 0;
    // body
    std::shared_ptr<const BodyTopology> topo;
    int bodyType = 0;
    bool facet = false;
    // orphan geometry and transforms
    gp_Pnt point;
    Handle(Geom_Surface) surface;
    Handle(Geom_Curve) curve;
    // orphan curves: API parameter = inside parameter - curveShift (ellipses whose
    // first radius is the smaller), and the B-curve tokens given at creation
    double curveShift = 0;
    bool polyline = false;  // a mesh perimeter: degree 1, one knot per point
    int bcurveForm = 0, bcurveKnotType = 0, bcurveSelfInt = 0;
    gp_Trsf trsf;
    // group; the instances of an assembly
    std::vector<int> members;
    // body: blends waiting for their fix
    std::shared_ptr<const PendingBlends> pendingBlends;
    // mesh
    std::shared_ptr<const MeshData> mesh;
    // instance: the assembly holding it, the part it places and its transform (0: identity)
    int assembly = 0, part = 0, transfTag = 0;

    AttribTable attribs;
};

using RecordPtr = std::shared_ptr<const Record>;

struct PartitionState {
    std::map<int, RecordPtr> entities;  // ordered by tag, so goto diffs are one merge walk
};

using StatePtr = std::shared_ptr<const PartitionState>;

}  // namespace mk
