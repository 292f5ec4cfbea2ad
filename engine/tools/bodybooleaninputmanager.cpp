// Roles, preview and commit of the boolean tool. The preview runs the boolean with
// the kernel held and goes straight back to the start mark; the elements' own
// drawables are never touched, so nothing of the document needs rewriting after it.
#include "engine/tools/bodybooleaninputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/parasolid/parasolidpicking.h"
#include "engine/parasolid/parasolidredundant.h"
#include "engine/parasolid/parasolidrendering.h"
#include "engine/tools/booleansubmode.h"
#include "engine/tools/selection.h"

namespace zp {

namespace {

using BodyList = std::vector<std::shared_ptr<ParasolidBodyElement>>;

// The elements of the tags that still have one, in tag order.
BodyElementList elementsOf(Database const& document, std::set<int32_t> const& tags) {
    // A std::set walks its tags upwards, so picks 9 then 4 come back as 4, 9: the order of picking
    // does not survive. A tag without an element is dropped, which can leave the list shorter than
    // the set.
    auto elements = std::make_shared<BodyList>();
    for (int32_t tag : tags)
        if (auto element = document.findParasolidElementByTag(tag)) elements->push_back(element);
    return elements;
}

}  // namespace

BodyBooleanInputManager::BodyBooleanInputManager()
    : InputManagerWithSelection(SelectionFilter::Body | SelectionFilter::Multiple, false),
      targetPreview(std::make_shared<DrawableGeometry>()),
      toolPreview(std::make_shared<DrawableGeometry>()),
      resultPreview(std::make_shared<DrawableGeometry>()) {}

// Without a commit frame updatePreview stops after clearing its drawables and commit changes
// nothing in the model, so the frame is started before the caller gets the tool.
std::shared_ptr<InputManager> BodyBooleanInputManager::create() {
    auto tool = std::make_shared<BodyBooleanInputManager>();
    tool->startCommitFrame();
    return tool;
}

BodyBooleanInputManager::PreviewColors BodyBooleanInputManager::previewColors(BooleanMode mode, float3 selected) {
    const float3 red{1, 0, 0};
    switch (mode) {
    case BooleanMode::subtract: return {{selected, 0.15f}, {red, 0.15f}, {selected, 0.3f}};
    case BooleanMode::intersect: return {{red, 0.05f}, {red, 0.05f}, {selected, 0.5f}};
    default: return {{selected, 0.3f}, {selected, 0.3f}, {selected, 0.3f}};
    }
}

// A tag sits in at most one of the two sets: a chosen one is erased from its set before anything
// is inserted. The last line fills the target first and sends later picks to the tools, which
// keeps the target set at one. Dropping the target leaves the tools alone, so the next new pick
// takes the empty role.
void BodyBooleanInputManager::toggleBody(int32_t tag) {
    switch (booleanMode) {
    case BooleanMode::unite:
    case BooleanMode::intersect:
        if (targetTags.erase(tag) || toolTags.erase(tag)) return;
        break;
    case BooleanMode::subtract:
        // The target picked again becomes a tool; the next pick becomes the target.
        if (targetTags.erase(tag)) {
            // With target 5 and tool 7, picking 5 again gives tools 5 and 7 and no target; picking
            // 9 then makes 9 the target, while picking 7 would drop it from the tools.
            toolTags.insert(tag);
            return;
        }
        if (toolTags.erase(tag)) return;
        break;
    default: return;
    }
    (targetTags.empty() ? targetTags : toolTags).insert(tag);
}

void BodyBooleanInputManager::pointerClick(TouchEvent const& event) {
    if (!clickCommits) return InputManagerWithSelection::pointerClick(event);
    // Holds the tool alive to the end of the click, since commit may switch the input mode. It
    // needs the tool to be owned by a shared_ptr, as create makes it.
    auto keep = shared_from_this();
    const std::optional<int32_t> body = parasolid::pickVisibleBody(event.rayOrigin, event.rayDirection);
    if (!body) {
        commit();
        return;
    }
    Engine::shared().setToolMessage(std::nullopt);
    toggleBody(*body);
    updatePreview();
}

InputSubmode BodyBooleanInputManager::setSubMode(InputSubmode requested) {
    // The roles survive a change of mode; only the colours and the result are worked out again
    // from the same tags.
    booleanMode = booleanModeForSubMode(requested);
    Engine::shared().bridge->setInputSubMode(requested);
    updatePreview();
    return requested;
}

void BodyBooleanInputManager::activate() {
    InputManagerWithSelection::activate();
    auto& bridge = *Engine::shared().bridge;
    // The mode and the button are set together by hand, because the bridge is told directly here
    // and setSubMode does not run; 18 is the sub-mode for unite.
    booleanMode = BooleanMode::unite;
    bridge.setInputSubMode(18);
    clickCommits = true;
    hoverSuspended = false;
    bridge.showOptionsIcons(
        {OptionIcon{Localization::localized("Keep a copy of the target bodies"), "copy-element", kKeepCopyOptionId}});
}

void BodyBooleanInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Boolean operations"),
                                          Localization::localized("Select the bodies to combine"));
}

