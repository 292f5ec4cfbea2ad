// Extrude and revolve of sketch contours into tool solids, and the loop that
// combines the tools with each target by the boolean mode and the clash test.
#include "engine/parasolid/parasolidextrude.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/localstatus.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidredundant.h"
#include "engine/parasolid/parasolidsheets.h"
#include "engine/parasolid/parasolidsweep.h"
#include "kernel/pk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace zp::parasolid {

namespace {

// Also the lower limit for the revolve angle and for the length of the revolve axis.
constexpr double smallestDistance = 1e-8;
constexpr double smallestDraft = 1e-11;

bool live(int tag) {
    bool is = false;
    return tag != 0 && PK_ENTITY_is(tag, &is) == 0 && is;
}

// A zero or dead tag is passed over, so failure paths can call this without knowing how far the
// kernel got.
void deleteBody(int body) {
    if (live(body) && PK_ENTITY_delete(1, &body) != 0) logError(__FILE__, __LINE__);
}

bool translate(int body, double3 by) {
    const double vector[3] = {by.x, by.y, by.z};
    int transf = 0;
    if (PK_TRANSF_create_translation(vector, &transf) != 0) return false;
    ScopeGuard dropTransf([&] { PK_ENTITY_delete(1, &transf); });
    pkx::BodyTransformOptions options;
    return PK_BODY_transform_2(body, transf, 1e-8, &options) == 0;
}

void print(std::string const& line) {
    ::zp::logLine(::zp::LogLayer::kernel, line);
}

// Drafts the lateral faces about their edges on the sketch plane; the direction is the
// reversed normal, so the angle's sign follows the side the solid lies on.
bool draftLateralFaces(SweptFaces const& swept, double3 normal, double distance, double draft) {
    // The list runs parallel to the lateral faces: refs[i] is the hinge of lateral[i], or 0 where
    // none was found.
    const std::vector<int> refs = taperReferenceEdges(swept.lateral, swept.base);
    const double direction[3] = {-normal.x, -normal.y, -normal.z};
    // The direction is the same for both signs of the distance, so the angle has to flip: a draft
    // of 0.1 becomes -0.1 for distance 5 and stays 0.1 for distance -5.
    const double angle = distance > 0 ? -draft : draft;
    pkx::TaperOptions options;
    pkx::TrackResults tracking;
    PK_TOPOL_local_r_t local;
    ScopeGuard release([&] {
        PK_TOPOL_track_r_f(&tracking);
        PK_TOPOL_local_r_f(&local);
    });
    const int code = PK_FACE_taper(int(swept.lateral.size()), swept.lateral.data(), refs.data(), direction, angle,
                                   1e-8, &options, &tracking, &local);
    // The call can return 0 and still report a local failure in its status, so both must be good.
    // On failure the entities listed there are logged before the guard frees them.
    if (code == 0 && local.status == PK_local_status_ok_c) return true;
    print(fmt::format("taper status {}", localStatusName(local.status)));
    for (int i = 0; i < local.n_entities; ++i) {
        int entityClass = 0;
        PK_ENTITY_ask_class(local.entities[i], &entityClass);
        print(fmt::format("taper error entity {}, class {}", local.entities[i], entityClass));
    }
    logError(__FILE__, __LINE__);
    return false;
}

// The solid united with its mirror image in the workplane; empty when the two halves
// do not make one body.
std::optional<int> extrudeSymmetric(int solid, Workplane const& plane) {
    const double origin[3] = {plane.origin.x, plane.origin.y, plane.origin.z};
    const double normal[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
    int transf = 0;
    if (PK_TRANSF_create_reflection(origin, normal, &transf) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    ScopeGuard dropTransf([&] { PK_ENTITY_delete(1, &transf); });
    int copy = 0;
    pkx::BodyTransformOptions options;
    // The copy must exist before it can be reflected. If copying fails the tag is still 0, which
    // deleteBody ignores.
    if (PK_ENTITY_copy(solid, &copy) != 0 || PK_BODY_transform_2(copy, transf, 1e-8, &options) != 0) {
        logError(__FILE__, __LINE__);
        deleteBody(copy);
        return std::nullopt;
    }
    int n = 0;
    int* bodies = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(bodies); });
    // On success the solid and its mirrored copy go into the result. On failure just the copy is
    // removed here; the solid is left to makeSweepBody.
    if (PK_BODY_unite_bodies(solid, 1, &copy, &n, &bodies) != 0) {
        logError(__FILE__, __LINE__);
        deleteBody(copy);
        return std::nullopt;
    }
    if (n != 1) {
        // Several bodies mean the halves do not join. All of them are deleted, and the caller's
        // own deleteBody on the solid then finds a dead tag and does nothing.
        for (int i = 0; i < n; ++i) deleteBody(bodies[i]);
        return std::nullopt;
    }
    return bodies[0];
}

// The solids united into as few bodies as touch each other, redundant topology merged.
std::vector<int> uniteAll(std::vector<int> solids) {
    if (solids.size() > 1) {
        int n = 0;
        int* bodies = nullptr;
        // The first solid is the target and the rest are its tools: for {11, 12, 13} the call gets
        // 11, a count of 2 and a pointer to 12.
        if (PK_BODY_unite_bodies(solids[0], int(solids.size() - 1), solids.data() + 1, &n, &bodies) == 0) {
            // The tags are copied out of the kernel's array before it is freed below.
            solids.assign(bodies, bodies + n);
        } else {
            // Every solid stays its own body rather than being left in the partition unlisted.
            logError(__FILE__, __LINE__);
        }
        PK_MEMORY_free(bodies);
    }
    // Every new body starts in the default body colour of the settings.
    const float3 colour = Engine::shared().configuration.bodyDefaultColor.xyz();
    // This runs for a single solid too, which skips the uniting above.
    for (int body : solids) {
        deleteRedundantTopology(body);
        setBodyColorAttributes(body, colour);
    }
    return solids;
}

// The same plane for every contour.
Workplanes samePlane(std::vector<Contour> const& contours, std::shared_ptr<Workplane> const& workplane) {
    // A null workplane gives a list of nulls; the build loops skip each of them, so no solid
    // results.
    return Workplanes(contours.size(), workplane);
}

enum class Action { none, unite, subtract, intersect, failure };

// An explicit mode decides by itself and the clash type is ignored. Automatic mode leaves the
// switch and reads the clash: a tool that merely touches the target is added, and one that
// overlaps it on the boundary is cut away.
Action actionFor(BooleanMode mode, int firstClashType) {
    switch (mode) {
        case BooleanMode::unite: return Action::unite;
        case BooleanMode::subtract: return Action::subtract;
        case BooleanMode::intersect: return Action::intersect;
        case BooleanMode::none: return Action::none;
        case BooleanMode::automatic: break;
    }
    switch (firstClashType) {
        case pkx::clash::abut: return Action::unite;
        case pkx::clash::overlap_on_boundary: return Action::subtract;
        // In automatic mode these clashes name no clear operation, and combineWithTargets ends
        // with an error on them.
        case pkx::clash::tool_inside:
        case pkx::clash::target_inside:
        case pkx::clash::coincident:
        case pkx::clash::overlap: return Action::failure;
        default: return Action::none;
    }
}

int functionOf(Action action) {
    switch (action) {
        case Action::subtract: return pkx::token::boolean_subtract;
        case Action::intersect: return pkx::token::boolean_intersect;
        // Just unite arrives here from combineWithTargets, which deals with none and failure
        // before asking for a function.
        default: return pkx::token::boolean_unite;
    }
}

// The tools clashing with the target, in tool order, and the first record's type.
std::pair<std::vector<int>, int> clashingTools(int target, std::vector<int> const& tools) {
    // This vector hides the function of the same name, hence the qualified call in the loop. Dead
    // tools, such as those an earlier unite consumed, are left out of the kernel call.
    std::vector<int> live;
    for (int tool : tools)
        if (parasolid::live(tool)) live.push_back(tool);
    if (live.empty()) return {};
    pkx::ClashOptions options;
    int n = 0;
    pkx::Clash* clashes = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(clashes); });
    // A failed clash test is logged and reads as no clash, so combineWithTargets leaves that
    // target as it is.
    if (PK_TOPOL_clash(target, int(live.size()), live.data(), nullptr, &options, &n, &clashes) != 0) {
        logError(__FILE__, __LINE__);
        return {};
    }
    std::set<int> hit;
    // The record's index counts within the filtered list, not the caller's. With live tools {30,
    // 12, 25} and records for indices 2, 0 and 2, the set holds 25 and 30, and the loop below
    // restores tool order as {30, 25}.
    for (int i = 0; i < n; ++i) hit.insert(live[size_t(clashes[i].tool_index)]);
    std::vector<int> clashing;
    for (int tool : live)
        if (hit.count(tool)) clashing.push_back(tool);
    return {clashing, n > 0 ? clashes[0].type : 0};
}

}  // namespace

