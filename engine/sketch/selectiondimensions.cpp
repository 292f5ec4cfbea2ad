// Dimensions of the selected curve: which generator describes the selection, its
// value fields in the panel, its labels and their hit boxes, and a typed value
// rebuilding the curves as one undoable command.
#include "engine/sketch/selectiondimensions.h"

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/picking.h"
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchcurvegenerators.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/sketch/sketchpolylinegenerator.h"
#include "engine/sketch/sketchrectanglegenerator.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/undomanager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zp {

namespace {

// Inclusive: ends exactly the tolerance apart still meet.
bool near(double2 a, double2 b, double tolerance) { return simd::distance(a, b) <= tolerance; }

// Tests the cosine of the angle between the two directions, so the limit of 1e-7 does not depend
// on how long the sides are.
bool isPerpendicular(double2 a, double2 b) {
    const double la = simd::length(a), lb = simd::length(b);
    constexpr double kShortest = 1.1920928955078125e-07;  // 2^-23
    // A side this short has no dependable direction and would divide by almost zero. The negated
    // form turns away NaN lengths as well.
    if (!(la > kShortest) || !(lb > kShortest)) return false;
    return std::abs(simd::dot(a / la, b / lb)) < 1e-7;
}

// A side may have been drawn either way round, so both pairings of its ends count.
bool runsBetween(RectangleSide const& q, double2 a, double2 b, double tolerance) {
    return (near(q.start, a, tolerance) && near(q.end, b, tolerance)) ||
           (near(q.start, b, tolerance) && near(q.end, a, tolerance));
}

// Turns by the angle about the plane's normal, then moves to the position. With an angle of pi/2
// the label's point (1, 0) lands at position + (0, 1).
double4x4 labelPlacement(double2 position, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    double4x4 m = double4x4::identity();
    m[0] = {c, s, 0, 0};
    m[1] = {-s, c, 0, 0};
    m[3] = {position.x, position.y, 0, 1};
    return m;
}

// The sketch's own buffers are generated before the document rebuilds the GPU buffer, which would
// otherwise be built from the old curves.
void storeAndShow(Database& document, std::shared_ptr<SketchElement> const& sketch) {
    document.update(sketch);
    sketch->generateVertexBuffers(false);
    document.rebuildGPUVertexBuffer();
}

}  // namespace

// Holds the first segment S fixed and tries each segment P that shares an end with it and stands
// square to it. S and P give the fourth corner, and the two remaining sides are then looked up by
// their ends.
std::vector<ZephanId> findRectangle(std::vector<RectangleSide> const& segments, double tolerance) {
    if (segments.empty()) return {};
    RectangleSide const& s = segments.front();
    for (RectangleSide const& p : segments) {
        double2 corner, other;
        bool atStart;
        if (near(p.start, s.start, tolerance) || near(p.end, s.start, tolerance)) {
            atStart = true;
            corner = s.start;
            other = near(p.start, s.start, tolerance) ? p.end : p.start;
        } else if (near(p.start, s.end, tolerance) || near(p.end, s.end, tolerance)) {
            atStart = false;
            corner = s.end;
            other = near(p.start, s.end, tolerance) ? p.end : p.start;
        } else {
            continue;
        }
        // S also meets itself in this loop. It is parallel to itself, so this test drops it.
        if (!isPerpendicular(s.end - s.start, other - corner)) continue;
        // With S from (0, 0) to (4, 0) and P from (0, 0) to (0, 3), other is (0, 3) and the fourth
        // corner is (4, 0) + (0, 3) = (4, 3). The sides still wanted are (4, 0) to (4, 3) and (0,
        // 3) to (4, 3).
        const double2 fourth = atStart ? s.end + (other - s.start) : s.start + (other - s.end);
        // The side opposite P runs from S's free end to the fourth corner.
        const double2 freeEnd = atStart ? s.end : s.start;
        // S and P come first. Each segment lying on a wanted side is added, so a side present
        // twice adds both ids.
        std::vector<ZephanId> ids{s.id, p.id};
        bool firstSide = false, secondSide = false;
        for (RectangleSide const& q : segments) {
            if (runsBetween(q, freeEnd, fourth, tolerance)) {
                ids.push_back(q.id);
                firstSide = true;
            } else if (runsBetween(q, other, fourth, tolerance)) {
                ids.push_back(q.id);
                secondSide = true;
            }
        }
        // One missing side rules out only this neighbour; the loop goes on to the next, perhaps at
        // the other end of S.
        if (firstSide && secondSide) return ids;
    }
    return {};
}

