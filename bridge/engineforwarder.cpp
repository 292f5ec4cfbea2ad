/*
 * Carries the interface's calls through to the one shared engine, looked up anew for each call
 * instead of being kept here. A few calls go elsewhere: texts load through the localization
 * manager, value formatting and parsing use the Formatter's static functions, and an STL unit
 * guess is an object of its own. Calls that hold a BusyStep keep it on busy_ while the engine
 * works; the others go straight through. Results come back as the engine gives them, except that
 * file exports turn a status code into an optional refusal. Some calls depend on order: project
 * step 1 comes before step 2, and finishActiveTool before a worker's import.
 */
#include "bridge/engineforwarder.h"

#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/localization.h"

namespace {
// Returns a reference, which the field writes below rely on: engine().bridge or
// engine().temporaryFolder must change the shared engine itself, and a return by value would
// change a copy that is dropped at once.
zp::Engine& engine() { return zp::Engine::shared(); }
}  // namespace

void EngineForwarder::loadLocalization(std::string const& localeIdentifier, std::string const& catalogPath) {
    // Goes to the localization manager and not through engine(), so this call by itself does not
    // touch the shared engine.
    Localization::LocalizationManager::shared()->loadMessages(localeIdentifier, catalogPath);
}
// The pointer is moved in, so the engine's field takes over this share and gives up its share of
// the bridge held before. Nothing checks for null here; to take a bridge away, use resetBridge,
// which puts the do-nothing one back.
void EngineForwarder::installBridge(std::shared_ptr<zp::Bridge> bridge) { engine().bridge = std::move(bridge); }
void EngineForwarder::resetBridge() { engine().resetBridge(); }
void EngineForwarder::setResourcePaths(std::string const& resourcePath, std::string const& schemaPath) {
    engine().resourcePath = resourcePath;
    engine().schemaPath = schemaPath;
}
void EngineForwarder::setFontDefinitionFile(std::string const& path) { engine().setFontDefinitionFile(path); }
void EngineForwarder::setDocumentsFolder(std::string const& path) { engine().projectManager.setProjectsFolder(path); }
// A plain field write, like the resource and schema paths above: nothing is checked or created
// here, and the engine sees the new path when it next reads the field.
void EngineForwarder::setTemporaryFolder(std::string const& path) { engine().temporaryFolder = path; }
void EngineForwarder::startEngine() { engine().startEngine(); }

void EngineForwarder::setInputModeAndSubMode(zp::InputMode mode, zp::InputSubmode subMode) {
    // The guard is constructed before the engine call and destroyed when the method returns, also
    // when an exception leaves it, so its lifetime spans the engine's work. Declared after the
    // call or in an inner block, it would no longer cover that work. The same pattern repeats in
    // the methods below, and a new call that needs it must put it first.
    BusyStep step(busy_);
    engine().setInputModeAndSubMode(mode, subMode);
}
void EngineForwarder::setSubMode(zp::InputSubmode subMode) {
    BusyStep step(busy_);
    engine().setSubMode(subMode);
}
void EngineForwarder::keyPress(zp::InputKey key, zp::InputSubmode subMode) {
    BusyStep step(busy_);
    engine().keyPress(key, subMode);
}
void EngineForwarder::setValueToUniqueInput(int64_t inputId, double modelValue) {
    BusyStep step(busy_);
    engine().setValueToUniqueInput(inputId, modelValue);
}
void EngineForwarder::updateOption(int64_t optionId) {
    BusyStep step(busy_);
    engine().updateOption(optionId);
}
void EngineForwarder::confirm() {
    BusyStep step(busy_);
    engine().confirm();
}
void EngineForwarder::setColorFromColorPicker(zp::float3 rgb) { engine().setColorFromColorPicker(rgb); }
void EngineForwarder::undo() {
    BusyStep step(busy_);
    engine().undo();
}
void EngineForwarder::redo() {
    BusyStep step(busy_);
    engine().redo();
}

