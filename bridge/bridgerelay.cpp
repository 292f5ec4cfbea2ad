/*
 * Turns each engine call into a closure over a delegate and gets it to the main thread. Mesh calls
 * pass through sendMesh, which appends them to the calling thread's open batch, runs them
 * directly, or queues a message owning a copy; the end of a batch posts the whole list as one
 * task. Control calls skip the batches and go out one by one. The delegate is looked up when a
 * task runs, not when it is sent, so a message that finds none is dropped. Queries use an atomic
 * presence flag and a locked set of option ids, never the delegate itself.
 */
#include "bridge/bridgerelay.h"

#include "bridge/qtmainqueue.h"
#include "engine/base/log.h"
#include "engine/element.h"

#include <utility>

namespace {

// The open batches of the calling thread: only that thread touches them until the
// end hands the finished list to the main queue.
struct ThreadBatches {
    // Null means no batch of this kind is open. The two kinds are independent, so a temporary
    // update may begin and end while a permanent one is still open.
    std::shared_ptr<std::vector<std::function<void(MeshDelegate&)>>> permanent;
    std::shared_ptr<std::vector<std::function<void(MeshDelegate&)>>> temporary;
};
// Being per thread, the lists need no lock, but a begin, its contents and its end must come from
// the same thread: an end sent from another thread finds no open batch there and leaves the first
// one open.
thread_local ThreadBatches batches;

// The result is shared and const, so copies of the closure that holds it, such as those
// std::function makes, all point at one vector. An empty span gives an empty vector, and the
// message is still sent.
template <class T> std::shared_ptr<const std::vector<T>> copyOf(std::span<const T> records) {
    return std::make_shared<const std::vector<T>>(records.begin(), records.end());
}

}  // namespace

BridgeRelay& BridgeRelay::shared() {
    // Queued tasks and the destroyed handler capture a bare pointer to the relay. That holds
    // because the private constructor and deleted copies leave this static as the one instance.
    static BridgeRelay relay;
    return relay;
}

// --- delegates ---------------------------------------------------------------------------

void BridgeRelay::setControlDelegate(QObject* object, ControlDelegate* delegate) {
    // Must come first: with the old connection still in place, the earlier object's destruction
    // would later clear the presence flag although a new controller is registered.
    QObject::disconnect(controlGone_);
    controlObject_ = object;
    control_ = object ? delegate : nullptr;
    // Queries on other threads read this atomic instead of the QPointer and raw pointer, which
    // belong to the main thread.
    controlPresent_ = control_ != nullptr;
    if (object)
        controlGone_ = QObject::connect(object, &QObject::destroyed, [this] { controlPresent_ = false; });
}

// Unlike the control delegate, this one needs no presence flag or destroyed handler: no query
// depends on it, and the QPointer test at delivery is enough.
void BridgeRelay::setMeshDelegate(QObject* object, MeshDelegate* delegate) {
    meshObject_ = object;
    mesh_ = object ? delegate : nullptr;
}

// The raw interface pointer is not reset when the object dies, so the QPointer beside it decides
// whether it may still be used.
ControlDelegate* BridgeRelay::controlDelegate() const { return controlObject_ ? control_ : nullptr; }
MeshDelegate* BridgeRelay::meshDelegate() const { return meshObject_ ? mesh_ : nullptr; }

// --- delivery ------------------------------------------------------------------------------

void BridgeRelay::deliverMesh(MeshMessage message) {
    // The lookup sits inside the task: a delegate registered after the send but before the task
    // runs still gets the message, and one destroyed in between is not called.
    callOnMain([this, message = std::move(message)] {
        if (MeshDelegate* delegate = meshDelegate()) message(*delegate);
    });
}

void BridgeRelay::deliverControl(ControlMessage message) {
    callOnMain([this, message = std::move(message)] {
        if (ControlDelegate* delegate = controlDelegate()) message(*delegate);
    });
}

// The leading :: picks the free function; without it the method would call itself.
void BridgeRelay::callOnMain(zp::Task task) { ::callOnMain(std::move(task)); }

