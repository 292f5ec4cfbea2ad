// The one object through which the user interface drives the modelling engine:
// the active tool, the kernel session, the selection, the settings record, the
// view state and the bridge back to the interface. Built on first use; every
// method runs on the main thread.
#pragma once

#include "engine/base/dispatch.h"
#include "engine/base/simd.h"
#include "engine/bridge.h"
#include "engine/drawablegeometry.h"
#include "engine/element.h"
#include "engine/exportrefusal.h"
#include "engine/grid.h"
#include "engine/importrefusal.h"
#include "engine/inputmode.h"
#include "engine/manipulator/gizmomeshmanager.h"
#include "engine/parasolid/exportoptions.h"
#include "engine/parasolid/parasolid.h"
#include "engine/projectmanager.h"
#include "engine/sdffont.h"
#include "engine/touchevent.h"
#include "engine/units.h"
#include "engine/workplane.h"
#include "engine/zephanconfiguration.h"
#include "engine/zephanid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace zp {

class AtomicDatabase;
class InputManager;
class KernelServices;
class Selection;
class UndoManager;

// The tool a mode makes, and the sketch it edits (all zero when it edits none).
struct CreatedInputManager {
    std::shared_ptr<InputManager> tool;
    ZephanId activeSketch;
};

class Engine {
public:
    static Engine& shared();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // --- lifecycle ---------------------------------------------------------------
    // Creates the first empty document; called once after the bridge is installed.
    void startEngine();
    // Drops every kernel body and starts a new empty document.
    void clearDatabase();
    // Puts back the do-nothing bridge: the application calls it before its user
    // interface goes away, so the engine never reports into a dead interface.
    void resetBridge();

    // --- settings and view ---------------------------------------------------------
    void setConfiguration(ZephanConfiguration const& newConfiguration);
    void setUnit(UnitsConfiguration const& units);
    void setViewScaleFactor(float scale);
    void adaptGrid();
    void setViewPort(float2 const& size);
    // The left and top insets of the part of the view no panel covers; the right and
    // bottom ones become 0.
    void setViewPortSafeOffset(float2 const& offset);
    // All four: left, top, right, bottom, in points.
    void setViewPortSafeInsets(float4 const& insets);
    void setScreen(float2 const& pixelSize, float backingScale, float dpi, float dpiScale);
    void setProjectionViewModelMatrix(float4x4 const& projection, float4x4 const& view, float4x4 const& model);

    // --- queries -----------------------------------------------------------------
    float worldUnitPerPixel(double3 point) const;
    // World length of three screen pixels on the visible work plane.
    float scaledSketchUnit() const;
    float sketchTextSize() const { return 350.0f; }
    double3 bodiesApproximateCenter() const;
    DrawableGeometryStats drawableGeometryStats();
    Workplane getVisibleWorkplane() const { return visibleWorkplane; }
    bool containsFacetGeometry() const;
    // The names of the document's mesh bodies (the visible ones only, when asked), in order.
    std::vector<std::string> meshNames(bool onlyVisible);
    // What an export could write: the bodies and meshes, all and visible ones.
    ExportContents exportContents();
    void setUiMessage(std::optional<std::string> message);
    // A refusal of the active tool's operation, or none to take a shown refusal away. It
    // lasts only while its cause does: a preview or commit that works, or another tool,
    // ends it; messages of other causes are left alone.
    void setToolMessage(std::optional<std::string> refusal);
    // The store's write failures, told once per streak, and its catching up, which takes
    // that message away again (only that one).
    void tellStoreWritesFailed();
    void tellStoreCaughtUp();
    void setFontDefinitionFile(std::string const& path);
    // The orientation gizmo's groups in file order; empty when the file cannot be read.
    std::vector<MeshElementVertexGroup> loadGizmoObjModel(std::string const& path) const;