// Finds for each lateral face the edge it turns about, by counting uses: an edge shared by two
// lateral faces is counted twice and drops out, which leaves edges that belong to one lateral face
// and are not among the base entities.
std::vector<int> taperReferenceEdges(std::vector<int> const& lateralFaces, std::vector<int> const& baseEntities) {
    struct Use {
        int face = 0;
        int count = 0;
    };
    std::map<int, Use> uses;  // by edge tag, ascending
    // Starting at 1 means one use by a lateral face lifts a base edge to 2 and rules it out. With
    // base {8, 9}, face 40 on edges {5, 7, 9} and face 41 on {6, 7, 8}, edges 7, 8 and 9 reach 2,
    // so 40 hinges on 5 and 41 on 6.
    for (int base : baseEntities) uses[base] = Use{0, 1};
    for (int face : lateralFaces) {
        int n = 0;
        int* edges = nullptr;
        ScopeGuard release([&] { PK_MEMORY_free(edges); });
        if (PK_FACE_ask_edges(face, &n, &edges) != 0) {
            logError(__FILE__, __LINE__);
            // A face whose edges cannot be read adds no uses and therefore gets reference 0 below.
            continue;
        }
        for (int i = 0; i < n; ++i) {
            Use& use = uses[edges[i]];
            use.face = face;
            ++use.count;
        }
    }
    // One edge per face, so the list stays aligned with the faces: a face round a closed
    // profile curve also owns its seam, newer than the profile edge it hinges on.
    std::vector<int> references;
    for (int face : lateralFaces) {
        // The map is ordered by tag, so the oldest candidate wins: with profile edge 12 and seam
        // 31 both counted once for the face, 12 is taken.
        auto hinge = std::find_if(uses.begin(), uses.end(), [&](auto const& entry) {
            return entry.second.face == face && entry.second.count == 1;
        });
        // The 0 fills the place of a face without a hinge; leaving it out would shift the later
        // references onto the wrong faces.
        references.push_back(hinge == uses.end() ? 0 : hinge->first);
    }
    return references;
}

