// Kernel bodies into what the 3D view draws: the kernel renders a body through
// the graphical-output functions, which append polylines and triangles to the
// drawable of the current rendering context. Also faceting of planar faces
// (sketch fills) and whole bodies (exports).
#pragma once

#include "engine/base/simd.h"
#include "engine/parasolid/contour.h"
#include "engine/workplane.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zp {

class DrawableGeometry;
class FaceMeshBuilder;
class ParasolidBodyElement;

// Exists only while one body is rendered; the callbacks carry no user data.
struct RenderingContext {
    DrawableGeometry* drawable = nullptr;  // not owned: the caller keeps it alive and locked
    uint32_t elementId = 0;
    bool transparent = false;
    float4 previewColor;
    float4 bodyColor;
    double angularTolerance = 0;  // radians
    double chordalTolerance = 0;  // metres
    FaceMeshBuilder* faces = nullptr;  // opaque facets go here while a body renders
};

class ParasolidRendering {
public:
    static ParasolidRendering& shared();

    // Locks the element's drawable, clears it and fills it from the body; fixedLimits 1
    // uses 10 degrees and 1e-4.
    void renderBodyElement(std::shared_ptr<ParasolidBodyElement> const& element, int fixedLimits);
    // The same into a drawable whose lock the caller holds (it is not cleared).
    void renderBody(int bodyTag, uint32_t elementId, DrawableGeometry& into, bool fixedLimits);
    // Appends edges and transparent facets of a body that need not be in the document.
    void renderPreviewBody(std::shared_ptr<ParasolidBodyElement> const& element,
                           std::shared_ptr<DrawableGeometry> const& into, bool fixedLimits, float4 color);
    // The facets of a planar face in the workplane's 2D coordinates; empty on failure.
    std::shared_ptr<std::vector<ContourTesselatorMeshTriangle>> tesselatePlanarFace2D(int face,
                                                                                       Workplane const& workplane) const;
    // The same for many faces meshed in one kernel call (edges they share are cut
    // once): one list per face, in the order given.
    std::vector<std::vector<ContourTesselatorMeshTriangle>> tesselatePlanarFaces2D(std::vector<int> const& faces,
                                                                                   Workplane const& workplane) const;
    // Calls back once per facet; the number of facets, or -1 on failure.
    int tesselateBody(int body, double chordalTolerance, double angularDeviation,
                      std::function<void(float3, float3, float3)> const& facet) const;

    RenderingContext* currentlyDrawingParasolidElement() const { return context.get(); }

    std::unique_ptr<RenderingContext> context;

private:
    ParasolidRendering() = default;
    void render(RenderingContext context, int bodyTag, bool preview);
};

// The graphical-output functions registered with the kernel's frustrum.
void goOpenSegment(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp, const int* lntp,
                   int* code);
void goSegment(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp, const int* lntp,
               int* code);
void goCloseSegment(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp, const int* lntp,
                    int* code);

}  // namespace zp
