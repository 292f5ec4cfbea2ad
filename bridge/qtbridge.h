// The engine's report channel for the Qt interface. Keeps no state: each operation
// converts its arguments into interface values and hands them to the relay, which
// carries them to the main thread.
#pragma once

#include "engine/bridge.h"
#include "engine/facemesh.h"

namespace zp {

// Has no data members, so one instance is as good as another. The functions are grouped as the
// model's buffers, the preview's buffers, the view, the input state, and last the panels, messages
// and formats. A new report in Bridge needs a line here, a body in qtbridge.cpp and a function in
// the relay.
class QtBridge final : public Bridge {
public:
    // Starts a batch of model geometry. The interface receives a batch within one main-thread
    // turn, so each begin needs its endUpdatingBuffers.
    void beginUpdatingBuffers() override;
    // A null vector is allowed here and in the other SharedVector functions; it counts as empty.
    void triangleVertices(SharedVector<MeshElementTriangle> const&) override;
    void transparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const&) override;
    void overlappedTriangleVertices(SharedVector<OverlappedMeshTriangle> const&) override;
    void polyline(SharedVector<DrawablePolyline> const&) override;
    void setWorkplane(Workplane const&, float4 const& color) override;
    void text(SharedVector<MeshTextVertex> const&) override;
    void symbol(SharedVector<MeshSymbolVertex> const&) override;
    void tooltip(SharedVector<MeshToolTip> const&) override;
    void contourVertices(SharedVector<MeshContourTriangle> const&) override;
    // A plain vector of shared meshes, unlike its neighbors: the list itself cannot be null, and
    // an empty one sends nothing.
    void faceMeshes(std::vector<SharedFaceMesh> const& meshes) override;
    void endUpdatingBuffers() override;

    // Starts the preview's batch, which endUpdatingTemporaryBuffers closes. Do not mix the two
    // families: the temporary functions fill other buffers than the model's.
    void beginUpdatingTemporaryBuffers() override;
    void temporaryTriangleVertices(SharedVector<MeshElementTriangle> const&) override;
    void temporaryTransparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const&) override;
    void overlappedTemporaryTriangleVertices(SharedVector<OverlappedMeshTriangle> const&) override;
    void temporaryPolyline(SharedVector<DrawablePolyline> const&) override;
    void temporaryText(SharedVector<MeshTextVertex> const&) override;
    void temporarySymbol(SharedVector<MeshSymbolVertex> const&) override;
    void temporaryTooltip(SharedVector<MeshToolTip> const&) override;
    void temporaryContourVertices(SharedVector<MeshContourTriangle> const&) override;
    void temporaryFaceMeshes(std::vector<SharedFaceMesh> const& meshes) override;
    void endUpdatingTemporaryBuffers() override;

    void setViewFromWorkplane(std::shared_ptr<Workplane> const&, double2 center) override;
    // Three matrices of one type, told apart only by their order.
    void setProjectionMatrix(float4x4 const& projection, float4x4 const& view, float4x4 const& model,
                             bool animate) override;
    void setDefaultView() override;
    // Push and pop form a pair, so each saved view needs its own pop.
    void pushCurrentViewMatrix() override;
    void popCurrentViewMatrix() override;

    void setInputMode(InputMode const&) override;
    void setInputSubMode(InputSubmode const&) override;
    void setCurrentSelection(InputCurrentSelection const&) override;
    void elementDatabaseUpdateToObj(std::vector<std::shared_ptr<Element>> const&) override;
    void selectElements(std::vector<ZephanId> const&) override;
    void highlightElements(std::vector<ZephanId> const&) override;

    void showInputPanel(InputPanel const&) override;
    void showOptionsIcons(std::vector<OptionIcon> const&) override;
    // Apart from the four format functions, this is the only report that returns a value.
    bool isOptionIconActive(int64_t optionId) override;
    void setOptionIconActive(int64_t optionId, bool active) override;
    void setOptionIconEnabled(int64_t optionId, bool enabled) override;
    void showKeypad(int64_t fieldId) override;
    void setFocusToUniqueInput(int64_t fieldId) override;
    // The value is in model units, while gridSize below takes display units.
    void setValueToUniqueInput(int64_t fieldId, double modelValue) override;
    // The position is a point in the world, not on the screen.
    void setPositionToUniqueInput(int64_t fieldId, float3 const& worldPosition) override;

    void setUIErrorMessage(std::optional<std::string> const&) override;
    void setUIMessage(std::optional<std::string> const& title, std::optional<std::string> const& message) override;
    void setInputPanelOptions(std::map<int64_t, int64_t> const&) override;
    void setGeometryInfo(std::optional<GeometryInfo> const&) override;
    // This and the next three return the text itself; it is empty when the relay gives no answer.
    std::string formatLength(double value, int32_t unit) override;
    std::string formatArea(double value, int32_t unit) override;
    std::string formatAngle(double value, int32_t unit) override;
    std::string formatScale(double factor) override;
    void setLongOperationProgressMessage(std::optional<std::string> const&) override;
    void gridSize(double stepInDisplayUnit) override;
    void setPickerColor(float3 const&) override;
    void showColorPicker(bool) override;
    void activeSketch(ZephanId) override;
};

}  // namespace zp
