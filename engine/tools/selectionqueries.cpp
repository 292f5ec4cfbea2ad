// The selection queries: each walks the ids under the document lock and returns
// a fresh snapshot; ids naming no element, or the wrong kind, are skipped.
#include "engine/tools/selection.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/geometry3d/segment3d.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidcurves.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/sketch/planeelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/selectionfilter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zp {

namespace {

using Type = ZephanId::Type;

// Resolves the selected ids into the axes, planes, contours and body parts that tools take as
// input. Small helpers turn one id into an axis or a plane, and the queries differ mainly in which
// kinds they accept and in whether the first or the last match wins. Nearly all of them pass their
// walk to underDocumentLock; faces and edges take the lock once per id, and matchesFilter needs no
// lock because it looks at the id types alone.
bool isType(ZephanId id, Type type) { return id.type == uint8_t(type); }

// Runs a walk under the document lock; a default result without a document.
template <class Walk> auto underDocumentLock(Walk&& walk) -> decltype(walk(std::shared_ptr<Database>())) {
    auto& engine = Engine::shared();
    // The empty braces become a null pointer or an empty vector, depending on the walk, so a
    // caller sees no difference between a missing database and a selection without a match.
    if (!engine.database) return {};
    return engine.database->perform(std::forward<Walk>(walk));
}

double3 transformPoint(double4x4 const& m, double3 p) {
    // The fourth coordinate of 1 lets the translation part of the matrix act. For the same reason
    // a direction cannot be sent through here alone; callers transform two points and subtract
    // them.
    const double4 r = m * double4{p.x, p.y, p.z, 1.0};
    return {r.x, r.y, r.z};
}

std::optional<Selection::Axis> workplaneAxis(ZephanId id) {
    const Workplane& plane = Engine::shared().visibleWorkplane;
    // Topology id 1 is the x axis, 2 the y axis and anything else the z axis of the workplane that
    // is visible now, so the same id gives another axis once that workplane changes.
    const double3 unit = id.topologyId == 1 ? double3{1, 0, 0} : id.topologyId == 2 ? double3{0, 1, 0} : double3{0, 0, 1};
    const double3 origin = transformPoint(plane.toWorld, {0, 0, 0});
    // With the workplane's origin at (5, 0, 0) and no rotation, id 2 sends (0, 1, 0) to (5, 1, 0),
    // and the difference (0, 1, 0) is the direction. Dividing by the length below keeps it a unit
    // vector even if the matrix scales.
    const double3 offset = transformPoint(plane.toWorld, unit) - origin;
    const double length = simd::length(offset);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    return Selection::Axis{origin, offset / length, id};
}

// A zero-length segment has no direction and gives no axis.
std::optional<Selection::Axis> segmentAxis(std::shared_ptr<Database> const& document, ZephanId id) {
    auto sketch = document->findSketchElementById(id);
    if (!sketch || !sketch->workplane) return std::nullopt;
    // The cast gives null both for an id without geometry and for a curve that is not a straight
    // segment, so arcs and the like yield no axis.
    auto segment = std::dynamic_pointer_cast<Segment2D>(sketch->geometryWithId(id));
    if (!segment) return std::nullopt;
    const double4x4& toWorld = sketch->workplane->toWorld;
    // Sketch points are flat, so they enter the workplane's matrix with z = 0. On an unrotated
    // plane at the origin, a segment from (1, 1) to (4, 5) has length 5 and gives the direction
    // (0.6, 0.8, 0).
    const double3 origin = transformPoint(toWorld, {segment->startPoint.x, segment->startPoint.y, 0});
    const double3 end = transformPoint(toWorld, {segment->endPoint.x, segment->endPoint.y, 0});
    const double length = simd::length(end - origin);
    if (!(length > 1e-12) || !std::isfinite(length)) return std::nullopt;
    return Selection::Axis{origin, (end - origin) / length, id};
}

// A straight edge of a body, from its start to its end; curved edges give no axis.
std::optional<Selection::Axis> edgeAxis(std::shared_ptr<Database> const& document, ZephanId id) {
    // The document is asked first, so the topology id reaches the kernel only when the id still
    // names a body element.
    if (!document->findParasolidElementById(id)) return std::nullopt;
    auto segment = std::dynamic_pointer_cast<Segment3D>(parasolid::edgeCurve(int(id.topologyId), {0, 0, 1}));
    if (!segment) return std::nullopt;
    // The end points are used as they come, without a workplane matrix, unlike those of a sketch
    // segment.
    const double3 along = segment->endPoint - segment->startPoint;
    const double length = simd::length(along);
    if (!(length > 1e-12) || !std::isfinite(length)) return std::nullopt;
    return Selection::Axis{segment->startPoint, along / length, id};
}

// The type of the id picks the one helper that can read it. Faces, bodies, contours and the other
// kinds never give an axis.
std::optional<Selection::Axis> axisOf(std::shared_ptr<Database> const& document, ZephanId id) {
    if (isType(id, Type::Axis)) return workplaneAxis(id);
    if (isType(id, Type::SketchGeometry)) return segmentAxis(document, id);
    if (isType(id, Type::Edge)) return edgeAxis(document, id);
    return std::nullopt;
}

std::shared_ptr<Workplane> interiorPointPlane(int face) {
    auto pointAndNormal = parasolid::faceInteriorPointAndNormal(face);
    // No interior point means no plane; facePlane then falls back on the face's own frame, which
    // may itself be null.
    if (!pointAndNormal) return nullptr;
    return std::make_shared<Workplane>(Workplane::fromOriginAndNormal(pointAndNormal->first, pointAndNormal->second));
}

// The plane of a default plane or a plane element.
std::shared_ptr<Workplane> constructionPlaneOf(std::shared_ptr<Database> const& document, ZephanId id) {
    if (auto defaultPlane = document->defaultPlaneForZephanId(id)) return defaultPlane->workplane;
    // An origin plane that is not among the default planes ends here and is not looked up as an
    // element.
    if (isType(id, Type::OriginPlane)) return nullptr;
    if (auto plane = std::dynamic_pointer_cast<PlaneElement>(document->findElementById(id))) return plane->workplane;
    return nullptr;
}

// A face's plane: its own planar frame, else one through a point inside it.
std::shared_ptr<Workplane> facePlane(int face, bool preferInteriorPoint) {
    if (!parasolid::isPlanarFace(face)) return nullptr;
    auto own = parasolid::getPlanarFaceWorkplane(uint32_t(face));
    // The flag only swaps the preference. Without it the face's own frame wins and the interior
    // point is the fallback; with it the interior point wins and the own frame is the fallback. A
    // curved face has already left with null.
    if (own && !preferInteriorPoint) return own;
    if (auto interior = interiorPointPlane(face)) return interior;
    return own;
}

std::shared_ptr<Workplane> planeOf(std::shared_ptr<Database> const& document, ZephanId id, bool constructionOnly,
                                   bool preferInteriorPoint) {
    // Construction planes are tried before faces, and constructionOnly stops the search after
    // them, which is how constructionPlane ignores selected faces.
    if (auto plane = constructionPlaneOf(document, id)) return plane;
    if (constructionOnly || isType(id, Type::OriginPlane)) return nullptr;
    // Only the element is checked here, not the type of the id; the planarity test in facePlane
    // decides whether the topology id can give a plane.
    if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(document->findElementById(id)))
        return facePlane(int(id.topologyId), preferInteriorPoint);
    return nullptr;
}

