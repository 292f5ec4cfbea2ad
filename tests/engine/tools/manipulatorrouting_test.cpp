// How a tool hands pointer input and typed values to its manipulators.
#include "engine/manipulator/manipulator3d.h"
#include "tests/engine/tools/testtools.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace zp {
namespace {

using test::PickingTool;

// A handle whose pick distance and grab the test sets.
struct FakeHandle : Manipulator3D {
    FakeHandle(int64_t id, std::optional<double> distance, bool grabs) : distance(distance), grabs(grabs) {
        // Set in the body because inputId belongs to the base class and cannot appear in this
        // initializer list.
        inputId = id;
    }
    std::optional<Pick> pick(TouchEvent const&) override {
        if (!distance) return std::nullopt;
        return Pick{*distance, inputId};
    }
    bool dragBegan(TouchEvent const&) override {
        // Counted before answering, so an offered drag shows up even when the handle declines it.
        ++began;
        return grabs;
    }
    bool dragMoved(TouchEvent const&) override {
        ++moved;
        return grabs;
    }
    void setHoveredInputId(int64_t id) override {
        hovered = id;
        // Each handle asks for a redraw here, which lets the hover test check that five requests
        // lead to one redraw.
        needsRedraw = true;
    }
    void setValue(int64_t id, double v) override {
        // The tool passes a typed value to its handles whatever their id, so each has to ignore
        // those meant for others.
        if (id == inputId) value = v;
    }
    // No value means the pointer misses the handle; infinity is a pick that hits but must not win
    // a drag.
    std::optional<double> distance;
    bool grabs;
    int began = 0, moved = 0;
    // No handle in these tests has the id -1, so it shows that no hover was reported yet.
    int64_t hovered = -1;
    double value = 0;
};

// Puts keypad requests in the same list as the other recorded calls, so comparing the whole list
// also proves that nothing else was called.
struct KeypadBridge : test::RecordingBridge {
    void showKeypad(int64_t id) override { calls.push_back("showKeypad " + std::to_string(id)); }
};

struct CountingTool : PickingTool {
    using PickingTool::PickingTool;
    void updateTemporaryDrawables() override { ++redraws; }
    void updateValue(int64_t id, double v) override { values.emplace_back(id, v); }
    int redraws = 0;
    std::vector<std::pair<int64_t, double>> values;
};

class ManipulatorRouting : public test::ToolFixture {
protected:
    // Done in the constructor because gtest runs SetUp() after it, so the base SetUp() already
    // finds this bridge.
    ManipulatorRouting() { bridge = std::make_shared<KeypadBridge>(); }
    void SetUp() override {
        ToolFixture::SetUp();
        tool = std::make_shared<CountingTool>(SelectionFilter::Face);
        engine().startNewInputmanger(tool, 2);
    }
    std::shared_ptr<CountingTool> tool;
};

TEST_F(ManipulatorRouting, AClickOnAValueLabelOpensTheKeypadAndNothingElse) {
    // This handle can never be picked itself, so only its label can answer the click.
    auto handle = std::make_shared<FakeHandle>(7, std::nullopt, false);
    handle->valueLabelPosition = std::make_unique<float3>(float3{0.5f, 0.5f, 0});
    tool->addManipulator(handle);
    // Gives the click something to select, so an empty selection afterwards shows that the label
    // swallowed it.
    tool->highlighted = {ZephanId(ZephanId::Type::Face, 3, 4)};
    bridge->clear();
    // Two pick tolerances from the label still hit it, while four, further down, miss.
    tool->pointerClick(downAt(0.5 + 2 * kPickTolerance, 0.5));
    EXPECT_EQ(bridge->calls, std::vector<std::string>{"showKeypad 7"});
    EXPECT_TRUE(engine().selection->empty());
    EXPECT_FALSE(tool->finished);

    tool->pointerClick(downAt(0.5 + 4 * kPickTolerance, 0.5));  // beside the label: the selection logic runs
    EXPECT_EQ(engine().selection->ids(), tool->highlighted);
}

TEST_F(ManipulatorRouting, HoverGoesToTheNearestHandleAndDragsToTheLastOneHit) {
    const double inf = std::numeric_limits<double>::infinity();
    auto far = std::make_shared<FakeHandle>(1, 0.3, true);
    auto near = std::make_shared<FakeHandle>(2, 0.1, true);
    auto tie = std::make_shared<FakeHandle>(3, 0.1, true);
    auto infinite = std::make_shared<FakeHandle>(4, inf, true);
    auto missed = std::make_shared<FakeHandle>(5, std::nullopt, true);
    for (auto const& h : {far, near, tie, infinite, missed}) tool->addManipulator(h);

    // Handles must be told of the hover even with this set.
    tool->hoverSuspended = true;
    tool->pointerMoved(downAt(0, 0));
    for (auto const& h : {far, near, tie, infinite, missed}) EXPECT_EQ(h->hovered, 2);  // an equal later one loses
    EXPECT_EQ(tool->redraws, 1);

    tool->dragBegan(downAt(0, 0));
    EXPECT_EQ(tie->began, 1);  // the last finite pick
    // The counts cannot be negative, so a sum of zero means none of the four was offered the drag.
    EXPECT_EQ(far->began + near->began + infinite->began + missed->began, 0);

    tool->dragMoved(downAt(0, 0));
    // The walk starts at the first handle added, not at the one that took the drag.
    EXPECT_EQ(far->moved, 1);  // the first that takes it ends the walk
    EXPECT_EQ(near->moved, 0);
}

TEST_F(ManipulatorRouting, TypedValuesReachEveryHandleThenTheTool) {
    auto a = std::make_shared<FakeHandle>(7, std::nullopt, false);
    auto b = std::make_shared<FakeHandle>(8, std::nullopt, false);
    tool->addManipulator(a);
    tool->addManipulator(b);
    // Added a second time on purpose: one removal below must leave no trace of it.
    tool->addManipulator(a);
    tool->setInputValue(8, 0.25);
    EXPECT_EQ(a->value, 0);
    EXPECT_EQ(b->value, 0.25);
    EXPECT_EQ(tool->values, (std::vector<std::pair<int64_t, double>>{{8, 0.25}}));
    tool->removeManipulator(a);
    EXPECT_EQ(tool->manipulators, std::vector<std::shared_ptr<Manipulator3D>>{b});
}

}  // namespace
}  // namespace zp
