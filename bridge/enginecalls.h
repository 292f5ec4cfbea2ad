// Everything the interface asks of the engine, behind one seam: the application
// forwards to Engine::shared(), tests record the calls. Main thread only, except
// where a call says otherwise. Names follow the engine's own operations.
#pragma once

#include "engine/base/simd.h"
#include "engine/bridge.h"
#include "engine/drawablegeometry.h"
#include "engine/exportrefusal.h"
#include "engine/importrefusal.h"
#include "engine/inputmode.h"
#include "engine/parasolid/exportoptions.h"
#include "engine/parasolid/stlio.h"
#include "engine/restoredarchives.h"
#include "engine/touchevent.h"
#include "engine/units.h"
#include "engine/workplane.h"
#include "engine/zephanconfiguration.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EngineCalls {
public:
    virtual ~EngineCalls() = default;

    // --- start-up ------------------------------------------------------------------
    // Fills the text table from the catalogue for the locale's language ("" path: none).
    virtual void loadLocalization(std::string const& localeIdentifier, std::string const& catalogPath) = 0;
    virtual void installBridge(std::shared_ptr<zp::Bridge> bridge) = 0;
    // Puts back the do-nothing bridge (the interface is going away).
    virtual void resetBridge() = 0;
    virtual void setResourcePaths(std::string const& resourcePath, std::string const& schemaPath) = 0;
    virtual void setFontDefinitionFile(std::string const& path) = 0;
    virtual void setDocumentsFolder(std::string const& path) = 0;
    // Where the engine makes the folders for files an import keeps between its steps:
    // the interface's own private temporary folder, swept at every start.
    virtual void setTemporaryFolder(std::string const& path) = 0;
    virtual void startEngine() = 0;

    // --- modes, keys and typed values ------------------------------------------------
    virtual void setInputModeAndSubMode(zp::InputMode mode, zp::InputSubmode subMode) = 0;
    virtual void setSubMode(zp::InputSubmode subMode) = 0;
    virtual void keyPress(zp::InputKey key, zp::InputSubmode subMode) = 0;
    virtual void setValueToUniqueInput(int64_t inputId, double modelValue) = 0;
    virtual void updateOption(int64_t optionId) = 0;
    // Commits the active tool and returns to the default tool.
    virtual void confirm() = 0;
    // Hands the colour panel's colour to the active tool.
    virtual void setColorFromColorPicker(zp::float3 rgb) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;

    // --- pointer input from the 3D view ----------------------------------------------------
    virtual void pointerClick(zp::TouchEvent::Source source, zp::float3 rayOrigin, zp::float3 rayDirection,
                              zp::TouchEvent::KeyModifier modifiers, float pickTolerance) = 0;
    virtual void pointerDoubleClick(zp::TouchEvent::Source source, zp::float3 rayOrigin, zp::float3 rayDirection,
                                    zp::TouchEvent::KeyModifier modifiers, float pickTolerance) = 0;
    virtual void pointerMoved(zp::TouchEvent::Source source, zp::float3 rayOrigin, zp::float3 rayDirection,
                              zp::TouchEvent::KeyModifier modifiers, float pickTolerance) = 0;
    virtual void pointerDragStart(zp::TouchEvent::Source source, zp::float3 rayOrigin, zp::float3 rayDirection,
                                  zp::TouchEvent::KeyModifier modifiers, float pickTolerance) = 0;
    virtual void pointerDragMoved(zp::TouchEvent::Source source, zp::float3 rayOrigin, zp::float3 rayDirection,
                                  zp::TouchEvent::KeyModifier modifiers, float pickTolerance) = 0;
    virtual void pointerDragEnd(zp::TouchEvent::Source source, zp::float3 rayOrigin, zp::float3 rayDirection,
                                zp::TouchEvent::KeyModifier modifiers, float pickTolerance) = 0;
    virtual void dragColorMoved(zp::float3 rayOrigin, zp::float3 rayDirection, float pickTolerance) = 0;
    virtual void dropColor(zp::float3 rayOrigin, zp::float3 rayDirection, float pickTolerance, zp::float3 rgb) = 0;
    // The point the view orbits and zooms about.
    virtual zp::double3 getViewManipulationCenter() = 0;

    // --- view, camera and screen -----------------------------------------------------------
    virtual void setProjectionViewModelMatrix(zp::float4x4 const& projection, zp::float4x4 const& view,
                                              zp::float4x4 const& model) = 0;
    virtual void setViewScaleFactor(float scale) = 0;
    virtual void setViewPort(zp::float2 size) = 0;
    // The insets of the part of the view no panel covers: left, top, right, bottom.
    virtual void setViewPortSafeInsets(zp::float4 insets) = 0;
    // The panel over the view that value labels are drawn below: left, top, right, bottom, in points.
    virtual void setLabelKeepOut(std::optional<zp::float4> area) = 0;
    virtual void setScreen(zp::float2 pixelSize, float backingScale, float dpi, float dpiScale) = 0;
    // The engine's target point; (0, 0, 0) when none is set.
    virtual zp::double3 bodiesApproximateCenter() = 0;
    virtual zp::Workplane getVisibleWorkplane() = 0;
    // The grid step in metres.
    virtual double gridStep() = 0;
    virtual void zoomToFit() = 0;
    virtual void zoomToFitElement(zp::ZephanId id) = 0;
    virtual void setViewNormalToSketch() = 0;
    // The display text of a model value (metres, radians or a factor) in the current units.
    virtual std::string formatValue(zp::FormatterType type, double modelValue) = 0;
    // Typed values: whether a text is a value of the kind (an expression with an optional
    // unit that suits it), and its model value (0 when it is not valid).
    virtual bool isValidValue(zp::FormatterType type, std::string const& text) = 0;
    virtual double parseValue(zp::FormatterType type, std::string const& text) = 0;
    // A model value in the units the user reads, and the text of that unit ("mm", "x").
    virtual double toDisplayUnits(zp::FormatterType type, double modelValue) = 0;
    virtual std::string unitSuffix(zp::FormatterType type) = 0;
    // Which camera the view draws with.
    virtual void setIsPerspective(bool perspective) = 0;

    // --- visibility, sketches and elements --------------------------------------------------
    virtual void hide(zp::ZephanId id) = 0;
    virtual void hideOthers(zp::ZephanId id) = 0;
    virtual void showAll() = 0;
    // mode: 0 hidden, 1 visible.
    virtual void setVisibilityToElements(std::vector<zp::ZephanId> const& ids, uint8_t mode) = 0;
    // One undoable step; the default tool comes back and the selection is cleared.
    virtual void deleteElements(std::vector<zp::ZephanId> const& ids) = 0;
    virtual void editSketch(zp::ZephanId id) = 0;
    virtual void createSketchOnFace(zp::ZephanId id) = 0;
    virtual void elementClickedOnSidebar(zp::ZephanId id, uint16_t modifiers) = 0;
    virtual void renameElement(zp::ZephanId id, std::string const& name) = 0;
    virtual void setColorToParasolidBody(zp::ZephanId id, zp::float3 rgb) = 0;

    // --- projects and files ---------------------------------------------------------------
    // The new project's folder path; "" when none could be made.
    virtual std::string createNewProject(std::string const& name) = 0;
    // The same, made aside where the library does not list it; it opens by this path.
    virtual std::string createStagedProject(std::string const& name) = 0;
    // Why no project can be made in the store now (the staged project open holds what
    // its store could not take, or the store takes no new entry); none when one can.
    virtual std::optional<zp::ImportRefusal> projectStoreRefusal() = 0;
    // Closes the open staged project and moves it into the library whole; its new path,
    // or "" when it could not be moved (it is gone then).
    virtual std::string publishCurrentProject() = 0;
    // May run on a worker thread while the interface makes no other engine call.
    virtual bool openProjectStep1LoadFromDB(std::string const& id) = 0;
    virtual void openProjectStep2UpdateUI() = 0;
    virtual void closeProject() = 0;
    // Closes the open project and deletes its folder: one made for an import that failed.
    virtual void discardCurrentProject() = 0;
    // Deletes a project made moments ago whose first open failed: the library is as before.
    virtual void discardNewProject(std::string const& id) = 0;
    virtual std::string thumbnailPath() = 0;
    // Writes what the open project's store still has pending: none when its file holds
    // every change of the session, else the system's reason why not.
    virtual std::optional<std::string> whyChangesAreUnsaved() = 0;
    virtual void renameCurrentProject(std::string const& name) = 0;
    // Rewrites the named project's "property.json"; an unknown id changes nothing. False
    // when the name could not be stored (another program has it open, or it cannot be written).
    virtual bool renameProject(std::string const& id, std::string const& name) = 0;
    // The new project's folder path, or why the archive gave none.
    virtual zp::ProjectImport importProject(std::string const& archivePath) = 0;
    // The archives put back from the Trash into the project store, found by one listing.
    virtual std::vector<std::string> restoredArchives() = 0;
    // They become projects again, checked as any archive import; a refused one is set
    // aside and not tried again. On the worker thread.
    virtual zp::RestoredArchives adoptRestoredProjects(std::vector<std::string> const& archives) = 0;
    // Commits the active tool and applies its command, then installs the default tool,
    // all before it returns: imports and exports call it before their worker reads the file.
    virtual void finishActiveTool() = 0;
    // Empty when imported, else why the file gave nothing. Run on a worker after
    // finishActiveTool, they touch only the document and the kernel, each under its lock.
    virtual std::optional<zp::ImportRefusal> importParasolidFile(std::string const& path) = 0;
    virtual std::optional<zp::ImportRefusal> importStepFile(std::string const& path) = 0;
    virtual std::optional<zp::ImportRefusal> importMeshFromFileAndGuessUnit(std::string const& path) = 0;
    // May run on a worker thread; the new meshes arrive as one undoable step.
    virtual std::optional<zp::ImportRefusal> importMeshFromFile(std::string const& path, zp::UnitLength unit) = 0;
    // Metre for a mesh smaller than 1 on every axis, else (and when unreadable) millimetre,
    // read a slice at a time through the guess.
    virtual std::unique_ptr<zp::stlio::UnitGuess> startStlUnitGuess(std::string const& path) = 0;
    // False for a file that is not STL, ends inside a facet or holds no facet.
    virtual bool stlFileHoldsFacets(std::string const& path) = 0;
    // True when the model holds facet geometry (also when the question cannot be answered).
    virtual bool containsFacetGeometry() = 0;
    // The names of the mesh bodies (of the visible ones only, when asked), in document order.
    virtual std::vector<std::string> meshNames(bool onlyVisible) = 0;
    // True when the export FAILED.
    virtual bool exportProject(std::string const& id, std::string const& archivePath) = 0;
    // The bodies and meshes an export could write, all and visible ones.
    virtual zp::ExportContents exportContents() = 0;
    // None when the file was written, else why nothing was.
    virtual std::optional<zp::ExportRefusal> exportFile(std::string const& path,
                                                        zp::ExportOptions::Parasolid const& options) = 0;
    virtual std::optional<zp::ExportRefusal> exportFile(std::string const& path,
                                                        zp::ExportOptions::ThreeMF const& options) = 0;
    virtual std::optional<zp::ExportRefusal> exportFile(std::string const& path,
                                                        zp::ExportOptions::STL const& options) = 0;
    virtual std::optional<zp::ExportRefusal> exportFile(std::string const& path,
                                                        zp::ExportOptions::Step const& options) = 0;

    // --- settings -------------------------------------------------------------------------
    virtual void setConfiguration(zp::ZephanConfiguration const& configuration) = 0;
    virtual zp::ZephanConfiguration configuration() = 0;
    // The primitives the open document's drawables hold, summed under the document lock.
    virtual zp::DrawableGeometryStats drawableGeometryStats() = 0;
};