std::shared_ptr<Selection::Plane> firstPlane(std::vector<ZephanId> const& ids, bool constructionOnly) {
    return underDocumentLock([&](std::shared_ptr<Database> const& document) -> std::shared_ptr<Selection::Plane> {
        // Selection order decides: the first id that resolves wins and is returned with its plane,
        // so the caller knows which entry was used.
        for (auto const& id : ids) {
            if (auto plane = planeOf(document, id, constructionOnly, false))
                return std::make_shared<Selection::Plane>(Selection::Plane{plane, id});
        }
        return nullptr;
    });
}

// The ids of one type whose element is a body, limited to the first one's body when asked.
std::vector<ZephanId> bodyParts(std::vector<ZephanId> const& ids, Type type, bool sameBody) {
    std::vector<ZephanId> parts;
    for (auto const& id : ids) {
        if (!isType(id, type)) continue;
        auto body = underDocumentLock(
            [&](std::shared_ptr<Database> const& document) { return document->findParasolidElementById(id); });
        if (!body) continue;
        // The reference is the first part accepted, not the first id selected. With faces of
        // bodies 7, 9 and 7 in that order, sameBody keeps the two faces of body 7; without it all
        // three stay.
        if (sameBody && !parts.empty() && parts.front().elementId != id.elementId) continue;
        parts.push_back(id);
    }
    return parts;
}

}  // namespace

