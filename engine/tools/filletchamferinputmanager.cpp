// Previews run body by body between returns to the start mark; the option states
// are asked afresh for every run, so a switched toggle shows at the next preview.
#include "engine/tools/filletchamferinputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/parasolid/parasolidfaceedits.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

// Finds the body's record or appends an empty one, so records stay in the order their bodies were
// first met. The reference points into the vector and dies with the next append that reallocates:
// use it at once.
template <class Record> Record& recordOf(std::vector<Record>& records, std::shared_ptr<ParasolidBodyElement> const& body) {
    auto found = std::find_if(records.begin(), records.end(), [&](Record const& r) { return r.body == body; });
    if (found != records.end()) return *found;
    records.push_back(Record{body, {}});
    return records.back();
}

// A linear search instead of a set, because the order of first appearance matters: it decides the
// anchor and the order of edges given to the kernel.
template <class T> void appendOnce(std::vector<T>& list, T const& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

FilletChamferInputManager::FilletChamferInputManager(InputMode inputMode)
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Face | SelectionFilter::Edge, false),
      mode(inputMode) {}

std::shared_ptr<InputManager> FilletChamferInputManager::create(InputMode mode) {
    auto tool = std::make_shared<FilletChamferInputManager>(mode);
    tool->startCommitFrame();
    return tool;
}

void FilletChamferInputManager::activate() {
    InputManagerWithSelection::activate();
    // A chamfer stops here and shows no toggles.
    if (!isFillet()) return;
    auto& bridge = *Engine::shared().bridge;
    bridge.showOptionsIcons({OptionIcon{Localization::localized("Follow and include tangent edges"),
                                        "modelling-follow-include-tangent-edges", kFollowTangentEdgesOptionId},
                             OptionIcon{Localization::localized("Setback corner type"), "modelling-setback-corner-type",
                                        kSetbackCornersOptionId}});
    // Tangent following starts switched on, so the first fillet preview already uses it unless the
    // user turns it off.
    bridge.setOptionIconActive(kFollowTangentEdgesOptionId, true);
}

void FilletChamferInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized(isFillet() ? "Fillet" : "Chamfer"),
                                          Localization::localized("select edges or faces to modify"));
}

// Neither redraws nor clears the input panel; commit and cancel, which call it, change the display
// themselves afterwards.
void FilletChamferInputManager::removeHandle() {
    clearManipulators();
    arrow.reset();
}

void FilletChamferInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    const auto faces = engine.selection->faces(false);
    const auto edges = engine.selection->edges(false);
    edgeTargets.clear();
    blendTargets.clear();
    // Forgetting the last value matters: the same size entered for the new selection would
    // otherwise be taken for an echo and run no preview.
    lastPreviewed.reset();
    if (faces.empty() && edges.empty()) {
        if (arrow) {
            clearManipulators();
            updateTemporaryDrawables();
            engine.bridge->showInputPanel(InputPanel{});
            arrow.reset();
        }
        return;
    }
    setAlwaysExtend(true);
    editingBlends = false;
    ZephanId anchor;
    // Existing blends are tried first, and only for a fillet. If a chain is found, any edges
    // selected beside it are ignored; otherwise the faces stand for their edges.
    if (!(isFillet() && !faces.empty() && collectBlendChains(faces, anchor))) {
        editingBlends = false;
        collectEdges(faces, edges, anchor);
    }
    if ((edgeTargets.empty() && blendTargets.empty()) || !commitFrame) return;
    // The placement is settled before anything is shown, so a selection with no usable anchor
    // leaves the present display and handle as they are.
    auto placement = handlePlacement(anchor);
    if (!placement) return;
    showBodiesAsTheyStand();
    placeHandle(*placement);
}

