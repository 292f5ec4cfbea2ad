// The document lock is taken before the kernel hold, in the order every other
// model access takes them; the operation runs inside both.
#include "engine/tools/commitframe.h"

#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/undomanager.h"

namespace zp {

namespace {

// Runs a tool's operation between kernel marks. The constructor sets the start mark; preview runs
// the operation, draws its bodies and goes back, while commit runs it again, stays past it and
// sets a second mark for record to build the undo pair on. An operation therefore has to begin
// with the kernel at the start mark. The ids left out decide what the permanent push hides, and
// the ids touched decide what restoreDisplay draws afresh; preview fills both, and record or
// restoreDisplay empties them.
std::string impossible() { return Localization::localized("Modelling operation impossible"); }

}  // namespace

CommitFrame::CommitFrame() : preview_(std::make_shared<DrawableGeometry>()) {
    KernelHold hold;
    startMark_ = Engine::shared().kernel->makePmark();
}

void CommitFrame::rollback() {
    KernelHold hold;
    Engine::shared().kernel->gotoPmark(startMark_);
}

std::optional<std::string> CommitFrame::preview(Operation const& operation, std::optional<float3> color, bool fine) {
    auto& engine = Engine::shared();
    if (!engine.database) return impossible();
    auto kernel = engine.kernel;
    // Drawn apart from preview_, so an operation that fails leaves the last good preview in place.
    auto drawn = std::make_shared<DrawableGeometry>();
    std::set<uint32_t> leftOut;
    auto error = engine.database->perform([&](std::shared_ptr<Database> const& document) -> std::optional<std::string> {
        KernelHold hold;
        auto result = operation(document);
        if (!result.error) {
            for (auto const& body : result.modifiedBodies) {
                if (!body) continue;
                kernel->renderBody(body->bodyTag, body->zephanId.elementId, *drawn, fine);
                leftOut.insert(body->zephanId.elementId);
            }
            for (auto const& body : result.newBodies)
                if (body) kernel->renderBody(body->bodyTag, body->zephanId.elementId, *drawn, fine);
        }
        // Taken on success and failure alike, and after the drawing, since new bodies are gone
        // once the kernel is back at the mark.
        kernel->gotoPmark(startMark_);
        return result.error;
    });
    engine.setToolMessage(error);
    if (error) return error;
    if (color) drawn->setMeshElementTriangleColor(*color);
    preview_ = drawn;
    // Touched ids add up over previews while the left-out ones are replaced. If one preview
    // changes element 3 and the next element 8, only 8 is hidden but both are redrawn by
    // restoreDisplay.
    touched_.insert(leftOut.begin(), leftOut.end());
    // The permanent buffers need rebuilding only when the set of hidden bodies differs; a drag
    // that keeps changing the same body skips it.
    if (leftOut != leftOut_) {
        leftOut_ = std::move(leftOut);
        pushPermanent();
    }
    return std::nullopt;
}

void CommitFrame::clearPreview() { restoreDisplay(); }

void CommitFrame::pushPermanent() {
    auto& engine = Engine::shared();
    if (!engine.database) return;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        auto exclusions = std::make_shared<std::set<std::shared_ptr<Element>>>();
        for (auto const& element : document->elements)
            if (element && leftOut_.contains(element->zephanId.elementId)) exclusions->insert(element);
        document->rebuildGPUVertexBuffer(exclusions);
    });
}

void CommitFrame::pushTemporary(std::function<void(DrawableGeometry&)> const& appendExtra) {
    auto& engine = Engine::shared();
    if (!engine.database) return;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            auto& geometry = *document->temporaryDrawables->geometry;
            geometry.clear();
            geometry.append(preview_);
            if (appendExtra) appendExtra(geometry);
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

void CommitFrame::restoreDisplay() {
    auto& engine = Engine::shared();
    preview_ = std::make_shared<DrawableGeometry>();
    leftOut_.clear();
    if (!engine.database) return;
    auto touched = std::move(touched_);
    touched_.clear();
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        {
            KernelHold hold;
            // The elements' buffers must be made again from the model at the start mark before the
            // push below; an id whose element is gone is skipped.
            for (uint32_t elementId : touched)
                if (auto body = document->findParasolidElementById(ZephanId(ZephanId::Type::Body, elementId, 0)))
                    body->generateVertexBuffers(false);
        }
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->release();
        }
        document->rebuildGPUTemporaryVertexBuffer();
        document->rebuildGPUVertexBuffer();
    });
}

std::optional<std::string> CommitFrame::commit(Operation const& operation, DocumentChange afterDo,
                                               DocumentChange afterUndo) {
    auto& engine = Engine::shared();
    if (!engine.database || !engine.undoManager) return impossible();
    auto kernel = engine.kernel;
    int commitMark = 0;
    bool changedNothing = false;
    auto error = engine.database->perform([&](std::shared_ptr<Database> const& document) -> std::optional<std::string> {
        KernelHold hold;
        auto result = operation(document);
        if (!result.error && result.modifiedBodies.empty() && result.newBodies.empty()) {
            changedNothing = true;
            // The kernel still goes back, as the operation may have moved it without naming a
            // body.
            kernel->gotoPmark(startMark_);
            return std::nullopt;
        }
        // A mark of 0 counts as failure: without a mark to return to, redo would have nowhere to
        // go, so the change is rolled back at once.
        if (!result.error) commitMark = kernel->makePmark();
        if (result.error || commitMark == 0) {
            kernel->gotoPmark(startMark_);
            return result.error ? *result.error : impossible();
        }
        return std::nullopt;
    });
    if (error) {
        // Nothing recorded: show the model as it is, not as the last preview had it.
        restoreDisplay();
        engine.setToolMessage(*error);
        return error;
    }
    engine.setToolMessage(std::nullopt);
    // A step that made and changed no body would only hide the tool's sketch.
    if (changedNothing) {
        restoreDisplay();
        return std::nullopt;
    }
    record(commitMark, std::move(afterDo), std::move(afterUndo));
    return std::nullopt;
}

void CommitFrame::record(int commitMark, DocumentChange afterDo, DocumentChange afterUndo) {
    auto& engine = Engine::shared();
    if (!engine.database || !engine.undoManager) return;
    auto kernel = engine.kernel;
    // The preview is over; the do closure pushes the model as the commit left it.
    preview_ = std::make_shared<DrawableGeometry>();
    leftOut_.clear();
    touched_.clear();
    engine.database->perform([](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->clear();
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
    const int start = startMark_;
    // Builds one closure for each direction. With start mark 4 and commit mark 9, do goes to 4 and
    // then 9, and undo goes straight to 4. The kernel and the marks are captured by value, so the
    // closures can outlive the frame.
    auto moveTo = [kernel, start](int mark, DocumentChange const& own) {
        return [kernel, start, mark, own](std::shared_ptr<Database> const& document) {
            {
                KernelHold hold;
                // From the start mark, so the lists name the commit's own changes.
                if (mark != start) kernel->gotoPmark(start);
                // Bodies are brought in line first, so the tool's own change sees them as they are
                // at the mark, and the push comes last to show both.
                document->updateDatabaseByParasolidRollbackDelta(kernel->gotoPmark(mark));
            }
            if (own) own(document);
            document->rebuildGPUVertexBuffer();
        };
    };
    engine.undoManager->addUndoOperation(moveTo(commitMark, afterDo), moveTo(start, afterUndo));
}

}  // namespace zp