std::shared_ptr<SketchElement> Selection::singleSketchElement() const {
    // The answer is null for two or more ids even if they all lie in one sketch.
    if (ids_.size() != 1) return nullptr;
    const ZephanId id = ids_[0];
    return underDocumentLock(
        [&](std::shared_ptr<Database> const& document) { return document->findSketchElementById(id); });
}

std::vector<ZephanId> Selection::bodyAndMeshElementIds() const {
    return underDocumentLock([&](std::shared_ptr<Database> const& document) {
        std::vector<ZephanId> result;
        for (auto const& id : ids_) {
            // Only ids that stand for a whole body or mesh count, so a selected face does not
            // bring in its body.
            if (!isType(id, Type::Mesh) && !isType(id, Type::Body)) continue;
            auto element = document->findElementById(id);
            if (std::dynamic_pointer_cast<MeshElement>(element) ||
                std::dynamic_pointer_cast<ParasolidBodyElement>(element))
                result.push_back(element->zephanId);
        }
        return result;
    });
}

std::shared_ptr<Selection::Axis> Selection::axis() const {
    return underDocumentLock([&](std::shared_ptr<Database> const& document) -> std::shared_ptr<Axis> {
        // The first id that gives an axis wins and later ones are not looked at.
        for (auto const& id : ids_)
            if (auto found = axisOf(document, id)) return std::make_shared<Axis>(*found);
        return nullptr;
    });
}

std::shared_ptr<Selection::Plane> Selection::plane() const { return firstPlane(ids_, false); }

std::shared_ptr<Selection::Plane> Selection::constructionPlane() const { return firstPlane(ids_, true); }

std::shared_ptr<Selection::PlaneAndAxis> Selection::planeAndAxis() const {
    return underDocumentLock([&](std::shared_ptr<Database> const& document) -> std::shared_ptr<PlaneAndAxis> {
        std::shared_ptr<Workplane> plane;
        std::optional<Axis> axis;
        for (auto const& id : ids_) {
            // Until both halves are known, a later match replaces an earlier one: picking face A,
            // face B and then a straight edge pairs B with the edge. Faces are asked for the plane
            // through an interior point here, not for their own frame.
            if (auto found = planeOf(document, id, false, true)) plane = found;
            if (auto found = axisOf(document, id)) axis = Axis{found->origin, found->direction, ZephanId{}};
            // The walk ends as soon as both are present, so ids picked after that have no effect.
            if (plane && axis) return std::make_shared<PlaneAndAxis>(PlaneAndAxis{plane, *axis});
        }
        return nullptr;
    });
}

