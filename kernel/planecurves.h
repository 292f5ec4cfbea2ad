// Edges on plane faces carry their curve in the plane's parameters. OCCT computes a
// missing one again at every ask, and a boolean that must leave its arguments as they
// are asks thousands of times on a face with hundreds of holes.
#pragma once

#include "kernel/records.h"

#include <BRep_ListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>

#include <vector>

namespace mk {

// Stores the missing plane curves of the body's edges, once per topology.
void storePlaneCurves(const BodyTopology& topo);
// The same for a shape not yet published, so that checking and measuring it read the
// curves instead of projecting them again and again.
void storePlaneCurves(const TopoDS_Shape& shape);

// The same for a body just read from a stream that left them out. Lines and circles
// get theirs made directly in the plane's frame, the projection's own result without
// its adaptors, which cost more than writing and reading the curves.
void storeReceivedPlaneCurves(const BodyTopology& topo);

// Takes the plane curves off the body's edges while it lives and puts them back as
// they were: a stream written meanwhile leaves them out, since writing and reading
// them costs more than making them again for the received body. Only curves that
// the computation gives again are taken: the edge has its 3D curve, the same
// parameters and the same range on the plane.
class PlaneCurvesSetAside {
public:
    explicit PlaneCurvesSetAside(const BodyTopology& topo);
    ~PlaneCurvesSetAside();
    PlaneCurvesSetAside(const PlaneCurvesSetAside&) = delete;
    PlaneCurvesSetAside& operator=(const PlaneCurvesSetAside&) = delete;

private:
    // The lists' own nodes are unlinked and linked back, none made or freed: a node
    // apiece from the heap and back was about half of what setting aside cost.
    struct Taken {
        BRep_TEdge* edge;  // held by the topology, which outlives this
        size_t first, count;  // the edge's nodes as they were, in nodes_
    };
    std::vector<Taken> taken_;
    std::vector<NCollection_ListNode*> nodes_;
};

}  // namespace mk
