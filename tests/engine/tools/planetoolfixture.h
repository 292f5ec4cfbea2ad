// The engine with the default planes and the visible plane's axes, for the tests of
// the construction-plane tools: starting a tool on a selection, clicks, typing, return and
// escape, the plane elements in the document, and the values the fields were shown.
#pragma once

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/drawablegeometry.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/recordingbridge.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace zp::test {

class PlaneToolFixture : public ToolFixture {
protected:
    static constexpr double kDegree = std::numbers::pi / 180;
    static constexpr ZephanId kXY{ZephanId::Type::OriginPlane, ZephanId::kReferenceElementId, 1};
    static constexpr ZephanId kXZ{ZephanId::Type::OriginPlane, ZephanId::kReferenceElementId, 2};
    static constexpr ZephanId kXAxis{ZephanId::Type::Axis, ZephanId::kReferenceElementId, 1};
    static constexpr ZephanId kYAxis{ZephanId::Type::Axis, ZephanId::kReferenceElementId, 2};
    static constexpr ZephanId kZAxis{ZephanId::Type::Axis, ZephanId::kReferenceElementId, 3};

    // Also keeps the values the tool puts into its fields, and the fields floated by a handle.
    class FieldBridge : public RecordingBridge {
    public:
        void setValueToUniqueInput(int64_t id, double value) override { fieldValues.emplace_back(id, value); }
        void setPositionToUniqueInput(int64_t id, float3 const&) override { anchored.insert(id); }
        std::vector<std::pair<int64_t, double>> fieldValues;
        std::set<int64_t> anchored;
    };

    void SetUp() override {
        bridge = fields;
        ToolFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
    }

    // Selects the ids in order, then switches to the tool of the mode.
    template <class Tool> std::shared_ptr<Tool> start(InputMode mode, std::vector<ZephanId> const& ids) {
        engine().selection->clear();
        for (auto const& id : ids) engine().selection->select(id, true);
        engine().setInputModeAndSubMode(mode, input_submode::Default);
        drainMainQueue();
        auto tool = std::dynamic_pointer_cast<Tool>(engine().inputManager);
        EXPECT_TRUE(tool);
        return tool;
    }
    // The selection becomes exactly these ids, and the tool is told as a click would tell it.
    template <class Tool> void reselect(Tool& tool, std::vector<ZephanId> const& ids) {
        auto& selection = *engine().selection;
        const auto old = selection.ids();
        for (auto const& id : old) selection.remove(id);
        for (auto const& id : ids) selection.append(id);
        selection.notifyChange();
        tool.selectionDidUpdate();
    }
    void type(int64_t id, double value) {
        engine().setValueToUniqueInput(id, value);
        drainMainQueue();
    }
    void press(InputKey key) {
        engine().keyPress(key, input_submode::Default);
        drainMainQueue();
    }
    void undo() {
        engine().undo();
        drainMainQueue();
    }
    void redo() {
        engine().redo();
        drainMainQueue();
    }

    std::vector<std::shared_ptr<PlaneElement>> documentPlanes() const {
        return engine().database->perform([](std::shared_ptr<Database> const& document) {
            std::vector<std::shared_ptr<PlaneElement>> planes;
            for (auto const& element : document->elements)
                if (auto plane = std::dynamic_pointer_cast<PlaneElement>(element)) planes.push_back(plane);
            return planes;
        });
    }
    std::size_t history() const { return engine().undoManager->size(); }
    // The preview's square triangles that carry this id.
    std::size_t previewSquares(ZephanId id) const {
        std::size_t count = 0;
        for (auto const& t : fields->temporary.contours) count += t.zephanId == id ? 1 : 0;
        return count;
    }

    static void expectNear(double3 a, double3 b, double tolerance = 1e-12) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    std::shared_ptr<FieldBridge> fields = std::make_shared<FieldBridge>();
};

}  // namespace zp::test