// Turns the selected curves back into the input points that would draw them, so that the drawing
// generators can also supply fields, labels and rebuilt curves. Handles one circle, segment, arc
// or ellipse, or four segments forming a rectangle; other selections give nothing.
std::optional<InputSubModeManager::SelectionGenerator> InputSubModeManager::selectionGenerator() const {
    if (!sketchTool() || !sketch) return std::nullopt;
    auto ids = selectedIds();
    SelectionGenerator result;
    // Treats the last point as the pointer's. The circle generator then lays its diameter line
    // through that point instead of level.
    result.points.hasLivePoint = true;
    auto& p = result.points.points;
    if (ids.size() == 1) {
        auto curve = sketch->geometryWithId(ids.front());
        if (auto circle = std::dynamic_pointer_cast<Circle2D>(curve)) {
            result.generator = std::make_shared<SketchCircleGenerator>();
            p = {circle->center, circle->pointAt(0).value_or(circle->center + double2{circle->radius, 0})};
        } else if (auto segment = std::dynamic_pointer_cast<Segment2D>(curve)) {
            result.generator = std::make_shared<SketchPolylineGenerator>();
            p = {segment->startPoint, segment->endPoint};
        } else if (auto arc = std::dynamic_pointer_cast<Arc2D>(curve)) {
            auto middle = arc->pointAt(0.5);
            if (!middle) return std::nullopt;
            result.generator = std::make_shared<SketchArcGenerator>();
            // Start, end, then a point on the arc: the order in which SketchArcGenerator::arc
            // reads its three points.
            p = {arc->startPoint, arc->endPoint, *middle};
        } else if (auto ellipse = std::dynamic_pointer_cast<Ellipse2D>(curve)) {
            // The axis ends follow from the rotation. With centre (1, 1), no rotation and
            // semi-axes 3 and 2 they are (4, 1) and (1, 3).
            const double c = std::cos(ellipse->rotationAngle), s = std::sin(ellipse->rotationAngle);
            result.generator = std::make_shared<SketchEllipseGenerator>();
            p = {ellipse->center, ellipse->center + double2{c, s} * ellipse->semiMajorAxis,
                 ellipse->center + double2{-s, c} * ellipse->semiMinorAxis};
        } else {
            return std::nullopt;
        }
        return result;
    }
    if (ids.size() != 4) return std::nullopt;
    // Sorting makes the result independent of the order in which the sides were selected, and the
    // corners below are picked by position in this order.
    std::sort(ids.begin(), ids.end(), ZephanIdOrder{});
    std::vector<std::shared_ptr<Segment2D>> segments;
    std::vector<RectangleSide> sides;
    for (ZephanId const& id : ids) {
        auto segment = std::dynamic_pointer_cast<Segment2D>(sketch->geometryWithId(id));
        if (!segment) return std::nullopt;
        segments.push_back(segment);
        sides.push_back({id, segment->startPoint, segment->endPoint});
    }
    auto found = findRectangle(sides);
    // Each selected segment has to be part of the rectangle, not just the first one and some
    // others.
    for (ZephanId const& id : ids)
        if (std::find(found.begin(), found.end(), id) == found.end()) return std::nullopt;
    // Sides numbered head to tail round the rectangle have opposite corners as the starts of the
    // first and third: (0, 0) to (4, 0), (4, 0) to (4, 3), (4, 3) to (0, 3) and (0, 3) to (0, 0)
    // give (0, 0) and (4, 3). Two points sharing an x or a y cannot be such a diagonal and are
    // refused.
    const double2 first = segments[0]->startPoint, third = segments[2]->startPoint;
    if (std::abs(first.x - third.x) < 1e-8 || std::abs(first.y - third.y) < 1e-8) return std::nullopt;
    result.generator = std::make_shared<SketchRectangleGenerator>();
    p = {first, third};
    return result;
}

