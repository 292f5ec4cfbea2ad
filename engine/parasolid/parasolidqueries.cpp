/*
 * Answers single questions about kernel tags by wrapping one or a few kernel calls and turning
 * their output parameters into engine values. The list questions share a helper that copies the
 * kernel's array and frees it, and the workplane builders share a lookup of the surface class.
 * Nothing is kept between calls. A failure comes back as null, empty, 0 or false, often after
 * logging, so a caller cannot tell a failed list question from an empty list.
 */
#include "engine/parasolid/parasolidqueries.h"

#include "engine/base/scopeguard.h"
#include "engine/geometry3d/circle3d.h"
#include "engine/geometry3d/nurbs3d.h"
#include "engine/geometry3d/segment3d.h"
#include "engine/parasolid/parasolidcurves.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pkedits.h"

namespace zp::parasolid {

namespace {

double3 vec(const double v[3]) { return {v[0], v[1], v[2]}; }

// Takes the kernel function as an argument, so one body serves the questions that return a count
// and an allocated array. The copy is made before the guard frees that array.
std::vector<int> tags(int (*ask)(int, int*, int**), int tag, bool log = true) {
    int n = 0;
    int* out = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(out); });
    if (ask(tag, &n, &out) != 0) {
        if (log) logError(__FILE__, __LINE__);
        return {};
    }
    return std::vector<int>(out, out + n);
}

// Returns 0 when either call fails, without logging. The surface is asked first because the class
// question needs its tag; the outputs are to be used only after a class other than 0.
int surfaceClass(int face, int* surf, bool* orientation) {
    int cls = 0;
    if (PK_FACE_ask_oriented_surf(face, surf, orientation) != 0 || PK_ENTITY_ask_class(*surf, &cls) != 0) return 0;
    return cls;
}

}  // namespace

// The origin is improved in steps, each replacing the last: a corner of the parameter box, a point
// inside the face, then a point taken from the outer loop. A step that fails leaves the earlier
// origin standing.
std::shared_ptr<Workplane> getPlanarFaceWorkplane(uint32_t face) {
    const int tag = int(face);
    int surf = 0;
    bool orientation = true;
    if (surfaceClass(tag, &surf, &orientation) != pkx::cls::plane) return nullptr;
    double box[4];
    if (PK_FACE_find_uvbox(tag, box) != 0) return nullptr;
    // A plane has the same normal everywhere, so one evaluation at the box corner is enough for
    // the whole face.
    double p[1][3], n[3];
    if (PK_SURF_eval_with_normal(surf, box[0], box[2], 0, 0, false, p, n) != 0) return nullptr;
    double3 origin = vec(p[0]);
    double3 normal = vec(n);
    // The surface's normal can run against the face's; the flag tells which. This has to happen
    // before the normal is handed to the loop curves and the workplane.
    if (!orientation) normal = -normal;
    pkx::InteriorOptions options;
    double uv[2], inside[3];
    if (PK_FACE_find_interior_vec(tag, &options, uv, inside) == 0) origin = vec(inside);
    else logError(__FILE__, __LINE__);
    int nLoops = 0;
    int* loops = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(loops); });
    if (PK_FACE_ask_loops(tag, &nLoops, &loops) == 0)
        for (int i = 0; i < nLoops; ++i) {
            int type = 0;
            // Loops around holes are skipped, so they cannot move the origin.
            if (PK_LOOP_ask_type(loops[i], &type) != 0 || type != pkx::token::loop_outer) continue;
            auto curves = loopCurves(loops[i], normal);
            if (curves->empty()) continue;
            // The first curve of the loop decides. A disc gives its centre, while a rectangle
            // gives the start of whichever side the kernel lists first.
            if (auto circle = std::dynamic_pointer_cast<Circle3D>(curves->front())) origin = circle->center;
            else if (auto segment = std::dynamic_pointer_cast<Segment3D>(curves->front())) origin = segment->startPoint;
            else if (auto nurbs = std::dynamic_pointer_cast<Nurbs3D>(curves->front()); nurbs && !nurbs->controlPoints().empty())
                origin = nurbs->controlPoints().front();
        }
    return std::make_shared<Workplane>(Workplane::fromOriginAndNormal(origin, normal));
}

std::shared_ptr<Workplane> getAxialFaceWorkplane(int face) {
    int surf = 0;
    bool orientation = true;
    const int cls = surfaceClass(face, &surf, &orientation);
    pkx::BasisSet basis;
    if (cls == pkx::cls::cyl || cls == 4007) {
        pkx::CylSf sf;
        if (PK_CYL_ask(surf, &sf) != 0) {
            logError(__FILE__, __LINE__);
            return nullptr;
        }
        basis = sf.basis_set;
    } else if (cls == pkx::cls::cone) {
        pkx::ConeSf sf;
        if (PK_CONE_ask(surf, &sf) != 0) {
            logError(__FILE__, __LINE__);
            return nullptr;
        }
        basis = sf.basis_set;
    } else {
        return nullptr;
    }
    // The surface's own reference direction becomes the x axis, where the planar version derives
    // one from the normal.
    return std::make_shared<Workplane>(
        Workplane::fromOriginXAxisAndNormal(vec(basis.location), vec(basis.ref_direction), vec(basis.axis)));
}

