/*
 * Records delegate calls as short log entries and keeps copies of selected arguments for a test to
 * inspect. Each method that keeps data stores it before calling note, so the handler that the mesh
 * delegate's note runs already finds the new state. Mesh data accumulates over calls, permanent
 * and temporary together, while the control delegate's last values are overwritten each time.
 */
#include "tests/support/recordingdelegates.h"

namespace zp::test {

// The entry is logged before the handler runs, so the handler finds it at the end of log. It
// receives this function's own copy, which stays valid even if further calls make log grow.
void RecordingMeshDelegate::note(std::string entry) {
    log.push_back(entry);
    if (onMessage) onMessage(entry);
}

void RecordingMeshDelegate::triangleVertices(std::span<const MeshElementTriangle> t) {
    // The span only views the caller's memory, so its elements are copied. Temporary triangles
    // join the same list, and only the log tells the two kinds apart.
    triangles.insert(triangles.end(), t.begin(), t.end());
    note("triangleVertices " + std::to_string(t.size()));
}
void RecordingMeshDelegate::transparentTriangleVertices(std::span<const TransparentMeshElementTriangle> t) {
    note("transparentTriangleVertices " + std::to_string(t.size()));
}
void RecordingMeshDelegate::overlappedTriangleVertices(std::span<const OverlappedMeshTriangle> t) {
    note("overlappedTriangleVertices " + std::to_string(t.size()));
}
void RecordingMeshDelegate::polyline(float, float4, uint8_t, ZephanId, std::span<const float3> vertices) {
    // One entry per call, even for an empty span, so polylines of 4 and 0 points stay two separate
    // items.
    polylines.emplace_back(vertices.begin(), vertices.end());
    note("polyline " + std::to_string(vertices.size()));
}
void RecordingMeshDelegate::tooltip(float3, QString const& label) {
    tooltips.push_back(label);
    note("tooltip " + label.toStdString());
}
void RecordingMeshDelegate::temporaryTriangleVertices(std::span<const MeshElementTriangle> t) {
    triangles.insert(triangles.end(), t.begin(), t.end());
    note("temporaryTriangleVertices " + std::to_string(t.size()));
}
void RecordingMeshDelegate::temporaryPolyline(float, float4, uint8_t, ZephanId, std::span<const float3> vertices) {
    polylines.emplace_back(vertices.begin(), vertices.end());
    note("temporaryPolyline " + std::to_string(vertices.size()));
}
void RecordingMeshDelegate::temporaryTooltip(float3, QString const& label) {
    tooltips.push_back(label);
    note("temporaryTooltip " + label.toStdString());
}

void RecordingControlDelegate::elementDatabaseUpdate(ElementDescriptions const& elements) {
    lastElements = elements;
    note("elementDatabaseUpdate " + std::to_string(elements.size()));
}
void RecordingControlDelegate::selectElements(std::span<const ZephanId> ids) {
    // Replaces the previous selection; an empty span leaves nothing selected.
    lastSelected.assign(ids.begin(), ids.end());
    note("selectElements " + std::to_string(ids.size()));
}
void RecordingControlDelegate::highlightElements(std::span<const ZephanId> ids) {
    lastHighlighted.assign(ids.begin(), ids.end());
    note("highlightElements " + std::to_string(ids.size()));
}
void RecordingControlDelegate::showInputPanel(QString const& json) {
    lastPanel = json;
    note("showInputPanel");
}
void RecordingControlDelegate::showOptionsIcons(OptionIconsToogles const& options) {
    lastOptions = options;
    // A new list of options starts with none active, so states set before this call are lost and
    // must be set again after it.
    activeOptions.clear();
    note("showOptionsIcons " + std::to_string(options.size()));
}
void RecordingControlDelegate::setOptionIconActive(int64_t id, bool active) {
    // Repeating a state changes nothing but the log: switching on 3 and 5, then switching off 3
    // twice, leaves only 5.
    if (active)
        activeOptions.insert(id);
    else
        activeOptions.erase(id);
    note("setOptionIconActive " + std::to_string(id) + (active ? " 1" : " 0"));
}
void RecordingControlDelegate::setGeometryInfo(std::optional<QString> const& info, std::optional<QString> const& icon,
                                               std::optional<QString> const& textToCopy) {
    // An absent value overwrites too, so nothing from the previous call lingers.
    lastInfo = info;
    lastIcon = icon;
    lastTextToCopy = textToCopy;
    note("setGeometryInfo");
}
void RecordingControlDelegate::setUIErrorMessage(std::optional<QString> const& message) {
    lastError = message;
    note("setUIErrorMessage");
}
void RecordingControlDelegate::setUIMessage(std::optional<QString> const& message,
                                            std::optional<QString> const& title) {
    // Message comes before title here, the reverse of RecordingBridge::setUIMessage. Both have the
    // same type, so swapped arguments would still compile.
    lastMessage = message;
    lastTitle = title;
    note("setUIMessage");
}
void RecordingControlDelegate::setInputPanelOptions(QMap<qint64, qint64> const& options) {
    lastPanelOptions = options;
    note("setInputPanelOptions " + std::to_string(options.size()));
}
void RecordingControlDelegate::setLongOperationProgressMessage(std::optional<QString> const& message) {
    // The log entry leaves out the text and the next message overwrites it, so a test that needs
    // every progress text has to collect it as the calls arrive.
    lastProgress = message;
    note("setLongOperationProgressMessage");
}

}  // namespace zp::test
