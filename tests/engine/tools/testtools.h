// Small tools for the tests of the tool frame: one that only picks and counts
// what it is told, and one that extrudes selected contours through the commit frame.
#pragma once

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/selection.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace zp::test {

struct PickingTool : InputManagerWithSelection {
    explicit PickingTool(uint16_t filter) : InputManagerWithSelection(filter, false) {}
    void selectionDidUpdate() override { ++updates; }
    void showInputPanel() override { ++panels; }
    int updates = 0;
    int panels = 0;
};

// Extrudes the selected contours of one sketch by a distance, uniting with what it touches.
struct ExtrudingTool : InputManagerWithSelection {
    ExtrudingTool() : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Contour, false) {}
    static std::shared_ptr<ExtrudingTool> create() {
        auto tool = std::make_shared<ExtrudingTool>();
        tool->startCommitFrame();
        return tool;
    }

    void selectionDidUpdate() override { input = Engine::shared().selection->contourAndWorkplane(); }
    void setInputValue(int64_t, double value) override {
        distance = value;
        showPreview();
    }
    void showPreview() override {
        if (!input) return;
        commitFrame->preview(operation());
        commitFrame->pushTemporary();
    }
    bool commit() override {
        finished = true;
        Engine::shared().selection->clear();
        if (!input) return true;
        const std::unordered_set<ZephanId> sketches(input->sketchIds.begin(), input->sketchIds.end());
        auto show = [sketches](Element::VisibilityMode mode) {
            return [sketches, mode](std::shared_ptr<Database> const& document) {
                document->setVisibilityToElements(sketches, mode);
            };
        };
        error = commitFrame->commit(operation(), show(Element::Hidden), show(Element::Visible));
        return !error;
    }
    void cancel() override {
        finished = true;
        Engine::shared().selection->clear();
        commitFrame->restoreDisplay();
    }

    CommitFrame::Operation operation() const {
        auto contours = input;
        const double d = distance;
        return [contours, d](std::shared_ptr<Database> const& document) {
            return parasolid::extrudeWithBoolean(contours->contours, contours->workplanes, BooleanMode::automatic,
                                                 document->getAllParasolidVisibleElements(), false, d, 0);
        };
    }

    std::shared_ptr<ContourAndWorkplane> input;
    double distance = 0;
    std::optional<std::string> error;
};

// Lets the pending hover or colour picks run and their results reach the tool.
inline void settle(InputManagerWithSelection& tool) {
    tool.taskQueue.waitUntilIdle();
    drainMainQueue();
}

}  // namespace zp::test
