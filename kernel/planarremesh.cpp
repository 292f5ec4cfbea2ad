// A changed planar face meshed from its former face's triangles: the triangles clear of
// the edges that came or went stay, those inside the new outline are kept whole, and
// the gap between them and the new edges' points is filled without added points.
#include "kernel/planarremesh.h"

#include "kernel/regionfill.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace mk {

namespace {

// An edge's points in its own direction (increasing parameter), as nodes.
struct EdgePoints {
    std::vector<int> nodes;
    std::vector<double> params;
    double deflection = 0;
};

struct Box {
    double x0, y0, x1, y1;
};

std::uint64_t key(int from, int to) { return (std::uint64_t(std::uint32_t(from)) << 32) | std::uint32_t(to); }

double twiceArea(const gp_XY& a, const gp_XY& b, const gp_XY& c) { return (b - a).Crossed(c - a); }

// Whether an anticlockwise triangle meets a box: their bounding boxes meet and no
// triangle side has the whole box on its outer side.
bool meets(const Box& b, const std::array<gp_XY, 3>& t) {
    double x0 = t[0].X(), x1 = x0, y0 = t[0].Y(), y1 = y0;
    for (const gp_XY& p : t) {
        x0 = std::min(x0, p.X()), x1 = std::max(x1, p.X());
        y0 = std::min(y0, p.Y()), y1 = std::max(y1, p.Y());
    }
    if (x1 < b.x0 || x0 > b.x1 || y1 < b.y0 || y0 > b.y1) return false;
    const gp_XY corners[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
    for (size_t k = 0; k < 3; ++k) {
        const gp_XY& a = t[k];
        const gp_XY along = t[(k + 1) % 3] - a;
        if (std::all_of(std::begin(corners), std::end(corners), [&](const gp_XY& c) { return along.Crossed(c - a) < 0; }))
            return false;
    }
    return true;
}

// The zone's boxes bucketed on a grid, so a triangle is tested only against the boxes
// in the cells its own box covers: a plate face cut in hundreds of places has as many
// boxes, and testing each of its many triangles against all of them cost more than
// the rest of the remeshing. Cells come from one monotone function of the coordinate,
// so every box whose extent meets a triangle's shares a cell with it.
class ZoneGrid {
public:
    explicit ZoneGrid(const std::vector<Box>& zone) : zone_(zone) {
        if (zone.empty()) return;
        all_ = zone.front();
        for (const Box& b : zone) {
            all_.x0 = std::min(all_.x0, b.x0), all_.x1 = std::max(all_.x1, b.x1);
            all_.y0 = std::min(all_.y0, b.y0), all_.y1 = std::max(all_.y1, b.y1);
        }
        side_ = std::max(1, int(std::ceil(std::sqrt(double(zone.size())))));
        cellX_ = (all_.x1 - all_.x0) / side_;
        cellY_ = (all_.y1 - all_.y0) / side_;
        cells_.resize(size_t(side_) * size_t(side_));
        for (size_t i = 0; i < zone.size(); ++i) {
            const Box& b = zone[i];
            for (int cx = cellOf(b.x0, all_.x0, cellX_); cx <= cellOf(b.x1, all_.x0, cellX_); ++cx)
                for (int cy = cellOf(b.y0, all_.y0, cellY_); cy <= cellOf(b.y1, all_.y0, cellY_); ++cy)
                    cells_[size_t(cx) * size_t(side_) + size_t(cy)].push_back(i);
        }
        seen_.assign(zone.size(), 0);
    }

    // Whether the triangle meets any box of the zone.
    bool meetsAny(const std::array<gp_XY, 3>& t) {
        if (zone_.empty()) return false;
        double x0 = t[0].X(), x1 = x0, y0 = t[0].Y(), y1 = y0;
        for (const gp_XY& p : t) {
            x0 = std::min(x0, p.X()), x1 = std::max(x1, p.X());
            y0 = std::min(y0, p.Y()), y1 = std::max(y1, p.Y());
        }
        if (x1 < all_.x0 || x0 > all_.x1 || y1 < all_.y0 || y0 > all_.y1) return false;
        ++stamp_;
        for (int cx = cellOf(x0, all_.x0, cellX_); cx <= cellOf(x1, all_.x0, cellX_); ++cx)
            for (int cy = cellOf(y0, all_.y0, cellY_); cy <= cellOf(y1, all_.y0, cellY_); ++cy)
                for (size_t i : cells_[size_t(cx) * size_t(side_) + size_t(cy)]) {
                    if (seen_[i] == stamp_) continue;
                    seen_[i] = stamp_;
                    if (meets(zone_[i], t)) return true;
                }
        return false;
    }

private:
    int cellOf(double v, double origin, double size) const {
        if (!(size > 0)) return 0;
        return std::clamp(int(std::floor((v - origin) / size)), 0, side_ - 1);
    }

    const std::vector<Box>& zone_;
    Box all_{};
    int side_ = 1;
    double cellX_ = 0, cellY_ = 0;
    std::vector<std::vector<size_t>> cells_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
};

// Winding number of the sides about a point.
int winding(const gp_XY& q, const std::vector<gp_XY>& uv, const std::vector<Side>& sides) {
    int w = 0;
    for (const Side& s : sides) {
        const gp_XY& a = uv[size_t(s.from)];
        const gp_XY& b = uv[size_t(s.to)];
        const double left = (b - a).Crossed(q - a);
        if (a.Y() <= q.Y() && b.Y() > q.Y() && left > 0) ++w;
        else if (b.Y() <= q.Y() && a.Y() > q.Y() && left < 0) --w;
    }
    return w;
}

int findRoot(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

class Remesher {
public:
    Remesher(const TopoDS_Face& face, const gp_Pln& plane, const Tolerances& tol) : face_(face), plane_(plane), tol_(tol) {}

    bool run(const TopoDS_Face& former, const Handle(Poly_Triangulation)& old, const TopLoc_Location& oldLoc) {
        // The former's nodes come first; their places are taken now and filled once the
        // face is known to be worth it (the edges only need their numbers).
        xyz_.resize(size_t(old->NbNodes()));
        uv_.resize(size_t(old->NbNodes()));
        TopTools_IndexedMapOfShape oldEdges;
        TopExp::MapShapes(former, TopAbs_EDGE, oldEdges);
        if (!collectEdges(oldEdges, old, oldLoc)) return false;
        // No kept triangle can have a side on a new edge (each meets that edge's zone box),
        // so those sides stay open; when they are most of the outline the face is meshed
        // afresh below anyway. A small face cut from a big one (a disc left inside a hole
        // of the other body) is told so here, before any of the former's triangles.
        if (2 * newSides_ > boundary_.size()) return false;
        const gp_Trsf oldTrsf = oldLoc.Transformation();
        for (int i = 1; i <= old->NbNodes(); ++i) placeNode(size_t(i - 1), old->Node(i).Transformed(oldTrsf));
        // The former facets' typical size: a zone's margin need not reach beyond a few
        // of them, however long the edge (a straight cut across a plate with hundreds of
        // holes would otherwise clear a band a quarter of the cut wide).
        double area = 0;
        for (int t = 1; t <= old->NbTriangles(); ++t) {
            int n[3];
            old->Triangle(t).Get(n[0], n[1], n[2]);
            area += std::abs(twiceArea(uv_[size_t(n[0] - 1)], uv_[size_t(n[1] - 1)], uv_[size_t(n[2] - 1)])) / 2;
        }
        facetSize_ = std::sqrt(area / old->NbTriangles());

        // The changed zone: boxes about the edges that came and the edges that went.
        std::vector<Box> zone;
        for (int i = 1; i <= edges_.Extent(); ++i)
            if (!oldEdges.Contains(edges_(i))) zone.push_back(boxOf(points_[size_t(i)].nodes));
        for (int i = 1; i <= oldEdges.Extent(); ++i) {
            if (edges_.Contains(oldEdges(i))) continue;
            const Handle(Poly_PolygonOnTriangulation) gone =
                BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(oldEdges(i)), old, oldLoc);
            if (gone.IsNull()) return false;
            std::vector<int> nodes;
            for (int k = 1; k <= gone->NbNodes(); ++k) nodes.push_back(gone->Node(k) - 1);
            zone.push_back(boxOf(nodes));
        }

        // Former triangles clear of the zone, anticlockwise in this face's plane.
        std::vector<std::array<int, 3>> kept;
        ZoneGrid grid(zone);
        for (int t = 1; t <= old->NbTriangles(); ++t) {
            int n[3];
            old->Triangle(t).Get(n[0], n[1], n[2]);
            std::array<int, 3> tri{n[0] - 1, n[1] - 1, n[2] - 1};
            const double area = twiceArea(uv_[size_t(tri[0])], uv_[size_t(tri[1])], uv_[size_t(tri[2])]);
            if (area == 0) continue;
            if (area < 0) std::swap(tri[1], tri[2]);
            const std::array<gp_XY, 3> corners{uv_[size_t(tri[0])], uv_[size_t(tri[1])], uv_[size_t(tri[2])]};
            if (!grid.meetsAny(corners)) kept.push_back(tri);
        }
        keepInside(kept);

        // The gap: the face's boundary less the kept triangles' outline.
        std::unordered_set<std::uint64_t> boundary;
        for (const Side& s : boundary_)
            if (!boundary.insert(key(s.from, s.to)).second) return false;
        std::unordered_set<std::uint64_t> keptSides;
        for (const auto& t : kept)
            for (size_t k = 0; k < 3; ++k) keptSides.insert(key(t[k], t[(k + 1) % 3]));
        std::vector<Side> gap;
        std::unordered_set<std::uint64_t> covered;
        for (const auto& t : kept)
            for (size_t k = 0; k < 3; ++k) {
                const int a = t[k], b = t[(k + 1) % 3];
                if (keptSides.contains(key(b, a))) continue;
                if (boundary.contains(key(a, b))) {
                    covered.insert(key(a, b));
                    continue;
                }
                if (boundary.contains(key(b, a))) return false;
                gap.push_back(Side{b, a});
            }
        size_t open = 0;
        for (const Side& s : boundary_)
            if (!covered.contains(key(s.from, s.to))) {
                gap.push_back(s);
                ++open;
            }
        // A change that reaches most of the outline (a face cut across) leaves few facets
        // to keep, and filling so wide a gap without inner points costs far more than
        // meshing the face afresh.
        if (2 * open > boundary_.size()) return false;

        std::vector<std::array<int, 3>> triangles = std::move(kept);
        if (!gap.empty()) {
            std::optional<std::vector<std::array<int, 3>>> filled = fillRegion(uv_, gap);
            if (!filled) return false;
            triangles.insert(triangles.end(), filled->begin(), filled->end());
        }
        if (!tilesRegion(uv_, boundary_, triangles)) return false;
        commit(triangles);
        return true;
    }

private:
    const TopoDS_Face& face_;
    gp_Pln plane_;
    Tolerances tol_;
    std::vector<gp_Pnt> xyz_;  // every node, in model coordinates
    std::vector<gp_XY> uv_;    // and on the face's plane
    TopTools_IndexedMapOfShape edges_;
    std::vector<EdgePoints> points_;  // [edge index]
    std::vector<Side> boundary_;      // the face's outline, the face on the left
    double facetSize_ = 0;            // square root of the former facets' mean area
    size_t newSides_ = 0;             // of the outline, those on edges the former face lacked

    int addNode(const gp_Pnt& p) {
        xyz_.emplace_back();
        uv_.emplace_back();
        placeNode(xyz_.size() - 1, p);
        return int(xyz_.size() - 1);
    }

    void placeNode(size_t n, const gp_Pnt& p) {
        double u = 0, v = 0;
        ElSLib::Parameters(plane_, p, u, v);
        xyz_[n] = p;
        uv_[n] = gp_XY(u, v);
    }

    Box boxOf(const std::vector<int>& nodes) const {
        Box b{uv_[size_t(nodes[0])].X(), uv_[size_t(nodes[0])].Y(), uv_[size_t(nodes[0])].X(), uv_[size_t(nodes[0])].Y()};
        for (int n : nodes) {
            const gp_XY& p = uv_[size_t(n)];
            b.x0 = std::min(b.x0, p.X()), b.x1 = std::max(b.x1, p.X());
            b.y0 = std::min(b.y0, p.Y()), b.y1 = std::max(b.y1, p.Y());
        }
        // A margin keeps the gap's triangles from meeting the new edges at a sliver.
        const double margin = std::min(0.25 * std::hypot(b.x1 - b.x0, b.y1 - b.y0), 3 * facetSize_) + 10 * tol_.deflection;
        return Box{b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
    }

    // Points of every edge of the face: kept edges keep the former triangulation's, new
    // edges are cut within the tolerances; ends meet at one node per vertex.
    bool collectEdges(const TopTools_IndexedMapOfShape& oldEdges, const Handle(Poly_Triangulation)& old,
                      const TopLoc_Location& oldLoc) {
        const TopoDS_Face forward = TopoDS::Face(face_.Oriented(TopAbs_FORWARD));
        std::vector<std::pair<int, bool>> uses;  // edge index, reversed in the face
        for (TopExp_Explorer ex(forward, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
            const TopAbs_Orientation o = e.Orientation();
            if ((o != TopAbs_FORWARD && o != TopAbs_REVERSED) || BRep_Tool::Degenerated(e)) return false;
            const int before = edges_.Extent();
            const int i = edges_.Add(e);
            if (i <= before) return false;  // an edge the face uses twice
            uses.emplace_back(i, o == TopAbs_REVERSED);
        }
        if (edges_.IsEmpty()) return false;
        points_.assign(size_t(edges_.Extent()) + 1, {});
        TopTools_DataMapOfShapeInteger vertexNode;
        auto bindEnds = [&](const TopoDS_Edge& e, int first, int last) {
            TopoDS_Vertex v1, v2;
            TopExp::Vertices(e, v1, v2);
            if (v1.IsNull() || v2.IsNull()) return false;
            for (const auto& [v, n] : {std::pair{v1, first}, std::pair{v2, last}}) {
                if (const int* bound = vertexNode.Seek(v)) {
                    if (*bound != n) return false;
                } else {
                    vertexNode.Bind(v, n);
                }
            }
            return true;
        };
        for (int i = 1; i <= edges_.Extent(); ++i) {
            const TopoDS_Edge& e = TopoDS::Edge(edges_(i));
            if (!oldEdges.Contains(e)) continue;
            const Handle(Poly_PolygonOnTriangulation) polygon = BRep_Tool::PolygonOnTriangulation(e, old, oldLoc);
            if (polygon.IsNull() || !polygon->HasParameters() || polygon->NbNodes() < 2) return false;
            EdgePoints& p = points_[size_t(i)];
            for (int k = 1; k <= polygon->NbNodes(); ++k) {
                p.nodes.push_back(polygon->Node(k) - 1);
                p.params.push_back(polygon->Parameter(k));
            }
            if (p.params.front() > p.params.back()) {
                std::reverse(p.nodes.begin(), p.nodes.end());
                std::reverse(p.params.begin(), p.params.end());
            }
            p.deflection = polygon->Deflection();
            if (!bindEnds(e, p.nodes.front(), p.nodes.back())) return false;
        }
        for (int i = 1; i <= edges_.Extent(); ++i) {
            const TopoDS_Edge& e = TopoDS::Edge(edges_(i));
            if (oldEdges.Contains(e)) continue;
            BRepAdaptor_Curve curve(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)));
            GCPnts_TangentialDeflection sampler(curve, curve.FirstParameter(), curve.LastParameter(), tol_.angle,
                                                tol_.deflection, 2);
            const int n = sampler.NbPoints();
            if (n < 2) return false;
            TopoDS_Vertex v1, v2;
            TopExp::Vertices(e, v1, v2);
            if (v1.IsNull() || v2.IsNull()) return false;
            auto vertex = [&](const TopoDS_Vertex& v) {
                if (const int* bound = vertexNode.Seek(v)) return *bound;
                const int node = addNode(BRep_Tool::Pnt(v));
                vertexNode.Bind(v, node);
                return node;
            };
            EdgePoints& p = points_[size_t(i)];
            p.deflection = tol_.deflection;
            p.nodes.push_back(vertex(v1));
            p.params.push_back(sampler.Parameter(1));
            for (int k = 2; k < n; ++k) {
                p.nodes.push_back(addNode(sampler.Value(k)));
                p.params.push_back(sampler.Parameter(k));
            }
            p.nodes.push_back(vertex(v2));
            p.params.push_back(sampler.Parameter(n));
            if (v1.IsSame(v2) && n < 4) return false;  // a closed edge needs a polygon with area
        }
        for (const auto& [i, reversed] : uses) {
            const std::vector<int>& nodes = points_[size_t(i)].nodes;
            for (size_t k = 0; k + 1 < nodes.size(); ++k) {
                Side s{nodes[k], nodes[k + 1]};
                if (reversed) std::swap(s.from, s.to);
                if (s.from == s.to) continue;
                boundary_.push_back(s);
                if (!oldEdges.Contains(edges_(i))) ++newSides_;
            }
        }
        return true;
    }

    // Drops the kept triangles outside the new outline. None of them crosses it, so one
    // point of each connected patch tells the patch's side.
    void keepInside(std::vector<std::array<int, 3>>& kept) const {
        std::vector<int> parent(kept.size());
        std::iota(parent.begin(), parent.end(), 0);
        std::unordered_map<std::uint64_t, int> sideOf;
        for (size_t t = 0; t < kept.size(); ++t)
            for (size_t k = 0; k < 3; ++k) {
                const int a = kept[t][k], b = kept[t][(k + 1) % 3];
                auto [it, added] = sideOf.emplace(key(std::min(a, b), std::max(a, b)), int(t));
                if (!added) parent[size_t(findRoot(parent, int(t)))] = findRoot(parent, it->second);
            }
        std::unordered_map<int, bool> inside;  // patch root -> inside the face
        std::vector<std::array<int, 3>> out;
        for (size_t t = 0; t < kept.size(); ++t) {
            const int root = findRoot(parent, int(t));
            auto it = inside.find(root);
            if (it == inside.end()) {
                const auto& tri = kept[t];
                const gp_XY centre = (uv_[size_t(tri[0])] + uv_[size_t(tri[1])] + uv_[size_t(tri[2])]) / 3;
                it = inside.emplace(root, winding(centre, uv_, boundary_) != 0).first;
            }
            if (it->second) out.push_back(kept[t]);
        }
        kept = std::move(out);
    }

    void commit(const std::vector<std::array<int, 3>>& triangles) const {
        std::vector<int> index(xyz_.size(), 0);
        int count = 0;
        for (const auto& t : triangles)
            for (int n : t)
                if (!index[size_t(n)]) index[size_t(n)] = ++count;
        const TopLoc_Location loc = face_.Location();
        const gp_Trsf toFace = loc.Transformation().Inverted();
        Handle(Poly_Triangulation) mesh = new Poly_Triangulation(count, int(triangles.size()), Standard_True);
        for (size_t n = 0; n < xyz_.size(); ++n) {
            if (!index[n]) continue;
            mesh->SetNode(index[n], xyz_[n].Transformed(toFace));
            mesh->SetUVNode(index[n], gp_Pnt2d(uv_[n]));
        }
        for (size_t t = 0; t < triangles.size(); ++t)
            mesh->SetTriangle(int(t + 1), Poly_Triangle(index[size_t(triangles[t][0])], index[size_t(triangles[t][1])],
                                                        index[size_t(triangles[t][2])]));
        mesh->Deflection(tol_.deflection);
        BRep_Builder builder;
        builder.UpdateFace(face_, mesh);
        for (int i = 1; i <= edges_.Extent(); ++i) {
            const EdgePoints& p = points_[size_t(i)];
            TColStd_Array1OfInteger nodes(1, int(p.nodes.size()));
            TColStd_Array1OfReal params(1, int(p.params.size()));
            for (size_t k = 0; k < p.nodes.size(); ++k) {
                nodes(int(k + 1)) = index[size_t(p.nodes[k])];
                params(int(k + 1)) = p.params[k];
            }
            Handle(Poly_PolygonOnTriangulation) polygon = new Poly_PolygonOnTriangulation(nodes, params);
            polygon->Deflection(p.deflection);
            builder.UpdateEdge(TopoDS::Edge(edges_(i)), polygon, mesh, loc);
        }
    }
};

}  // namespace

bool remeshFromFormer(const TopoDS_Face& face, const TopoDS_Face& former, const Tolerances& tol) {
    if (face.IsNull() || former.IsNull()) return false;
    BRepAdaptor_Surface surface(face, Standard_False), formerSurface(former, Standard_False);
    if (surface.GetType() != GeomAbs_Plane || formerSurface.GetType() != GeomAbs_Plane) return false;
    const gp_Pln plane = surface.Plane(), formerPlane = formerSurface.Plane();
    if (!plane.Axis().IsParallel(formerPlane.Axis(), 1e-12) ||
        plane.Distance(formerPlane.Location()) > Precision::Confusion())
        return false;
    TopLoc_Location oldLoc;
    const Handle(Poly_Triangulation) old = BRep_Tool::Triangulation(former, oldLoc);
    if (old.IsNull() || old->NbTriangles() == 0 || old->Deflection() > tol.deflection * (1 + 1e-9)) return false;
    try {
        OCC_CATCH_SIGNALS
        return Remesher(face, plane, tol).run(former, old, oldLoc);
    } catch (const Standard_Failure&) {
        return false;
    }
}

}  // namespace mk
