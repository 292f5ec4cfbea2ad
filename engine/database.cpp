/*
 * Keeps the document's ordered element list in memory and its rows in the store in step: append,
 * insert, update and erase change the vector or an element and then write the matching row. Kernel
 * changes come in as a delta, which updateDatabaseByParasolidRollbackDelta turns into those same
 * calls. Creating a sketch and colouring a body go through the undo manager as a pair of closures
 * that receive the document again. Drawing takes two steps, first generateVertexBuffers on the
 * elements, then rebuildGPUVertexBuffer to push them. Look-ups are linear scans in list order.
 */
#include "engine/database.h"

#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/planeelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sqlitedatabase.h"
#include "engine/undomanager.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>

namespace zp {

// The store object exists from the start, but no project is attached to it until setProject.
Database::Database() : storage(std::make_unique<SqliteDatabase>()) {}

Database::~Database() = default;

// --- the element list ---------------------------------------------------------------

namespace {

// A body's name lives in a kernel attribute, which going to a mark can set back while
// the element keeps the name the user gave it (renames are not undone). The row is
// written from the kernel's data, so the shown name goes back into the kernel first.
void agreeWithKernel(std::shared_ptr<Element> const& element) {
    if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element)) body->restoreNameInKernel();
}

}  // namespace

void Database::append(std::shared_ptr<Element> const& element) {
    if (!element) return;
    // Must come before the row is written, so that the row holds the final name. The element is
    // not in the list yet, so it does not compete with itself for a number.
    if (element->name().empty()) element->setName(findNextNameForBaseString(element->baseElementName()));
    elements.push_back(element);
    agreeWithKernel(element);
    storage->append(element);
}

void Database::insert(std::shared_ptr<Element> const& element, std::size_t position) {
    if (!element) return;
    // With three elements, position 1 moves the last two up by one, while position 3 or more goes
    // to append. Only that path names an unnamed element.
    if (position >= elements.size()) return append(element);
    elements.insert(elements.begin() + std::ptrdiff_t(position), element);
    agreeWithKernel(element);
    // The store receives no position, so the place in the middle exists only in the vector.
    storage->append(element);
}

void Database::update(std::shared_ptr<Element> const& element) {
    // Only an element of the document has a row; a late update must not bring back
    // the row of one that was removed.
    if (!element || std::find(elements.begin(), elements.end(), element) == elements.end()) return;
    agreeWithKernel(element);
    storage->update(element);
}

void Database::erase(std::shared_ptr<Element> const& element) {
    if (!element) return;
    std::erase(elements, element);
    // Runs even when the list did not hold the element.
    storage->erase(element);
}

void Database::erase(ZephanId const& id) {
    // The local pointer keeps the element alive and lies outside the vector, so it still names the
    // right element for the row while the entries are shifted.
    if (auto element = findElementById(id)) erase(element);
}

std::string Database::findNextNameForBaseString(std::string const& base) const {
    // Ends by itself, since k elements can take at most k of the candidates. With "Sketch 1" and
    // "Sketch 3" in the list the result is "Sketch 2": numbers freed by an erase or a rename are
    // used again.
    for (uint64_t n = 1;; ++n) {
        const std::string candidate = fmt::format("{} {}", base, n);
        const bool taken = std::any_of(elements.begin(), elements.end(),
                                       [&](auto const& e) { return e->name() == candidate; });
        if (!taken) return candidate;
    }
}

std::shared_ptr<Element> Database::findElementById(ZephanId const& id) const {
    for (auto const& e : elements)
        if (e->zephanId.elementId == id.elementId) return e;
    return nullptr;
}

// The cast sits inside the loop, so a match that is no body does not end the search.
// findSketchElementById instead casts the first match and gives null when that is no sketch.
std::shared_ptr<ParasolidBodyElement> Database::findParasolidElementById(ZephanId const& id) const {
    for (auto const& e : elements)
        if (e->zephanId.elementId == id.elementId)
            if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(e)) return body;
    return nullptr;
}

std::shared_ptr<SketchElement> Database::findSketchElementById(ZephanId const& id) const {
    return std::dynamic_pointer_cast<SketchElement>(findElementById(id));
}