// Takes over the sheet: it is swept in place into the solid, or deleted when a step fails, so
// callers must not use or delete it after an empty answer. The workplane must not be null.
std::optional<int> makeSweepBody(int sheet, std::shared_ptr<Workplane> const& workplane, double distance,
                                 double draft, bool symmetric) {
    const double3 normal = workplane->normal;
    const bool drafted = std::abs(draft) > smallestDraft;
    // Undrafted and symmetric: the sheet moves back by the distance and sweeps twice as far.
    const bool shifted = symmetric && !drafted;
    if (shifted && !translate(sheet, normal * -distance)) {
        logError(__FILE__, __LINE__);
        deleteBody(sheet);
        return std::nullopt;
    }
    std::optional<SweptFaces> swept = sweepBody(sheet, normal * (shifted ? 2 * distance : distance), true);
    // The taper is tried only after a successful sweep, since it needs the lateral faces and base
    // entities the sweep reports.
    if (!swept || (drafted && !draftLateralFaces(*swept, normal, distance, draft))) {
        deleteBody(sheet);
        return std::nullopt;
    }
    // The shifted sweep already covers both sides, so mirroring is left for symmetric solids with
    // draft.
    if (!symmetric || shifted) return sheet;
    std::optional<int> whole = extrudeSymmetric(sheet, *workplane);
    if (!whole) deleteBody(sheet);
    return whole;
}

std::optional<int> extrudeContour(Contour const& contour, std::shared_ptr<Workplane> const& workplane,
                                  bool symmetric, double distance, double draft) {
    std::optional<int> sheet = makeSheetBodyFromContour(contour, workplane);
    // Without a sheet there is nothing to clean up; from the next line on makeSweepBody owns it.
    if (!sheet) return std::nullopt;
    return makeSweepBody(*sheet, workplane, distance, draft, symmetric);
}

std::vector<int> buildBodiesForExtrude(std::vector<Contour> const& contours, Workplanes const& workplanes,
                                       double distance, double draft, bool symmetric) {
    // The size is tested without its sign, so a negative distance is valid and extrudes against
    // the normal.
    if (std::abs(distance) < smallestDistance) return {};
    std::vector<int> solids;
    // Contours and workplanes pair up by index, and the shorter list ends the loop. A contour that
    // fails is dropped while the others go on, so the result can hold fewer solids than there are
    // contours.
    for (size_t i = 0; i < contours.size() && i < workplanes.size(); ++i) {
        if (!workplanes[i]) continue;
        if (std::optional<int> solid = extrudeContour(contours[i], workplanes[i], symmetric, distance, draft))
            solids.push_back(*solid);
    }
    return uniteAll(std::move(solids));
}