// Nothing reaches the delegate yet, not even the begin message, which waits as the first entry of
// the list. Beginning again while a batch is open discards the held messages, the earlier begin
// included, so the delegate never sees half an update.
void BridgeRelay::begin(BatchKind kind, MeshMessage beginMessage) {
    auto& batch = kind == BatchKind::Permanent ? batches.permanent : batches.temporary;
    if (batch) ZP_LOG("a buffer update began before the previous one ended; its unfinished part is dropped");
    batch = std::make_shared<std::vector<MeshMessage>>();
    batch->push_back(std::move(beginMessage));
}

void BridgeRelay::end(BatchKind kind, MeshMessage endMessage) {
    auto& open = kind == BatchKind::Permanent ? batches.permanent : batches.temporary;
    if (!open) {
        // With no batch open on this thread, the end message is still delivered, alone.
        deliverMesh(std::move(endMessage));
        return;
    }
    // The slot is emptied before delivery. On the main thread the batch runs inside this very
    // call, and a message the delegate sends meanwhile would otherwise be appended to the vector
    // being looped over.
    auto batch = std::move(open);
    open.reset();
    batch->push_back(std::move(endMessage));
    // One task for the whole batch: nothing else runs on the main thread between
    // its begin and its end.
    callOnMain([this, batch = std::move(batch)] {
        // Read once for the whole batch, so its messages all go to the same delegate, or are all
        // dropped if there is none.
        MeshDelegate* delegate = meshDelegate();
        if (!delegate) return;
        for (auto const& message : *batch) message(*delegate);
    });
}

// Chooses between three routes. Only the direct one uses the caller's memory, which is valid just
// for the duration of the call; the other two outlive it and so call makeCopy. The copy is built
// only when needed, so a main-thread send outside a batch copies no records.
template <class Direct, class MakeCopy>
void BridgeRelay::sendMesh(BatchKind kind, Direct&& direct, MakeCopy&& makeCopy) {
    auto& open = kind == BatchKind::Permanent ? batches.permanent : batches.temporary;
    // Tested before the thread: on the main thread too, a message inside a batch must wait, or the
    // triangles of an open update would reach the delegate ahead of their own
    // beginUpdatingBuffers.
    if (open) {
        open->push_back(makeCopy());
        return;
    }
    if (isMainThread()) {
        if (MeshDelegate* delegate = meshDelegate()) direct(*delegate);
        return;
    }
    deliverMesh(makeCopy());
}

// Address-and-count messages: the copy is shared so that queueing never copies it again.
#define MORVEL_RELAY_RECORDS(method, kind, Record)                                                          \
    void BridgeRelay::method(std::span<const Record> records) {                                             \
        sendMesh(                                                                                           \
            kind, [records](MeshDelegate& d) { d.method(records); },                                        \
            [records]() -> MeshMessage {                                                                    \
                return [copy = copyOf(records)](MeshDelegate& d) { d.method(std::span<const Record>(*copy)); }; \
            });                                                                                             \
    }

// The kind given here must match the begin and end pair the method belongs to, since it selects
// the list. A temporaryText sent while only a permanent batch is open is not held by it and goes
// out on its own.
MORVEL_RELAY_RECORDS(triangleVertices, BatchKind::Permanent, zp::MeshElementTriangle)
MORVEL_RELAY_RECORDS(transparentTriangleVertices, BatchKind::Permanent, zp::TransparentMeshElementTriangle)
MORVEL_RELAY_RECORDS(overlappedTriangleVertices, BatchKind::Permanent, zp::OverlappedMeshTriangle)
MORVEL_RELAY_RECORDS(text, BatchKind::Permanent, zp::MeshTextVertex)
MORVEL_RELAY_RECORDS(contourVertices, BatchKind::Permanent, zp::MeshContourTriangle)
MORVEL_RELAY_RECORDS(temporaryTriangleVertices, BatchKind::Temporary, zp::MeshElementTriangle)
MORVEL_RELAY_RECORDS(temporaryTransparentTriangleVertices, BatchKind::Temporary, zp::TransparentMeshElementTriangle)
MORVEL_RELAY_RECORDS(overlappedTemporaryTriangleVertices, BatchKind::Temporary, zp::OverlappedMeshTriangle)
MORVEL_RELAY_RECORDS(temporaryText, BatchKind::Temporary, zp::MeshTextVertex)
MORVEL_RELAY_RECORDS(temporaryContourVertices, BatchKind::Temporary, zp::MeshContourTriangle)
#undef MORVEL_RELAY_RECORDS