// The whole id goes to each sketch in turn, without a test of elementId first; the first sketch
// that knows the curve wins.
std::shared_ptr<Geometry2D> Database::findSketchEdgeByZephanId(ZephanId const& id) const {
    for (auto const& e : elements)
        if (auto sketch = std::dynamic_pointer_cast<SketchElement>(e))
            if (auto curve = sketch->geometryWithId(id)) return curve;
    return nullptr;
}

std::shared_ptr<ParasolidBodyElement> Database::findParasolidElementByTag(int tag) const {
    for (auto const& e : elements)
        if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(e); body && body->bodyTag == tag) return body;
    return nullptr;
}

// Index 0 is a valid answer, so "not found" needs the empty optional.
std::optional<std::size_t> Database::findIndexOfElementById(ZephanId const& id) const {
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i]->zephanId.elementId == id.elementId) return i;
    return std::nullopt;
}

std::shared_ptr<Element> Database::elementAtIndex(std::size_t position) const {
    return position < elements.size() ? elements[position] : nullptr;
}

std::vector<int32_t> Database::getAllParasolidVisibleBodyTags() const {
    std::vector<int32_t> tags;
    for (auto const& e : elements)
        if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(e); body && body->isVisible())
            tags.push_back(body->bodyTag);
    return tags;
}

std::shared_ptr<std::vector<std::shared_ptr<ParasolidBodyElement>>> Database::getAllParasolidVisibleElements() const {
    auto list = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
    for (auto const& e : elements)
        if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(e); body && body->isVisible())
            list->push_back(body);
    return list;
}

std::shared_ptr<std::vector<ZephanId>> Database::getAllVisibleSketch() const {
    auto list = std::make_shared<std::vector<ZephanId>>();
    for (auto const& e : elements)
        if (std::dynamic_pointer_cast<SketchElement>(e) && e->isVisible()) list->push_back(e->zephanId);
    return list;
}

// Only builds the buffers; a caller that wants them shown follows with rebuildGPUVertexBuffer.
void Database::regenerateVertexBuffer() {
    for (auto const& e : elements) e->generateVertexBuffers(false);
}

DrawableGeometryStats Database::drawableGeometryStats() const {
    DrawableGeometryStats total;
    for (auto const& e : elements) {
        // Each drawable is locked just while its own numbers are read, so the total is not a
        // snapshot of one single moment.
        std::lock_guard lock(e->drawable->mutex);
        total += e->drawable->geometry->stats();
    }
    return total;
}

// No value can mean either an unknown id or an element that has no visible box.
std::optional<BoundingBox> Database::elementVisibleBoundingBox(ZephanId const& id, float4x4 const& transform) const {
    auto element = findElementById(id);
    return element ? element->visibleBoundingBox(transform) : std::nullopt;
}

std::optional<BoundingBox> Database::visibleBoundingBox(float4x4 const& transform) const {
    std::optional<BoundingBox> box;
    for (auto const& e : elements) box = mergeBoundingBoxes(box, e->visibleBoundingBox(transform));
    return box;
}

std::optional<std::vector<std::vector<float3>>> Database::elementVisiblePolylines(ZephanId const& id) const {
    auto element = findElementById(id);
    return element ? element->polylines() : std::nullopt;
}

// --- sketches -------------------------------------------------------------------------

std::shared_ptr<SketchElement> Database::createSketchOnPlane(std::shared_ptr<Workplane> const& workplane) {
    auto sketch = makeSketchElement(workplane);
    const ZephanId id = sketch->zephanId;
    // Without an undo manager the sketch is still returned, but it joins no list and gets no row.
    if (auto& undo = Engine::shared().undoManager) {
        // The first closure holds the sketch itself, so a redo brings back the same object under
        // the same id. The second needs only the id to find it.
        undo->addUndoOperation(
            [sketch](std::shared_ptr<Database> const& document) {
                document->append(sketch);
                document->rebuildGPUVertexBuffer();
            },
            [id](std::shared_ptr<Database> const& document) {
                document->erase(id);
                document->rebuildGPUVertexBuffer();
            });
    }
    return sketch;
}