    // --- tool dispatch -----------------------------------------------------------
    void setInputModeAndSubMode(InputMode mode, InputSubmode subMode);
    CreatedInputManager createInputManager(InputMode mode);
    void startNewInputmanger(std::shared_ptr<InputManager> tool, InputMode mode);
    void setSubMode(InputSubmode const& subMode);
    void confirm();
    void keyPress(InputKey key, InputSubmode subMode);
    void setValueToUniqueInput(int64_t inputId, double value);
    void setColorFromColorPicker(float3 const& rgb);
    void updateOption(int64_t optionId);
    void pointerClick(TouchEvent::Source, float3 const& rayOrigin, float3 const& rayDirection,
                      TouchEvent::KeyModifier, float pickTolerance);
    void pointerDoubleClick(TouchEvent::Source, float3 const& rayOrigin, float3 const& rayDirection,
                            TouchEvent::KeyModifier, float pickTolerance);
    void pointerMoved(TouchEvent::Source, float3 const& rayOrigin, float3 const& rayDirection,
                      TouchEvent::KeyModifier, float pickTolerance);
    void pointerDragStart(TouchEvent::Source, float3 const& rayOrigin, float3 const& rayDirection,
                          TouchEvent::KeyModifier, float pickTolerance);
    void pointerDragMoved(TouchEvent::Source, float3 const& rayOrigin, float3 const& rayDirection,
                          TouchEvent::KeyModifier, float pickTolerance);
    void pointerDragEnd(TouchEvent::Source, float3 const& rayOrigin, float3 const& rayDirection,
                        TouchEvent::KeyModifier, float pickTolerance);
    void dropColor(float3 const& rayOrigin, float3 const& rayDirection, float pickTolerance, float3 const& rgb);
    void dragColorMoved(float3 const& rayOrigin, float3 const& rayDirection, float pickTolerance);
    void editSketch(ZephanId id);
    void elementClickedOnSidebar(ZephanId id, uint16_t modifiers);
    void enableUndo(bool enabled) { undoEnabled = enabled; }
    // Commits the active tool, applies the command it recorded and installs the default
    // tool, all before it returns, so what follows reads the model the commit made.
    // Main thread.
    void finishActiveTool();
    void undo();
    void redo();

    // --- element commands ------------------------------------------------------------
    void setVisibilityToElements(std::vector<ZephanId> const& ids, Element::VisibilityMode mode);
    void setVisibilityToElements(ZephanId const* ids, std::size_t count, Element::VisibilityMode mode);
    void hide(ZephanId id);
    void hideOthers(ZephanId id);
    void showAll();
    void renameElement(ZephanId id, std::string name);
    void setColorToParasolidBody(ZephanId const& id, float3 const& rgb);
    void deleteElements(ZephanId const* ids, std::size_t count);
    void deleteFaces(std::vector<ZephanId> const& ids);
    // Starts the sketch tool on a planar face, in the given sub-mode.
    void createSketchOnFace(ZephanId id, InputSubmode subMode = input_submode::Default);

    // --- camera and work plane --------------------------------------------------------
    // The box of what is to be fitted, after mapping it through the given matrix.
    using BoxUnderTransform = std::function<std::optional<BoundingBox>(float4x4 const&)>;
    void zoomToFit();
    void zoomToFitElement(ZephanId const& id);
    void zoomToFitBox(BoxUnderTransform const& box);
    void setViewNormalToSketch();
    double3 getViewManipulationCenter();
    std::optional<double3> nearestPointOnAllVisibleSketches();
    void setVisibleWorkplane(std::shared_ptr<Workplane> const& workplane);

