// The document's life with a project: attaching and loading the store, showing the
// loaded elements, the two project properties (view and units), the first sketch of
// an empty project, and closing, which removes an untouched new project.
#include "engine/database.h"

#include "engine/bridge.h"
#include "engine/databaseproperties.h"
#include "engine/engine.h"
#include "engine/jsondocument.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/propertydocuments.h"
#include "engine/sketch/sketchelement.h"
#include "engine/storedview.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

namespace zp {

namespace {

// A body whose stored kernel data the kernel did not take.
bool isBodyInvalid(std::shared_ptr<Element> const& element) {
    auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element);
    return body && body->bodyTag == 0;
}

bool isKnownUnit(UnitsConfiguration const& units) {
    const auto length = int32_t(units.length), angle = int32_t(units.degree);
    return length >= 1 && length <= 5 && angle >= 1 && angle <= 2;
}

}  // namespace

void Database::setProject(std::shared_ptr<Project> const& project) { storage->openProject(project); }

std::shared_ptr<Project> Database::doc() const { return storage->currentProject(); }

bool Database::openProjectStep1LoadFromDB() {
    Element::_nextElementId = 0;
    auto loaded = storage->openProject();
    loadReport = storage->openReport();
    if (!loaded) return false;
    // The rows of bodies the kernel did not take stay in the file, never written again.
    loadReport.unreadableRows += int(std::erase_if(*loaded, isBodyInvalid));
    elements = std::move(*loaded);
    // Rows that did not read stay in the file: a new element must not take their
    // number, or its row would overwrite them.
    uint32_t highest = storage->highestStoredElementId().value_or(0);
    for (auto const& e : elements) highest = std::max(highest, e->zephanId.elementId);
    Element::_nextElementId = highest;
    return true;
}

void Database::openProjectStep2UpdateUI() {
    fillsPutOff.clear();
    // A shown sketch's regions cost a kernel imprint and a mesher run each: the open
    // shows the outlines now and the fills a few turns of the main loop later.
    for (auto const& e : elements) {
        auto sketch = std::dynamic_pointer_cast<SketchElement>(e);
        if (sketch && sketch->isVisible() && !sketch->isEditing) {
            sketch->drawCurvesDeferringFills();
            fillsPutOff.push_back(sketch);
        } else {
            e->generateVertexBuffers(false);
        }
    }
    openedWithStoredView = loadCurrentView();
    loadProjectConfiguration();
    rebuildGPUVertexBuffer();
    Engine::shared().kernel->computeParasolidRotationCenter(getAllParasolidVisibleBodyTags());
}

bool Database::loadCurrentView() {
    // A view that is missing, unreadable or no camera (one a program without a view
    // stored, a damaged one) gives the default view, which the open then fits to the bodies.
    std::optional<DatabasePropertyCurrentView> view;
    if (auto text = storage->getProperty(std::string(DatabasePropertyCurrentView::c_dbkey))) {
        try {
            view = nlohmann::json::parse(*text).get<DatabasePropertyCurrentView>();
        } catch (std::exception const&) {
        }
    }
    if (!view || !canPlaceCamera(*view)) {
        Engine::shared().bridge->setDefaultView();
        return false;
    }
    Engine::shared().bridge->setProjectionMatrix(view->projectionMatrix, view->viewMatrix, view->modelMatrix, false);
    return true;
}

void Database::loadProjectConfiguration() {
    auto text = storage->getProperty(std::string(DatabasePropertyConfiguration::c_dbkey));
    if (!text) return;
    try {
        const auto configuration = nlohmann::json::parse(*text).get<DatabasePropertyConfiguration>();
        // A unit code this build does not know would give a meaningless grid and formatting.
        if (isKnownUnit(configuration.units)) Engine::shared().setUnit(configuration.units);
    } catch (std::exception const&) {
    }
}

void Database::saveCurrentView(float4x4 const& projection, float4x4 const& view, float4x4 const& model) {
    // An engine that never had a camera (one without a window) leaves the stored view as it was.
    const DatabasePropertyCurrentView current{projection, view, model};
    if (!canPlaceCamera(current)) return;
    const nlohmann::json document = current;
    storage->upsertProperty(std::string(DatabasePropertyCurrentView::c_dbkey), documentText(document));
}

void Database::saveProjectConfiguration(ZephanConfiguration const& configuration) {
    const nlohmann::json document = DatabasePropertyConfiguration{configuration.units};
    storage->upsertProperty(std::string(DatabasePropertyConfiguration::c_dbkey), documentText(document));
}

bool Database::ifDatabaseIsEmptyCreateDefaultSketch() {
    if (!elements.empty()) return false;
    append(makeSketchElement(std::make_shared<Workplane>(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0})));
    rebuildGPUVertexBuffer();
    return true;
}

bool Database::onlyContainsOneSketch() const {
    if (elements.size() != 1) return false;
    auto sketch = std::dynamic_pointer_cast<SketchElement>(elements.front());
    return sketch && sketch->geometries.empty();
}

bool Database::isEmptyJustCreatedDocument() {
    auto project = doc();
    if (!project || project->name != Localization::localized("Untitled") || !onlyContainsOneSketch()) return false;
    return storage->isConnected() && storage->elementRowCount() == 1 &&
           storage->highestStoredElementId() == elements.front()->zephanId.elementId;
}

void Database::unsetProject() {
    auto project = doc();
    // Only a folder the project manager itself would open as a project may be removed.
    const bool remove = project && isEmptyJustCreatedDocument() &&
                        Engine::shared().projectManager.documentForId(project->path) != nullptr;
    storage->closeProject(remove);
}

}  // namespace zp
