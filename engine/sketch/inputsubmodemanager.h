// The base of the sketch sub-modes: the state they share (owner tool, sketch,
// picks and key points under the pointer, highlight, snap, overlay), the click
// selection, hover, keys, erasing as a command, the preview composition, the
// picking and snapping services, and the dimensions of the selected curve.
#pragma once

#include "engine/base/simd.h"
#include "engine/boundingbox.h"
#include "engine/drawablegeometry.h"
#include "engine/element.h"
#include "engine/geometry2d/keypoint.h"
#include "engine/inputmode.h"
#include "engine/picking.h"
#include "engine/sketch/sketchinputpoints.h"
#include "engine/sketch/sketchsnap.h"
#include "engine/sketch/sketchvaluefield.h"
#include "engine/touchevent.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zp {

class Database;
class Geometry2D;
class InputManager;
class SketchElement;
class SketchElementGenerator;
class SketchInputManager;
struct SketchKeyPoint;

// Bits of the pick mask: 32 the sketch's curves; 1+2 regions; 1+8 body faces; 1+16 edges.
namespace sketch_pick {
inline constexpr uint16_t Base = 1, Regions = 2, Faces = 8, Edges = 16, Curves = 32;
}

class InputSubModeManager : public std::enable_shared_from_this<InputSubModeManager> {
public:
    InputSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch, uint16_t pickMask);
    virtual ~InputSubModeManager();
    InputSubModeManager(InputSubModeManager const&) = delete;
    InputSubModeManager& operator=(InputSubModeManager const&) = delete;

    // --- virtual slots ------------------------------------------------------------------
    virtual void redraw();
    virtual InputSubmode setSubMode(InputSubmode code);
    virtual void viewDidChange();
    virtual void selectionDidUpdate(std::vector<ZephanId> const& ids);
    virtual void confirm();
    virtual InputSubmode cancel();
    virtual void pointerClick(TouchEvent const& event);
    virtual void pointerDoubleClick(TouchEvent const& event);
    virtual void pointerMoved(TouchEvent const& event);
    virtual bool dragBegan(TouchEvent const& event);
    virtual bool dragMoved(TouchEvent const& event);
    virtual bool dragEnded(TouchEvent const& event);
    virtual void showOptions();
    virtual InputSubmode keyPressed(InputKey key, InputSubmode submode);
    virtual void updateValue(int64_t inputId, double value);
    virtual void updateOption(int64_t optionId);
    virtual void eraseSelection();
    virtual std::shared_ptr<AtomicDrawableGeometry> overlayDrawable();

    // --- erasing and ids ------------------------------------------------------------------
    struct ExpandedIds {
        std::vector<ZephanId> ids;
        std::vector<std::shared_ptr<Geometry2D>> curves;
    };
    // Contours become their curves; ids naming nothing are skipped; no duplicates.
    static ExpandedIds expandIds(SketchElement const& sketch, std::vector<ZephanId> const& ids);
    // Erases the curves as one undoable command (pushed even for an empty list).
    static void eraseElements(std::shared_ptr<SketchElement> const& sketch, std::vector<ZephanId> const& ids,
                              std::weak_ptr<InputManager> const& owner);

    // --- highlight and tool selection ----------------------------------------------------
    void clearHighlight();
    void setHighlight(std::vector<ZephanId> const& ids);
    void setHoverHighlight(ZephanId const& id);
    void clearToolSelection();
    void replaceToolSelection(std::vector<ZephanId> const& ids);
    void toggleToolSelection(std::vector<ZephanId> const& ids);
    std::vector<ZephanId> selectedIds() const;
    void setAdditiveSelection(bool additive);
    std::shared_ptr<SketchInputManager> sketchTool() const;

    // --- symbols and ray tests ------------------------------------------------------------
    // The tool's key point symbols; those on the hovered key point get sprite 3.
    std::vector<MeshSymbolVertex> keyPointSymbols(std::optional<KeyPoint> const& hovered) const;
    std::optional<SketchKeyPoint> hoveredKeyPointAt(TouchEvent const& event) const;
    // Within three pick tolerances of the ray, scaled to the point's depth.
    bool isNearRay(TouchEvent const& event, double3 worldPoint) const;
    // A handle's frame scaled to a constant screen size.
    float4x4 gizmoMatrix(Workplane const& handle) const;

    // --- picking and snapping -----------------------------------------------------------
    std::optional<SketchSnap> snapPoint(TouchEvent const& event) const;
    // What lies under the pointer, nearest to the ray first.
    std::vector<Picking::PickResult> pickSketch(TouchEvent const& event) const;
    std::vector<SketchKeyPoint> keyPointsNearRay(TouchEvent const& event, std::vector<SketchKeyPoint> const& list) const;
    std::vector<double2> contourPointsNearRay(TouchEvent const& event) const;
    std::optional<SketchSnap> alignmentSnap(TouchEvent const& event, double2 planePoint) const;
    // The ray's hit on the sketch plane in plane coordinates; none when parallel.
    std::optional<double2> planeHit(TouchEvent const& event) const;

    // --- dimensions of the selected curve --------------------------------------------------
    struct SelectionGenerator {
        std::shared_ptr<SketchElementGenerator> generator;
        SketchInputPoints points;
    };
    std::optional<SelectionGenerator> selectionGenerator() const;
    std::vector<SketchValueField> selectionValueFields() const;
    // The selection's dimensions as they are drawn now; their labels are the ones that take clicks.
    std::shared_ptr<AtomicDrawableGeometry> selectionPreview();
    // The hit boxes of the labels drawn now, in place of those drawn before.
    void updateLabelBounds(SketchElementGenerator const& generator, SketchInputPoints const& points);
    // The field whose label the ray hits, with the label's world position.
    std::optional<std::pair<int64_t, float3>> valueLabelAt(TouchEvent const& event) const;
    bool hitsLabel(TouchEvent const& event, double4x4 const& labelPlacement,
                   BaseBoundingBox<double2> const& box) const;

    // --- conversions -------------------------------------------------------------------------
    double3 toWorld(double2 p) const;
    double2 toPlane(double3 p) const;

    // --- members, in order -------------------------------------------------------------------
    std::weak_ptr<InputManager> owner;
    uint16_t pickMask = 0;
    SketchInputPoints points;
    std::vector<SketchSnap> rememberedKeyPoints;
    std::vector<Picking::PickResult> hoveredPicks;
    std::optional<KeyPoint> dragKeyPoint;
    std::optional<KeyPoint> hoveredKeyPoint;
    std::unordered_set<std::shared_ptr<Geometry2D>> editedCurves;
    std::unordered_set<std::shared_ptr<Geometry2D>> editedPreviews;
    // Fills of whole regions moved with the previews, in world coordinates.
    std::vector<MeshContourTriangle> previewFills;
    std::shared_ptr<DrawableGeometry> dimensionOverlay = std::make_shared<DrawableGeometry>();
    std::optional<SketchSnap> snap;
    double3 lastPickPoint;
    bool pickingEnabled = true;
    std::vector<ZephanId> highlightedIds;
    std::shared_ptr<SketchElement> sketch;
    bool additiveSelection = false;
    std::unique_ptr<double3> labelPosition;
    std::shared_ptr<AtomicDrawableGeometry> overlay = std::make_shared<AtomicDrawableGeometry>();
    Workplane workplane;
    double4x4 previewTransform = double4x4::identity();
    double4x4 planeTransform = double4x4::identity();
    int64_t focusedInputId = 0;
    bool overlayDirty = false;
    // Of the labels drawn now only: emptied whenever the overlay shows none.
    std::map<int64_t, std::shared_ptr<BaseBoundingBox<double2>>> labelBounds;
};

// Under the document lock: the temporary drawable refilled with key point symbols
// and the dimensions of the tool's selection, then pushed.
void refreshSketchToolPreview(Database& document, std::shared_ptr<SketchInputManager> const& tool);

}  // namespace zp