// Tags are gathered under the document lock and handed to toggleBody after it is released: in
// unite, selected bodies 5 and 7 give target 5 and tool 7. Ids that are no body, or have no
// element, are passed over.
void BodyBooleanInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    std::vector<int32_t> picked;
    if (engine.database)
        engine.database->perform([&](std::shared_ptr<Database> const& document) {
            for (auto const& id : engine.selection->ids()) {
                if (id.type != uint8_t(ZephanId::Type::Body)) continue;
                if (auto element = document->findParasolidElementById(id)) picked.push_back(element->bodyTag);
            }
        });
    for (int32_t tag : picked) toggleBody(tag);
    // The roles now live in the tag sets. Ids left selected would be toggled once more at the next
    // update, and in unite that drops the bodies again.
    engine.selection->clear();
    updatePreview();
}

void BodyBooleanInputManager::updatePreview() {
    auto& engine = Engine::shared();
    targetPreview->clear();
    toolPreview->clear();
    resultPreview->clear();
    if (!engine.database || !commitFrame) return;
    const PreviewColors colors = previewColors(booleanMode, engine.configuration.bodySelectedColor.xyz());
    const bool combine = !targetTags.empty() && !toolTags.empty();
    auto& rendering = ParasolidRendering::shared();
    std::optional<std::string> error;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        // The chosen bodies show only through the preview, in their mode colours.
        auto hidden = std::make_shared<std::set<std::shared_ptr<Element>>>();
        auto targets = elementsOf(*document, targetTags);
        auto tools = elementsOf(*document, toolTags);
        {
            // The hold spans everything from the first drawing to the return to the mark, because
            // the boolean changes the real bodies for that time. It ends before the buffers are
            // pushed.
            KernelHold hold;
            for (auto const& element : *targets) {
                rendering.renderPreviewBody(element, targetPreview, true, colors.target);
                hidden->insert(element);
            }
            for (auto const& element : *tools) {
                rendering.renderPreviewBody(element, toolPreview, true, colors.tools);
                hidden->insert(element);
            }
            if (combine) {
                auto result = parasolid::boolean(booleanMode, targets, tools);
                for (auto const& body : result.bodies)
                    rendering.renderPreviewBody(body, resultPreview, true, colors.result);
                error = result.error;
                // The result bodies exist only past the start mark, so they must be drawn before
                // this step. It is also taken after a failed boolean, which may have got part of
                // the way.
                engine.kernel->gotoPmark(commitFrame->startMark());
            }
        }
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            auto& geometry = *document->temporaryDrawables->geometry;
            geometry.clear();
            geometry.append(targetPreview);
            if (combine) geometry.append(resultPreview);
            // A lone target is laid down twice, so it reads denser than a chosen tool.
            else if (targetTags.size() == 1 && toolTags.empty()) geometry.append(targetPreview);
            geometry.append(toolPreview);
        }
        document->rebuildGPUVertexBuffer(hidden);
        document->rebuildGPUTemporaryVertexBuffer();
    });
    engine.setToolMessage(error);
}

void BodyBooleanInputManager::cancel() { finished = true; }

bool BodyBooleanInputManager::commit() {
    auto keep = shared_from_this();
    finished = true;
    auto& engine = Engine::shared();
    if (!commitFrame) return true;
    if (targetTags.empty() || toolTags.empty()) {
        // Nothing to combine: the preview goes, every body shows, the tool stays.
        commitFrame->restoreDisplay();
        return true;
    }
    const bool keepCopies = engine.bridge->isOptionIconActive(kKeepCopyOptionId);
    const auto targets = targetTags;
    const auto tools = toolTags;
    const BooleanMode mode = booleanMode;
    // New bodies (copies, split-off pieces) and consumed tools reach the document
    // through the change lists when the command runs.
    auto operation = [targets, tools, mode, keepCopies](std::shared_ptr<Database> const& document) {
        auto targetElements = elementsOf(*document, targets);
        auto toolElements = elementsOf(*document, tools);
        if (keepCopies) {
            // Copying comes before the boolean, which uses up or reshapes the originals. If the
            // boolean then fails, the commit frame's return to the start mark removes the copies
            // as well.
            for (auto const& element : *targetElements) ParasolidBodyElement::makeCopyOfBody(element->bodyTag);
            for (auto const& element : *toolElements) ParasolidBodyElement::makeCopyOfBody(element->bodyTag);
        }
        BooleanOperationResult outcome;
        auto result = parasolid::boolean(mode, targetElements, toolElements);
        outcome.error = result.error;
        if (outcome.error) return outcome;
        auto const& target = targetElements->front();
        for (auto const& body : result.bodies) {
            parasolid::deleteRedundantTopology(body->bodyTag);
            // The body that kept the target's tag is reported through the existing element, so it
            // counts as changed and not new. If target 5 is split into 5 and 12, 5 is modified and
            // 12 is new.
            if (body->bodyTag == target->bodyTag) outcome.modifiedBodies.push_back(target);
            else outcome.newBodies.push_back(body);
        }
        return outcome;
    };
    // A failure leaves the model and the display as they were and shows its text.
    if (commitFrame->commit(operation)) return false;
    engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    return true;
}

}  // namespace zp
