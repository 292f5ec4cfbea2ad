// Carries every engine report to the main thread and hands it to the vertex-buffer
// store (mesh delegate) or the controller (control delegate). Any thread may send;
// delegates are called on the main thread only, held weakly, and read once per
// delivery. Pointed-to records are copied at the call.
//
// Order: messages from one thread arrive in the order sent; a buffer update from
// its begin to its end is held per thread and arrives whole within one main-thread
// turn, counted at the position of its end; a message sent on the main thread is
// delivered before the send returns. The queries never wait for the main thread.
#pragma once

#include "bridge/controldelegate.h"
#include "bridge/elementdescription.h"
#include "bridge/meshdelegate.h"
#include "engine/base/dispatch.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace zp {
class Element;
}

class BridgeRelay {
public:
    // Made on first use, safe from any thread; lives until the process ends.
    static BridgeRelay& shared();

    BridgeRelay(const BridgeRelay&) = delete;
    BridgeRelay& operator=(const BridgeRelay&) = delete;

    // --- delegates (main thread) -------------------------------------------------------
    // A delegate is a QObject implementing the interface; it reads as absent once
    // destroyed. Registering replaces the earlier one; null clears it.
    template <class D>
        requires std::derived_from<D, QObject> && std::derived_from<D, ControlDelegate>
    void setControlDelegate(D* delegate) {
        setControlDelegate(static_cast<QObject*>(delegate), static_cast<ControlDelegate*>(delegate));
    }
    template <class D>
        requires std::derived_from<D, QObject> && std::derived_from<D, MeshDelegate>
    void setMeshDelegate(D* delegate) {
        setMeshDelegate(static_cast<QObject*>(delegate), static_cast<MeshDelegate*>(delegate));
    }
    void setControlDelegate(QObject* object, ControlDelegate* delegate);
    void setMeshDelegate(QObject* object, MeshDelegate* delegate);
    ControlDelegate* controlDelegate() const;
    MeshDelegate* meshDelegate() const;

    // --- mesh messages (any thread) ------------------------------------------------------
    void beginUpdatingBuffers();
    void triangleVertices(std::span<const zp::MeshElementTriangle> triangles);
    void transparentTriangleVertices(std::span<const zp::TransparentMeshElementTriangle> triangles);
    void overlappedTriangleVertices(std::span<const zp::OverlappedMeshTriangle> triangles);
    void polyline(float lineWidth, zp::float4 color, uint8_t style, zp::ZephanId id,
                  std::span<const zp::float3> vertices);
    // Never held in a batch.
    void setWorkplane(zp::Workplane const& workplane, zp::float4 color);
    void text(std::span<const zp::MeshTextVertex> vertices);
    void symbol(zp::MeshSymbolVertex const& symbol);
    void tooltip(zp::float3 position, QString const& label);
    void contourVertices(std::span<const zp::MeshContourTriangle> triangles);
    // Held by reference, never copied: the mesh does not change.
    void faceMesh(zp::SharedFaceMesh const& mesh);
    void endUpdatingBuffers();

    void beginUpdatingTemporaryBuffers();
    void temporaryTriangleVertices(std::span<const zp::MeshElementTriangle> triangles);
    void temporaryTransparentTriangleVertices(std::span<const zp::TransparentMeshElementTriangle> triangles);
    void overlappedTemporaryTriangleVertices(std::span<const zp::OverlappedMeshTriangle> triangles);
    void temporaryPolyline(float lineWidth, zp::float4 color, uint8_t style, zp::ZephanId id,
                           std::span<const zp::float3> vertices);
    void temporaryText(std::span<const zp::MeshTextVertex> vertices);
    void temporarySymbol(zp::MeshSymbolVertex const& symbol);
    void temporaryTooltip(zp::float3 position, QString const& label);
    void temporaryContourVertices(std::span<const zp::MeshContourTriangle> triangles);
    void temporaryFaceMesh(zp::SharedFaceMesh const& mesh);
    void endUpdatingTemporaryBuffers();

