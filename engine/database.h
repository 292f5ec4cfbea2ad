// The open document: the ordered element list with its store, the preview that
// tools draw into and the three default planes. Every operation runs with the
// document lock held by the caller (AtomicDatabase::perform).
#pragma once

#include "engine/drawablegeometry.h"
#include "engine/element.h"
#include "engine/elementstore.h"
#include "engine/parasolid/parasolid.h"
#include "engine/project.h"
#include "engine/touchevent.h"
#include "engine/workplane.h"
#include "engine/zephanconfiguration.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace zp {

class Geometry2D;
class ParasolidBodyElement;
class PlaneElement;
class SketchElement;

// The standard planes: world XY, XZ, YZ (1-3) and those of a given plane (4-6).
enum class PlaneCreationType : int32_t { None = 0, WorldXY = 1, WorldXZ = 2, WorldYZ = 3, XY = 4, XZ = 5, YZ = 6 };

// Elements left out of a permanent push, by identity.
using ElementExclusions = std::shared_ptr<std::set<std::shared_ptr<Element>>>;

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // --- the element list ---------------------------------------------------------
    // Names the element when unnamed, appends it and writes its row.
    void append(std::shared_ptr<Element> const& element);
    // Puts an element back at a list position (appends past the end).
    void insert(std::shared_ptr<Element> const& element, std::size_t position);
    // Rewrites the row of an element of the list; others have no row to write.
    void update(std::shared_ptr<Element> const& element);
    // Removes every entry that is this very element, then its row.
    void erase(std::shared_ptr<Element> const& element);
    void erase(ZephanId const& id);
    // "{base} {n}" with the smallest n no element is named.
    std::string findNextNameForBaseString(std::string const& base) const;

    // Look-ups compare elementId only, so a face or an edge finds its body.
    std::shared_ptr<Element> findElementById(ZephanId const& id) const;
    std::shared_ptr<ParasolidBodyElement> findParasolidElementById(ZephanId const& id) const;
    std::shared_ptr<SketchElement> findSketchElementById(ZephanId const& id) const;
    std::shared_ptr<Geometry2D> findSketchEdgeByZephanId(ZephanId const& id) const;
    std::shared_ptr<ParasolidBodyElement> findParasolidElementByTag(int tag) const;
    std::optional<std::size_t> findIndexOfElementById(ZephanId const& id) const;
    std::shared_ptr<Element> elementAtIndex(std::size_t position) const;

    std::vector<int32_t> getAllParasolidVisibleBodyTags() const;
    std::shared_ptr<std::vector<std::shared_ptr<ParasolidBodyElement>>> getAllParasolidVisibleElements() const;
    std::shared_ptr<std::vector<ZephanId>> getAllVisibleSketch() const;

    void regenerateVertexBuffer();
    DrawableGeometryStats drawableGeometryStats() const;
    std::optional<BoundingBox> elementVisibleBoundingBox(ZephanId const& id, float4x4 const& transform) const;
    std::optional<BoundingBox> visibleBoundingBox(float4x4 const& transform) const;
    std::optional<std::vector<std::vector<float3>>> elementVisiblePolylines(ZephanId const& id) const;

    // --- sketches -------------------------------------------------------------------
    // The sketch is returned at once and joins the list when its command runs.
    std::shared_ptr<SketchElement> createSketchOnPlane(std::shared_ptr<Workplane> const& workplane);
    std::shared_ptr<SketchElement> createSketchOnPlane(PlaneCreationType type);
    std::shared_ptr<SketchElement> findLatestSketchOrCreateANewOne();
    std::shared_ptr<SketchElement> findLatestSketchOrCreateSketchFromWorkplane(
        std::shared_ptr<Workplane> const& workplane);

    // --- bodies, colour and visibility ----------------------------------------------
    void setColorToParasolidBody(ZephanId const& id, float3 const& rgb);
    void setVisibilityToElements(std::unordered_set<ZephanId> const& ids, Element::VisibilityMode mode);
    void hideOthers(ZephanId const& id);
    void showAll();
    // Brings the list in line with the bodies a move to a mark deleted, modified and created.
    void updateDatabaseByParasolidRollbackDelta(std::unique_ptr<PmarkChanges> delta);

    // --- default planes ---------------------------------------------------------------
    void showDefaultPlanes(bool show);
    void updateDefaultPlanes();
    std::shared_ptr<PlaneElement> defaultPlaneForZephanId(ZephanId const& id) const;

    // --- render push and picking --------------------------------------------------------
    // Pushes every visible, not excluded element as one batch, then the element list.
    void rebuildGPUVertexBuffer(ElementExclusions const& exclusions = nullptr);
    void rebuildGPUTemporaryVertexBuffer();
    // Empties the temporary drawable and pushes the empty temporary buffers.
    void clearTemporaryDrawables();
    // Whose lines an edge pick looks at: a sketch line lying on a body edge must not hide
    // the edge from a tool that takes no sketch curves, nor the other way round.
    enum class LineOwners { All, Sketches, NotSketches };
    std::optional<Picking::PickResult> pickEdge(TouchEvent const& event, LineOwners owners = LineOwners::All) const;
    std::optional<Picking::PickResult> pickFace(TouchEvent const& event) const;
    std::optional<Picking::PickResult> pickFacet(TouchEvent const& event) const;
    std::optional<Picking::PickResult> pickContour(TouchEvent const& event) const;
    std::optional<Picking::PickResult> pickPlane(TouchEvent const& event) const;
    std::optional<Picking::PickResult> pickAxis(TouchEvent const& event) const;

    // --- opening, properties and closing ---------------------------------------------
    // Attaches the project and opens its store.
    void setProject(std::shared_ptr<Project> const& project);
    // The project the store is attached to, or null.
    std::shared_ptr<Project> doc() const;
    // Replaces the list with the stored elements (bodies the kernel did not take are
    // dropped and counted as unreadable); element numbers continue above every stored
    // row, read or not. False, with the list unchanged, when the rows cannot be read.
    bool openProjectStep1LoadFromDB();
    // What the last load found: repairs made and rows that could not be read.
    StoreOpenReport loadReport;
    // Builds every drawable, restores the saved view and units, pushes everything.
    // Shown sketches are pushed with their curves; their regions and fills are left in
    // fillsPutOff for completeFillsOnLaterTurns (engine/deferredfills.h).
    void openProjectStep2UpdateUI();
    std::vector<std::weak_ptr<SketchElement>> fillsPutOff;
    // A missing row gives the default view; an unreadable one changes nothing. False
    // when no view was stored (a project made by an import has none).
    bool loadCurrentView();
    // Whether the last openProjectStep2UpdateUI found a stored view.
    bool openedWithStoredView = true;
    // Hands stored units to the engine; a missing or unreadable row changes nothing.
    void loadProjectConfiguration();
    void saveCurrentView(float4x4 const& projection, float4x4 const& view, float4x4 const& model);
    // Only the units of the configuration are stored.
    void saveProjectConfiguration(ZephanConfiguration const& configuration);
    // An empty list gets one sketch on the world XY plane, outside the undo history.
    bool ifDatabaseIsEmptyCreateDefaultSketch();
    // Exactly one element, a sketch without curves.
    bool onlyContainsOneSketch() const;
    // Still named "Untitled", only an empty sketch in the list, and the file holds that
    // sketch's row alone (rows that did not read make a project touched).
    bool isEmptyJustCreatedDocument();
    // Closes the store; an untouched new project's folder goes with it.
    void unsetProject();

    // --- fields, in declaration order ---------------------------------------------------
    std::unique_ptr<ElementStore> storage;
    std::vector<std::shared_ptr<Element>> elements;
    const std::shared_ptr<AtomicDrawableGeometry> temporaryDrawables = std::make_shared<AtomicDrawableGeometry>();
    std::mutex updateMutex;
    std::array<std::shared_ptr<PlaneElement>, 3> originPlanes;
    bool showOriginPlanes = false;
};

}  // namespace zp