// In the pointer methods o is the ray's origin, d its direction, m the key modifiers and t the
// pick tolerance. Origin and direction share the type float3, so swapping them would still compile
// and send a wrong ray.
void EngineForwarder::pointerClick(zp::TouchEvent::Source s, zp::float3 o, zp::float3 d,
                                   zp::TouchEvent::KeyModifier m, float t) {
    BusyStep step(busy_);
    engine().pointerClick(s, o, d, m, t);
}
void EngineForwarder::pointerDoubleClick(zp::TouchEvent::Source s, zp::float3 o, zp::float3 d,
                                         zp::TouchEvent::KeyModifier m, float t) {
    BusyStep step(busy_);
    engine().pointerDoubleClick(s, o, d, m, t);
}
void EngineForwarder::pointerMoved(zp::TouchEvent::Source s, zp::float3 o, zp::float3 d,
                                   zp::TouchEvent::KeyModifier m, float t) {
    // Moves, drag starts and drag moves take no BusyStep, while clicks and the end of a drag do. A
    // drag with 200 moves thus constructs one guard here, in pointerDragEnd, and not 202.
    engine().pointerMoved(s, o, d, m, t);
}
void EngineForwarder::pointerDragStart(zp::TouchEvent::Source s, zp::float3 o, zp::float3 d,
                                       zp::TouchEvent::KeyModifier m, float t) {
    engine().pointerDragStart(s, o, d, m, t);
}
void EngineForwarder::pointerDragMoved(zp::TouchEvent::Source s, zp::float3 o, zp::float3 d,
                                       zp::TouchEvent::KeyModifier m, float t) {
    engine().pointerDragMoved(s, o, d, m, t);
}
void EngineForwarder::pointerDragEnd(zp::TouchEvent::Source s, zp::float3 o, zp::float3 d,
                                     zp::TouchEvent::KeyModifier m, float t) {
    BusyStep step(busy_);
    engine().pointerDragEnd(s, o, d, m, t);
}
void EngineForwarder::dragColorMoved(zp::float3 o, zp::float3 d, float t) { engine().dragColorMoved(o, d, t); }
void EngineForwarder::dropColor(zp::float3 o, zp::float3 d, float t, zp::float3 rgb) {
    BusyStep step(busy_);
    engine().dropColor(o, d, t, rgb);
}
zp::double3 EngineForwarder::getViewManipulationCenter() { return engine().getViewManipulationCenter(); }

void EngineForwarder::setProjectionViewModelMatrix(zp::float4x4 const& projection, zp::float4x4 const& view,
                                                   zp::float4x4 const& model) {
    // The three matrices have the same type, so only their order tells them apart: projection,
    // view, model. A swapped pair would compile.
    engine().setProjectionViewModelMatrix(projection, view, model);
}
void EngineForwarder::setViewScaleFactor(float scale) { engine().setViewScaleFactor(scale); }
void EngineForwarder::setViewPort(zp::float2 size) { engine().setViewPort(size); }
void EngineForwarder::setViewPortSafeInsets(zp::float4 insets) { engine().setViewPortSafeInsets(insets); }
// An empty optional is stored too, and so clears an area set earlier.
void EngineForwarder::setLabelKeepOut(std::optional<zp::float4> area) { engine().labelKeepOut = area; }
void EngineForwarder::setScreen(zp::float2 pixelSize, float backingScale, float dpi, float dpiScale) {
    engine().setScreen(pixelSize, backingScale, dpi, dpiScale);
}
zp::double3 EngineForwarder::bodiesApproximateCenter() { return engine().bodiesApproximateCenter(); }
zp::Workplane EngineForwarder::getVisibleWorkplane() { return engine().getVisibleWorkplane(); }
double EngineForwarder::gridStep() { return engine().grid.step; }
void EngineForwarder::zoomToFit() { engine().zoomToFit(); }
void EngineForwarder::zoomToFitElement(zp::ZephanId id) { engine().zoomToFitElement(id); }
void EngineForwarder::setViewNormalToSketch() { engine().setViewNormalToSketch(); }
void EngineForwarder::setIsPerspective(bool perspective) { engine().isPerspective = perspective; }
std::string EngineForwarder::formatValue(zp::FormatterType type, double modelValue) {
    return zp::Formatter::formatValue(type, modelValue);
}
bool EngineForwarder::isValidValue(zp::FormatterType type, std::string const& text) {
    return zp::Formatter::validate(type, text);
}
// An invalid text gives 0, the same number as a valid zero: "0" and "abc" cannot be told apart by
// this result. Ask isValidValue with the same type first when the difference matters.
double EngineForwarder::parseValue(zp::FormatterType type, std::string const& text) {
    return zp::Formatter::valueFromFormat(type, text);
}
double EngineForwarder::toDisplayUnits(zp::FormatterType type, double modelValue) {
    return zp::Formatter::convertFromInternalUnit(type, modelValue);
}
std::string EngineForwarder::unitSuffix(zp::FormatterType type) { return zp::Formatter::unitName(type); }

