// The engine's current selection: an ordered list of ids, reported to the user
// interface on every change, and the queries that turn it into the inputs of
// the modelling operations. Queries take the document lock themselves.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/selectionresults.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zp {

class SketchElement;

class Selection {
public:
    struct Axis {
        double3 origin;
        double3 direction;  // unit
        ZephanId id;        // the entry that gave the axis
    };
    struct Plane {
        std::shared_ptr<Workplane> workplane;
        ZephanId id;
    };
    struct PlaneAndAxis {
        std::shared_ptr<Workplane> workplane;
        Axis axis;  // origin and direction only
    };

    const std::vector<ZephanId>& ids() const { return ids_; }
    bool empty() const { return ids_.empty(); }
    bool contains(ZephanId id) const;

    // --- changes (the caller must not hold the document lock) ---------------------
    // Empties the list and tells the user interface.
    void clear();
    // With extend the id is toggled in the list, else the list becomes that id.
    void select(ZephanId id, bool extend);
    // A click in the element list: bit 0 of the modifiers (shift) extends.
    void selectFromList(ZephanId id, uint16_t modifiers);
    // Adds or removes ids without telling anyone; notifyChange reports afterwards.
    void append(ZephanId id);
    void remove(ZephanId id);
    // Counts, selected ids and the measurement of one or two entities.
    void notifyChange();
    void sendGeometryInfo();

    // --- queries ------------------------------------------------------------------
    std::shared_ptr<SketchElement> singleSketchElement() const;
    std::vector<ZephanId> bodyAndMeshElementIds() const;
    std::shared_ptr<Axis> axis() const;
    std::shared_ptr<Plane> plane() const;
    std::shared_ptr<Plane> constructionPlane() const;
    std::shared_ptr<PlaneAndAxis> planeAndAxis() const;
    std::shared_ptr<ContourAndWorkplane> contourAndWorkplane() const;
    std::shared_ptr<ContourAndWorkplanes> contourAndWorkplanes() const;
    std::shared_ptr<ContourElementsAndWorkplane> contourElementsAndWorkplane() const;
    std::shared_ptr<ContourAxisAndWorkplane> contourAxisAndWorkplane() const;
    std::vector<ZephanId> sketchGeometryIds() const;
    std::vector<ZephanId> faces(bool sameBody) const;
    std::vector<ZephanId> edges(bool sameBody) const;
    FacesAndEdges facesAndEdges(bool sameBody) const;
    FacesEdgesPlane facesEdgesPlane() const;
    // Whether the selection suits a tool with these filter flags.
    bool matchesFilter(uint16_t flags) const;

private:
    std::vector<ZephanId> ids_;
};

}  // namespace zp