    // --- control messages (any thread) ------------------------------------------------------
    void setViewFromWorkplane(zp::Workplane const& workplane, zp::double2 center);
    void setProjectionMatrix(zp::float4x4 const& projection, zp::float4x4 const& view, zp::float4x4 const& model,
                             bool animate);
    void setDefaultView();
    void pushCurrentViewMatrix();
    void popCurrentViewMatrix();
    void setInputMode(int32_t mode);
    void setInputSubMode(int32_t subMode);
    void setCurrentSelection(zp::InputCurrentSelection const& selection);
    // Builds the descriptions now, on the calling thread (the engine still holds
    // its update lock), then forwards them.
    void elementDatabaseUpdateToObj(std::vector<std::shared_ptr<zp::Element>> const& elements);
    void elementDatabaseUpdate(ElementDescriptions const& elements);
    void selectElements(std::span<const zp::ZephanId> ids);
    void highlightElements(std::span<const zp::ZephanId> ids);
    void showInputPanel(QString const& json);
    // Also clears the active options of the query mirror.
    void showOptionsIcons(OptionIconsToogles const& options);
    // Also updates the query mirror at the call.
    void setOptionIconActive(int64_t optionId, bool active);
    void setOptionIconEnabled(int64_t optionId, bool enabled);
    void setGeometryInfo(std::optional<QString> const& info, std::optional<QString> const& icon,
                         std::optional<QString> const& textToCopy);
    void showKeypad(int64_t fieldId);
    void setFocusToUniqueInput(int64_t fieldId);
    void setValueToUniqueInput(int64_t fieldId, double modelValue);
    void setPositionToUniqueInput(int64_t fieldId, zp::float3 worldPosition);
    void setUIErrorMessage(std::optional<QString> const& message);
    void setUIMessage(std::optional<QString> const& message, std::optional<QString> const& title);
    void setInputPanelOptions(QMap<qint64, qint64> const& options);
    void setLongOperationProgressMessage(std::optional<QString> const& message);
    void gridSize(double stepInDisplayUnit);
    void setPickerColor(zp::float3 rgb);
    void showColorPicker(bool show);
    void activeSketch(zp::ZephanId sketch);

    // --- queries (any thread, answered on the calling thread) -------------------------------
    // False and no text while no controller is registered.
    bool isOptionIconActive(int64_t optionId) const;
    std::optional<QString> formatLength(double value, int32_t unit) const;
    std::optional<QString> formatArea(double value, int32_t unit) const;
    std::optional<QString> formatAngle(double value, int32_t unit) const;
    std::optional<QString> formatScale(double factor) const;
    // The controller reports the user's own toggles here, so the engine's next
    // question sees them.
    void noteOptionIconActive(int64_t optionId, bool active);

    // Runs task at once on the main thread, else queues it after what is queued.
    void callOnMain(zp::Task task);

private:
    BridgeRelay() = default;

    using MeshMessage = std::function<void(MeshDelegate&)>;
    using ControlMessage = std::function<void(ControlDelegate&)>;
    enum class BatchKind { Permanent, Temporary };

    void begin(BatchKind kind, MeshMessage beginMessage);
    void end(BatchKind kind, MeshMessage endMessage);
    // Direct runs on the main thread outside a batch with the caller's data;
    // makeCopy builds a message owning a copy of it for every other case.
    template <class Direct, class MakeCopy>
    void sendMesh(BatchKind kind, Direct&& direct, MakeCopy&& makeCopy);
    void deliverMesh(MeshMessage message);
    void deliverControl(ControlMessage message);

    QPointer<QObject> controlObject_;
    ControlDelegate* control_ = nullptr;
    QMetaObject::Connection controlGone_;
    QPointer<QObject> meshObject_;
    MeshDelegate* mesh_ = nullptr;
    std::atomic<bool> controlPresent_{false};

    mutable std::mutex optionsMutex_;
    std::set<int64_t> activeOptions_;
};