void EngineForwarder::hide(zp::ZephanId id) {
    BusyStep step(busy_);
    engine().hide(id);
}
void EngineForwarder::hideOthers(zp::ZephanId id) {
    BusyStep step(busy_);
    engine().hideOthers(id);
}
void EngineForwarder::showAll() {
    BusyStep step(busy_);
    engine().showAll();
}
void EngineForwarder::setVisibilityToElements(std::vector<zp::ZephanId> const& ids, uint8_t mode) {
    BusyStep step(busy_);
    // Only 1 means visible; any other mode hides. Mode 0 gives Hidden, and so would 2, without an
    // error.
    engine().setVisibilityToElements(ids, mode == 1 ? zp::Element::Visible : zp::Element::Hidden);
}
void EngineForwarder::deleteElements(std::vector<zp::ZephanId> const& ids) {
    BusyStep step(busy_);
    // The engine gets a pointer and a count into the caller's vector, not a copy. An empty vector
    // passes a count of 0, and its pointer may then be null.
    engine().deleteElements(ids.data(), ids.size());
}
void EngineForwarder::editSketch(zp::ZephanId id) { engine().editSketch(id); }
void EngineForwarder::createSketchOnFace(zp::ZephanId id) { engine().createSketchOnFace(id); }
void EngineForwarder::elementClickedOnSidebar(zp::ZephanId id, uint16_t modifiers) {
    engine().elementClickedOnSidebar(id, modifiers);
}
void EngineForwarder::renameElement(zp::ZephanId id, std::string const& name) { engine().renameElement(id, name); }
void EngineForwarder::setColorToParasolidBody(zp::ZephanId id, zp::float3 rgb) {
    BusyStep step(busy_);
    engine().setColorToParasolidBody(id, rgb);
}