#define MORVEL_RELAY_POLYLINE(method, kind)                                                                  \
    void BridgeRelay::method(float width, zp::float4 color, uint8_t style, zp::ZephanId id,                  \
                             std::span<const zp::float3> vertices) {                                         \
        sendMesh(                                                                                            \
            kind, [=](MeshDelegate& d) { d.method(width, color, style, id, vertices); },                     \
            [=]() -> MeshMessage {                                                                           \
                return [=, copy = copyOf(vertices)](MeshDelegate& d) {                                       \
                    d.method(width, color, style, id, std::span<const zp::float3>(*copy));                   \
                };                                                                                           \
            });                                                                                              \
    }

MORVEL_RELAY_POLYLINE(polyline, BatchKind::Permanent)
MORVEL_RELAY_POLYLINE(temporaryPolyline, BatchKind::Temporary)
#undef MORVEL_RELAY_POLYLINE

// Value messages: the message itself is the copy.
#define MORVEL_RELAY_VALUE(kind, ...)                                                                         \
    do {                                                                                                     \
        MeshMessage message = [=](MeshDelegate& d) { __VA_ARGS__; };                                         \
        sendMesh(kind, message, [&] { return message; });                                                    \
    } while (false)

void BridgeRelay::faceMesh(zp::SharedFaceMesh const& mesh) {
    // A null mesh sends nothing. Otherwise the closure captures the shared pointer by value, which
    // keeps the mesh alive until the message has run.
    if (mesh) MORVEL_RELAY_VALUE(BatchKind::Permanent, d.faceMesh(*mesh));
}
void BridgeRelay::temporaryFaceMesh(zp::SharedFaceMesh const& mesh) {
    if (mesh) MORVEL_RELAY_VALUE(BatchKind::Temporary, d.temporaryFaceMesh(*mesh));
}
// The [=] capture copies what a reference parameter refers to, so the symbol may go out of scope
// once the call returns.
void BridgeRelay::symbol(zp::MeshSymbolVertex const& s) { MORVEL_RELAY_VALUE(BatchKind::Permanent, d.symbol(s)); }
void BridgeRelay::tooltip(zp::float3 p, QString const& label) {
    MORVEL_RELAY_VALUE(BatchKind::Permanent, d.tooltip(p, label));
}
void BridgeRelay::temporarySymbol(zp::MeshSymbolVertex const& s) {
    MORVEL_RELAY_VALUE(BatchKind::Temporary, d.temporarySymbol(s));
}
void BridgeRelay::temporaryTooltip(zp::float3 p, QString const& label) {
    MORVEL_RELAY_VALUE(BatchKind::Temporary, d.temporaryTooltip(p, label));
}
#undef MORVEL_RELAY_VALUE

// Bypasses the batch: sent between a begin and its end, it reaches the delegate before that begin,
// because the batch is posted only at the end.
void BridgeRelay::setWorkplane(zp::Workplane const& workplane, zp::float4 color) {
    deliverMesh([workplane, color](MeshDelegate& d) { d.setWorkplane(workplane, color); });
}

void BridgeRelay::beginUpdatingBuffers() {
    begin(BatchKind::Permanent, [](MeshDelegate& d) { d.beginUpdatingBuffers(); });
}
void BridgeRelay::endUpdatingBuffers() {
    end(BatchKind::Permanent, [](MeshDelegate& d) { d.endUpdatingBuffers(); });
}
void BridgeRelay::beginUpdatingTemporaryBuffers() {
    begin(BatchKind::Temporary, [](MeshDelegate& d) { d.beginUpdatingTemporaryBuffers(); });
}
void BridgeRelay::endUpdatingTemporaryBuffers() {
    end(BatchKind::Temporary, [](MeshDelegate& d) { d.endUpdatingTemporaryBuffers(); });
}

// --- control messages --------------------------------------------------------------------

