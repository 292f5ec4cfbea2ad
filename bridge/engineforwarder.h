// The application's EngineCalls: every call goes to Engine::shared().
#pragma once

#include "bridge/busystep.h"
#include "bridge/enginecalls.h"

#include <memory>

// Implements EngineCalls function by function, so a caller that holds an EngineCalls can work the
// engine without naming it. The one thing kept here is the busy indication. Because of override, a
// signature changed in EngineCalls stops the build here until the matching line changes too.
class EngineForwarder final : public EngineCalls {
public:
    // Shown around the calls that run model steps on the main thread (tools, history,
    // element commands, the end of an opening); null shows nothing.
    void setBusyIndication(std::shared_ptr<BusyIndication> indication) { busy_ = std::move(indication); }

    // Both arguments are strings, so a swapped pair still compiles: the locale comes first, the
    // catalog path second.
    void loadLocalization(std::string const& localeIdentifier, std::string const& catalogPath) override;
    // The bridge is the way back, on which the engine reports to the interface; QtBridge is one.
    // resetBridge takes no argument, so a caller needs no pointer to the bridge to end the
    // connection.
    void installBridge(std::shared_ptr<zp::Bridge> bridge) override;
    void resetBridge() override;
    void setResourcePaths(std::string const& resourcePath, std::string const& schemaPath) override;
    void setFontDefinitionFile(std::string const& path) override;
    void setDocumentsFolder(std::string const& path) override;
    void setTemporaryFolder(std::string const& path) override;
    void startEngine() override;

    void setInputModeAndSubMode(zp::InputMode mode, zp::InputSubmode subMode) override;
    void setSubMode(zp::InputSubmode subMode) override;
    void keyPress(zp::InputKey key, zp::InputSubmode subMode) override;
    // inputId is the 64-bit number a panel's field carries as uniqueInputID. The value is in model
    // units, not in the units on display.
    void setValueToUniqueInput(int64_t inputId, double modelValue) override;
    void updateOption(int64_t optionId) override;
    void confirm() override;
    void setColorFromColorPicker(zp::float3 rgb) override;
    void undo() override;
    void redo() override;

    // The pointer calls share one parameter list: source, two float3 values, modifier keys and a
    // float. The two float3 values have the same type, so the compiler does not notice when they
    // are swapped.
    void pointerClick(zp::TouchEvent::Source, zp::float3, zp::float3, zp::TouchEvent::KeyModifier, float) override;
    void pointerDoubleClick(zp::TouchEvent::Source, zp::float3, zp::float3, zp::TouchEvent::KeyModifier,
                            float) override;
    void pointerMoved(zp::TouchEvent::Source, zp::float3, zp::float3, zp::TouchEvent::KeyModifier, float) override;
    void pointerDragStart(zp::TouchEvent::Source, zp::float3, zp::float3, zp::TouchEvent::KeyModifier,
                          float) override;
    void pointerDragMoved(zp::TouchEvent::Source, zp::float3, zp::float3, zp::TouchEvent::KeyModifier,
                          float) override;
    void pointerDragEnd(zp::TouchEvent::Source, zp::float3, zp::float3, zp::TouchEvent::KeyModifier, float) override;
    void dragColorMoved(zp::float3 rayOrigin, zp::float3 rayDirection, float pickTolerance) override;
    // Three of the four arguments are float3: ray origin, ray direction and, after the tolerance,
    // the color. Only their order tells them apart.
    void dropColor(zp::float3 rayOrigin, zp::float3 rayDirection, float pickTolerance, zp::float3 rgb) override;
    zp::double3 getViewManipulationCenter() override;

    // Projection, view, model: the same order as in QtBridge::setProjectionMatrix, and again
    // nothing but the order separates three arguments of one type.
    void setProjectionViewModelMatrix(zp::float4x4 const& projection, zp::float4x4 const& view,
                                      zp::float4x4 const& model) override;
    void setViewScaleFactor(float scale) override;
    void setViewPort(zp::float2 size) override;
    void setViewPortSafeInsets(zp::float4 insets) override;
    // An empty optional stands for no area at all, which a rectangle of zeros would not say as
    // clearly.
    void setLabelKeepOut(std::optional<zp::float4> area) override;
    void setScreen(zp::float2 pixelSize, float backingScale, float dpi, float dpiScale) override;
    zp::double3 bodiesApproximateCenter() override;
    zp::Workplane getVisibleWorkplane() override;
    double gridStep() override;
    void zoomToFit() override;
    void zoomToFitElement(zp::ZephanId id) override;
    void setViewNormalToSketch() override;
    void setIsPerspective(bool perspective) override;
    // The type picks the formatter for this call and the ones down to unitSuffix, so text made
    // with one type must be read back with the same type.
    std::string formatValue(zp::FormatterType type, double modelValue) override;
    bool isValidValue(zp::FormatterType type, std::string const& text) override;
    // A bare double leaves no room to report text that is not a value. isValidValue takes the same
    // two arguments and gives that answer, so ask it first.
    double parseValue(zp::FormatterType type, std::string const& text) override;
    double toDisplayUnits(zp::FormatterType type, double modelValue) override;
    std::string unitSuffix(zp::FormatterType type) override;

