// Delegates for relay and controller tests: each writes down what it receives on
// the main thread, in order, as short texts ("triangleVertices 3"), and keeps
// copies of the records.
#pragma once

#include "bridge/controldelegate.h"
#include "bridge/meshdelegate.h"

#include <QObject>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp::test {

// Turns calls on the mesh and control interfaces into readable texts that a test can compare with
// an expected list. The inline overrides build an entry and pass it to note(); in the control
// class that appends to log and then runs onMessage, so a test can inspect the state between two
// messages. Fields beside the log hold payloads that a short text can't carry. The query
// isOptionIconActive is the exception: it is answered from activeOptions and leaves no entry.
class RecordingMeshDelegate : public QObject, public MeshDelegate {
public:
    std::vector<std::string> log;
    std::vector<MeshElementTriangle> triangles;  // every triangle received, permanent or temporary
    // Vectors, not spans: a span doesn't own its points, and they may be gone once the delivery
    // returns.
    std::vector<std::vector<float3>> polylines;
    std::vector<QString> tooltips;
    // Set to a function to run it inside every delivery (to look for frames between messages).
    std::function<void(std::string const&)> onMessage;

    void beginUpdatingBuffers() override { note("beginUpdatingBuffers"); }
    void triangleVertices(std::span<const MeshElementTriangle> t) override;
    void transparentTriangleVertices(std::span<const TransparentMeshElementTriangle> t) override;
    void overlappedTriangleVertices(std::span<const OverlappedMeshTriangle> t) override;
    void polyline(float, float4, uint8_t, ZephanId, std::span<const float3> vertices) override;
    void setWorkplane(Workplane const&, float4) override { note("setWorkplane"); }
    // The entry carries the vertex count, not the characters, so a span of 12 vertices reads "text
    // 12".
    void text(std::span<const MeshTextVertex> v) override { note("text " + std::to_string(v.size())); }
    void symbol(MeshSymbolVertex const& s) override { note("symbol " + std::to_string(s.symbol)); }
    void tooltip(float3, QString const& label) override;
    void contourVertices(std::span<const MeshContourTriangle> t) override {
        note("contourVertices " + std::to_string(t.size()));
    }
    void endUpdatingBuffers() override { note("endUpdatingBuffers"); }

    // Temporary messages have entry names of their own, so one log can show how permanent and
    // temporary updates interleave.
    void beginUpdatingTemporaryBuffers() override { note("beginUpdatingTemporaryBuffers"); }
    void temporaryTriangleVertices(std::span<const MeshElementTriangle> t) override;
    void temporaryTransparentTriangleVertices(std::span<const TransparentMeshElementTriangle> t) override {
        note("temporaryTransparentTriangleVertices " + std::to_string(t.size()));
    }
    void overlappedTemporaryTriangleVertices(std::span<const OverlappedMeshTriangle> t) override {
        note("overlappedTemporaryTriangleVertices " + std::to_string(t.size()));
    }
    void temporaryPolyline(float, float4, uint8_t, ZephanId, std::span<const float3> vertices) override;
    void temporaryText(std::span<const MeshTextVertex> v) override { note("temporaryText " + std::to_string(v.size())); }
    void temporarySymbol(MeshSymbolVertex const& s) override { note("temporarySymbol " + std::to_string(s.symbol)); }
    void temporaryTooltip(float3, QString const& label) override;
    void temporaryContourVertices(std::span<const MeshContourTriangle> t) override {
        note("temporaryContourVertices " + std::to_string(t.size()));
    }
    void endUpdatingTemporaryBuffers() override { note("endUpdatingTemporaryBuffers"); }

    void note(std::string entry);
};

class RecordingControlDelegate : public QObject, public ControlDelegate {
public:
    std::vector<std::string> log;
    ElementDescriptions lastElements;
    OptionIconsToogles lastOptions;
    std::vector<ZephanId> lastSelected, lastHighlighted;
    QString lastPanel;
    // These start as nullopt, which differs from a present but empty QString. The messages take
    // optionals too, so nullopt alone doesn't prove that no call came; look in log for that.
    std::optional<QString> lastError, lastMessage, lastTitle, lastInfo, lastIcon, lastTextToCopy, lastProgress;
    QMap<qint64, qint64> lastPanelOptions;
    // Backs isOptionIconActive. A test can insert ids here directly to set up icons that already
    // count as active.
    std::set<int64_t> activeOptions;

