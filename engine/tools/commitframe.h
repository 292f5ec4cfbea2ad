// How a modelling tool changes the model: a start mark set when the tool is made,
// previews that always go back to it, and a commit that sets a second mark and
// records a do/undo pair over the two marks. Every step that calls the kernel
// holds it for its whole length, so no other thread can slip a call in between.
#pragma once

#include "engine/base/simd.h"
#include "engine/parasolid/parasolidextrude.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp {

class Database;
class DrawableGeometry;
class ParasolidBodyElement;

class CommitFrame {
public:
    // A change the tool makes to the document besides the bodies; captures plain values only.
    using DocumentChange = std::function<void(std::shared_ptr<Database> const&)>;
    // The tool's operation, run with the kernel at the start mark and the document
    // lock held (it must not take it again).
    using Operation = std::function<BooleanOperationResult(std::shared_ptr<Database> const&)>;

    // Sets the start mark.
    CommitFrame();
    CommitFrame(const CommitFrame&) = delete;
    CommitFrame& operator=(const CommitFrame&) = delete;

    int startMark() const { return startMark_; }

    // Runs the operation, draws the bodies it changed or made into the preview
    // drawable (finely unless asked otherwise, in the colour given or their own), leaves the changed ones out
    // of the permanent push, and goes back to the start mark. Returns the operation's
    // error, also shown as the error line; the preview then keeps what it showed.
    // Does not push the temporary buffers: the tool adds its manipulators first.
    std::optional<std::string> preview(Operation const& operation, std::optional<float3> color = std::nullopt,
                                       bool fine = true);
    // Drops the preview and shows every body as the model has it.
    void clearPreview();

    // Runs the operation once more and records it: the do/undo pair moves the kernel
    // between the two marks, brings the document in line and runs the tool's own
    // changes. On failure nothing is recorded, the display is restored as by cancel,
    // and the error text is shown and returned ("Modelling operation impossible"
    // when the operation gave none). An operation that changed and made no body
    // records nothing either, without an error.
    std::optional<std::string> commit(Operation const& operation, DocumentChange afterDo = {},
                                      DocumentChange afterUndo = {});

    // Records a change the tool already made, ending at commitMark: the temporary
    // buffers are emptied and the do/undo pair moves between the two marks.
    void record(int commitMark, DocumentChange afterDo = {}, DocumentChange afterUndo = {});

    // The kernel stands at the start mark; bodies the previews touched are drawn
    // from it again, the preview is emptied and everything is pushed.
    void restoreDisplay();

    // Goes back to the start mark, dropping the change lists.
    void rollback();

    // What the last successful preview drew.
    std::shared_ptr<DrawableGeometry> const& previewDrawable() const { return preview_; }
    // Ids of the elements left out of the permanent push while the preview shows.
    std::set<uint32_t> const& leftOut() const { return leftOut_; }

    // Pushes the preview drawable plus extra geometry (manipulators) as the
    // temporary buffers. Takes the document lock.
    void pushTemporary(std::function<void(DrawableGeometry&)> const& appendExtra = {});

private:
    void pushPermanent();

    int startMark_ = 0;
    std::shared_ptr<DrawableGeometry> preview_;
    std::set<uint32_t> leftOut_;
    std::set<uint32_t> touched_;
};

}  // namespace zp