// Looks for blend faces among the picked faces and widens them to whole chains. True means a chain
// was found, even if none of its faces could be tied to a body; the caller then does not fall back
// to edges.
bool FilletChamferInputManager::collectBlendChains(std::vector<ZephanId> const& faces, ZephanId& anchor) {
    auto& engine = Engine::shared();
    if (!engine.database) return false;
    // The faces by element, elements in the order of their first face.
    std::vector<std::pair<uint32_t, std::vector<ZephanId>>> groups;
    for (auto const& face : faces) {
        auto found = std::find_if(groups.begin(), groups.end(), [&](auto const& g) { return g.first == face.elementId; });
        if (found == groups.end()) groups.push_back({face.elementId, {face}});
        else appendOnce(found->second, face);
    }
    bool found = false;
    std::vector<ZephanId> chainIds;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        KernelHold hold;
        for (auto const& [elementId, group] : groups) {
            std::vector<int> blendFaces;
            ZephanId first;
            for (auto const& face : group) {
                // Plain faces picked together with blend faces are passed over and add no edges of
                // their own.
                if (!parasolid::isBlendFace(int(face.topologyId))) continue;
                if (blendFaces.empty()) first = face;
                blendFaces.push_back(int(face.topologyId));
            }
            if (blendFaces.empty()) continue;
            // From here on a click that no handle takes commits the tool.
            clickCommits = true;
            hoverSuspended = true;
            auto chain = parasolid::findBlendFacesChains(blendFaces);
            if (!chain) continue;
            // Anchor and radius are overwritten by each chain found, so the last one counts: with
            // radii 2 and 5 on two elements in that order, the handle stands on the second and
            // shows 5.
            anchor = first;
            found = true;
            blendRadius = chain->radius;
            for (int tag : chain->faces) {
                const ZephanId id(ZephanId::Type::Face, elementId, uint32_t(tag));
                // The chain comes back as bare tags, so each face is checked against the body that
                // the element id leads to before it becomes a target.
                auto body = document->findParasolidElementById(id);
                if (!body || !parasolid::isFaceOfBody(tag, body->bodyTag)) continue;
                appendOnce(recordOf(blendTargets, body).faces, id);
                appendOnce(chainIds, id);
            }
        }
    });
    // The whole chain is painted as selected; the selection itself keeps the picked faces.
    if (!chainIds.empty()) engine.bridge->selectElements(chainIds);
    if (!found) return false;
    editingBlends = true;
    // A chain whose faces belong to no element leaves nothing to edit.
    if (blendTargets.empty()) anchor = ZephanId{};
    // Choosing a chain is not yet a change: until a radius has been previewed, commit ends as a
    // cancel.
    blendRadiusPreviewed = false;
    return true;
}

// Turns faces into their edges, adds the picked edges and sorts the result by body.
void FilletChamferInputManager::collectEdges(std::vector<ZephanId> const& faces, std::vector<ZephanId> const& edges,
                                             ZephanId& anchor) {
    auto& engine = Engine::shared();
    std::vector<ZephanId> ids;
    {
        KernelHold hold;
        // Face edges go in first and duplicates are dropped: a four-sided face picked with one of
        // its own edges gives four ids, not five.
        for (auto const& face : faces)
            for (int edge : parasolid::faceEdges(int(face.topologyId)))
                appendOnce(ids, ZephanId(ZephanId::Type::Edge, face.elementId, uint32_t(edge)));
    }
    for (auto const& edge : edges) appendOnce(ids, edge);
    engine.bridge->selectElements(ids);
    if (!engine.database) return;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        KernelHold hold;
        for (auto const& id : ids) {
            auto body = document->findParasolidElementById(id);
            if (!body || !parasolid::isEdgeOfBody(int(id.topologyId), body->bodyTag)) continue;
            // The first edge that really belongs to a body carries the handle. As face edges lead
            // the list, an edge of a picked face comes before an edge picked by itself.
            if (anchor.isZero()) anchor = id;
            recordOf(edgeTargets, body).edges.push_back(id);
        }
    });
}

// Finds the anchor's body among the targets and returns a point on it with a unit direction, or
// nothing when the anchor is unset, its body is no target or the kernel query gives no result.
std::optional<std::pair<double3, double3>> FilletChamferInputManager::handlePlacement(ZephanId anchor) const {
    if (anchor.isZero()) return std::nullopt;
    std::shared_ptr<ParasolidBodyElement> body;
    for (auto const& t : edgeTargets)
        if (t.body->zephanId.elementId == anchor.elementId) body = t.body;
    for (auto const& t : blendTargets)
        if (t.body->zephanId.elementId == anchor.elementId) body = t.body;
    if (!body) return std::nullopt;
    KernelHold hold;
    // A blend face is anchored at a point inside it, an edge at its midpoint; editingBlends must
    // therefore agree with the kind of anchor passed in.
    auto placement = editingBlends ? body->faceInteriorPointAndNormal(int(anchor.topologyId))
                                   : body->edgeMidpointAndMeanNormal(int(anchor.topologyId));
    if (!placement) return std::nullopt;
    const double length = simd::length(placement->second);
    // A vector this short, or one that is not finite, has no direction, and dividing by its length
    // would put NaN or infinity into the arrow.
    if (!std::isfinite(length) || length < 1e-12) return std::nullopt;
    // Into the material.
    return std::pair{placement->first, -placement->second / length};
}

