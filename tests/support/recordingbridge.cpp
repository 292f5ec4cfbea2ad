/*
 * Turns each bridge call into one line of text in calls and, where a call carries data worth
 * checking, keeps that data in a public member beside it. Drawing data goes through take into one
 * of two separate batches, permanent or temporary. A batch is emptied when its begin call arrives
 * and grows with each call after it, so it stays readable after the end call until the next begin.
 * Other payloads, such as the element list and the matrices, replace what the previous call left,
 * while panels pile up.
 */
#include "tests/support/recordingbridge.h"

#include <sstream>

namespace zp::test {

namespace {
// Each key brings its own leading space, so the result joins straight onto a call name: keys a and
// b give "selectElements a b", and an empty list leaves the bare "selectElements".
std::string ids(const std::vector<ZephanId>& list) {
    std::string s;
    for (const auto& id : list) s += " " + id.toStorageKey();
    return s;
}
// The quotes keep an absent text apart from an empty one, and from a text that itself reads none.
std::string optionalText(const std::optional<std::string>& t) { return t ? "\"" + *t + "\"" : "none"; }
}  // namespace

std::vector<std::string> RecordingBridge::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the very start. The match ignores word
    // ends: "showInputPanel 1" also finds the entry of panel 12.
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

namespace {
// Records "name count" and appends a copy of the handed array to the batch.
template <class T>
void take(RecordingBridge& bridge, const char* name, SharedVector<T> const& handed, std::vector<T>& into) {
    // A null array is recorded as 0, the same as an empty one. Arrays append, so calls with 3 and
    // then 2 triangles leave two entries and 5 triangles in the batch.
    const std::size_t count = handed ? handed->size() : 0;
    bridge.calls.push_back(std::string(name) + " " + std::to_string(count));
    if (handed) into.insert(into.end(), handed->begin(), handed->end());
}
}  // namespace

// A list added to Buffers has to be cleared here too, or with keepsRoom set its old contents would
// run on into the next batch.
void RecordingBridge::Buffers::clear() {
    triangles.clear();
    transparentTriangles.clear();
    overlappedTriangles.clear();
    polylines.clear();
    text.clear();
    symbols.clear();
    tooltips.clear();
    contours.clear();
}

void RecordingBridge::beginUpdatingBuffers() {
    calls.push_back("beginUpdatingBuffers");
    // Only the permanent batch starts over; the preview keeps its contents until its own begin
    // call.
    if (keepsRoom) permanent.clear();
    else permanent = {};
}
void RecordingBridge::triangleVertices(SharedVector<MeshElementTriangle> const& v) {
    take(*this, "triangleVertices", v, permanent.triangles);
}
void RecordingBridge::transparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const& v) {
    take(*this, "transparentTriangleVertices", v, permanent.transparentTriangles);
}
void RecordingBridge::overlappedTriangleVertices(SharedVector<OverlappedMeshTriangle> const& v) {
    take(*this, "overlappedTriangleVertices", v, permanent.overlappedTriangles);
}
void RecordingBridge::polyline(SharedVector<DrawablePolyline> const& v) { take(*this, "polyline", v, permanent.polylines); }
void RecordingBridge::text(SharedVector<MeshTextVertex> const& v) { take(*this, "text", v, permanent.text); }
void RecordingBridge::symbol(SharedVector<MeshSymbolVertex> const& v) { take(*this, "symbol", v, permanent.symbols); }
void RecordingBridge::tooltip(SharedVector<MeshToolTip> const& v) { take(*this, "tooltip", v, permanent.tooltips); }
void RecordingBridge::contourVertices(SharedVector<MeshContourTriangle> const& v) {
    take(*this, "contourVertices", v, permanent.contours);
}

