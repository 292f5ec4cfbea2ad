// Removal of redundant topology: faces on one surface and edges on one curve are
// merged; the oldest tag of a merged group survives with its attributes.
#include "kernel/bodyops.h"
#include "kernel/call.h"
#include "kernel/redundantcandidates.h"

#include <ShapeUpgrade_UnifySameDomain.hxx>

using namespace mk;

int PK_TOPOL_delete_redundant_2(int topol, const pkx::DeleteRedundantOptions*, pkx::TrackResults* tracking) {
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_TOPOL_delete_redundant_2", [&] {
        auto found = Session::get().resolve(topol);
        if (!found) fail(pkx::err::not_a_tag, "topol", 1, topol);
        if (!found->top || !found->top->topo) fail(pkx::err::wrong_class, "topol", 1, topol);
        RecordPtr body = found->top;
        // The full merge costs tens of milliseconds on a body of hundreds of faces,
        // after every preview boolean; most bodies have nothing to merge.
        if (!mayHaveRedundantTopology(body->topo->shape)) return;
        ShapeUpgrade_UnifySameDomain unify(body->topo->shape, Standard_True, Standard_True, Standard_False);
        unify.Build();
        const Handle(BRepTools_History) history = unify.History();
        // Nothing merged: the body stays as it is, triangulations and all.
        if (history.IsNull() || (!history->HasModified() && !history->HasRemoved())) return;
        const TopoDS_Shape result = unify.Shape();
        // Faces the merge left as they were were valid before it: only the merged ones
        // are checked, which on a pocketed plate of hundreds of faces is a few of them.
        if (lumpsOf(result).size() != 1 || !changedFacesValid(result, {body}, *history))
            fail(pkx::err::check_failure, "topol", 1, topol);
        publishTransferred(TagTransfer({body}).transfer(result, *history));
    });
}