bool isPlanarFace(int face) {
    int surf = 0, cls = 0;
    // Not logged: a tag the kernel refuses simply counts as not planar.
    return PK_FACE_ask_surf(face, &surf) == 0 && PK_ENTITY_ask_class(surf, &cls) == 0 && cls == pkx::cls::plane;
}

bool isAxialFace(int face) {
    int surf = 0;
    bool orientation = true;
    const int cls = surfaceClass(face, &surf, &orientation);
    // These classes must match those accepted by getAxialFaceWorkplane, or a face that passes here
    // would get no workplane.
    return cls == pkx::cls::cyl || cls == pkx::cls::cone || cls == 4007;
}

std::optional<std::pair<double3, double3>> faceInteriorPointAndNormal(int face) {
    int surf = 0;
    bool orientation = true;
    if (PK_FACE_ask_oriented_surf(face, &surf, &orientation) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    pkx::InteriorOptions options;
    double uv[2], point[3];
    if (PK_FACE_find_interior_vec(face, &options, uv, point) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    double p[1][3], n[3];
    // Evaluated at the parameters of the interior point, so on a curved face the point and the
    // normal belong together.
    if (PK_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, false, p, n) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    const double3 normal = orientation ? vec(n) : -vec(n);
    return std::pair{vec(p[0]), normal};
}

int faceBody(int face) {
    int body = 0;
    if (PK_FACE_ask_body(face, &body) != 0) {
        logError(__FILE__, __LINE__);
        return 0;
    }
    return body;
}

bool isFaceOfBody(int face, int body) {
    int owner = 0;
    if (PK_FACE_ask_body(face, &owner) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return owner == body;
}

bool isEdgeOfBody(int edge, int body) {
    int owner = 0;
    if (PK_EDGE_ask_body(edge, &owner) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return owner == body;
}

// Gives two points, or none when the kernel fails, so test for empty before indexing.
std::vector<double3> edgeEndPoints(int edge) {
    int curve = 0, cls = 0;
    double ends[2][3];
    PK_INTERVAL_s interval;
    bool sense = true;
    if (PK_EDGE_ask_geometry(edge, true, &curve, &cls, ends, &interval, &sense) != 0) {
        logError(__FILE__, __LINE__);
        return {};
    }
    return {vec(ends[0]), vec(ends[1])};
}

std::optional<double3> vertexPoint(int vertex) {
    double p[3];
    if (PK_VERTEX_ask_point(vertex, p) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    return vec(p);
}

std::optional<double3> circularEdgeCentre(int edge) {
    int curve = 0, cls = 0;
    double ends[2][3];
    bool sense = true;
    // Another kind of edge is an ordinary answer here, so neither it nor a kernel failure is
    // logged.
    if (PK_EDGE_ask_geometry(edge, false, &curve, &cls, ends, nullptr, &sense) != 0 || cls != pkx::cls::circle)
        return std::nullopt;
    pkx::CircleSf sf;
    if (PK_EDGE_ask_curve(edge, &curve) != 0 || PK_CIRCLE_ask(curve, &sf) != 0) return std::nullopt;
    return vec(sf.basis_set.location);
}

bool isValidEntity(int tag) {
    bool live = false;
    // The call must succeed and the flag must be set; a failed call counts as not valid.
    return PK_ENTITY_is(tag, &live) == 0 && live;
}

// The order of the list decides which face wins. An empty list, or one whose faces have no outer
// loop, gives 0.
int firstFaceWithOuterLoop(std::vector<int> const& faces) {
    for (int face : faces)
        for (int loop : faceLoops(face))
            if (loopType(loop) == pkx::token::loop_outer) return face;
    return 0;
}

std::vector<int> faceLoops(int face) { return tags(PK_FACE_ask_loops, face); }
std::vector<int> loopEdges(int loop) { return tags(PK_LOOP_ask_edges, loop); }
std::vector<int> bodyEdges(int body) { return tags(PK_BODY_ask_edges, body); }
std::vector<int> bodyFaces(int body) { return tags(PK_BODY_ask_faces, body); }
std::vector<int> faceEdges(int face) { return tags(PK_FACE_ask_edges, face); }
std::vector<int> edgeFaces(int edge) { return tags(PK_EDGE_ask_faces, edge); }
std::vector<int> faceVertices(int face) { return tags(PK_FACE_ask_vertices, face); }

std::vector<int> edgeVertices(int edge) {
    // The kernel fills this fixed pair itself, so there is no array to free. Success gives two
    // entries, and a slot the kernel leaves alone stays 0.
    int vertices[2] = {0, 0};
    if (PK_EDGE_ask_vertices(edge, vertices) != 0) {
        logError(__FILE__, __LINE__);
        return {};
    }
    return {vertices[0], vertices[1]};
}

int loopType(int loop) {
    int type = 0;
    if (PK_LOOP_ask_type(loop, &type) != 0) {
        logError(__FILE__, __LINE__);
        return 0;
    }
    return type;
}

bool checkBody(int body) {
    pkx::CheckOptions options;
    int n = 0;
    pkx::Fault* faults = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(faults); });
    if (PK_BODY_check(body, &options, &n, &faults) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    // A body with faults is not a result to keep, whatever the check call says.
    return n == 0;
}

}  // namespace zp::parasolid
