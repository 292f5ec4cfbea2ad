/*
 * Plays the engine for tests without modelling anything: commands become space-separated lines in
 * calls, in the order they arrive, and answers come from fields that a test sets beforehand. Some
 * queries are logged as well, while others answer silently. The value functions do real work,
 * converting between model and display units with Formatter and the units in currentConfiguration,
 * so setConfiguration has to come before formatting or parsing that depends on it. Exports can
 * also leave small marker files on disk and can be held at a gate.
 */
#include "tests/support/recordingenginecalls.h"

#include "bridge/measurementformat.h"
#include "engine/formatter.h"

#include <fstream>
#include <sstream>

namespace zp::test {

// The content is just the format word, so an STL export leaves a three-byte file reading "stl".
// With exportsWriteFiles off, the disk isn't touched.
void RecordingEngineCalls::writeExport(std::string const& path, const char* format) const {
    if (!exportsWriteFiles) return;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the export returns. An existing file is replaced. If the path can't be
    // opened, the write does nothing and no exception is thrown.
    std::ofstream(path, std::ios::binary) << format;
}

namespace {

// Commas keep a vector together as one word of a space-separated line: (1, 0.5, 0) becomes
// "1,0.5,0". The stream's default of six significant digits applies, so 1234567 reads
// "1.23457e+06".
std::string text(float3 v) {
    std::ostringstream out;
    out << v.x << ',' << v.y << ',' << v.z;
    return out.str();
}
std::string text(ZephanId id) { return id.toStorageKey(); }

// Shared by the six pointer handlers, so their lines have the same word order. A click with source
// 0, origin (0,0,5), direction (0,0,-1), modifiers 0 and tolerance 0.5 reads "pointerClick 0 0,0,5
// 0,0,-1 0 0.5". Changing the layout here changes what tests must expect from all six.
std::string pointer(char const* name, TouchEvent::Source source, float3 origin, float3 direction,
                    TouchEvent::KeyModifier modifiers, float tolerance) {
    std::ostringstream out;
    out << name << ' ' << int(source) << ' ' << text(origin) << ' ' << text(direction) << ' ' << int(modifiers)
        << ' ' << tolerance;
    return out.str();
}

}  // namespace

// rfind with position 0 can only match at the start, which makes it a starts-with test. Names that
// begin alike are found together: "zoomToFit" also returns the "zoomToFitElement" lines. End the
// prefix with a space to pick out a call that has arguments. An empty prefix returns the whole
// list.
std::vector<std::string> RecordingEngineCalls::callsStartingWith(std::string const& prefix) const {
    std::vector<std::string> found;
    for (auto const& call : calls)
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
}

void RecordingEngineCalls::loadLocalization(std::string const& localeIdentifier, std::string const& catalogPath) {
    calls.push_back("loadLocalization " + localeIdentifier + " " + catalogPath);
}
void RecordingEngineCalls::installBridge(std::shared_ptr<zp::Bridge> bridge) {
    // Keeps a share of the bridge, so it stays alive until resetBridge or the next install, even
    // if the caller lets go of its own.
    installedBridge = std::move(bridge);
    calls.push_back("installBridge");
}
void RecordingEngineCalls::resetBridge() {
    // Released before the entry is written. If this was the last share, the bridge is destroyed
    // here, and calls made by its destructor come before "resetBridge" in the list.
    installedBridge.reset();
    calls.push_back("resetBridge");
}
void RecordingEngineCalls::setResourcePaths(std::string const& resourcePath, std::string const& schemaPath) {
    calls.push_back("setResourcePaths " + resourcePath + " " + schemaPath);
}
void RecordingEngineCalls::setFontDefinitionFile(std::string const& path) {
    calls.push_back("setFontDefinitionFile " + path);
}
void RecordingEngineCalls::setDocumentsFolder(std::string const& path) { calls.push_back("setDocumentsFolder " + path); }
void RecordingEngineCalls::setTemporaryFolder(std::string const& path) { calls.push_back("setTemporaryFolder " + path); }
void RecordingEngineCalls::startEngine() { calls.push_back("startEngine"); }

void RecordingEngineCalls::setInputModeAndSubMode(zp::InputMode mode, zp::InputSubmode subMode) {
    calls.push_back("setInputModeAndSubMode " + std::to_string(mode) + " " + std::to_string(subMode));
}
void RecordingEngineCalls::setSubMode(zp::InputSubmode subMode) {
    calls.push_back("setSubMode " + std::to_string(subMode));
}
void RecordingEngineCalls::keyPress(zp::InputKey key, zp::InputSubmode subMode) {
    calls.push_back("keyPress " + std::to_string(int(key)) + " " + std::to_string(subMode));
}
void RecordingEngineCalls::setValueToUniqueInput(int64_t inputId, double modelValue) {
    std::ostringstream out;
    // Seventeen significant digits are enough to get the same double back from the text, so small
    // errors in a conversion show up. The price is that 0.1 reads "0.10000000000000001", which
    // expected lines must allow for.
    out.precision(17);
    out << "setValueToUniqueInput " << inputId << ' ' << modelValue;
    calls.push_back(out.str());
}
void RecordingEngineCalls::updateOption(int64_t optionId) { calls.push_back("updateOption " + std::to_string(optionId)); }
void RecordingEngineCalls::confirm() { calls.push_back("confirm"); }
void RecordingEngineCalls::setColorFromColorPicker(float3 rgb) { calls.push_back("setColorFromColorPicker " + text(rgb)); }
void RecordingEngineCalls::undo() { calls.push_back("undo"); }
void RecordingEngineCalls::redo() { calls.push_back("redo"); }

void RecordingEngineCalls::pointerClick(TouchEvent::Source s, float3 o, float3 d, TouchEvent::KeyModifier m,
                                        float t) {
    calls.push_back(pointer("pointerClick", s, o, d, m, t));
}
void RecordingEngineCalls::pointerDoubleClick(TouchEvent::Source s, float3 o, float3 d, TouchEvent::KeyModifier m,
                                              float t) {
    calls.push_back(pointer("pointerDoubleClick", s, o, d, m, t));
}
void RecordingEngineCalls::pointerMoved(TouchEvent::Source s, float3 o, float3 d, TouchEvent::KeyModifier m,
                                        float t) {
    calls.push_back(pointer("pointerMoved", s, o, d, m, t));
}
void RecordingEngineCalls::pointerDragStart(TouchEvent::Source s, float3 o, float3 d, TouchEvent::KeyModifier m,
                                            float t) {
    calls.push_back(pointer("pointerDragStart", s, o, d, m, t));
}
void RecordingEngineCalls::pointerDragMoved(TouchEvent::Source s, float3 o, float3 d, TouchEvent::KeyModifier m,
                                            float t) {
    calls.push_back(pointer("pointerDragMoved", s, o, d, m, t));
}
void RecordingEngineCalls::pointerDragEnd(TouchEvent::Source s, float3 o, float3 d, TouchEvent::KeyModifier m,
                                          float t) {
    calls.push_back(pointer("pointerDragEnd", s, o, d, m, t));
}
void RecordingEngineCalls::dragColorMoved(float3 o, float3 d, float t) {
    // The tolerance goes through std::to_string here, so 0.5 reads "0.500000", while the pointer
    // lines write "0.5".
    calls.push_back("dragColorMoved " + text(o) + " " + text(d) + " " + std::to_string(t));
}
void RecordingEngineCalls::dropColor(float3 o, float3 d, float t, float3 rgb) {
    calls.push_back("dropColor " + text(o) + " " + text(d) + " " + std::to_string(t) + " " + text(rgb));
}
double3 RecordingEngineCalls::getViewManipulationCenter() {
    // This query is logged, unlike bodiesApproximateCenter, so a test can tell when the center was
    // asked for.
    calls.push_back("getViewManipulationCenter");
    return manipulationCenter;
}

void RecordingEngineCalls::setProjectionViewModelMatrix(float4x4 const& projection, float4x4 const& view,
                                                        float4x4 const& model) {
    // The matrices are kept in fields because the entry holds only the name. A later call
    // overwrites them, so check them before the next one if intermediate values matter.
    lastProjection = projection;
    lastView = view;
    lastModel = model;
    calls.push_back("setProjectionViewModelMatrix");
}
void RecordingEngineCalls::setViewScaleFactor(float scale) {
    calls.push_back("setViewScaleFactor " + std::to_string(scale));
}
void RecordingEngineCalls::setViewPort(float2 size) {
    // Six fixed decimals: a size of 800 by 600 reads "setViewPort 800.000000 600.000000".
    calls.push_back("setViewPort " + std::to_string(size.x) + " " + std::to_string(size.y));
}
void RecordingEngineCalls::setViewPortSafeInsets(float4 insets) {
    calls.push_back("setViewPortSafeInsets " + std::to_string(insets.x) + " " + std::to_string(insets.y) + " " +
                    std::to_string(insets.z) + " " + std::to_string(insets.w));
}
void RecordingEngineCalls::setScreen(float2 pixelSize, float backingScale, float dpi, float dpiScale) {
    std::ostringstream out;
    // Written through a stream, so whole numbers stay short: "setScreen 800 600 2 96 1", without
    // the trailing zeros of setViewPort.
    out << "setScreen " << pixelSize.x << ' ' << pixelSize.y << ' ' << backingScale << ' ' << dpi << ' ' << dpiScale;
    calls.push_back(out.str());
}
// This and the next two queries answer from their fields without an entry, so asking for them
// doesn't disturb an expected call list.
double3 RecordingEngineCalls::bodiesApproximateCenter() { return approximateCenter; }
Workplane RecordingEngineCalls::getVisibleWorkplane() { return visibleWorkplane; }
double RecordingEngineCalls::gridStep() { return step; }
void RecordingEngineCalls::zoomToFit() { calls.push_back("zoomToFit"); }
void RecordingEngineCalls::zoomToFitElement(ZephanId id) { calls.push_back("zoomToFitElement " + text(id)); }
void RecordingEngineCalls::setViewNormalToSketch() { calls.push_back("setViewNormalToSketch"); }
// Scales the model value to the configured display unit first, then passes the result and the unit
// to the bridge's format functions. A model angle of 1.5707963 with Degree configured is formatted
// as 90. The leading :: picks the functions from the global namespace.
std::string RecordingEngineCalls::formatValue(FormatterType type, double modelValue) {
    const UnitsConfiguration units = currentConfiguration.units;
    switch (type) {
    case FormatterType::Length:
        return ::formatLength(modelValue * Formatter::displayFactor(units.length), int32_t(units.length)).toStdString();
    case FormatterType::Angle:
        return ::formatAngle(units.degree == UnitAngle::Degree ? modelValue * 180 / 3.141592653589793 : modelValue,
                             int32_t(units.degree))
            .toStdString();
    case FormatterType::Scale:
        return ::formatScale(modelValue).toStdString();
    }
    return {};
}
bool RecordingEngineCalls::isValidValue(FormatterType type, std::string const& text) {
    const auto parsed = Formatter::valueAndUnit(text);
    // The && matters: when the text doesn't parse, the optional is empty and its unit must not be
    // read. A number with a unit of the wrong kind for the type is refused too.
    return parsed && Formatter::unitStringCompatibleWithFormatterId(parsed->second, type);
}
double RecordingEngineCalls::parseValue(FormatterType type, std::string const& text) {
    // Must come before the next line, which dereferences the optional without a check. Refused
    // text gives 0, the same as a typed zero, so callers that need to tell them apart ask
    // isValidValue first.
    if (!isValidValue(type, text)) return 0;
    const auto [value, unit] = *Formatter::valueAndUnit(text);
    const UnitsConfiguration units = currentConfiguration.units;
    switch (type) {
    case FormatterType::Length: {
        // The configured unit is only the fallback for a bare number; a typed unit wins, so "2 in"
        // is read as inches even when millimeters are configured.
        UnitLength length = units.length;
        // The last branch takes any remaining unit as feet. It relies on isValidValue having
        // refused units that aren't lengths, and a length unit newly accepted by Formatter needs a
        // branch of its own here.
        if (!unit.empty()) length = unit == "mm"                 ? UnitLength::Millimeter
                                    : unit == "cm"               ? UnitLength::Centimeter
                                    : unit == "m"                ? UnitLength::Meter
                                    : unit == "in" || unit == "\"" ? UnitLength::Inch
                                                                 : UnitLength::Foot;
        // Undoes the multiplication in toDisplayUnits: with a factor of 10, a typed 25 gives 2.5
        // in model units.
        return value / Formatter::displayFactor(length);
    }
    case FormatterType::Angle:
        // Model angles are in radians, so a bare number needs no conversion when radians are
        // configured.
        if (unit.empty() && units.degree == UnitAngle::Radian) return value;
        return value * 3.141592653589793 / 180;
    case FormatterType::Scale: return value;
    }
    return 0;
}
// Uses the same factors as formatValue but returns the bare number. Keep the two in step, or a
// field's number and its formatted text will disagree.
double RecordingEngineCalls::toDisplayUnits(FormatterType type, double modelValue) {
    const UnitsConfiguration units = currentConfiguration.units;
    switch (type) {
    case FormatterType::Length: return modelValue * Formatter::displayFactor(units.length);
    case FormatterType::Angle: return units.degree == UnitAngle::Degree ? modelValue * 180 / 3.141592653589793 : modelValue;
    case FormatterType::Scale: return modelValue;
    }
    return modelValue;
}
std::string RecordingEngineCalls::unitSuffix(FormatterType type) {
    const UnitsConfiguration units = currentConfiguration.units;
    switch (type) {
    case FormatterType::Length:
        switch (units.length) {
        case UnitLength::Centimeter: return "cm";
        case UnitLength::Meter: return "m";
        case UnitLength::Inch: return "in";
        case UnitLength::Foot: return "ft";
        // Millimeter has no case of its own and lands here, as would a length unit added later
        // without one.
        default: return "mm";
        }
    case FormatterType::Angle: return units.degree == UnitAngle::Degree ? "\xC2\xB0" : "rad";
    case FormatterType::Scale: return "x";
    }
    return {};
}
void RecordingEngineCalls::setIsPerspective(bool perspective) {
    calls.push_back(std::string("setIsPerspective ") + (perspective ? "1" : "0"));
}

void RecordingEngineCalls::hide(ZephanId id) { calls.push_back("hide " + text(id)); }
void RecordingEngineCalls::hideOthers(ZephanId id) { calls.push_back("hideOthers " + text(id)); }
void RecordingEngineCalls::showAll() { calls.push_back("showAll"); }
// The word "mode" marks where the ids end, so an empty list still gives a readable
// "setVisibilityToElements mode 1" for mode 1. std::to_string promotes the uint8_t, so it is
// written as a number and not as a character.
void RecordingEngineCalls::setVisibilityToElements(std::vector<ZephanId> const& ids, uint8_t mode) {
    std::string line = "setVisibilityToElements";
    for (ZephanId const& id : ids) line += " " + text(id);
    calls.push_back(line + " mode " + std::to_string(mode));
}
// The ids go into one entry in the order given, so deleting two elements together looks different
// from deleting them one by one. An empty list leaves just "deleteElements".
void RecordingEngineCalls::deleteElements(std::vector<ZephanId> const& ids) {
    std::string line = "deleteElements";
    for (ZephanId const& id : ids) line += " " + text(id);
    calls.push_back(line);
}
void RecordingEngineCalls::editSketch(ZephanId id) { calls.push_back("editSketch " + text(id)); }
void RecordingEngineCalls::createSketchOnFace(ZephanId id) { calls.push_back("createSketchOnFace " + text(id)); }
void RecordingEngineCalls::elementClickedOnSidebar(ZephanId id, uint16_t modifiers) {
    calls.push_back("elementClickedOnSidebar " + text(id) + " " + std::to_string(modifiers));
}
void RecordingEngineCalls::renameElement(ZephanId id, std::string const& name) {
    calls.push_back("renameElement " + text(id) + " " + name);
}
void RecordingEngineCalls::setColorToParasolidBody(ZephanId id, float3 rgb) {
    calls.push_back("setColorToParasolidBody " + text(id) + " " + text(rgb));
}

std::string RecordingEngineCalls::createNewProject(std::string const& name) {
    calls.push_back("createNewProject " + name);
    // The answer is the preset path, whatever name was asked for; the name is found only in the
    // entry.
    return newProjectPath;
}
std::string RecordingEngineCalls::createStagedProject(std::string const& name) {
    calls.push_back("createStagedProject " + name);
    return stagedProjectPath;
}
std::vector<std::string> RecordingEngineCalls::restoredArchives() {
    calls.push_back("restoredArchives");
    return {};
}
zp::RestoredArchives RecordingEngineCalls::adoptRestoredProjects(std::vector<std::string> const&) {
    calls.push_back("adoptRestoredProjects");
    return {};
}
std::string RecordingEngineCalls::publishCurrentProject() {
    calls.push_back("publishCurrentProject");
    // An empty string stands for failure. Success returns newProjectPath, not stagedProjectPath,
    // so a test can see whether the caller moved on to the published path.
    return publishSucceeds ? newProjectPath : std::string();
}
bool RecordingEngineCalls::openProjectStep1LoadFromDB(std::string const& id) {
    // Logged before the preset result is returned, so a failed open also leaves its entry. Step 2
    // has an entry of its own, which lets a test check that it follows, or is left out after a
    // failure.
    calls.push_back("openProjectStep1LoadFromDB " + id);
    return openSucceeds;
}
void RecordingEngineCalls::openProjectStep2UpdateUI() { calls.push_back("openProjectStep2UpdateUI"); }
void RecordingEngineCalls::closeProject() { calls.push_back("closeProject"); }
std::string RecordingEngineCalls::thumbnailPath() { return thumbnail; }
std::optional<std::string> RecordingEngineCalls::whyChangesAreUnsaved() { return unsaved; }
bool RecordingEngineCalls::renameProject(std::string const& id, std::string const& name) {
    calls.push_back("renameProject " + id + " " + name);
    return true;
}
void RecordingEngineCalls::renameCurrentProject(std::string const& name) {
    calls.push_back("renameCurrentProject " + name);
}
zp::ProjectImport RecordingEngineCalls::importProject(std::string const& archivePath) {
    calls.push_back("importProject " + archivePath);
    // An empty importedProjectPath selects the failing case: no path, and refusal as the reason.
    // Otherwise the path comes back with no refusal.
    if (importedProjectPath.empty()) return {{}, refusal};
    return {importedProjectPath, std::nullopt};
}
std::optional<zp::ImportRefusal> RecordingEngineCalls::importParasolidFile(std::string const& path) {
    calls.push_back("importParasolidFile " + path);
    // Nullopt means the import went through. importFails governs the Parasolid and STEP imports
    // together; the mesh imports below don't look at it and report success.
    return importFails ? std::optional(refusal) : std::nullopt;
}
std::optional<zp::ImportRefusal> RecordingEngineCalls::importStepFile(std::string const& path) {
    calls.push_back("importStepFile " + path);
    return importFails ? std::optional(refusal) : std::nullopt;
}
void RecordingEngineCalls::finishActiveTool() { calls.push_back("finishActiveTool"); }
void RecordingEngineCalls::discardCurrentProject() { calls.push_back("discardCurrentProject"); }
void RecordingEngineCalls::discardNewProject(std::string const& id) { calls.push_back("discardNewProject " + id); }
bool RecordingEngineCalls::stlFileHoldsFacets(std::string const& path) {
    calls.push_back("stlFileHoldsFacets " + path);
    return stlFacets;
}
std::optional<zp::ImportRefusal> RecordingEngineCalls::importMeshFromFileAndGuessUnit(std::string const& path) {
    calls.push_back("importMeshFromFileAndGuessUnit " + path);
    return std::nullopt;
}
std::optional<zp::ImportRefusal> RecordingEngineCalls::importMeshFromFile(std::string const& path, UnitLength unit) {
    // This entry and that of importMeshFromFileAndGuessUnit begin alike, so search for
    // "importMeshFromFile " with the trailing space to get only the calls with an explicit unit.
    calls.push_back("importMeshFromFile " + path + " " + std::to_string(int(unit)));
    return std::nullopt;
}
std::unique_ptr<zp::stlio::UnitGuess> RecordingEngineCalls::startStlUnitGuess(std::string const& path) {
    calls.push_back("startStlUnitGuess " + path);
    // The guess is built from guessedUnit, whatever path is passed; the file itself isn't opened
    // here.
    return zp::stlio::UnitGuess::settled(guessedUnit);
}
bool RecordingEngineCalls::containsFacetGeometry() {
    calls.push_back("containsFacetGeometry");
    return facetGeometry;
}
std::vector<std::string> RecordingEngineCalls::meshNames(bool onlyVisible) {
    std::vector<std::string> names;
    for (auto const& [name, visible] : meshes)
        if (visible || !onlyVisible) names.push_back(name);
    return names;
}
zp::ExportContents RecordingEngineCalls::exportContents() {
    // The values are matched by position: bodies, visible bodies, meshes, then visible meshes,
    // which start at 0 and are counted below. The int() is there because braces reject a narrowing
    // conversion from size_t.
    zp::ExportContents contents{bodies, visibleBodies, int(meshes.size()), 0};
    for (auto const& [name, visible] : meshes)
        if (visible) ++contents.visibleMeshes;
    return contents;
}
bool RecordingEngineCalls::exportProject(std::string const& id, std::string const& archivePath) {
    calls.push_back("exportProject " + id + " " + archivePath);
    writeExport(archivePath, "mvl");
    return exportProjectFails;
}
std::optional<zp::ExportRefusal> RecordingEngineCalls::exportFile(std::string const& path,
                                                                  ExportOptions::Parasolid const& options) {
    // Waits before anything is recorded or written, so while a test holds the gate there is no
    // entry, no stored options and no file. That makes an export in progress observable. Without a
    // gate, the export runs straight through.
    if (exportGate) exportGate->wait();
    lastParasolidOptions = options;
    calls.push_back("exportFile parasolid " + path);
    // exportRefusal isn't consulted before writing, so with exportsWriteFiles on a marker file
    // appears even when a refusal is returned.
    writeExport(path, "parasolid");
    return exportRefusal;
}
// The type of the options selects the overload. This one has its own options field and its own
// word in the entry, so exports to different formats don't overwrite each other's options.
std::optional<zp::ExportRefusal> RecordingEngineCalls::exportFile(std::string const& path,
                                                                  ExportOptions::ThreeMF const& options) {
    if (exportGate) exportGate->wait();
    lastThreeMFOptions = options;
    calls.push_back("exportFile 3mf " + path);
    writeExport(path, "3mf");
    return exportRefusal;
}
std::optional<zp::ExportRefusal> RecordingEngineCalls::exportFile(std::string const& path,
                                                                  ExportOptions::STL const& options) {
    if (exportGate) exportGate->wait();
    lastStlOptions = options;
    calls.push_back("exportFile stl " + path);
    writeExport(path, "stl");
    return exportRefusal;
}
std::optional<zp::ExportRefusal> RecordingEngineCalls::exportFile(std::string const& path,
                                                                  ExportOptions::Step const& options) {
    if (exportGate) exportGate->wait();
    lastStepOptions = options;
    calls.push_back("exportFile step " + path);
    writeExport(path, "step");
    return exportRefusal;
}

void RecordingEngineCalls::setConfiguration(ZephanConfiguration const& configuration) {
    // Replaces the whole configuration, and the value functions use its units from the next call
    // on. The entry doesn't show the contents; read them back through configuration().
    currentConfiguration = configuration;
    calls.push_back("setConfiguration");
}
ZephanConfiguration RecordingEngineCalls::configuration() { return currentConfiguration; }
DrawableGeometryStats RecordingEngineCalls::drawableGeometryStats() {
    // Logged, unlike configuration(), so a test can count how often the stats are fetched.
    calls.push_back("drawableGeometryStats");
    return currentStats;
}

}  // namespace zp::test
