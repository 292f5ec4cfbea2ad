// The sketch element: identified 2D curves on a work plane, with what is derived
// from them (closed regions, snap points, crossing points), its drawable and the
// measurements of selected curves.
#pragma once

#include "engine/bridgerecords.h"
#include "engine/element.h"
#include "engine/geometry2d/keypoint.h"
#include "engine/parasolid/contour.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zp {

class Geometry2D;

// A cached snap point of one sketch curve.
struct SketchKeyPoint {
    ZephanId geometryId;
    KeyPoint keyPoint;
};

class SketchElement : public Element {
public:
    SketchElement() { zephanId.type = uint8_t(ZephanId::Type::Sketch); }
    ~SketchElement() override = default;

    std::string baseElementName() const override;

    // --- curves ---------------------------------------------------------------------
    // The curve with this id (same element, type and topology), or null.
    std::shared_ptr<Geometry2D> geometryWithId(ZephanId const& id) const;
    // Completes an incomplete id from the counter; a complete one, even foreign, stays.
    std::shared_ptr<Geometry2D> assignId(std::shared_ptr<Geometry2D> const& curve);
    std::vector<std::shared_ptr<Geometry2D>> assignIds(std::vector<std::shared_ptr<Geometry2D>> const& curves);
    // Appends a curve and caches its key points; a curve with topology id 0 is left out.
    void addGeometry(std::shared_ptr<Geometry2D> const& curve);
    bool removeGeometry(ZephanId const& id);
    bool replaceGeometry(std::shared_ptr<Geometry2D> const& curve);
    // Gives the stored curve with curve's id curve's shape (same class, or circle and arc).
    bool updateGeometry(std::shared_ptr<Geometry2D> const& curve);
    bool transformGeometry(ZephanId const& id, double4x4 const& matrix);
    // While an edit moves a curve it is neither drawn (when editing) nor snapped to.
    void hideGeometry(ZephanId const& id);
    void showHiddenGeometries();
    // One past the highest curve topology id, 1 without curves; used after reading.
    void updateNextTopologyId();

    // --- contours -------------------------------------------------------------------
    void clearContours();
    // A new list with a copy of the contour of this id, empty when there is none.
    std::shared_ptr<std::vector<Contour>> contoursWithId(ZephanId const& id) const;
    // The contours of a body face become the sketch's, and their curves its curves.
    void setContoursFromBody(int faceTag);
    // The contour curve with this element and topology id under the pointer, or null.
    std::shared_ptr<Geometry2D> contourCurveAt(ZephanId const& id, double3 rayOrigin, double2 point,
                                               double tolerance) const;
    // Whether the pointer at point (sketch coordinates) is within the depth-scaled tolerance.
    static bool isCurveHit(std::shared_ptr<Geometry2D> const& curve, Workplane const& workplane, double3 rayOrigin,
                           double2 point, double tolerance);

    // --- display and editing --------------------------------------------------------
    // Rebuilds the contours and the drawable; the argument is ignored. A hidden sketch
    // that is not being edited draws its curves only: its regions and fills wait until
    // it is shown (completeDrawable) or its contours are asked for.
    void generateVertexBuffers(bool fine) override;
    void completeDrawable() override;
    // Draws the curves only, as for a hidden sketch, and leaves the regions and fills to
    // completeDeferredFills: the pushes in between show the outline alone.
    void drawCurvesDeferringFills();
    // The regions and fills drawCurvesDeferringFills left; false when nothing was left.
    bool completeDeferredFills();
    void setEditing(bool editing);
    void updateContours() const;
    void updateContourPoints() const;
    // Appends the region fills to a drawable whose lock the caller holds. While editing,
    // a region bounded by a hidden curve is left out: the curve is being moved.
    void fillContours(DrawableGeometry& into) const;
    // Whether every curve of the region is in the set (a curve's id in its sketch-curve type).
    static bool boundedOnlyBy(Contour const& contour, std::set<ZephanId, ZephanIdOrder> const& ids);

    // --- measurement ----------------------------------------------------------------
    std::optional<GeometryInfo> measureCurve(ZephanId const& id) const;
    std::optional<GeometryInfo> measureCurves(ZephanId const& first, ZephanId const& second) const;

    uint32_t nextTopologyId = 1;
    // Set while the sketch tool edits the sketch; such a sketch is never hidden.
    bool isEditing = false;
    std::shared_ptr<Workplane> workplane;
    std::vector<std::shared_ptr<Geometry2D>> geometries;
    // Derived from the curves; computed on demand for a hidden sketch, hence mutable.
    mutable std::vector<Contour> contours;
    std::vector<SketchKeyPoint> keyPoints;
    std::set<ZephanId, ZephanIdOrder> hiddenGeometryIds;
    mutable std::vector<double2> contourPoints;

private:
    // Computes the contours and contour points when a redraw put them off.
    void ensureContours() const;
    void emptyContours() const;
    // Leaves the regions and fills until they are asked for (each region costs a kernel imprint).
    void putOffFills();
    void drawCurves(DrawableGeometry& into) const;
    mutable bool contoursPending = false;
    bool fillsPending = false;
    bool fillsDeferred = false;

    void cacheKeyPoints(Geometry2D const& curve, ZephanId const& id);
    void dropKeyPoints(ZephanId const& id);
    void adoptContourCurves();
};

// A new sketch on a copy of the work plane, not yet in any document.
std::shared_ptr<SketchElement> makeSketchElement(std::shared_ptr<Workplane> const& workplane);

}  // namespace zp
