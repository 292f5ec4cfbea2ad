/*
 * Translates engine reports into calls on the shared BridgeRelay. Vectors become spans, lists of
 * lines, symbols and tooltips become one call per item, and UTF-8 strings become Qt strings. The
 * model's buffers and the preview's follow the same path through the same helpers. Most reports go
 * one way; the few that ask something return the relay's answer to the engine.
 */
#include "bridge/qtbridge.h"

#include "bridge/bridgerelay.h"
#include "bridge/inputpaneljson.h"
#include "bridge/utf8text.h"
#include "engine/drawablegeometry.h"
#include "engine/element.h"

namespace zp {
namespace {

// Fetched anew on each call, so the bridge holds no reference of its own.
BridgeRelay& relay() { return BridgeRelay::shared(); }

// A null vector counts as an empty one.
template <class T> std::span<const T> records(SharedVector<T> const& vector) {
    // The span borrows the vector's memory and is valid only while the caller's vector lives, here
    // until the relay call returns.
    if (!vector) return {};
    return std::span<const T>(vector->data(), vector->size());
}

// Serves model and preview alike: send decides which relay function gets the line. Three polylines
// make three calls, in the order of the vector; a null vector makes none.
template <class Send> void eachPolyline(SharedVector<DrawablePolyline> const& polylines, Send send) {
    if (!polylines) return;
    for (auto const& line : *polylines) {
        // Our own reference keeps the points alive while the relay copies them.
        std::shared_ptr<std::vector<float3>> points = line.vertices;
        // A line without points is still sent, with an empty span, so the number of calls matches
        // the number of lines.
        send(line.lineWidth, line.color, line.style, line.zephanId,
             points ? std::span<const float3>(points->data(), points->size()) : std::span<const float3>());
    }
}

// Text that cannot be decoded becomes a null QString, so the tooltip keeps its place even when its
// label is lost.
QString label(std::string const& text) { return decodeUtf8(text).value_or(QString()); }

// A missing answer and an empty one both become the empty string; the engine cannot tell them
// apart.
std::string answerText(std::optional<QString> const& answer) { return answer ? answer->toStdString() : std::string(); }

}  // namespace

// Opens the batch that endUpdatingBuffers closes; the model's geometry is sent between the two.
void QtBridge::beginUpdatingBuffers() { relay().beginUpdatingBuffers(); }
void QtBridge::triangleVertices(SharedVector<MeshElementTriangle> const& v) { relay().triangleVertices(records(v)); }
void QtBridge::transparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const& v) {
    relay().transparentTriangleVertices(records(v));
}
void QtBridge::overlappedTriangleVertices(SharedVector<OverlappedMeshTriangle> const& v) {
    relay().overlappedTriangleVertices(records(v));
}
void QtBridge::polyline(SharedVector<DrawablePolyline> const& v) {
    // The arguments are width, color, style, id and points, in the order the relay expects.
    // Copying the span does not copy the points, which eachPolyline keeps alive for the length of
    // the call.
    eachPolyline(v, [](auto... args) { relay().polyline(args...); });
}
void QtBridge::setWorkplane(Workplane const& workplane, float4 const& color) {
    relay().setWorkplane(workplane, color);
}
void QtBridge::text(SharedVector<MeshTextVertex> const& v) { relay().text(records(v)); }
void QtBridge::symbol(SharedVector<MeshSymbolVertex> const& v) {
    // The relay takes one symbol at a time; a null or empty vector sends nothing.
    for (auto const& s : records(v)) relay().symbol(s);
}
void QtBridge::tooltip(SharedVector<MeshToolTip> const& v) {
    for (auto const& t : records(v)) relay().tooltip(t.position, label(t.label));
}
void QtBridge::contourVertices(SharedVector<MeshContourTriangle> const& v) { relay().contourVertices(records(v)); }
void QtBridge::faceMeshes(std::vector<SharedFaceMesh> const& meshes) {
    // Hands on the shared mesh itself rather than a span of triangles, so no triangle records are
    // built at this point.
    for (auto const& mesh : meshes) relay().faceMesh(mesh);
}
void QtBridge::temporaryFaceMeshes(std::vector<SharedFaceMesh> const& meshes) {
    for (auto const& mesh : meshes) relay().temporaryFaceMesh(mesh);
}
void QtBridge::endUpdatingBuffers() { relay().endUpdatingBuffers(); }