    // --- projects and files -------------------------------------------------------------
    // The new project's folder path (what the interface opens it by); "" when no folder
    // could be made. The project is not opened.
    std::string createNewProject(std::string name);
    // The same, made aside where the library does not list it, for a project that is
    // filled before it is shown; it opens by this path. publishCurrentProject moves it in.
    std::string createStagedProject(std::string name);
    // Why no project can be made in the store now: the open project, made aside for an
    // import, holds what its store could not take, the store takes no new entry, or the
    // last project made aside could not be made or its store opened. None when one can.
    std::optional<ImportRefusal> projectStoreRefusal() const;
    // Closes the open, staged project (everything written) and moves it into the library
    // in one step. Its new folder path; "" when it could not be moved (it is deleted then).
    // Either way an empty document follows.
    std::string publishCurrentProject();
    // Replaces the document with the project's stored elements. May run on a worker
    // thread while the caller makes no other engine call. False, with nothing changed,
    // for an unknown project or one whose database cannot be used.
    bool openProjectStep1LoadFromDB(std::string const& id);
    // On the main thread after step 1: shows the project; an empty one gets a sketch,
    // and a project holding only an empty sketch starts in the sketch tool.
    void openProjectStep2UpdateUI();
    // Ends the active tool in this project (its pending work is committed), then saves
    // the view and the units, closes the store and starts an empty document.
    void closeProject();
    // Closes the store without saving anything, deletes the open project's folder and
    // starts an empty document: for a project made for an import that failed.
    // "defaults.json" names again what it named before the project was made.
    void discardCurrentProject();
    // The same for a project made moments ago that is not open: its first open failed.
    void discardNewProject(std::string const& id);
    std::string thumbnailPath();
    // Writes what the open project's store still has pending: none when its file now holds
    // every change of the session, else the system's reason why it does not.
    std::optional<std::string> whyChangesAreUnsaved();
    // False when the name could not be stored.
    bool renameProject(std::string const& id, std::string const& name);
    void renameCurrentProject(std::string const& name);
    // True when the export FAILED, false when the archive was written.
    bool exportProject(std::string const& id, std::string const& archivePath);
    // The new project's folder path, or "" when the archive gave none or its database
    // would not open (no folder is left then). Not opened.
    std::string importProject(std::string const& archivePath);
    // Project archives put back into the documents folder from the Trash become projects
    // again, each checked as importProjectArchive checks, and their archives go; a refused
    // one is set aside (ProjectManager::adoptRestoredArchives).
    std::vector<std::string> restoredArchives() const { return projectManager.restoredArchives(); }
    RestoredArchives adoptRestoredProjects(std::vector<std::string> const& archives);
    // importProject for a file the user chose: an archive that holds no project of this
    // program, or would not fit in the free space, is refused before anything is made.
    ProjectImport importProjectArchive(std::string const& archivePath);
    // Empty when imported, else why the file gave nothing. They first end the active tool;
    // after finishActiveTool on the main thread they may run on a worker, touching only the
    // document and the kernel, each under its lock. A file larger than the store's free
    // space is refused before it is read.
    std::optional<ImportRefusal> importParasolidFile(std::string path);
    std::optional<ImportRefusal> importStepFile(std::string path);
    // The file's solids as meshes named after the file, as one undoable command.
    // Empty when the meshes came in, else why the file gave none.
    std::optional<ImportRefusal> importMeshFromFile(std::string const& path, UnitLength const& unit);
    std::optional<ImportRefusal> importMeshFromFileAndGuessUnit(std::string const& path);
    UnitLength guessUnitFromStlFile(std::string path);
    // False for a file that is not STL, ends inside a facet or holds no facet.
    bool stlFileHoldsFacets(std::string const& path) const;
    // 0 when the file was written, non-zero when the export failed. The active tool is
    // finished first (finishActiveTool) unless the default tool is in place, so a
    // pending preview is in the file.
    // Why a failed export wrote nothing goes to `refusal` when asked.
    int exportFile(std::string path, ExportOptions::Parasolid const& options, ExportRefusal* refusal = nullptr);
    int exportFile(std::string path, ExportOptions::ThreeMF const& options, ExportRefusal* refusal = nullptr);
    int exportFile(std::string path, ExportOptions::STL const& options, ExportRefusal* refusal = nullptr);
    int exportFile(std::string path, ExportOptions::Step const& options, ExportRefusal* refusal = nullptr);