// A begin with no drawing calls after it leaves the preview batch empty.
void RecordingBridge::beginUpdatingTemporaryBuffers() {
    calls.push_back("beginUpdatingTemporaryBuffers");
    if (keepsRoom) temporary.clear();
    else temporary = {};
}
void RecordingBridge::temporaryTriangleVertices(SharedVector<MeshElementTriangle> const& v) {
    take(*this, "temporaryTriangleVertices", v, temporary.triangles);
}
void RecordingBridge::temporaryTransparentTriangleVertices(SharedVector<TransparentMeshElementTriangle> const& v) {
    take(*this, "temporaryTransparentTriangleVertices", v, temporary.transparentTriangles);
}
void RecordingBridge::overlappedTemporaryTriangleVertices(SharedVector<OverlappedMeshTriangle> const& v) {
    take(*this, "overlappedTemporaryTriangleVertices", v, temporary.overlappedTriangles);
}
void RecordingBridge::temporaryPolyline(SharedVector<DrawablePolyline> const& v) {
    take(*this, "temporaryPolyline", v, temporary.polylines);
}
void RecordingBridge::temporaryText(SharedVector<MeshTextVertex> const& v) { take(*this, "temporaryText", v, temporary.text); }
void RecordingBridge::temporarySymbol(SharedVector<MeshSymbolVertex> const& v) {
    take(*this, "temporarySymbol", v, temporary.symbols);
}
void RecordingBridge::temporaryTooltip(SharedVector<MeshToolTip> const& v) {
    take(*this, "temporaryTooltip", v, temporary.tooltips);
}
void RecordingBridge::temporaryContourVertices(SharedVector<MeshContourTriangle> const& v) {
    take(*this, "temporaryContourVertices", v, temporary.contours);
}

void RecordingBridge::elementDatabaseUpdateToObj(std::vector<std::shared_ptr<Element>> const& elements) {
    calls.push_back("elementDatabaseUpdate " + std::to_string(elements.size()));
    elementList.clear();
    // Name, id and visibility are taken now, so a later change to an element does not alter the
    // list. The pointers must not be null.
    for (auto const& e : elements) elementList.push_back({e->name(), e->zephanId, e->visibility});
}

void RecordingBridge::setProjectionMatrix(float4x4 const& projection, float4x4 const& view, float4x4 const& model,
                                          bool animate) {
    lastProjection = projection;
    lastView = view;
    lastModel = model;
    // The text tells only whether the move is animated; the matrices are compared through the
    // three members.
    calls.push_back(std::string("setProjectionMatrix ") + (animate ? "animated" : "at once"));
}

void RecordingBridge::selectElements(std::vector<ZephanId> const& list) { calls.push_back("selectElements" + ids(list)); }

void RecordingBridge::highlightElements(std::vector<ZephanId> const& list) {
    calls.push_back("highlightElements" + ids(list));
}

void RecordingBridge::showInputPanel(InputPanel const& panel) {
    // The newest panel is at the back, and the earlier ones stay until clear().
    panels.push_back(panel);
    calls.push_back("showInputPanel " + std::to_string(panel.uniqueID) + " fields " + std::to_string(panel.fields.size()));
}

void RecordingBridge::showOptionsIcons(std::vector<OptionIcon> const& icons) {
    optionIcons = icons;
    calls.push_back("showOptionsIcons " + std::to_string(icons.size()));
}

void RecordingBridge::setUIErrorMessage(std::optional<std::string> const& message) {
    calls.push_back("setUIErrorMessage " + optionalText(message));
}

void RecordingBridge::setUIMessage(std::optional<std::string> const& title, std::optional<std::string> const& message) {
    // Title comes first, then message; with both absent the entry is "setUIMessage none none".
    calls.push_back("setUIMessage " + optionalText(title) + " " + optionalText(message));
}

void RecordingBridge::gridSize(double step) {
    lastGridSize = step;
    // A stream writes 0.5 as "0.5" and keeps tiny steps such as 1e-07 legible, where
    // std::to_string would give 0.500000 and 0.000000. It rounds to six significant digits, so the
    // exact step is in lastGridSize.
    std::ostringstream s;
    s << "gridSize " << step;
    calls.push_back(s.str());
}

}  // namespace zp::test
