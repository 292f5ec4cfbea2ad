/*
 * Turns a list of float triangles into a solid of planar faces, and reads such a list from an STL
 * file. The reader scales coordinates by 1e-3 and the builder by 1e3, so the list between them is
 * in metres while both OCCT ends work in millimetres. The builder links facets through two maps
 * keyed by exact coordinates, which live for one call.
 */
#include "bench/occtfacetedsolid.h"

#include <BRep_Builder.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <map>

namespace bench {

TopoDS_Shape occtFacetedSolid(std::vector<FloatTriangle> const& triangles) {
    using Key = std::array<float, 3>;
    BRep_Builder builder;
    std::map<Key, TopoDS_Vertex> vertices;
    std::map<std::pair<Key, Key>, TopoDS_Edge> edges;
    // The key is the exact float triple, so corners that differ in the last bit become two
    // vertices and their facets do not join there.
    auto vertex = [&](Key const& k) {
        auto [it, inserted] = vertices.try_emplace(k);
        if (inserted) builder.MakeVertex(it->second, gp_Pnt(k[0] * 1e3, k[1] * 1e3, k[2] * 1e3), 1e-5);
        return it->second;
    };
    // An edge is stored once, from its lexicographically lower corner to the higher. For (0,0,0)
    // and (0.01,0,0) the line runs over 0 to 10; the facet going the other way gets the same edge
    // reversed, as a shell needs.
    auto edge = [&](Key const& a, Key const& b) {
        const bool forward = a < b;
        const Key& low = forward ? a : b;
        const Key& high = forward ? b : a;
        auto [it, inserted] = edges.try_emplace({low, high});
        if (inserted) {
            const gp_Pnt p(low[0] * 1e3, low[1] * 1e3, low[2] * 1e3), q(high[0] * 1e3, high[1] * 1e3, high[2] * 1e3);
            builder.MakeEdge(it->second, new Geom_Line(p, gp_Dir(gp_Vec(p, q))), 1e-5);
            builder.Add(it->second, vertex(low).Oriented(TopAbs_FORWARD));
            builder.Add(it->second, vertex(high).Oriented(TopAbs_REVERSED));
            builder.Range(it->second, 0, p.Distance(q));
        }
        return TopoDS::Edge(it->second.Oriented(forward ? TopAbs_FORWARD : TopAbs_REVERSED));
    };
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (auto const& t : triangles) {
        gp_Pnt p[3];
        for (size_t i = 0; i < 3; ++i) p[i] = gp_Pnt(t[i][0] * 1e3, t[i][1] * 1e3, t[i][2] * 1e3);
        const gp_Vec normal = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
        // Must come before the plane and the edges are made: gp_Dir throws on a vector of no
        // length.
        if (normal.Magnitude() <= 0 || t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
        TopoDS_Face face;
        builder.MakeFace(face, new Geom_Plane(p[0], gp_Dir(normal)), 1e-5);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        for (size_t i = 0; i < 3; ++i) builder.Add(wire, edge(t[i], t[(i + 1) % 3]));
        wire.Closed(true);
        builder.Add(face, wire);
        builder.Add(shell, face);
    }
    // This sets a flag and computes nothing: the triangles passed in have to enclose a volume.
    shell.Closed(true);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

std::vector<FloatTriangle> occtStlTriangles(std::string const& path) {
    std::vector<FloatTriangle> out;
    const Handle(Poly_Triangulation) mesh = RWStl::ReadFile(path.c_str());
    if (mesh.IsNull()) return out;
    out.reserve(size_t(mesh->NbTriangles()));
    // Triangles and nodes of a Poly_Triangulation are numbered from 1.
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
        int n[3];
        mesh->Triangle(i).Get(n[0], n[1], n[2]);
        FloatTriangle t;
        for (size_t k = 0; k < 3; ++k) {
            const gp_Pnt p = mesh->Node(n[k]);
            t[k] = {float(p.X() * 1e-3), float(p.Y() * 1e-3), float(p.Z() * 1e-3)};
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace bench