    void hide(zp::ZephanId id) override;
    void hideOthers(zp::ZephanId id) override;
    void showAll() override;
    // One mode goes to the whole list of ids; it is a plain byte, so the compiler accepts numbers
    // that are no mode.
    void setVisibilityToElements(std::vector<zp::ZephanId> const& ids, uint8_t mode) override;
    void deleteElements(std::vector<zp::ZephanId> const& ids) override;
    void editSketch(zp::ZephanId id) override;
    void createSketchOnFace(zp::ZephanId id) override;
    void elementClickedOnSidebar(zp::ZephanId id, uint16_t modifiers) override;
    void renameElement(zp::ZephanId id, std::string const& name) override;
    void setColorToParasolidBody(zp::ZephanId id, zp::float3 rgb) override;

    std::string createNewProject(std::string const& name) override;
    std::string createStagedProject(std::string const& name) override;
    // A value in the optional is the refusal, and an empty optional means there was none. The file
    // imports and exportFile answer in the same way, so a result that tests true is a failure, not
    // a success.
    std::optional<zp::ImportRefusal> projectStoreRefusal() override;
    std::string publishCurrentProject() override;
    // Opening is split in two: step 1 loads and answers with a bool, step 2 brings the interface
    // up to date and answers nothing. Keep them in that order.
    bool openProjectStep1LoadFromDB(std::string const& id) override;
    void openProjectStep2UpdateUI() override;
    void closeProject() override;
    std::string thumbnailPath() override;
    std::optional<std::string> whyChangesAreUnsaved() override;
    void renameCurrentProject(std::string const& name) override;
    bool renameProject(std::string const& id, std::string const& name) override;
    zp::ProjectImport importProject(std::string const& archivePath) override;
    std::vector<std::string> restoredArchives() override;
    // Takes the type that restoredArchives returns, so that answer can be handed on as it is.
    zp::RestoredArchives adoptRestoredProjects(std::vector<std::string> const& archives) override;
    std::optional<zp::ImportRefusal> importParasolidFile(std::string const& path) override;
    std::optional<zp::ImportRefusal> importStepFile(std::string const& path) override;
    void finishActiveTool() override;
    void discardCurrentProject() override;
    void discardNewProject(std::string const& id) override;
    bool stlFileHoldsFacets(std::string const& path) override;
    std::optional<zp::ImportRefusal> importMeshFromFileAndGuessUnit(std::string const& path) override;
    // Here the caller names the unit; importMeshFromFileAndGuessUnit takes only the path.
    std::optional<zp::ImportRefusal> importMeshFromFile(std::string const& path, zp::UnitLength unit) override;
    // The caller becomes the sole owner of the guess, and letting the pointer go destroys it.
    std::unique_ptr<zp::stlio::UnitGuess> startStlUnitGuess(std::string const& path) override;
    bool containsFacetGeometry() override;
    std::vector<std::string> meshNames(bool onlyVisible) override;
    bool exportProject(std::string const& id, std::string const& archivePath) override;
    zp::ExportContents exportContents() override;
    // The type of the options chooses the format: ExportOptions::STL selects the STL overload
    // whatever the path ends in.
    std::optional<zp::ExportRefusal> exportFile(std::string const& path,
                                                zp::ExportOptions::Parasolid const& options) override;
    std::optional<zp::ExportRefusal> exportFile(std::string const& path,
                                                zp::ExportOptions::ThreeMF const& options) override;
    std::optional<zp::ExportRefusal> exportFile(std::string const& path,
                                                zp::ExportOptions::STL const& options) override;
    std::optional<zp::ExportRefusal> exportFile(std::string const& path,
                                                zp::ExportOptions::Step const& options) override;

    // configuration() returns by value, so a change to its result reaches the engine only when the
    // result is passed back here.
    void setConfiguration(zp::ZephanConfiguration const& configuration) override;
    zp::ZephanConfiguration configuration() override;
    zp::DrawableGeometryStats drawableGeometryStats() override;

private:
    // Null until setBusyIndication is called. As a shared pointer it keeps the indication alive
    // until another replaces it or this object goes.
    std::shared_ptr<BusyIndication> busy_;
};