std::shared_ptr<SketchElement> Database::createSketchOnPlane(PlaneCreationType type) {
    switch (type) {
        case PlaneCreationType::WorldXY:
            return createSketchOnPlane(std::make_shared<Workplane>(double3{}, double3{1, 0, 0}, double3{0, 1, 0}));
        case PlaneCreationType::WorldXZ:
            return createSketchOnPlane(std::make_shared<Workplane>(double3{}, double3{1, 0, 0}, double3{0, 0, 1}));
        case PlaneCreationType::WorldYZ:
            return createSketchOnPlane(std::make_shared<Workplane>(double3{}, double3{0, 1, 0}, double3{0, 0, 1}));
        default:
            // No caller asks for the planes of a given work plane here.
            return nullptr;
    }
}

namespace {

// The last element, when it is a sketch still on show or still empty (a new project's
// first sketch is both hidden and empty): one with curves that an operation used up and
// hid, or that the user hid, is not what a new sketch means unless it is selected.
std::shared_ptr<SketchElement> latestShownSketch(std::vector<std::shared_ptr<Element>> const& elements) {
    // back() on an empty vector is undefined. Only the last entry counts: a sketch followed by a
    // body gives null, and the callers then create a new sketch.
    if (elements.empty()) return nullptr;
    auto sketch = std::dynamic_pointer_cast<SketchElement>(elements.back());
    return sketch && (sketch->isVisible() || sketch->geometries.empty()) ? sketch : nullptr;
}

}  // namespace

// Takes the latest shown sketch on whatever plane it lies; the variant with a work plane also
// requires the planes to be the same.
std::shared_ptr<SketchElement> Database::findLatestSketchOrCreateANewOne() {
    if (auto sketch = latestShownSketch(elements)) return sketch;
    return createSketchOnPlane(PlaneCreationType::WorldXY);
}

std::shared_ptr<SketchElement> Database::findLatestSketchOrCreateSketchFromWorkplane(
    std::shared_ptr<Workplane> const& workplane) {
    if (workplane)
        if (auto sketch = latestShownSketch(elements);
            sketch && sketch->workplane && sketch->workplane->isSame(*workplane)) {
            // A reused sketch is handed over with its contours cleared. A null work plane skips
            // reuse altogether.
            sketch->clearContours();
            return sketch;
        }
    return createSketchOnPlane(workplane);
}

// --- bodies, colour and visibility ------------------------------------------------------

void Database::setColorToParasolidBody(ZephanId const& id, float3 const& rgb) {
    auto body = findParasolidElementById(id);
    if (!body) return;
    auto& engine = Engine::shared();
    auto kernel = engine.kernel;
    // The change is made once between two marks and then rolled back. If the marks are 7 and 8,
    // doing goes to 8 and undoing to 7, and each move yields the delta that refreshes the body's
    // row and buffers.
    const int before = kernel->makePmark();
    kernel->setBodyColorAttributes(body->bodyTag, rgb);
    const int after = kernel->makePmark();
    kernel->gotoPmark(before);  // the colour lives only after the second mark
    // The kernel is already back at the first mark here, so without an undo manager the colour
    // does not change.
    if (!engine.undoManager) return;
    auto goTo = [kernel](int mark) {
        return [kernel, mark](std::shared_ptr<Database> const& document) {
            document->updateDatabaseByParasolidRollbackDelta(kernel->gotoPmark(mark));
            document->rebuildGPUVertexBuffer();
        };
    };
    engine.undoManager->addUndoOperation(goTo(after), goTo(before));
}

void Database::setVisibilityToElements(std::unordered_set<ZephanId> const& ids, Element::VisibilityMode mode) {
    for (auto const& e : elements) {
        if (!ids.contains(e->zephanId)) continue;
        // A sketch being edited cannot be hidden, but it can be shown.
        if (mode == Element::Hidden)
            if (auto sketch = std::dynamic_pointer_cast<SketchElement>(e); sketch && sketch->isEditing) continue;
        e->visibility = mode;
        // Writes the visibility alone, without the kernel name step that update takes. Nothing is
        // pushed here, so the caller has to do that.
        storage->updateVisibility(e->zephanId, mode);
    }
}