// The preview has its own begin and end, so it can be sent again without sending the model.
void QtBridge::beginUpdatingTemporaryBuffers() { relay().beginUpdatingTemporaryBuffers(); }
void QtBridge::temporaryTriangleVertices(SharedVector<MeshElementTriangle> const& v) {
    relay().temporaryTriangleVertices(records(v));
}
void QtBridge::temporaryTransparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const& v) {
    relay().temporaryTransparentTriangleVertices(records(v));
}
void QtBridge::overlappedTemporaryTriangleVertices(SharedVector<OverlappedMeshTriangle> const& v) {
    relay().overlappedTemporaryTriangleVertices(records(v));
}
void QtBridge::temporaryPolyline(SharedVector<DrawablePolyline> const& v) {
    eachPolyline(v, [](auto... args) { relay().temporaryPolyline(args...); });
}
void QtBridge::temporaryText(SharedVector<MeshTextVertex> const& v) { relay().temporaryText(records(v)); }
void QtBridge::temporarySymbol(SharedVector<MeshSymbolVertex> const& v) {
    for (auto const& s : records(v)) relay().temporarySymbol(s);
}
void QtBridge::temporaryTooltip(SharedVector<MeshToolTip> const& v) {
    for (auto const& t : records(v)) relay().temporaryTooltip(t.position, label(t.label));
}
void QtBridge::temporaryContourVertices(SharedVector<MeshContourTriangle> const& v) {
    relay().temporaryContourVertices(records(v));
}
void QtBridge::endUpdatingTemporaryBuffers() { relay().endUpdatingTemporaryBuffers(); }

// A null workplane sends nothing, and the center is dropped with it.
void QtBridge::setViewFromWorkplane(std::shared_ptr<Workplane> const& workplane, double2 center) {
    if (workplane) relay().setViewFromWorkplane(*workplane, center);
}
void QtBridge::setProjectionMatrix(float4x4 const& projection, float4x4 const& view, float4x4 const& model,
                                   bool animate) {
    relay().setProjectionMatrix(projection, view, model, animate);
}
void QtBridge::setDefaultView() { relay().setDefaultView(); }
void QtBridge::pushCurrentViewMatrix() { relay().pushCurrentViewMatrix(); }
void QtBridge::popCurrentViewMatrix() { relay().popCurrentViewMatrix(); }

void QtBridge::setInputMode(InputMode const& mode) { relay().setInputMode(mode); }
void QtBridge::setInputSubMode(InputSubmode const& subMode) { relay().setInputSubMode(subMode); }
void QtBridge::setCurrentSelection(InputCurrentSelection const& selection) { relay().setCurrentSelection(selection); }
void QtBridge::elementDatabaseUpdateToObj(std::vector<std::shared_ptr<Element>> const& elements) {
    relay().elementDatabaseUpdateToObj(elements);
}
void QtBridge::selectElements(std::vector<ZephanId> const& ids) { relay().selectElements(ids); }
void QtBridge::highlightElements(std::vector<ZephanId> const& ids) { relay().highlightElements(ids); }