std::vector<int> buildBodiesForExtrude(std::vector<Contour> const& contours,
                                       std::shared_ptr<Workplane> const& workplane, double distance, double draft,
                                       bool symmetric) {
    return buildBodiesForExtrude(contours, samePlane(contours, workplane), distance, draft, symmetric);
}

std::vector<int> buildBodiesForRevolve(std::vector<Contour> const& contours, Workplanes const& workplanes,
                                       double3 axisOrigin, double3 axisDirection, double angle) {
    // The length test also protects the normalisation below from an axis of zero length.
    if (std::abs(angle) < smallestDistance || length(axisDirection) < smallestDistance) return {};
    const double3 direction = normalize(axisDirection);
    std::vector<int> solids;
    for (size_t i = 0; i < contours.size() && i < workplanes.size(); ++i) {
        if (!workplanes[i]) continue;
        std::optional<int> sheet = makeSheetBodyFromContour(contours[i], workplanes[i]);
        if (!sheet) continue;
        // Spinning turns the sheet into the solid under the same tag, so the sheet's tag is what
        // gets listed. When it fails the sheet is deleted, so it does not linger in the partition.
        if (spinBody(*sheet, axisOrigin, direction, angle, true)) {
            solids.push_back(*sheet);
            continue;
        }
        logError(__FILE__, __LINE__);
        deleteBody(*sheet);
    }
    return uniteAll(std::move(solids));
}

std::vector<int> buildBodiesForRevolve(std::vector<Contour> const& contours,
                                       std::shared_ptr<Workplane> const& workplane, double3 axisOrigin,
                                       double3 axisDirection, double angle) {
    return buildBodiesForRevolve(contours, samePlane(contours, workplane), axisOrigin, axisDirection, angle);
}

// Works through the targets in order and sorts the bodies into changed targets and new ones. The
// tools are consumed: they are united into a target, deleted after serving as a cutter, or handed
// back as new elements.
BooleanOperationResult combineWithTargets(std::vector<int> const& toolBodies, BooleanMode mode,
                                          BodyElementList const& targets) {
    BooleanOperationResult result;
    std::vector<int> tools = toolBodies;
    std::set<int> spentTools;  // cut from or intersected with a target: deleted at the end
    std::vector<int> unitedTargets;
    // With mode none or no target list the loop is skipped, and the live tools become new bodies
    // at the end.
    if (mode != BooleanMode::none && targets) {
        for (auto const& target : *targets) {
            if (!target || !live(target->bodyTag)) continue;
            // Targets already united with a tool take part as tools of a later unite, so
            // one tool touching two targets makes one body.
            std::vector<int> candidates = tools;
            candidates.insert(candidates.end(), unitedTargets.begin(), unitedTargets.end());
            auto [clashing, firstType] = clashingTools(target->bodyTag, candidates);
            if (clashing.empty()) continue;
            // One action covers all tools that clash with this target, chosen in automatic mode
            // from the first clash record.
            const Action action = actionFor(mode, firstType);
            auto isUnitedTarget = [&](int body) {
                return std::find(unitedTargets.begin(), unitedTargets.end(), body) != unitedTargets.end();
            };
            // A united target is a document body, not a cutter. Left in the list, it would be
            // copied as an operand, recorded as spent and deleted at the end.
            if (action != Action::unite) std::erase_if(clashing, isUnitedTarget);
            // This comes before the failure test, so a clash with nothing but united targets does
            // not end the operation with an error.
            if (clashing.empty()) continue;
            if (action == Action::failure) {
                result.error = Localization::localized("Modelling operation impossible");
                // Nothing is rolled back here: changes to earlier targets and the remaining tools
                // stay in the kernel, and the error text tells the caller so.
                return result;
            }
            // The tools stay untouched and are offered to the next target.
            if (action == Action::none) continue;
            // Unite consumes the tools; subtract and intersect work on copies so a tool
            // can reach every target it clashes with.
            std::vector<int> operands;
            for (int tool : clashing) {
                if (action == Action::unite) {
                    operands.push_back(tool);
                    continue;
                }
                int copy = 0;
                if (PK_ENTITY_copy(tool, &copy) != 0) {
                    logError(__FILE__, __LINE__);
                    continue;
                }
                operands.push_back(copy);
                // The original is needed for further copies while targets remain, so it is just
                // noted here; the set keeps it once however many targets it meets.
                spentTools.insert(tool);
            }
            pkx::BooleanOptions options;
            options.function = functionOf(action);
            pkx::BooleanResults booleanResults;
            ScopeGuard release([&] { PK_boolean_r_f(&booleanResults); });
            if (PK_BODY_boolean_2(target->bodyTag, int(operands.size()), operands.data(), &options, nullptr,
                                  &booleanResults) != 0) {
                logError(__FILE__, __LINE__);
                result.error = Localization::localized("Modelling operation impossible");
                return result;
            }
            // Say tool 9 touches targets 3 and 4. Target 3 absorbs 9 and joins the united targets;
            // target 4 then clashes with 3 and absorbs it. Body 3 is now dead, so it leaves both
            // lists and 4 alone remains as modified.
            if (action == Action::unite) {
                // A target consumed here now lives on in this one.
                std::erase_if(result.modifiedBodies, [&](auto const& e) { return !live(e->bodyTag); });
                std::erase_if(unitedTargets, [&](int body) { return !live(body); });
                unitedTargets.push_back(target->bodyTag);
            }
            result.modifiedBodies.push_back(target);
            // A pocket or boss flush with a side leaves split faces on one surface.
            deleteRedundantTopology(target->bodyTag);
            for (int i = 0; i < booleanResults.n_bodies; ++i) {
                const int body = booleanResults.bodies[i];
                // The target keeps its tag through the operation and is already listed as
                // modified. Other bodies are pieces split off, as when a cut goes right through;
                // they take the target's colour.
                if (body == target->bodyTag) continue;
                deleteRedundantTopology(body);
                auto element = std::make_shared<ParasolidBodyElement>(body);
                element->setColor(target->color());
                // New elements start hidden, so the piece has to be shown explicitly.
                element->visibility = Element::Visible;
                result.newBodies.push_back(element);
            }
        }
    }
    // This waits until the last target is done, because each subtract or intersect copies from the
    // originals.
    for (int tool : spentTools) deleteBody(tool);
    for (int tool : tools) {
        // What remains are tools that met no target or whose action was none; tools consumed by a
        // unite are dead and drop out here.
        if (spentTools.count(tool) || !live(tool)) continue;
        auto element = std::make_shared<ParasolidBodyElement>(tool);
        element->visibility = Element::Visible;
        result.newBodies.push_back(element);
    }
    return result;
}

