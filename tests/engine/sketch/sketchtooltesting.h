// The sketch tool driven through the engine: a document with its history, a bridge
// that also keeps the panel, field values and positions, and pointer helpers that
// shoot rays straight down onto the world XY plane.
#pragma once

#include "engine/base/dispatch.h"
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "tests/support/documentfixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <numbers>
#include <vector>

namespace zp::test {

// Stands in for the user interface and for the pointer, so that a test can drive the sketch tool
// from outside and check what comes back. The fixture hands one bridge to the engine side and
// keeps it as toolBridge, through which tests read what was shown. Input goes in through the
// engine's pointer, key and field calls, and open() has to come first, because the sketch and
// selection helpers use the open tool. Commands run when the main queue is drained, so call
// settle() before checking their results.
class SketchToolBridge : public RecordingBridge {
public:
    // std::to_string writes six decimals, so 12.5 becomes "12.500000 mm"; the second argument has
    // no effect on the text.
    std::string formatLength(double value, int32_t) override { return std::to_string(value) + " mm"; }
    std::string formatAngle(double value, int32_t) override { return std::to_string(value) + " deg"; }
    void showInputPanel(InputPanel const& panel) override {
        // The base recorder still gets the call, and the panel is then appended, so earlier panels
        // stay available in order.
        RecordingBridge::showInputPanel(panel);
        panels.push_back(panel);
    }
    // Only the latest value per field id is kept, unlike the panels, which form a history.
    void setValueToUniqueInput(int64_t id, double value) override { values[id] = value; }
    void setPositionToUniqueInput(int64_t id, float3 const& position) override { positions[id] = position; }
    void showKeypad(int64_t id) override { keypads.push_back(id); }
    void setGeometryInfo(std::optional<GeometryInfo> const& info) override {
        RecordingBridge::setGeometryInfo(info);
        // An empty info is recorded too, so clearing the display shows up as an entry of its own.
        infos.push_back(info);
    }
    void setUIErrorMessage(std::optional<std::string> const& message) override {
        RecordingBridge::setUIErrorMessage(message);
        errorMessage = message;
    }
    void selectElements(std::vector<ZephanId> const& ids) override {
        RecordingBridge::selectElements(ids);
        selections.push_back(ids);
    }
    // The field ids of the last panel.
    std::vector<int64_t> lastPanelFields() const {
        // The list is empty both before the first panel and for a panel without fields.
        std::vector<int64_t> ids;
        if (!panels.empty())
            for (auto const& f : panels.back().fields) ids.push_back(f.uniqueInputID);
        return ids;
    }

    std::vector<InputPanel> panels;
    std::map<int64_t, double> values;
    std::map<int64_t, float3> positions;
    std::vector<int64_t> keypads;
    std::vector<std::optional<GeometryInfo>> infos;
    std::optional<std::string> errorMessage;
    std::vector<std::vector<ZephanId>> selections;
};

class SketchToolFixture : public DocumentFixture {
protected:
    // A tenth of the grid step of 0.001 that SetUp sets.
    static constexpr float kTolerance = 1e-4f;

    // toolBridge is created by its member initializer before this body runs, so the base receives
    // a live object, and has it before SetUp starts.
    SketchToolFixture() { bridge = toolBridge; }
    void SetUp() override {
        DocumentFixture::SetUp();
        ZephanConfiguration configuration;
        configuration.maxMeshAngleError = std::numbers::pi / 30;
        configuration.maxMeshChordalError = 0.0001;
        configuration.sketchColor = {1, 0, 0, 1};
        configuration.lineWidth = 2;
        // The whole configuration is replaced, so settings not named above take their defaults; a
        // test that needs others must set them after SetUp.
        engine().configuration = configuration;
        engine().grid.step = 0.001;
        engine().projectionViewModelMatrix = float4x4::identity();
    }

    std::shared_ptr<SketchInputManager> tool() {
        // Null when the active input manager is of another kind, as well as when there is none.
        return std::dynamic_pointer_cast<SketchInputManager>(engine().inputManager);
    }
    std::shared_ptr<SketchElement> sketch() {
        auto t = tool();
        return t ? t->sketch : nullptr;
    }
    // Opens the sketch tool in a sub-mode and lets its commands run.
    void open(InputSubmode code) {
        // The first argument is the input mode and stays 1 here; only the sub-mode varies.
        engine().setInputModeAndSubMode(1, code);
        settle();
    }
    static void settle() { drainMainQueue(); }

    void click(double x, double y, TouchEvent::KeyModifier modifiers = 0) {
        engine().pointerClick(TouchEvent::Source::Pointer, {float(x), float(y), 1}, {0, 0, -1}, modifiers, kTolerance);
    }
    void move(double x, double y) {
        engine().pointerMoved(TouchEvent::Source::Pointer, {float(x), float(y), 1}, {0, 0, -1}, 0, kTolerance);
    }
    void doubleClick(double x, double y) {
        engine().pointerDoubleClick(TouchEvent::Source::Pointer, {float(x), float(y), 1}, {0, 0, -1}, 0, kTolerance);
    }
    void drag(double2 from, double2 to) {
        // The engine sees a press at the start, one move at the midpoint and a release at the end.
        // From (0, 0) to (0.004, 0.002) the move is at (0.002, 0.001), and only the release
        // carries the end point.
        engine().pointerDragStart(TouchEvent::Source::Pointer, {float(from.x), float(from.y), 1}, {0, 0, -1}, 0,
                                  kTolerance);
        const double2 middle = (from + to) * 0.5;
        engine().pointerDragMoved(TouchEvent::Source::Pointer, {float(middle.x), float(middle.y), 1}, {0, 0, -1}, 0,
                                  kTolerance);
        engine().pointerDragEnd(TouchEvent::Source::Pointer, {float(to.x), float(to.y), 1}, {0, 0, -1}, 0,
                                kTolerance);
    }
    // A press, one move and a release at the place of the move.
    void press(double x, double y, TouchEvent::KeyModifier modifiers = 0) {
        // Only starts the drag; dragTo and release continue it, and they send no modifiers.
        engine().pointerDragStart(TouchEvent::Source::Pointer, {float(x), float(y), 1}, {0, 0, -1}, modifiers,
                                  kTolerance);
    }
    void dragTo(double x, double y) {
        engine().pointerDragMoved(TouchEvent::Source::Pointer, {float(x), float(y), 1}, {0, 0, -1}, 0, kTolerance);
    }
    void release(double x, double y) {
        engine().pointerDragEnd(TouchEvent::Source::Pointer, {float(x), float(y), 1}, {0, 0, -1}, 0, kTolerance);
    }
    // The sub-mode is read at the moment of the call, so a key follows any switch made before it.
    void key(InputKey k) { engine().keyPress(k, engine().inputSubMode); }
    void type(int64_t field, double value) { engine().setValueToUniqueInput(field, value); }

    std::vector<uint32_t> topologyIds() {
        std::vector<uint32_t> ids;
        // Ids come in the order the sketch stores its curves; use the sorted variant where that
        // order does not matter.
        for (auto const& curve : sketch()->geometries) ids.push_back(curve->zephanId.topologyId);
        return ids;
    }
    std::vector<uint32_t> sortedTopologyIds() {
        auto ids = topologyIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<ZephanId> selected() {
        auto ids = tool()->selectedIds();
        std::sort(ids.begin(), ids.end(), ZephanIdOrder{});
        return ids;
    }

    std::shared_ptr<SketchToolBridge> toolBridge = std::make_shared<SketchToolBridge>();
};

}  // namespace zp::test