void BridgeRelay::setViewFromWorkplane(zp::Workplane const& workplane, zp::double2 center) {
    deliverControl([=](ControlDelegate& d) { d.setViewFromWorkplane(workplane, center); });
}
void BridgeRelay::setProjectionMatrix(zp::float4x4 const& projection, zp::float4x4 const& view,
                                      zp::float4x4 const& model, bool animate) {
    deliverControl([=](ControlDelegate& d) { d.setProjectionMatrix(projection, view, model, animate); });
}
void BridgeRelay::setDefaultView() {
    deliverControl([](ControlDelegate& d) { d.setDefaultView(); });
}
// The relay keeps no stack of its own. Push and pop are separate messages, so a push that runs
// with no controller is lost even if one is registered in time for the matching pop.
void BridgeRelay::pushCurrentViewMatrix() {
    deliverControl([](ControlDelegate& d) { d.pushCurrentViewMatrix(); });
}
void BridgeRelay::popCurrentViewMatrix() {
    deliverControl([](ControlDelegate& d) { d.popCurrentViewMatrix(); });
}
void BridgeRelay::setInputMode(int32_t mode) {
    deliverControl([=](ControlDelegate& d) { d.setInputMode(mode); });
}
void BridgeRelay::setInputSubMode(int32_t subMode) {
    deliverControl([=](ControlDelegate& d) { d.setInputSubMode(subMode); });
}
void BridgeRelay::setCurrentSelection(zp::InputCurrentSelection const& selection) {
    deliverControl([=](ControlDelegate& d) { d.setCurrentSelection(selection); });
}

void BridgeRelay::elementDatabaseUpdateToObj(std::vector<std::shared_ptr<zp::Element>> const& elements) {
    ElementDescriptions descriptions;
    descriptions.reserve(qsizetype(elements.size()));
    // Null entries are skipped, so the list can be shorter than the input and positions need not
    // match: three elements with a null in the middle give two descriptions.
    for (auto const& element : elements)
        if (element) descriptions.push_back(std::make_shared<ElementDescription>(*element));
    elementDatabaseUpdate(descriptions);
}
void BridgeRelay::elementDatabaseUpdate(ElementDescriptions const& elements) {
    deliverControl([elements](ControlDelegate& d) { d.elementDatabaseUpdate(elements); });
}

// Not part of any buffer batch: from a worker thread, a selection sent between a begin and its end
// is queued ahead of that update. The main thread passes the caller's span straight through; other
// threads queue a copy.
void BridgeRelay::selectElements(std::span<const zp::ZephanId> ids) {
    if (isMainThread()) {
        if (ControlDelegate* d = controlDelegate()) d->selectElements(ids);
        return;
    }
    deliverControl([copy = copyOf(ids)](ControlDelegate& d) { d.selectElements(*copy); });
}
void BridgeRelay::highlightElements(std::span<const zp::ZephanId> ids) {
    if (isMainThread()) {
        if (ControlDelegate* d = controlDelegate()) d->highlightElements(ids);
        return;
    }
    deliverControl([copy = copyOf(ids)](ControlDelegate& d) { d.highlightElements(*copy); });
}