void QtBridge::showInputPanel(InputPanel const& panel) {
    // A label that is not UTF-8 sends nothing: the previous panel stays.
    if (auto json = writeInputPanelJson(panel)) relay().showInputPanel(QString::fromStdString(*json));
}
// Makes a new toggle object for each icon, in the order given. Toggles from an earlier call are
// not reused, so state set on those does not carry over to the new ones.
void QtBridge::showOptionsIcons(std::vector<OptionIcon> const& options) {
    OptionIconsToogles toggles;
    // The Qt list counts in signed numbers, hence the conversion of the unsigned size.
    toggles.reserve(qsizetype(options.size()));
    for (auto const& option : options) toggles.push_back(std::make_shared<OptionIconsToogle>(option));
    relay().showOptionsIcons(toggles);
}
// The engine waits for this answer, unlike the two setters that follow, which return nothing.
bool QtBridge::isOptionIconActive(int64_t optionId) { return relay().isOptionIconActive(optionId); }
void QtBridge::setOptionIconActive(int64_t optionId, bool active) { relay().setOptionIconActive(optionId, active); }
void QtBridge::setOptionIconEnabled(int64_t optionId, bool enabled) {
    relay().setOptionIconEnabled(optionId, enabled);
}
void QtBridge::showKeypad(int64_t fieldId) { relay().showKeypad(fieldId); }
void QtBridge::setFocusToUniqueInput(int64_t fieldId) { relay().setFocusToUniqueInput(fieldId); }
void QtBridge::setValueToUniqueInput(int64_t fieldId, double value) { relay().setValueToUniqueInput(fieldId, value); }
void QtBridge::setPositionToUniqueInput(int64_t fieldId, float3 const& position) {
    relay().setPositionToUniqueInput(fieldId, position);
}

void QtBridge::setUIErrorMessage(std::optional<std::string> const& message) {
    relay().setUIErrorMessage(decodeUtf8(message));
}
// Title and message go together or not at all: a title without a message sends two empty values,
// not a half-filled notice. Note the order too: this function takes the title first, the relay
// takes the message first.
void QtBridge::setUIMessage(std::optional<std::string> const& title, std::optional<std::string> const& message) {
    auto titleText = decodeUtf8(title);
    auto messageText = decodeUtf8(message);
    if (titleText && messageText)
        relay().setUIMessage(messageText, titleText);
    else
        relay().setUIMessage(std::nullopt, std::nullopt);
}
void QtBridge::setInputPanelOptions(std::map<int64_t, int64_t> const& options) {
    QMap<qint64, qint64> map;
    // The keys of a std::map are unique, so insert never overwrites an entry.
    for (auto const& [id, value] : options) map.insert(id, value);
    relay().setInputPanelOptions(map);
}
// No info sends three empty values rather than no call, so the interface hears that there is
// nothing to show.
void QtBridge::setGeometryInfo(std::optional<GeometryInfo> const& info) {
    if (!info) {
        relay().setGeometryInfo(std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    // The three texts are decoded one by one, so trouble with one does not affect the others.
    relay().setGeometryInfo(decodeUtf8(info->info), decodeUtf8(info->icon), decodeUtf8(info->textToCopy));
}
// The text returns as UTF-8: a sign such as ² or ° takes two bytes, so its length in bytes is not
// its length in characters.
std::string QtBridge::formatLength(double value, int32_t unit) { return answerText(relay().formatLength(value, unit)); }
std::string QtBridge::formatArea(double value, int32_t unit) { return answerText(relay().formatArea(value, unit)); }
std::string QtBridge::formatAngle(double value, int32_t unit) { return answerText(relay().formatAngle(value, unit)); }
std::string QtBridge::formatScale(double factor) { return answerText(relay().formatScale(factor)); }
void QtBridge::setLongOperationProgressMessage(std::optional<std::string> const& message) {
    relay().setLongOperationProgressMessage(decodeUtf8(message));
}
void QtBridge::gridSize(double step) { relay().gridSize(step); }
void QtBridge::setPickerColor(float3 const& rgb) { relay().setPickerColor(rgb); }
void QtBridge::showColorPicker(bool show) { relay().showColorPicker(show); }
void QtBridge::activeSketch(ZephanId sketch) { relay().activeSketch(sketch); }

}  // namespace zp