namespace {

BooleanOperationResult combineOrFail(std::vector<int> const& tools, BooleanMode mode, BodyElementList const& targets) {
    // Reached when there was something to build but no solid came out, which is an error for the
    // user, unlike the empty input the callers return on quietly.
    if (tools.empty()) {
        BooleanOperationResult failed;
        failed.error = Localization::localized("Modelling operation impossible");
        return failed;
    }
    return combineWithTargets(tools, mode, targets);
}

}  // namespace

BooleanOperationResult extrudeWithBoolean(std::vector<Contour> const& contours, Workplanes const& workplanes,
                                          BooleanMode mode, BodyElementList const& targets, bool symmetric,
                                          double distance, double draft) {
    // No contours or a near-zero distance means nothing to do: the result is empty and carries no
    // error.
    if (contours.empty() || std::abs(distance) < smallestDistance) return {};
    return combineOrFail(buildBodiesForExtrude(contours, workplanes, distance, draft, symmetric), mode, targets);
}

BooleanOperationResult extrudeWithBoolean(std::vector<Contour> const& contours,
                                          std::shared_ptr<Workplane> const& workplane, BooleanMode mode,
                                          BodyElementList const& targets, bool symmetric, double distance,
                                          double draft) {
    // A null workplane with otherwise valid input builds no solids and so ends in the error of
    // combineOrFail.
    return extrudeWithBoolean(contours, samePlane(contours, workplane), mode, targets, symmetric, distance, draft);
}

BooleanOperationResult revolveWithBoolean(std::vector<Contour> const& contours, Workplanes const& workplanes,
                                          double3 axisOrigin, double3 axisDirection, double angle, BooleanMode mode,
                                          BodyElementList const& targets) {
    // The axis length is not tested here: an axis that is too short yields no bodies from
    // buildBodiesForRevolve and comes back as an error, while a near-zero angle gives an empty
    // result without one.
    if (contours.empty() || std::abs(angle) < smallestDistance) return {};
    return combineOrFail(buildBodiesForRevolve(contours, workplanes, axisOrigin, axisDirection, angle), mode,
                         targets);
}

BooleanOperationResult revolveWithBoolean(std::vector<Contour> const& contours,
                                          std::shared_ptr<Workplane> const& workplane, double3 axisOrigin,
                                          double3 axisDirection, double angle, BooleanMode mode,
                                          BodyElementList const& targets) {
    return revolveWithBoolean(contours, samePlane(contours, workplane), axisOrigin, axisDirection, angle, mode,
                              targets);
}

}  // namespace zp::parasolid
