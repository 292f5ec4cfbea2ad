// The part of a solid inside a box: the box split by the solid's faces that reach it,
// each cell kept when the solid lies on its side of the faces that bound it.
#include "kernel/localpart.h"

#include <BOPTools_AlgoTools3D.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IntTools_Context.hxx>
#include <NCollection_DataMap.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>

#include <utility>

namespace mk {

namespace {

// Faces with more loops than this are worth trimming to the loops near the region.
constexpr int kFewLoops = 8;
// A split of this many faces is cheap however much of the solid they make up.
constexpr int kFewFaces = 8;

Bnd_Box boxOf(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_False);
    return box;
}

}  // namespace

// A plane face with only its outer loop and the loops that reach the region. Inside
// the region it is the face itself: a loop on a plane bounds only area within its
// own box, so a hole whose box misses the region leaves no trace there. The outer
// loop is the one with the largest box, which holds every other loop's box.
TopoDS_Face loopsNear(const TopoDS_Face& face, const Bnd_Box& region) {
    int loops = 0;
    for (TopoDS_Iterator it(face); it.More() && loops <= kFewLoops; it.Next()) ++loops;
    if (loops <= kFewLoops || BRepAdaptor_Surface(face, Standard_False).GetType() != GeomAbs_Plane) return face;
    std::vector<std::pair<TopoDS_Shape, bool>> kept;  // loop, whether it reaches the region
    size_t outer = 0;
    double largest = -1;
    for (TopoDS_Iterator it(face); it.More(); it.Next()) {
        const Bnd_Box box = boxOf(it.Value());
        if (!box.IsVoid() && box.SquareExtent() > largest) {
            largest = box.SquareExtent();
            outer = kept.size();
        }
        kept.emplace_back(it.Value(), !box.IsOut(region));
    }
    TopoDS_Face reduced = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    for (size_t i = 0; i < kept.size(); ++i)
        if (i == outer || kept[i].second) builder.Add(reduced, kept[i].first);
    return reduced;
}

namespace {

// The outward normal of a face at a parameter point, oriented by the face.
std::optional<gp_Vec> normalAt(const TopoDS_Face& face, const gp_Pnt2d& uv) {
    BRepAdaptor_Surface surface(face, Standard_False);
    gp_Pnt point;
    gp_Vec du, dv;
    surface.D1(uv.X(), uv.Y(), point, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (normal.Magnitude() < gp::Resolution()) return std::nullopt;
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return normal;
}

// Whether the cell bounded by `piece` (oriented as in the cell) lies inside the solid
// whose face `source` it is a piece of: both point outwards the same way.
std::optional<bool> insideAcross(const TopoDS_Face& piece, const TopoDS_Face& source,
                                 const Handle(IntTools_Context)& context) {
    TopLoc_Location pieceLocation, sourceLocation;
    if (BRep_Tool::Surface(piece, pieceLocation) != BRep_Tool::Surface(source, sourceLocation) ||
        !pieceLocation.IsEqual(sourceLocation))
        return std::nullopt;
    gp_Pnt point;
    gp_Pnt2d uv;
    if (BOPTools_AlgoTools3D::PointInFace(piece, point, uv, context) != 0) return std::nullopt;
    const std::optional<gp_Vec> cellNormal = normalAt(piece, uv), solidNormal = normalAt(source, uv);
    if (!cellNormal || !solidNormal) return std::nullopt;
    return cellNormal->Dot(*solidNormal) > 0;
}

// The whole box when the solid holds its centre; for a box no face of the solid crosses.
std::optional<TopoDS_Shape> wholeBoxOrNothing(PointClassifier& points, const TopoDS_Solid& box,
                                              const Bnd_Box& region) {
    double x0, y0, z0, x1, y1, z1;
    region.Get(x0, y0, z0, x1, y1, z1);
    const TopAbs_State state =
        points.stateOf(gp_Pnt((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), Precision::Confusion());
    TopoDS_Compound part;
    BRep_Builder builder;
    builder.MakeCompound(part);
    if (state == TopAbs_IN) builder.Add(part, box);
    else if (state != TopAbs_OUT) return std::nullopt;
    return part;
}

}  // namespace

TopAbs_State PointClassifier::stateOf(const gp_Pnt& point, double tolerance) {
    if (!classifier_) {
        classifier_ = std::make_unique<BRepClass3d_SolidClassifier>();
        classifier_->Load(solid_);
    }
    classifier_->Perform(point, tolerance);
    return classifier_->State();
}

Bnd_Box faceBox(const TopoDS_Face& face) { return boxOf(face); }

std::optional<TopoDS_Shape> partInside(const std::vector<BoxedFace>& faces, const Bnd_Box& region,
                                       PointClassifier& points) {
    if (region.IsVoid() || region.IsOpen()) return std::nullopt;
    double x0, y0, z0, x1, y1, z1;
    region.Get(x0, y0, z0, x1, y1, z1);
    const TopoDS_Solid box = BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Solid();

    TopTools_ListOfShape near;
    for (const BoxedFace& f : faces)
        if (!f.box.IsOut(region)) near.Append(loopsNear(f.face, region));
    // Most of the solid reaches the region: splitting it would cost what the whole costs.
    if (near.Size() > kFewFaces && 2 * size_t(near.Size()) > faces.size()) return std::nullopt;
    if (near.IsEmpty()) return wholeBoxOrNothing(points, box, region);

    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape objects;
    objects.Append(box);
    splitter.SetArguments(objects);
    splitter.SetTools(near);
    splitter.SetRunParallel(Standard_False);
    // The faces belong to a live body.
    splitter.SetNonDestructive(Standard_True);
    splitter.Build();
    if (!splitter.IsDone() || splitter.HasErrors()) return std::nullopt;

    // Each piece of the solid's faces in the split box, with the face it came from.
    NCollection_DataMap<TopoDS_Shape, TopoDS_Face, TopTools_ShapeMapHasher> sourceOf;
    for (const TopoDS_Shape& face : near) {
        const TopTools_ListOfShape& images = splitter.Modified(face);
        if (images.IsEmpty() && !splitter.IsDeleted(face)) sourceOf.Bind(face, TopoDS::Face(face));
        for (const TopoDS_Shape& image : images) sourceOf.Bind(image, TopoDS::Face(face));
    }

    const Handle(IntTools_Context) context = new IntTools_Context;
    std::vector<TopoDS_Shape> cells;
    for (TopExp_Explorer it(splitter.Shape(), TopAbs_SOLID); it.More(); it.Next()) cells.push_back(it.Current());
    if (cells.empty()) return std::nullopt;  // a split that lost the box tells nothing
    TopoDS_Compound part;
    BRep_Builder builder;
    builder.MakeCompound(part);
    for (const TopoDS_Shape& cell : cells) {
        std::optional<bool> inside;
        for (TopExp_Explorer it(cell, TopAbs_FACE); it.More() && !inside; it.Next())
            if (const TopoDS_Face* source = sourceOf.Seek(it.Current()))
                inside = insideAcross(TopoDS::Face(it.Current()), *source, context);
        // Only the unsplit box has no piece of the solid's faces on its boundary.
        if (!inside) return cells.size() == 1 ? wholeBoxOrNothing(points, box, region) : std::nullopt;
        if (*inside) builder.Add(part, cell);
    }
    return part;
}

}  // namespace mk