std::shared_ptr<ContourAndWorkplane> Selection::contourAndWorkplane() const {
    return underDocumentLock([&](std::shared_ptr<Database> const& document) -> std::shared_ptr<ContourAndWorkplane> {
        auto result = std::make_shared<ContourAndWorkplane>();
        for (auto const& id : ids_) {
            auto sketch = document->findSketchElementById(id);
            // A sketch without a workplane is passed over, because its contours could not be
            // placed in space.
            if (!sketch || !sketch->workplane) continue;
            auto contours = sketch->contoursWithId(id);
            if (contours->empty()) continue;
            for (auto const& contour : *contours) {
                // Contours and workplanes grow together and must stay the same length, since index
                // i in one belongs to index i in the other. Two contours from sketch A and one
                // from sketch B give three entries in each list but only two sketch ids.
                result->contours.push_back(contour);
                result->workplanes.push_back(sketch->workplane);
            }
            if (std::find(result->sketchIds.begin(), result->sketchIds.end(), sketch->zephanId) ==
                result->sketchIds.end())
                result->sketchIds.push_back(sketch->zephanId);
        }
        return result->contours.empty() ? nullptr : result;
    });
}

std::shared_ptr<ContourAndWorkplanes> Selection::contourAndWorkplanes() const {
    return underDocumentLock([&](std::shared_ptr<Database> const& document) -> std::shared_ptr<ContourAndWorkplanes> {
        auto result = std::make_shared<ContourAndWorkplanes>();
        bool found = false;
        for (auto const& id : ids_) {
            auto sketch = document->findSketchElementById(id);
            if (!sketch || !sketch->workplane) continue;
            // Set before the contours are read, so a selected curve that belongs to no contour
            // still gives a result, with empty lists. Callers must test the lists as well as the
            // pointer, unlike with contourAndWorkplane.
            found = true;
            // Held by name: the loop would otherwise walk a list already freed.
            auto contours = sketch->contoursWithId(id);
            for (auto const& contour : *contours) {
                result->contours.push_back(contour);
                result->workplanes.push_back(sketch->workplane);
            }
            // One id is kept, so with several sketches the last one visited wins.
            result->sketchId = sketch->zephanId;
        }
        return found ? result : nullptr;
    });
}

std::shared_ptr<ContourElementsAndWorkplane> Selection::contourElementsAndWorkplane() const {
    return underDocumentLock(
        [&](std::shared_ptr<Database> const& document) -> std::shared_ptr<ContourElementsAndWorkplane> {
            auto result = std::make_shared<ContourElementsAndWorkplane>();
            for (auto const& id : ids_) {
                auto sketch = document->findSketchElementById(id);
                if (!sketch || !sketch->workplane) continue;
                auto contours = sketch->contoursWithId(id);
                // An id that yields contours is taken as a profile; only an id without any is
                // tried as a single curve. The same id therefore never lands in both lists.
                if (!contours->empty()) {
                    result->sketchId = sketch->zephanId;
                    for (auto const& contour : *contours) {
                        result->contours.push_back(contour);
                        result->workplanes.push_back(sketch->workplane);
                    }
                } else if (auto curve = sketch->geometryWithId(id)) {
                    result->elements.push_back(curve);
                    // All curves share this one workplane, and the last curve sets it. The sketch
                    // id, by contrast, comes from the contours alone and stays at its default when
                    // only curves are selected.
                    result->elementsWorkplane = sketch->workplane;
                }
            }
            // Either kind is enough for a result, so a tool that needs both has to check both
            // lists.
            return result->contours.empty() && result->elements.empty() ? nullptr : result;
        });
}

std::shared_ptr<ContourAxisAndWorkplane> Selection::contourAxisAndWorkplane() const {
    return underDocumentLock(
        [&](std::shared_ptr<Database> const& document) -> std::shared_ptr<ContourAxisAndWorkplane> {
            auto result = std::make_shared<ContourAxisAndWorkplane>();
            bool hasAxis = false, hasContour = false;
            for (auto const& id : ids_) {
                // Body edges are left out here, although axisOf could read them. If several axes
                // are selected, the last usable one stays.
                if (isType(id, Type::Axis) || isType(id, Type::SketchGeometry)) {
                    if (auto found = axisOf(document, id)) {
                        result->axisOrigin = found->origin;
                        result->axisDirection = found->direction;
                        hasAxis = true;
                    }
                    // Skips the contour part even when no axis was found, so a sketch curve is
                    // never taken for a profile.
                    continue;
                }
                if (!isType(id, Type::Contour)) continue;
                auto sketch = document->findSketchElementById(id);
                if (!sketch || !sketch->workplane) continue;
                auto contours = sketch->contoursWithId(id);
                if (contours->empty()) continue;
                for (auto const& contour : *contours) {
                    result->contours.push_back(contour);
                    result->workplanes.push_back(sketch->workplane);
                }
                if (std::find(result->sketchIds.begin(), result->sketchIds.end(), sketch->zephanId) ==
                    result->sketchIds.end())
                    result->sketchIds.push_back(sketch->zephanId);
                hasContour = true;
            }
            // Both halves are required: an axis alone or contours alone give null.
            return hasAxis && hasContour && !result->contours.empty() ? result : nullptr;
        });
}

