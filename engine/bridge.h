// The one channel through which the engine reports to the user interface.
// This base class does nothing, so the engine runs with no interface at all;
// the application installs its own implementation at start-up.
//
// Binding on every implementation of the buffer operations: take what is needed
// during the call and keep no pointer into a handed array afterwards (the engine
// refills the same vectors in place); calls from a begin to its end form one batch.
#pragma once

#include "engine/base/simd.h"
#include "engine/bridgerecords.h"
#include "engine/inputmode.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

struct MeshElementTriangle;
struct TransparentMeshElementTriangle;
struct OverlappedMeshTriangle;
struct DrawablePolyline;
struct MeshTextVertex;
struct MeshSymbolVertex;
struct MeshToolTip;
struct MeshContourTriangle;
struct Workplane;
class Element;
struct FaceMesh;

template <class T> using SharedVector = std::shared_ptr<std::vector<T>>;

class Bridge {
public:
    virtual ~Bridge() = default;

    // Permanent render buffers (the model).
    virtual void beginUpdatingBuffers() {}
    virtual void triangleVertices(SharedVector<MeshElementTriangle> const&) {}
    virtual void transparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const&) {}
    virtual void overlappedTriangleVertices(SharedVector<OverlappedMeshTriangle> const&) {}
    virtual void polyline(SharedVector<DrawablePolyline> const&) {}
    virtual void setWorkplane(Workplane const&, float4 const& /*color*/) {}
    virtual void text(SharedVector<MeshTextVertex> const&) {}
    virtual void symbol(SharedVector<MeshSymbolVertex> const&) {}
    virtual void tooltip(SharedVector<MeshToolTip> const&) {}
    virtual void contourVertices(SharedVector<MeshContourTriangle> const&) {}
    // Bodies' opaque faces, which the meshes' holders never change (a new drawing makes
    // new ones), so they may be kept. By default they go on as triangle records.
    virtual void faceMeshes(std::vector<std::shared_ptr<FaceMesh const>> const& meshes);
    virtual void endUpdatingBuffers() {}

    // Temporary render buffers (the active tool's preview).
    virtual void beginUpdatingTemporaryBuffers() {}
    virtual void temporaryTriangleVertices(SharedVector<MeshElementTriangle> const&) {}
    virtual void temporaryTransparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const&) {}
    virtual void overlappedTemporaryTriangleVertices(SharedVector<OverlappedMeshTriangle> const&) {}
    virtual void temporaryPolyline(SharedVector<DrawablePolyline> const&) {}
    virtual void temporaryText(SharedVector<MeshTextVertex> const&) {}
    virtual void temporarySymbol(SharedVector<MeshSymbolVertex> const&) {}
    virtual void temporaryTooltip(SharedVector<MeshToolTip> const&) {}
    virtual void temporaryContourVertices(SharedVector<MeshContourTriangle> const&) {}
    virtual void temporaryFaceMeshes(std::vector<std::shared_ptr<FaceMesh const>> const& meshes);
    virtual void endUpdatingTemporaryBuffers() {}

    // View and camera.
    virtual void setViewFromWorkplane(std::shared_ptr<Workplane> const&, double2 /*center*/) {}
    virtual void setProjectionMatrix(float4x4 const& /*projection*/, float4x4 const& /*view*/,
                                     float4x4 const& /*model*/, bool /*animate*/) {}
    virtual void setDefaultView() {}
    virtual void pushCurrentViewMatrix() {}
    virtual void popCurrentViewMatrix() {}

    // Modes, selection and the element list.
    virtual void setInputMode(InputMode const&) {}
    virtual void setInputSubMode(InputSubmode const&) {}
    virtual void setCurrentSelection(InputCurrentSelection const&) {}
    virtual void elementDatabaseUpdateToObj(std::vector<std::shared_ptr<Element>> const&) {}
    virtual void selectElements(std::vector<ZephanId> const&) {}
    virtual void highlightElements(std::vector<ZephanId> const&) {}

    // Input panel, option toggles and value fields.
    virtual void showInputPanel(InputPanel const&) {}
    virtual void showOptionsIcons(std::vector<OptionIcon> const&) {}
    virtual bool isOptionIconActive(int64_t /*optionId*/) { return false; }
    virtual void setOptionIconActive(int64_t /*optionId*/, bool /*active*/) {}
    virtual void setOptionIconEnabled(int64_t /*optionId*/, bool /*enabled*/) {}
    virtual void showKeypad(int64_t /*fieldId*/) {}
    virtual void setFocusToUniqueInput(int64_t /*fieldId*/) {}
    virtual void setValueToUniqueInput(int64_t /*fieldId*/, double /*modelValue*/) {}
    virtual void setPositionToUniqueInput(int64_t /*fieldId*/, float3 const& /*worldPosition*/) {}

    // Messages, formatting, grid, colour picker and sketch.
    virtual void setUIErrorMessage(std::optional<std::string> const&) {}
    virtual void setUIMessage(std::optional<std::string> const& /*title*/, std::optional<std::string> const& /*message*/) {}
    virtual void setInputPanelOptions(std::map<int64_t, int64_t> const&) {}
    virtual void setGeometryInfo(std::optional<GeometryInfo> const&) {}
    virtual std::string formatLength(double /*value*/, int32_t /*unit*/) { return {}; }
    virtual std::string formatArea(double /*value*/, int32_t /*unit*/) { return {}; }
    virtual std::string formatAngle(double /*value*/, int32_t /*unit*/) { return {}; }
    virtual std::string formatScale(double /*factor*/) { return {}; }
    virtual void setLongOperationProgressMessage(std::optional<std::string> const&) {}
    virtual void gridSize(double /*stepInDisplayUnit*/) {}
    virtual void setPickerColor(float3 const&) {}
    virtual void showColorPicker(bool) {}
    virtual void activeSketch(ZephanId) {}
};

}  // namespace zp