// The arrow and its panel are made once and then only moved, so changing the selection does not
// reopen the panel or take the focus again.
void FilletChamferInputManager::placeHandle(std::pair<double3, double3> const& placement) {
    auto& engine = Engine::shared();
    if (!arrow) {
        arrow = std::make_shared<ArrowManipulator3D>(kSizeId, placement.first, placement.second,
                                                     ArrowManipulator3D::Type::Up,
                                                     std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
        addManipulator(arrow);
        engine.bridge->showInputPanel(InputPanel{
            {InputPanelField{Localization::localized("Size"), FormatterType::Length, kSizeId, false}}, makeUniqueId()});
        engine.bridge->setFocusToUniqueInput(kSizeId);
    } else {
        arrow->setOriginAndDirection(placement.first, placement.second);
    }
    updateTemporaryDrawables();
    // A chosen chain shows its radius, whether the handle is new or moved: a size
    // left from other edges would otherwise stand for the chain's radius.
    if (editingBlends) {
        engine.bridge->setValueToUniqueInput(kSizeId, blendRadius);
        arrow->setValue(kSizeId, blendRadius);
    }
}

// Builds the operation that both preview and commit run. The toggles are read here and captured
// with a copy of the targets, so an operation already built does not follow later changes.
CommitFrame::Operation FilletChamferInputManager::editing(double value, bool stopAtRefusal) const {
    auto& bridge = *Engine::shared().bridge;
    // The chamfer shows no toggles, and showing none switches them all off.
    const bool corners = isFillet() && bridge.isOptionIconActive(kSetbackCornersOptionId);
    const bool tangentChain = isFillet() && bridge.isOptionIconActive(kFollowTangentEdgesOptionId);
    const bool chamfer = !isFillet();
    // A negative size makes no blend: say why instead of passing the kernel's failure on.
    if (value < 0)
        return [](std::shared_ptr<Database> const&) {
            // The message takes the same route as a kernel refusal, so previewAt and the commit
            // need no separate case for it.
            BooleanOperationResult result;
            result.error = Localization::localized("Negative values are not allowed");
            return result;
        };
    // Editing an existing blend sends only the faces and the new radius; the corner and tangent
    // toggles play no part.
    if (editingBlends) {
        return [targets = blendTargets, value, stopAtRefusal](std::shared_ptr<Database> const&) {
            BooleanOperationResult result;
            for (auto const& target : targets) {
                // In a preview a refusal replaces an earlier one and the remaining records still run.
                if (auto refused = target.body->editBlends(target.faces, value)) {
                    result.error = refused;
                    if (stopAtRefusal) break;
                } else {
                    result.modifiedBodies.push_back(target.body);
                }
            }
            return result;
        };
    }
    return [targets = edgeTargets, value, chamfer, corners, tangentChain,
            stopAtRefusal](std::shared_ptr<Database> const&) {
        BooleanOperationResult result;
        for (auto const& target : targets) {
            if (auto refused = target.body->blendOrChamferBody(target.edges, chamfer, value, corners, tangentChain)) {
                result.error = refused;
                // With three bodies and the second refusing, a preview returns the error with
                // bodies one and three, while a commit stops and returns it with body one alone.
                if (stopAtRefusal) break;
            } else {
                result.modifiedBodies.push_back(target.body);
            }
        }
        return result;
    };
}

// The result is filled beforehand and the operation merely hands it back, with no kernel edit. A
// selection fills only one of the two target lists, so no body is listed twice.
void FilletChamferInputManager::showBodiesAsTheyStand() {
    if (!commitFrame) return;
    BooleanOperationResult shown;
    for (auto const& t : edgeTargets) shown.modifiedBodies.push_back(t.body);
    for (auto const& t : blendTargets) shown.modifiedBodies.push_back(t.body);
    commitFrame->preview([shown](std::shared_ptr<Database> const&) { return shown; }, std::nullopt, false);
}

// Runs one preview and answers whether the value is now in force. The click and hover flags are
// saved first because a refusal has to put them back.
bool FilletChamferInputManager::previewAt(double value) {
    const bool clickCommitted = clickCommits, hoverWasSuspended = hoverSuspended;
    clickCommits = true;
    hoverSuspended = true;
    if (!commitFrame) return true;
    const auto previewedBefore = lastPreviewed;
    lastPreviewed = value;
    // Zero on fresh edges means no blend, so the plain bodies are shown without asking the kernel
    // and the stored zero makes commit cancel. On an existing blend a zero radius still goes to
    // the kernel.
    if (std::abs(value) < kZeroSize && !editingBlends) {
        size = value;
        showBodiesAsTheyStand();
        updateTemporaryDrawables();
        return true;
    }
    // Counts the runs that reach an editing operation; the zero case above returns before it.
    ++previewRuns;
    // A refusal is shown by the frame; the last good preview and size stay.
    const bool taken = !commitFrame->preview(editing(value, false), std::nullopt, false);
    if (taken) {
        size = value;
        // From here on commit has a radius to apply.
        if (editingBlends) blendRadiusPreviewed = true;
    } else {
        // Clicks act as before the refused size: one on another edge adds it, it does not end the tool.
        clickCommits = clickCommitted;
        hoverSuspended = hoverWasSuspended;
        // Going back to the earlier value lets the refused one be tried again instead of being
        // skipped as already previewed.
        lastPreviewed = previewedBefore;
    }
    updateTemporaryDrawables();
    return taken;
}

// A refused value returns before the base class sees it, so it is not passed on as an accepted
// one. The exact comparison suits an echo, which brings back the very same number.
void FilletChamferInputManager::setInputValue(int64_t uniqueInputId, double value) {
    // The arrow's echo of the value finds it previewed and runs no second preview.
    if (!(lastPreviewed && *lastPreviewed == value) && !previewAt(value)) return;
    InputManager::setInputValue(uniqueInputId, value);
    // The preview was drawn before the handle moved: draw it again with the handle at
    // the new size and its label saying so.
    updateTemporaryDrawables();
}

void FilletChamferInputManager::updateValue(int64_t, double value) {
    // A typed value reaches the tool twice, through the arrow and from the field.
    if (lastPreviewed && *lastPreviewed == value) return;
    // If size 2 is in force and a drag to 50 is refused, size is still 2 and the arrow is set back
    // to 2. An accepted value needs nothing more, as previewAt has already redrawn.
    if (previewAt(value) || !arrow) return;
    // A dragged size the kernel refused: the handle stays at the size in force.
    arrow->showValue(size);
    updateTemporaryDrawables();
}

// Calls previewAt directly, past the repeat check in updateValue: the size is unchanged but the
// toggles are not, so the same number must run again. Which option changed does not matter, since
// editing reads them afresh.
void FilletChamferInputManager::updateOption(int64_t) {
    if (edgeTargets.empty() && blendTargets.empty()) return;
    previewAt(size);
}

// A switch to one of the extend submodes previews the current size again, provided there are
// targets and extending is on. The requested mode is accepted unchanged in every case.
InputSubmode FilletChamferInputManager::setSubMode(InputSubmode requested) {
    const bool extends = std::find(std::begin(kExtendSubmodes), std::end(kExtendSubmodes), requested) !=
                         std::end(kExtendSubmodes);
    if (extends && alwaysExtend && !(edgeTargets.empty() && blendTargets.empty())) previewAt(size);
    return requested;
}

// The handle's geometry is appended at each push, so it has to be called again whenever the arrow
// moves or shows another value.
void FilletChamferInputManager::updateTemporaryDrawables() {
    if (commitFrame) commitFrame->pushTemporary([this](DrawableGeometry& into) { appendManipulatorGeometry(into); });
}

bool FilletChamferInputManager::commit() {
    finished = true;
    // The two cases need different tests. For fresh edges a nonzero size is the change; for an
    // existing blend it is an accepted radius, because size may still hold a value from an earlier
    // selection.
    const bool changes = editingBlends ? blendRadiusPreviewed : std::abs(size) >= kZeroSize;
    if (changes) {
        Engine::shared().selection->clear();
        return createFilletChamfer(size);
    }
    cancel();
    return true;
}

// The handle goes first, then the edit runs with stopAtRefusal set, so the first body that refuses
// ends it. False means the frame returned an error.
bool FilletChamferInputManager::createFilletChamfer(double newSize) {
    if (!commitFrame) return true;
    removeHandle();
    return !commitFrame->commit(editing(newSize, true));
}

// Also the way out for a commit without changes; restoring the display takes the previewed bodies
// off the screen.
void FilletChamferInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    removeHandle();
    if (commitFrame) commitFrame->restoreDisplay();
}

}  // namespace zp