    void setViewFromWorkplane(Workplane const&, double2) override { note("setViewFromWorkplane"); }
    void setProjectionMatrix(float4x4 const&, float4x4 const&, float4x4 const&, bool animate) override {
        // The std::string wrapper is needed: a literal plus the char pointer from the conditional
        // would not compile.
        note(std::string("setProjectionMatrix ") + (animate ? "1" : "0"));
    }
    void setDefaultView() override { note("setDefaultView"); }
    void pushCurrentViewMatrix() override { note("pushCurrentViewMatrix"); }
    void popCurrentViewMatrix() override { note("popCurrentViewMatrix"); }
    void setInputMode(int32_t mode) override { note("setInputMode " + std::to_string(mode)); }
    void setInputSubMode(int32_t subMode) override { note("setInputSubMode " + std::to_string(subMode)); }
    void setCurrentSelection(InputCurrentSelection const& s) override {
        // Only the body count is written, so selections that differ in other ways give the same
        // entry.
        note("setCurrentSelection " + std::to_string(s.bodies));
    }
    void elementDatabaseUpdate(ElementDescriptions const& elements) override;
    void selectElements(std::span<const ZephanId> ids) override;
    void highlightElements(std::span<const ZephanId> ids) override;
    void showInputPanel(QString const& json) override;
    void showOptionsIcons(OptionIconsToogles const& options) override;
    // Writes no entry, so the expected log doesn't depend on how often the controller asks.
    bool isOptionIconActive(int64_t id) override { return activeOptions.count(id) != 0; }
    void setOptionIconActive(int64_t id, bool active) override;
    void setOptionIconEnabled(int64_t id, bool enabled) override {
        // Being enabled is only logged; activeOptions stays as it is, so this doesn't change what
        // isOptionIconActive answers.
        note("setOptionIconEnabled " + std::to_string(id) + (enabled ? " 1" : " 0"));
    }
    void setGeometryInfo(std::optional<QString> const& info, std::optional<QString> const& icon,
                         std::optional<QString> const& textToCopy) override;
    void showKeypad(int64_t id) override { note("showKeypad " + std::to_string(id)); }
    void setFocusToUniqueInput(int64_t id) override { note("setFocusToUniqueInput " + std::to_string(id)); }
    // The value is left out: id 7 with 2.5 reads "setValueToUniqueInput 7".
    void setValueToUniqueInput(int64_t id, double) override { note("setValueToUniqueInput " + std::to_string(id)); }
    void setPositionToUniqueInput(int64_t id, float3) override {
        note("setPositionToUniqueInput " + std::to_string(id));
    }
    void setUIErrorMessage(std::optional<QString> const& message) override;
    void setUIMessage(std::optional<QString> const& message, std::optional<QString> const& title) override;
    void setInputPanelOptions(QMap<qint64, qint64> const& options) override;
    void setLongOperationProgressMessage(std::optional<QString> const& message) override;
    // std::to_string writes six decimals, so a step of 0.5 reads "gridSize 0.500000".
    void gridSize(double step) override { note("gridSize " + std::to_string(step)); }
    void setPickerColor(float3) override { note("setPickerColor"); }
    void showColorPicker(bool show) override { note(std::string("showColorPicker ") + (show ? "1" : "0")); }
    void activeSketch(ZephanId id) override { note("activeSketch " + id.toStorageKey()); }

    // Set to a function to run it inside every delivery.
    std::function<void(std::string const&)> onMessage;

    void note(std::string entry) {
        // Appended before the callback runs, so onMessage finds its own entry at the end of log.
        // If the callback causes another delivery, that entry follows this one.
        log.push_back(entry);
        // An empty std::function throws when called, hence the test. The callback gets the local
        // copy, which stays valid even if it clears log or makes it grow.
        if (onMessage) onMessage(entry);
    }
};

}  // namespace zp::test
