// The operation takes the document lock itself, so it runs outside it; the marks
// around it are made under the document lock and the kernel hold, in that order.
#include "engine/tools/newbodytrial.h"

#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/element.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"

#include <mutex>
#include <unordered_set>

namespace zp {

namespace {

// Guides of an earlier run would pile up under the new ones.
void emptyGuides(std::shared_ptr<AtomicDrawableGeometry> const& guides) {
    std::lock_guard lock(guides->mutex);
    guides->geometry->clear();
}

CommitFrame::DocumentChange setSketchVisibility(ZephanId sketchId, Element::VisibilityMode mode) {
    return [sketchId, mode](std::shared_ptr<Database> const& document) {
        document->setVisibilityToElements(std::unordered_set<ZephanId>{sketchId}, mode);
    };
}

}  // namespace

void showGuides(CommitFrame& frame, std::shared_ptr<AtomicDrawableGeometry> const& guides) {
    frame.pushTemporary([&guides](DrawableGeometry& into) { into.append(guides); });
}

std::optional<std::string> tryNewBodies(CommitFrame& frame, std::shared_ptr<AtomicDrawableGeometry> const& guides,
                                        NewBodyOperation const& operation) {
    emptyGuides(guides);
    auto error = operation(guides);
    frame.rollback();
    showGuides(frame, guides);
    if (error) Engine::shared().setUiMessage(*error);
    return error;
}

std::optional<std::string> commitNewBodies(CommitFrame& frame, std::shared_ptr<AtomicDrawableGeometry> const& guides,
                                           NewBodyOperation const& operation, ZephanId sketchId) {
    auto& engine = Engine::shared();
    emptyGuides(guides);
    auto error = operation(guides);
    int commitMark = 0;
    bool made = false;
    if (!error && engine.database) {
        auto kernel = engine.kernel;
        engine.database->perform([&](std::shared_ptr<Database> const&) {
            KernelHold hold;
            commitMark = kernel->makePmark();
            if (commitMark == 0) return;
            // Back to the start tells which bodies the run made; with some, forward again.
            made = !kernel->gotoPmark(frame.startMark())->deletedBodies.empty();
            if (made) kernel->gotoPmark(commitMark);
        });
        if (commitMark == 0) error = Localization::localized("Modelling operation impossible");
    }
    if (error) {
        frame.rollback();
        frame.restoreDisplay();
        engine.setUiMessage(*error);
        return error;
    }
    // A run with nothing to make would record a step that only hides the sketch.
    if (!made) {
        frame.rollback();
        frame.restoreDisplay();
        return std::nullopt;
    }
    frame.record(commitMark, setSketchVisibility(sketchId, Element::Hidden),
                 setSketchVisibility(sketchId, Element::Visible));
    return std::nullopt;
}

}  // namespace zp