void BridgeRelay::showInputPanel(QString const& json) {
    deliverControl([json](ControlDelegate& d) { d.showInputPanel(json); });
}
void BridgeRelay::showOptionsIcons(OptionIconsToogles const& options) {
    {
        // The lock covers just the clearing. On the main thread the delivery below runs the
        // controller inside this call, and if it reported or asked about an option while the
        // non-recursive mutex was held, it would deadlock.
        std::lock_guard lock(optionsMutex_);
        activeOptions_.clear();
    }
    deliverControl([options](ControlDelegate& d) { d.showOptionsIcons(options); });
}
void BridgeRelay::setOptionIconActive(int64_t optionId, bool active) {
    // Recorded before the message goes out, so the sending thread's next isOptionIconActive gives
    // the new state even while the controller's copy is still queued.
    noteOptionIconActive(optionId, active);
    deliverControl([=](ControlDelegate& d) { d.setOptionIconActive(optionId, active); });
}
void BridgeRelay::setOptionIconEnabled(int64_t optionId, bool enabled) {
    deliverControl([=](ControlDelegate& d) { d.setOptionIconEnabled(optionId, enabled); });
}
// Absent values are forwarded as absent, so the controller can tell no text from an empty one.
void BridgeRelay::setGeometryInfo(std::optional<QString> const& info, std::optional<QString> const& icon,
                                  std::optional<QString> const& textToCopy) {
    deliverControl([=](ControlDelegate& d) { d.setGeometryInfo(info, icon, textToCopy); });
}
void BridgeRelay::showKeypad(int64_t fieldId) {
    deliverControl([=](ControlDelegate& d) { d.showKeypad(fieldId); });
}
void BridgeRelay::setFocusToUniqueInput(int64_t fieldId) {
    deliverControl([=](ControlDelegate& d) { d.setFocusToUniqueInput(fieldId); });
}
void BridgeRelay::setValueToUniqueInput(int64_t fieldId, double modelValue) {
    deliverControl([=](ControlDelegate& d) { d.setValueToUniqueInput(fieldId, modelValue); });
}
void BridgeRelay::setPositionToUniqueInput(int64_t fieldId, zp::float3 worldPosition) {
    deliverControl([=](ControlDelegate& d) { d.setPositionToUniqueInput(fieldId, worldPosition); });
}
void BridgeRelay::setUIErrorMessage(std::optional<QString> const& message) {
    deliverControl([=](ControlDelegate& d) { d.setUIErrorMessage(message); });
}
void BridgeRelay::setUIMessage(std::optional<QString> const& message, std::optional<QString> const& title) {
    deliverControl([=](ControlDelegate& d) { d.setUIMessage(message, title); });
}
void BridgeRelay::setInputPanelOptions(QMap<qint64, qint64> const& options) {
    deliverControl([=](ControlDelegate& d) { d.setInputPanelOptions(options); });
}
void BridgeRelay::setLongOperationProgressMessage(std::optional<QString> const& message) {
    deliverControl([=](ControlDelegate& d) { d.setLongOperationProgressMessage(message); });
}
void BridgeRelay::gridSize(double step) {
    deliverControl([=](ControlDelegate& d) { d.gridSize(step); });
}
void BridgeRelay::setPickerColor(zp::float3 rgb) {
    deliverControl([=](ControlDelegate& d) { d.setPickerColor(rgb); });
}
void BridgeRelay::showColorPicker(bool show) {
    deliverControl([=](ControlDelegate& d) { d.showColorPicker(show); });
}
void BridgeRelay::activeSketch(zp::ZephanId sketch) {
    deliverControl([=](ControlDelegate& d) { d.activeSketch(sketch); });
}

// --- queries -------------------------------------------------------------------------------

bool BridgeRelay::isOptionIconActive(int64_t optionId) const {
    // Without a controller the answer is false whatever the set holds; the set itself is left as
    // it is.
    if (!controlPresent_) return false;
    std::lock_guard lock(optionsMutex_);
    return activeOptions_.count(optionId) != 0;
}

// Changes only the set and sends no message, so a controller reporting a toggle gets no echo.
// Repeating a state has no effect, as inserting a present id or erasing an absent one does
// nothing.
void BridgeRelay::noteOptionIconActive(int64_t optionId, bool active) {
    std::lock_guard lock(optionsMutex_);
    if (active)
        activeOptions_.insert(optionId);
    else
        activeOptions_.erase(optionId);
}

std::optional<QString> BridgeRelay::formatLength(double value, int32_t unit) const {
    // The controller serves only as a condition here. The text comes from the free function of the
    // same name, run on the calling thread, so there is no wait for the main thread.
    if (!controlPresent_) return std::nullopt;
    return ::formatLength(value, unit);
}
std::optional<QString> BridgeRelay::formatArea(double value, int32_t unit) const {
    if (!controlPresent_) return std::nullopt;
    return ::formatArea(value, unit);
}
std::optional<QString> BridgeRelay::formatAngle(double value, int32_t unit) const {
    if (!controlPresent_) return std::nullopt;
    return ::formatAngle(value, unit);
}
std::optional<QString> BridgeRelay::formatScale(double factor) const {
    // The controller may disappear right after this test without harm to the call, since the
    // formatting below does not use it.
    if (!controlPresent_) return std::nullopt;
    return ::formatScale(factor);
}