std::string EngineForwarder::createNewProject(std::string const& name) { return engine().createNewProject(name); }
std::vector<std::string> EngineForwarder::restoredArchives() { return engine().restoredArchives(); }
zp::RestoredArchives EngineForwarder::adoptRestoredProjects(std::vector<std::string> const& archives) {
    return engine().adoptRestoredProjects(archives);
}
std::string EngineForwarder::createStagedProject(std::string const& name) {
    return engine().createStagedProject(name);
}
std::string EngineForwarder::publishCurrentProject() { return engine().publishCurrentProject(); }
std::optional<zp::ImportRefusal> EngineForwarder::projectStoreRefusal() { return engine().projectStoreRefusal(); }
// May run on a worker thread, and takes no BusyStep. Its bool must reach the caller, since step 2
// returns nothing and is the part that belongs to the main thread, under the guard.
bool EngineForwarder::openProjectStep1LoadFromDB(std::string const& id) {
    return engine().openProjectStep1LoadFromDB(id);
}
void EngineForwarder::openProjectStep2UpdateUI() {
    BusyStep step(busy_);
    engine().openProjectStep2UpdateUI();
}
void EngineForwarder::closeProject() { engine().closeProject(); }
std::string EngineForwarder::thumbnailPath() { return engine().thumbnailPath(); }
std::optional<std::string> EngineForwarder::whyChangesAreUnsaved() { return engine().whyChangesAreUnsaved(); }
void EngineForwarder::renameCurrentProject(std::string const& name) { engine().renameCurrentProject(name); }
bool EngineForwarder::renameProject(std::string const& id, std::string const& name) {
    return engine().renameProject(id, name);
}
zp::ProjectImport EngineForwarder::importProject(std::string const& archivePath) {
    return engine().importProjectArchive(archivePath);
}
// The import calls leave busy_ alone, as they may run on a worker; the guarded part of an import
// is finishActiveTool, which has to return before the worker starts on the file.
std::optional<zp::ImportRefusal> EngineForwarder::importParasolidFile(std::string const& path) {
    return engine().importParasolidFile(path);
}
std::optional<zp::ImportRefusal> EngineForwarder::importStepFile(std::string const& path) {
    return engine().importStepFile(path);
}
void EngineForwarder::finishActiveTool() {
    BusyStep step(busy_);
    engine().finishActiveTool();
}
void EngineForwarder::discardCurrentProject() { engine().discardCurrentProject(); }
void EngineForwarder::discardNewProject(std::string const& id) { engine().discardNewProject(id); }
bool EngineForwarder::stlFileHoldsFacets(std::string const& path) { return engine().stlFileHoldsFacets(path); }
std::optional<zp::ImportRefusal> EngineForwarder::importMeshFromFileAndGuessUnit(std::string const& path) {
    return engine().importMeshFromFileAndGuessUnit(path);
}
std::optional<zp::ImportRefusal> EngineForwarder::importMeshFromFile(std::string const& path, zp::UnitLength unit) {
    return engine().importMeshFromFile(path, unit);
}
std::unique_ptr<zp::stlio::UnitGuess> EngineForwarder::startStlUnitGuess(std::string const& path) {
    // Each call makes a new guess for the path, owned by the caller alone; dropping the pointer
    // destroys it, and two guesses on one file are separate objects.
    return std::make_unique<zp::stlio::UnitGuess>(path);
}
bool EngineForwarder::containsFacetGeometry() { return engine().containsFacetGeometry(); }
std::vector<std::string> EngineForwarder::meshNames(bool onlyVisible) { return engine().meshNames(onlyVisible); }
bool EngineForwarder::exportProject(std::string const& id, std::string const& archivePath) {
    // The engine's bool passes through uninverted, so true still means failure here, the reverse
    // of renameProject, where true means the name was stored.
    return engine().exportProject(id, archivePath);
}
zp::ExportContents EngineForwarder::exportContents() { return engine().exportContents(); }

namespace {

// One body serves the four exportFile overloads. Options keeps its exact type, so the engine's own
// overload for that format is picked at compile time.
template <class Options>
std::optional<zp::ExportRefusal> exported(std::string const& path, Options const& options) {
    // The reason is set before the call so that a failure has one even if the engine leaves the
    // refusal untouched. A return of 0 means the file was written and gives an empty optional,
    // whatever the refusal holds; any other code, say 5, gives the refusal, and the code itself is
    // dropped.
    zp::ExportRefusal refusal{zp::ExportRefusal::Reason::KernelRefused};
    if (engine().exportFile(path, options, &refusal) == 0) return std::nullopt;
    return refusal;
}

}  // namespace

std::optional<zp::ExportRefusal> EngineForwarder::exportFile(std::string const& path,
                                                             zp::ExportOptions::Parasolid const& options) {
    return exported(path, options);
}
std::optional<zp::ExportRefusal> EngineForwarder::exportFile(std::string const& path,
                                                             zp::ExportOptions::ThreeMF const& options) {
    return exported(path, options);
}
std::optional<zp::ExportRefusal> EngineForwarder::exportFile(std::string const& path,
                                                             zp::ExportOptions::STL const& options) {
    return exported(path, options);
}
std::optional<zp::ExportRefusal> EngineForwarder::exportFile(std::string const& path,
                                                             zp::ExportOptions::Step const& options) {
    return exported(path, options);
}

void EngineForwarder::setConfiguration(zp::ZephanConfiguration const& configuration) {
    engine().setConfiguration(configuration);
}
// Returns a copy, so changing the result does not alter the engine. To change a setting, read
// this, edit the copy and hand it to setConfiguration, which goes through the engine's own method
// instead of writing the field.
zp::ZephanConfiguration EngineForwarder::configuration() { return engine().configuration; }
zp::DrawableGeometryStats EngineForwarder::drawableGeometryStats() { return engine().drawableGeometryStats(); }
