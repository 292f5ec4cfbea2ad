// A bridge for tests: writes down every call it receives, in order, with its
// arguments as text, and copies whatever it is handed during the call.
#pragma once

#include "engine/bridge.h"
#include "engine/drawablegeometry.h"
#include "engine/element.h"

#include <map>
#include <string>
#include <vector>

namespace zp::test {

class RecordingBridge : public Bridge {
public:
    std::vector<std::string> calls;

    // Calls whose text starts with prefix, in order.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    void clear() {
        calls.clear();
        panels.clear();
    }

    // What one batch of buffers held, copied during each call as the contract asks.
    struct Buffers {
        std::vector<MeshElementTriangle> triangles;
        std::vector<TransparentMeshElementTriangle> transparentTriangles;
        std::vector<OverlappedMeshTriangle> overlappedTriangles;
        std::vector<DrawablePolyline> polylines;
        std::vector<MeshTextVertex> text;
        std::vector<MeshSymbolVertex> symbols;
        std::vector<MeshToolTip> tooltips;
        std::vector<MeshContourTriangle> contours;
        // Empties every list and keeps its room.
        void clear();
    };
    // One row of the element list as the interface would show it.
    struct ListedElement {
        std::string name;
        ZephanId id;
        Element::VisibilityMode visibility;
    };
    // A new batch refills the room of the last one instead of giving it back: for
    // benchmarks, whose pushes would otherwise measure fresh pages. Off, an ended
    // preview holds no memory.
    bool keepsRoom = false;
    Buffers permanent;  // the last permanent batch
    Buffers temporary;  // the last preview batch
    std::vector<ListedElement> elementList;

    void beginUpdatingBuffers() override;
    void triangleVertices(SharedVector<MeshElementTriangle> const&) override;
    void transparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const&) override;
    void overlappedTriangleVertices(SharedVector<OverlappedMeshTriangle> const&) override;
    void polyline(SharedVector<DrawablePolyline> const&) override;
    void text(SharedVector<MeshTextVertex> const&) override;
    void symbol(SharedVector<MeshSymbolVertex> const&) override;
    void tooltip(SharedVector<MeshToolTip> const&) override;
    void contourVertices(SharedVector<MeshContourTriangle> const&) override;
    void endUpdatingBuffers() override { calls.push_back("endUpdatingBuffers"); }
    void beginUpdatingTemporaryBuffers() override;
    void temporaryTriangleVertices(SharedVector<MeshElementTriangle> const&) override;
    void temporaryTransparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const&) override;
    void overlappedTemporaryTriangleVertices(SharedVector<OverlappedMeshTriangle> const&) override;
    void temporaryPolyline(SharedVector<DrawablePolyline> const&) override;
    void temporaryText(SharedVector<MeshTextVertex> const&) override;
    void temporarySymbol(SharedVector<MeshSymbolVertex> const&) override;
    void temporaryTooltip(SharedVector<MeshToolTip> const&) override;
    void temporaryContourVertices(SharedVector<MeshContourTriangle> const&) override;
    void endUpdatingTemporaryBuffers() override { calls.push_back("endUpdatingTemporaryBuffers"); }
    void elementDatabaseUpdateToObj(std::vector<std::shared_ptr<Element>> const& elements) override;
    void setWorkplane(Workplane const&, float4 const&) override { calls.push_back("setWorkplane"); }
    void setViewFromWorkplane(std::shared_ptr<Workplane> const&, double2) override {
        calls.push_back("setViewFromWorkplane");
    }
    void setProjectionMatrix(float4x4 const& projection, float4x4 const& view, float4x4 const& model,
                             bool animate) override;
    void setDefaultView() override { calls.push_back("setDefaultView"); }
    void setInputMode(InputMode const& mode) override { calls.push_back("setInputMode " + std::to_string(mode)); }
    void setInputSubMode(InputSubmode const& subMode) override {
        calls.push_back("setInputSubMode " + std::to_string(subMode));
    }
    void setCurrentSelection(InputCurrentSelection const&) override { calls.push_back("setCurrentSelection"); }
    void selectElements(std::vector<ZephanId> const& ids) override;
    void highlightElements(std::vector<ZephanId> const& ids) override;
    void showInputPanel(InputPanel const& panel) override;
    std::vector<InputPanel> panels;  // every panel shown, in order
    void showOptionsIcons(std::vector<OptionIcon> const& icons) override;
    // Option states as the interface would keep them; not listed in calls.
    void setOptionIconActive(int64_t optionId, bool active) override { activeOptions[optionId] = active; }
    bool isOptionIconActive(int64_t optionId) override { return activeOptions[optionId]; }
    std::map<int64_t, bool> activeOptions;
    std::vector<OptionIcon> optionIcons;  // the last list shown
    void setFocusToUniqueInput(int64_t id) override { calls.push_back("setFocusToUniqueInput " + std::to_string(id)); }
    void setUIErrorMessage(std::optional<std::string> const& message) override;
    void setUIMessage(std::optional<std::string> const& title, std::optional<std::string> const& message) override;
    void setGeometryInfo(std::optional<GeometryInfo> const&) override { calls.push_back("setGeometryInfo"); }
    void gridSize(double step) override;
    void showColorPicker(bool show) override { calls.push_back(std::string("showColorPicker ") + (show ? "1" : "0")); }
    void setPickerColor(float3 const& rgb) override {
        pickerColor = rgb;
        calls.push_back("setPickerColor");
    }
    float3 pickerColor{};
    void activeSketch(ZephanId id) override { calls.push_back("activeSketch " + id.toStorageKey()); }

    double lastGridSize = 0;
    // The matrices of the last setProjectionMatrix.
    float4x4 lastProjection, lastView, lastModel;
};

}  // namespace zp::test