std::vector<SketchValueField> InputSubModeManager::selectionValueFields() const {
    auto selection = selectionGenerator();
    if (!selection) return {};
    return selection->generator->valueFields(selection->points);
}

// Draws the dimensions and refreshes the hit boxes from the same points, so that clicks match what
// is shown. A selection without dimensions clears the boxes too.
std::shared_ptr<AtomicDrawableGeometry> InputSubModeManager::selectionPreview() {
    auto selection = selectionGenerator();
    if (!selection) {
        labelBounds.clear();
        return nullptr;
    }
    selection->generator->updatePreview(selection->points, workplane.toWorld);
    updateLabelBounds(*selection->generator, selection->points);
    return selection->generator->preview;
}

void InputSubModeManager::updateLabelBounds(SketchElementGenerator const& generator, SketchInputPoints const& input) {
    labelBounds.clear();
    // The labels are drawn at this scale (see labelScale), so their boxes are too.
    const double e = labelScale();
    for (SketchValueField const& field : generator.valueFields(input)) {
        auto box = generator.valueLabelBounds(input, workplane.toWorld, field.uniqueInputId);
        // A field without a label box gets no entry, and valueLabelAt then passes it over.
        if (!box) continue;
        box->min = box->min * e;
        box->max = box->max * e;
        labelBounds[field.uniqueInputId] = box;
    }
}

bool InputSubModeManager::hitsLabel(TouchEvent const& event, double4x4 const& placement,
                                    BaseBoundingBox<double2> const& box) const {
    // The two matrices are multiplied in double precision and rounded to float once, after the
    // product.
    const float4x4 m = simd::convert<float>(workplane.toWorld * placement);
    auto corner = [&](double x, double y) { return (m * float4(float(x), float(y), 0, 1)).xyz(); };
    const float3 a = corner(box.min.x, box.min.y), b = corner(box.max.x, box.min.y);
    const float3 c = corner(box.min.x, box.max.y), d = corner(box.max.x, box.max.y);
    // The box becomes two triangles that share the diagonal from b to c. A hit at or behind the
    // ray's origin does not count.
    for (auto const& [p0, p1, p2] : {std::tuple{a, b, c}, std::tuple{b, d, c}}) {
        auto t = intersectRayTriangle(event.rayOrigin, event.rayDirection, p0, p1, p2);
        if (t && *t > 1e-8f) return true;
    }
    return false;
}

// Needs both a field of the current selection and a box from the last drawing. Where labels
// overlap, the earlier field wins, and the point returned is the field's own position in world
// space, not where the ray struck.
std::optional<std::pair<int64_t, float3>> InputSubModeManager::valueLabelAt(TouchEvent const& event) const {
    if (labelBounds.empty()) return std::nullopt;
    for (SketchValueField const& field : selectionValueFields()) {
        auto it = labelBounds.find(field.uniqueInputId);
        if (it == labelBounds.end() || !it->second) continue;
        // The arc's angle label is laid out across its direction.
        const double angle = field.uniqueInputId == 36 ? field.angle - std::numbers::pi / 2 : field.angle;
        if (hitsLabel(event, labelPlacement(field.position, angle), *it->second))
            return std::pair{field.uniqueInputId, simd::convert<float>(toWorld(field.position))};
    }
    return std::nullopt;
}

// Ignores the ids passed in and reads the selection afresh through selectionValueFields.
void InputSubModeManager::selectionDidUpdate(std::vector<ZephanId> const&) {
    // The labels drawn were the old selection's: none takes a click until the new ones are drawn.
    labelBounds.clear();
    clearHighlight();
    Bridge& bridge = *Engine::shared().bridge;
    const auto fields = selectionValueFields();
    if (fields.empty()) {
        bridge.showInputPanel(InputPanel{});
    } else {
        InputPanel panel;
        for (SketchValueField const& f : fields) panel.fields.push_back({f.label, f.formatterType, f.uniqueInputId});
        panel.uniqueID = makeUniqueId();
        // The panel goes out before the focus, values and positions, because those calls address
        // its fields by id.
        bridge.showInputPanel(panel);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i == 0) bridge.setFocusToUniqueInput(fields[i].uniqueInputId);
            bridge.setValueToUniqueInput(fields[i].uniqueInputId, fields[i].value);
            bridge.setPositionToUniqueInput(fields[i].uniqueInputId, simd::convert<float>(toWorld(fields[i].position)));
        }
    }
    // The queued redraw holds only a weak pointer, so it does not keep this manager alive and does
    // nothing once the manager is gone.
    std::weak_ptr<InputSubModeManager> weak = weak_from_this();
    dispatchOnMainQueue([weak] {
        if (auto self = weak.lock()) self->redraw();
    });
}

