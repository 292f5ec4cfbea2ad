// A bridge for tests: writes down every call it receives, in order, with its
// arguments as text, and copies whatever it is handed during the call.
#pragma once

#include "engine/bridge.h"

#include <string>
#include <vector>

namespace zp::test {

class RecordingBridge : public Bridge {
public:
    std::vector<std::string> calls;

    // Calls whose text starts with prefix, in order.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    void clear() { calls.clear(); }

    void beginUpdatingBuffers() override { calls.push_back("beginUpdatingBuffers"); }
    void endUpdatingBuffers() override { calls.push_back("endUpdatingBuffers"); }
    void beginUpdatingTemporaryBuffers() override { calls.push_back("beginUpdatingTemporaryBuffers"); }
    void endUpdatingTemporaryBuffers() override { calls.push_back("endUpdatingTemporaryBuffers"); }
    void setWorkplane(Workplane const&, float4 const&) override { calls.push_back("setWorkplane"); }
    void setViewFromWorkplane(std::shared_ptr<Workplane> const&, double2) override {
        calls.push_back("setViewFromWorkplane");
    }
    void setProjectionMatrix(float4x4 const&, float4x4 const&, float4x4 const&, bool animate) override;
    void setDefaultView() override { calls.push_back("setDefaultView"); }
    void setInputMode(InputMode const& mode) override { calls.push_back("setInputMode " + std::to_string(mode)); }
    void setInputSubMode(InputSubmode const& subMode) override {
        calls.push_back("setInputSubMode " + std::to_string(subMode));
    }
    void setCurrentSelection(InputCurrentSelection const&) override { calls.push_back("setCurrentSelection"); }
    void selectElements(std::vector<ZephanId> const& ids) override;
    void highlightElements(std::vector<ZephanId> const& ids) override;
    void showInputPanel(InputPanel const& panel) override;
    void showOptionsIcons(std::vector<OptionIcon> const& icons) override;
    void setFocusToUniqueInput(int64_t id) override { calls.push_back("setFocusToUniqueInput " + std::to_string(id)); }
    void setUIErrorMessage(std::optional<std::string> const& message) override;
    void setUIMessage(std::optional<std::string> const& title, std::optional<std::string> const& message) override;
    void setGeometryInfo(std::optional<GeometryInfo> const&) override { calls.push_back("setGeometryInfo"); }
    void gridSize(double step) override;
    void showColorPicker(bool show) override { calls.push_back(std::string("showColorPicker ") + (show ? "1" : "0")); }
    void activeSketch(ZephanId id) override { calls.push_back("activeSketch " + id.toStorageKey()); }

    double lastGridSize = 0;
};

}  // namespace zp::test
