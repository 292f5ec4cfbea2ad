// Booleans of a target with tool bodies and the union of bodies, carrying identity
// through OCCT's history.
#include "kernel/bodyops.h"
#include "kernel/call.h"
#include "kernel/units.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>

#include <memory>

using namespace mk;

namespace {

// The boolean's result and history; a null shape when OCCT failed.
struct BooleanRun {
    TopoDS_Shape shape;
    Handle(BRepTools_History) history;
};

BooleanRun runBoolean(int function, const RecordPtr& target, const std::vector<RecordPtr>& tools, double fuzzy) {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    switch (function) {
    case pkx::token::boolean_unite: op = std::make_unique<BRepAlgoAPI_Fuse>(); break;
    case pkx::token::boolean_subtract: op = std::make_unique<BRepAlgoAPI_Cut>(); break;
    default: op = std::make_unique<BRepAlgoAPI_Common>(); break;
    }
    TopTools_ListOfShape arguments, toolShapes;
    arguments.Append(target->topo->shape);
    for (const RecordPtr& tool : tools) toolShapes.Append(tool->topo->shape);
    op->SetArguments(arguments);
    op->SetTools(toolShapes);
    if (fuzzy > 0) op->SetFuzzyValue(fuzzy);
    // The arguments are shared with the bodies of earlier marks: OCCT must copy a
    // sub-shape whose tolerance it grows instead of changing it in place.
    op->SetNonDestructive(Standard_True);
    // Serial: on a 500-face plate the parallel run was a fifth slower.
    op->SetRunParallel(Standard_False);
    op->Build();
    if (!op->IsDone() || op->HasErrors()) return {};
    return {op->Shape(), op->History()};
}

bool usable(const BooleanRun& run, const std::vector<RecordPtr>& inputs) {
    if (run.shape.IsNull() || run.history.IsNull()) return false;
    if (lumpsOf(run.shape).empty()) return false;  // nothing left, as of disjoint bodies intersected
    return changedFacesValid(run.shape, inputs, *run.history);
}

// Runs the boolean, once more with the fuzzy value when the exact run gives no valid
// result, and publishes the lumps. Returns their tags.
std::vector<int> combine(int function, int targetTag, int n, const int* toolTags, double fuzzy) {
    RecordPtr target = liveBody(targetTag, "target", 1);
    std::vector<RecordPtr> tools = liveBodies(n, toolTags, "tools", 3, targetTag);
    if (tools.empty()) fail(pkx::err::bad_argument, "tools", 3);
    std::vector<RecordPtr> inputs{target};
    inputs.insert(inputs.end(), tools.begin(), tools.end());
    // Each result is checked once: the check of a plate with hundreds of new holes
    // costs a tenth of the boolean itself.
    BooleanRun run = runBoolean(function, target, tools, 0);
    bool ok = usable(run, inputs);
    if (!ok && fuzzy > 0) {
        run = runBoolean(function, target, tools, units::lengthIn(fuzzy));
        ok = usable(run, inputs);
    }
    if (!ok) fail(pkx::err::modelling_failure, "target", 1, targetTag);
    return publishTransferred(TagTransfer(inputs).transfer(run.shape, *run.history));
}

}  // namespace

int PK_BODY_boolean_2(int target, int n_tools, const int* tools, const pkx::BooleanOptions* options,
                      pkx::TrackResults* tracking, pkx::BooleanResults* results) {
    if (results) *results = pkx::BooleanResults{};
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_BODY_boolean_2", [&] {
        if (!results) fail(pkx::err::bad_argument, "results", 6);
        const pkx::BooleanOptions defaults;
        const pkx::BooleanOptions& o = options ? *options : defaults;
        if (o.function != pkx::token::boolean_unite && o.function != pkx::token::boolean_subtract &&
            o.function != pkx::token::boolean_intersect)
            fail(pkx::err::bad_option, "options", 4);
        std::vector<int> bodies = combine(o.function, target, n_tools, tools, o.tolerance48);
        OutArrays arrays;
        results->bodies = arrays.add(bodies);
        results->n_bodies = int(bodies.size());
        arrays.keep();
    });
}

int PK_boolean_r_f(pkx::BooleanResults* results) {
    return fenced(
        "PK_boolean_r_f",
        [&] {
            if (!results) return;
            Session::get().release(results->bodies);
            *results = pkx::BooleanResults{};
        },
        Needs::nothing);
}

int PK_TOPOL_track_r_f(pkx::TrackResults* tracking) { return PK_ENTITY_track_r_f(tracking); }

int PK_TOPOL_local_r_f(PK_TOPOL_local_r_t* result) {
    return fenced(
        "PK_TOPOL_local_r_f",
        [&] {
            if (!result) return;
            Session::get().release(result->entities);
            *result = PK_TOPOL_local_r_t{};
        },
        Needs::nothing);
}

int PK_BODY_unite_bodies(int target, int n_tools, const int* tools, int* n_bodies, int** bodies) {
    if (n_bodies) *n_bodies = 0;
    if (bodies) *bodies = nullptr;
    return fenced("PK_BODY_unite_bodies", [&] {
        if (!n_bodies || !bodies) fail(pkx::err::bad_argument, "bodies", 4);
        std::vector<int> made = combine(pkx::token::boolean_unite, target, n_tools, tools, 0);
        OutArrays arrays;
        *bodies = arrays.add(made);
        *n_bodies = int(made.size());
        arrays.keep();
    });
}