std::vector<ZephanId> Selection::sketchGeometryIds() const {
    return underDocumentLock([&](std::shared_ptr<Database> const& document) {
        std::vector<ZephanId> result;
        for (auto const& id : ids_) {
            auto sketch = document->findSketchElementById(id);
            // Drops ids whose curve is no longer in the sketch, and ids of other kinds for which
            // the sketch has no geometry.
            if (sketch && sketch->geometryWithId(id)) result.push_back(id);
        }
        return result;
    });
}

std::vector<ZephanId> Selection::faces(bool sameBody) const { return bodyParts(ids_, Type::Face, sameBody); }

std::vector<ZephanId> Selection::edges(bool sameBody) const { return bodyParts(ids_, Type::Edge, sameBody); }

// The two lists are limited separately, each to the body of its own first entry.
FacesAndEdges Selection::facesAndEdges(bool sameBody) const { return {faces(sameBody), edges(sameBody)}; }

FacesEdgesPlane Selection::facesEdgesPlane() const {
    FacesEdgesPlane result{faces(false), edges(false), ZephanId{}, nullptr};
    // Uses the construction query, so a selected planar face shows up among the faces and never as
    // the plane.
    if (auto plane = constructionPlane()) {
        result.planeId = plane->id;
        result.workplane = plane->workplane;
    }
    return result;
}

bool Selection::matchesFilter(uint16_t flags) const {
    std::map<uint16_t, int> countByFlag;
    const bool edgesAreAxes = SelectionFilter(flags).takesEdgesAsAxes();
    for (auto const& id : ids_) {
        uint16_t flag = 0;
        switch (Type(id.type)) {
        case Type::Contour: flag = SelectionFilter::Contour; break;
        case Type::Axis: flag = SelectionFilter::Axis; break;
        case Type::Face: flag = SelectionFilter::Face; break;
        // Edges counted as axes share one tally with the real axes. For a tool that takes axes but
        // no edges, one axis plus one body edge makes two, and that no longer matches.
        case Type::Edge: flag = edgesAreAxes ? SelectionFilter::Axis : SelectionFilter::Edge; break;
        case Type::SketchGeometry: flag = SelectionFilter::SketchCurve; break;
        case Type::Body: flag = SelectionFilter::Body; break;
        case Type::Plane:
        case Type::OriginPlane: flag = SelectionFilter::Plane; break;
        case Type::Mesh: flag = SelectionFilter::Mesh; break;
        case Type::MeshFacet: flag = SelectionFilter::MeshFacet; break;
        default: break;
        }
        // Kinds without a flag are not counted, so they neither help nor hinder a match.
        if (flag) ++countByFlag[flag];
    }
    const bool multiple = flags & SelectionFilter::Multiple;
    for (auto const& [flag, count] : countByFlag) {
        // Kinds the tool does not ask for are passed over rather than refused: one contour
        // together with a body still suits a tool that wants a contour.
        if (!(flags & flag)) continue;
        if (flag == SelectionFilter::Axis) {
            // An axis has to be unique even for tools that accept several entities. With Multiple,
            // Contour and Axis set, three contours match but two axes alone do not.
            if (count == 1) return true;
        } else if (count == 1 || multiple) {
            return true;
        }
    }
    return false;
}

}  // namespace zp