// The kept element is skipped, not shown: if it was hidden it stays hidden.
void Database::hideOthers(ZephanId const& id) {
    for (auto const& e : elements) {
        if (e->zephanId == id) continue;
        if (auto sketch = std::dynamic_pointer_cast<SketchElement>(e); sketch && sketch->isEditing) continue;
        e->visibility = Element::Hidden;
        update(e);
    }
}

void Database::showAll() {
    for (auto const& e : elements) {
        e->visibility = Element::Visible;
        update(e);
    }
}

void Database::updateDatabaseByParasolidRollbackDelta(std::unique_ptr<PmarkChanges> delta) {
    if (!delta) return;
    // Built once: a body both created and modified is handled once, as created.
    std::map<int, std::shared_ptr<ParasolidBodyElement>> byTag;
    for (auto const& e : elements)
        if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(e)) byTag[body->bodyTag] = body;

    // Deletions come first and also leave the map, so a tag that is listed as created too gets a
    // new element below.
    for (int tag : delta->deletedBodies)
        if (auto it = byTag.find(tag); it != byTag.end()) {
            erase(it->second);
            byTag.erase(it);
        }
    // A tag both created and modified, say 40, is not in the map yet, so this loop passes over it
    // and the next one appends it.
    for (int tag : delta->modifiedBodies)
        if (auto it = byTag.find(tag); it != byTag.end()) {
            update(it->second);
            it->second->generateVertexBuffers(false);
        }
    for (int tag : delta->createdBodies) {
        // A body already in the list keeps its element; a second one for the same tag would give
        // it two rows.
        if (byTag.contains(tag)) continue;
        auto body = std::make_shared<ParasolidBodyElement>(tag);
        body->visibility = Element::Visible;
        body->generateVertexBuffers(false);
        append(body);
    }
    // Comes last, because the centre is computed from the visible bodies of the updated list. The
    // push to the GPU is left to the caller.
    Engine::shared().kernel->computeParasolidRotationCenter(getAllParasolidVisibleBodyTags());
}

// --- default planes ------------------------------------------------------------------------

void Database::showDefaultPlanes(bool show) {
    if (show == showOriginPlanes) return;
    // Set before the call below, since updateDefaultPlanes returns at once while the flag is
    // false.
    showOriginPlanes = show;
    if (show) return updateDefaultPlanes();
    originPlanes = {};
    rebuildGPUVertexBuffer();
}

void Database::updateDefaultPlanes() {
    if (!showOriginPlanes) return;
    auto& engine = Engine::shared();
    const Workplane base = engine.getVisibleWorkplane();
    // The size follows the length unit and the base follows the visible work plane at this moment,
    // so a change of either needs another call.
    const double s = Formatter::convertLength(6.0, engine.configuration.units.length, UnitLength::Meter);
    // The codes 4 to 6 are the XY, XZ and YZ of PlaneCreationType, and the zero extent is the axis
    // each plane is flat along. Keep the order, since defaultPlaneForZephanId picks by position.
    originPlanes = {PlaneElement::makeWithOrientation(base, 4, {s, s, 0}),
                    PlaneElement::makeWithOrientation(base, 5, {s, 0, s}),
                    PlaneElement::makeWithOrientation(base, 6, {0, s, s})};
    for (auto const& plane : originPlanes) plane->generateVertexBuffers(false);
    rebuildGPUVertexBuffer();
}

std::shared_ptr<PlaneElement> Database::defaultPlaneForZephanId(ZephanId const& id) const {
    if (!showOriginPlanes || id.type != uint8_t(ZephanId::Type::OriginPlane)) return nullptr;
    // The topology number counts from 1, so 1 to 3 map to indexes 0 to 2; anything else would read
    // outside the array.
    if (id.topologyId < 1 || id.topologyId > 3) return nullptr;
    return originPlanes[id.topologyId - 1];
}

}  // namespace zp