    // --- members, in declaration order -----------------------------------------------
    std::shared_ptr<InputManager> inputManager;
    std::unique_ptr<Sdffont::Font> font = std::make_unique<Sdffont::Font>();
    std::shared_ptr<AtomicDatabase> database;
    std::unique_ptr<UndoManager> undoManager;
    std::unique_ptr<Selection> selection;
    Parasolid parasolid;
    ProjectManager projectManager;
    // The system's or the store's reason why the last project made aside could not be made
    // or opened; none once one is.
    std::optional<std::error_code> stagedProjectError;
    // The kernel operations the document uses; tests install their own.
    std::shared_ptr<KernelServices> kernel;
    Grid grid;
    std::shared_ptr<Bridge> bridge;
    std::unique_ptr<double3> centerOfBodies;
    InputSubmode inputSubMode = 0;
    InputMode inputMode = input_mode::None;
    float viewScaleFactor = 1.0f;
    float backingScaleFactor = 1.0f;
    float dotsPerInch = 100.0f;
    float pixelScale = 1.0f;
    float2 viewPort{1, 1};
    float2 viewPortSafeOffset{0, 0};
    // The right and bottom insets beside viewPortSafeOffset's left and top ones.
    float2 viewPortSafeFarOffset{0, 0};
    // The panel over the view that value labels are drawn below (left, top, right, bottom, in points).
    std::optional<float4> labelKeepOut;
    float2 screenSize{1024, 768};
    float4x4 projectionViewModelMatrix = float4x4::identity();
    float4x4 inverseProjectionViewModelMatrix = float4x4::identity();
    float4x4 viewPortMatrix = float4x4::identity();
    float4x4 projectionMatrix = float4x4::identity();
    float4x4 viewMatrix = float4x4::identity();
    float4x4 modelMatrix = float4x4::identity();
    ZephanConfiguration configuration;
    std::string schemaPath;
    std::string resourcePath;
    // The parent of the held folders an import keeps its side files in (the system's
    // temporary folder when empty).
    std::string temporaryFolder;
    Workplane visibleWorkplane = Workplane(double3{}, double3{1, 0, 0}, double3{0, 1, 0});
    std::optional<TouchEvent> lastPointerMove;
    bool pivotNeedsUpdate = true;
    double3 viewManipulationCenter;
    bool undoEnabled = false;
    // Follows the camera: its normal is the viewing direction into the scene, so
    // flat handles can turn their faces to the viewer.
    Workplane viewWorkplane{double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0}};
    // Which camera the view draws with; the view sets it, nothing in the engine reads it.
    bool isPerspective = true;

private:
    bool toolMessageShown = false;
    bool storeFailureShown = false;

    Engine();
    // Makes a document the engine's, with a new history; the old history goes last.
    void installDocument(std::shared_ptr<AtomicDatabase> document);
    // The default tool for an import: left alone when it is already active.
    void leaveToolForImport();
    // finishActiveTool for an export, which may run on a worker after the interface
    // finished the tool on the main thread: the default tool is then left alone.
    void finishToolForExport();
    // Rebuilds viewWorkplane from the camera matrices.
    void updateViewWorkplane();
    // Makes the mode's tool and installs it; the current one is not committed.
    void installToolFor(InputMode mode);
    // Ends the closing project's tool: its pending work committed into that project,
    // the selection and the tool's panel, messages and highlights cleared, and a new
    // default tool installed.
    void leaveToolOfClosingProject();
    // Installs the sketch tool on a sketch without committing the current tool.
    void switchToSketchTool(std::shared_ptr<InputManager> tool, ZephanId sketchId);
    TouchEvent makeEvent(TouchEvent::Source, float3 const& origin, double3 direction, TouchEvent::KeyModifier,
                         float tolerance) const;
};

// The world length one viewport unit covers at a point, along the screen's x direction.
float world_units_per_pixel(float4x4 const& model, float4x4 const& view, float4x4 const& projection,
                            float4x4 const& viewPort, double3 point);

}  // namespace zp