// Rebuilds the selected curves from their input points plus the typed value, then hands the
// exchange of old for new to the undo manager. Each early return comes before that and leaves the
// sketch as it was.
void InputSubModeManager::updateValue(int64_t inputId, double value) {
    auto selection = selectionGenerator();
    auto& engine = Engine::shared();
    if (!selection || !engine.undoManager) return;
    const auto oldIds = selectedIds();
    std::vector<std::shared_ptr<Geometry2D>> oldCurves;
    for (ZephanId const& id : oldIds)
        if (auto curve = sketch->geometryWithId(id)) oldCurves.push_back(curve);
    if (oldCurves.empty()) return;

    auto& points = selection->points;
    auto accepted = selection->generator->setValue(points, inputId, value);
    if (!accepted) return;
    // Uses the number setValue accepted, which may differ from the one typed. Generators read
    // typed values in place of distances between points: a diameter of 10 on a circle's last point
    // gives radius 5.
    if (points.points.size() >= 2) points.setTypedValue(inputId, *accepted);
    auto made = selection->generator->makeGeometry(points);
    if (!made) return;

    // A construction curve stays one when a dimension changes it.
    const bool construction = oldCurves.front()->isConstruction;
    std::vector<std::shared_ptr<Geometry2D>> newCurves;
    // A polyline is split into separate segments, because selectionGenerator recognises a
    // rectangle only from four Segment2D curves. Without this the result could not be dimensioned
    // again.
    if (auto polyline = std::dynamic_pointer_cast<Polyline2D>(made)) {
        for (Segment2D const& piece : polyline->getSegments()) newCurves.push_back(std::make_shared<Segment2D>(piece));
    } else {
        newCurves.push_back(made);
    }
    std::vector<ZephanId> newIds;
    for (auto& curve : newCurves) {
        curve->isConstruction = construction;
        // Ids are given once, before the closures are built, so that doing, undoing and redoing
        // all name the same curves.
        sketch->assignId(curve);
        newIds.push_back(curve->zephanId);
    }
    std::vector<ZephanId> oldCurveIds;
    for (auto const& curve : oldCurves) oldCurveIds.push_back(curve->zephanId);

    auto sketchElement = sketch;
    std::weak_ptr<InputManager> weakOwner = owner;
    // Builds one direction of the exchange. The closure copies the id lists and the curve
    // pointers, so curves taken out of the sketch stay alive until they are put back. The tool is
    // held weakly and may be gone by then.
    auto swap = [sketchElement, weakOwner](std::vector<ZephanId> const& removeIds,
                                           std::vector<std::shared_ptr<Geometry2D>> const& add,
                                           std::vector<ZephanId> const& select) {
        return [=](std::shared_ptr<Database> const& document) {
            for (ZephanId const& id : removeIds) sketchElement->removeGeometry(id);
            for (auto const& curve : add) sketchElement->addGeometry(curve);
            storeAndShow(*document, sketchElement);
            auto tool = std::dynamic_pointer_cast<SketchInputManager>(weakOwner.lock());
            // Selected only after the curves are in the sketch. The preview comes last because its
            // dimensions depend on the selection.
            if (tool) tool->setSelection(select);
            refreshSketchToolPreview(*document, tool);
        };
    };
    // The two closures mirror each other: the second removes the new curves, puts the old ones
    // back and restores the earlier selection.
    engine.undoManager->addUndoOperation(swap(oldCurveIds, newCurves, newIds), swap(newIds, oldCurves, oldIds));
}

}  // namespace zp
