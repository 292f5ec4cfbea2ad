/*
 * Owns the engine's single instance, its document and undo history, the view state and the
 * messages shown to the user. Changes to settings or view are stored first and then passed on to
 * the input manager, through adaptGrid when the grid depends on them, which also informs the
 * bridge. Work that needs a document is skipped until startEngine has installed one.
 */
#include "engine/engine.h"

#include "engine/atomicdatabase.h"
#include "engine/element.h"
#include "engine/formatter.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/tools/defaultinputmanager.h"
#include "engine/tools/inputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

#include <cmath>

namespace zp {

// Built on the first call; the language makes other threads arriving meanwhile wait until
// construction is done.
Engine& Engine::shared() {
    // A constructor that throws leaves the static unbuilt, so the next call retries.
    static Engine engine;
    return engine;
}

Engine::Engine()
    : selection(std::make_unique<Selection>()), kernel(std::make_shared<KernelServices>()),
      bridge(std::make_shared<Bridge>()) {
    // Installed but not started: nothing is reported until the first mode request.
    inputManager = std::make_shared<DefaultInputManager>();
}

Engine::~Engine() = default;

// --- lifecycle -------------------------------------------------------------------

void Engine::startEngine() { installDocument(std::make_shared<AtomicDatabase>()); }

// The history is built before any member changes, so if that throws, the current document and
// history stay as they were. After the swap the local variable holds the old history and destroys
// it on return.
void Engine::installDocument(std::shared_ptr<AtomicDatabase> document) {
    auto history = std::make_unique<UndoManager>(document);
    database = std::move(document);
    // The old history goes only after the new one is in place.
    undoManager.swap(history);
}

// Restarts the kernel session, then replaces document and history. The counter is reset last, so
// the next element built gets number 1 again; elements still held from the old document can then
// share numbers with new ones.
void Engine::clearDatabase() {
    parasolid.restart();
    startEngine();
    Element::_nextElementId = 0;
}

void Engine::resetBridge() { bridge = std::make_shared<Bridge>(); }

// --- settings and view -------------------------------------------------------------

void Engine::setConfiguration(ZephanConfiguration const& newConfiguration) {
    // Stored first, because adaptGrid reads the length unit and the grid colour from it.
    configuration = newConfiguration;
    grid.baseStep = Grid::baseStepFor(configuration.units.length, configuration.gridMode == 1);
    adaptGrid();
    selection->clear();
    if (!database) return;
    database->perform([](std::shared_ptr<Database> const& document) {
        document->regenerateVertexBuffer();
        document->rebuildGPUVertexBuffer();
    });
}

// Lighter than setConfiguration: the selection and the drawables stay as they are.
void Engine::setUnit(UnitsConfiguration const& units) {
    configuration.units = units;
    grid.baseStep = Grid::baseStepFor(units.length, false);
    adaptGrid();
}

// Writing the test as !(scale > 0) also turns away NaN, for which every comparison is false.
void Engine::setViewScaleFactor(float scale) {
    // The grid formula is undefined for these; a view reporting them changes nothing.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    // An unchanged scale ends here, sparing the bridge and the input manager a repeated notice.
    if (scale == viewScaleFactor) return;
    viewScaleFactor = scale;
    adaptGrid();
}

// The grid must adapt before its step is read. The step is held in metres and converted for
// display: 0.01 is reported as 10 when the unit is millimetres.
void Engine::adaptGrid() {
    grid.adapt(viewScaleFactor);
    bridge->gridSize(Formatter::convertLength(grid.step, UnitLength::Meter, configuration.units.length));
    bridge->setWorkplane(visibleWorkplane, configuration.gridColor);
    inputManager->viewDidChange();
}

void Engine::setViewPort(float2 const& size) {
    viewPort = size;
    const float w = size.x, h = size.y;
    // Maps clip coordinates to pixels with y pointing down. For 800 by 600, (-1, 1) becomes (0, 0)
    // and (1, -1) becomes (800, 600).
    viewPortMatrix.columns[0] = {w / 2, 0, 0, 0};
    viewPortMatrix.columns[1] = {0, -h / 2, 0, 0};
    viewPortMatrix.columns[2] = {0, 0, 0.5f, 0};
    viewPortMatrix.columns[3] = {w / 2, h / 2, 0.5f, 1};
    inputManager->viewDidChange();
}

// Clears the far offset too, so values left by an earlier setViewPortSafeInsets do not linger.
void Engine::setViewPortSafeOffset(float2 const& offset) {
    viewPortSafeOffset = offset;
    viewPortSafeFarOffset = {0, 0};
}

void Engine::setViewPortSafeInsets(float4 const& insets) {
    viewPortSafeOffset = {insets.x, insets.y};
    viewPortSafeFarOffset = {insets.z, insets.w};
}

// Of these values, dpiScale is the one that worldUnitPerPixel multiplies its result by.
void Engine::setScreen(float2 const& pixelSize, float backingScale, float dpi, float dpiScale) {
    screenSize = pixelSize;
    backingScaleFactor = backingScale;
    dotsPerInch = dpi;
    pixelScale = dpiScale;
    inputManager->viewDidChange();
}

// The combined matrix must be ready before updateViewWorkplane, which reads it, and the input
// manager is told last so that it finds matrices and workplane in agreement. The product applies
// the model matrix first, then view, then projection.
void Engine::setProjectionViewModelMatrix(float4x4 const& projection, float4x4 const& view, float4x4 const& model) {
    projectionMatrix = projection;
    viewMatrix = view;
    modelMatrix = model;
    projectionViewModelMatrix = projection * view * model;
    inverseProjectionViewModelMatrix = simd::inverse(projectionViewModelMatrix);
    updateViewWorkplane();
    inputManager->viewDidChange();
}

void Engine::updateViewWorkplane() {
    // The screen centre's ray, carried back from clip space: right for both camera kinds.
    const double4x4 inverse = simd::inverse(simd::convert<double>(projectionViewModelMatrix));
    // The division by w undoes perspective; without it, points at different depths would not lie
    // on the same ray.
    auto unproject = [&inverse](double4 clip) {
        const double4 p = inverse * clip;
        return p.xyz() / p.w;
    };
    const double3 near = unproject({0, 0, 0, 1});
    const double3 far = unproject({0, 0, 1, 1});
    // A direction, not a point, hence w of 0 and no division.
    const double3 up = (inverse * double4{0, 1, 0, 0}).xyz();
    const double3 direction = far - near;
    // Refuses a ray without length, an up vector parallel to it, and any infinite or NaN
    // component, which the sum carries through. The previous workplane then stays in force.
    const bool usable = simd::length(direction) > 0 && simd::length(simd::cross(direction, up)) > 0 &&
                        std::isfinite(direction.x + direction.y + direction.z + up.x + up.y + up.z);
    if (usable) viewWorkplane = Workplane::fromOriginNormalAndUp(near, direction, up);
}

// --- queries ---------------------------------------------------------------------

float world_units_per_pixel(float4x4 const& model, float4x4 const& view, float4x4 const& projection,
                            float4x4 const& viewPort, double3 point) {
    // Returned when a division by w is impossible, for instance for a point in the plane of a
    // perspective camera, so callers get a small positive length instead of infinity or NaN.
    constexpr float kDegenerate = 1e-4f;
    const float4 c = projection * view * model * float4(simd::convert<float>(point), 1.0f);
    if (std::fabs(c.w) < 1e-6f) return kDegenerate;
    const float3 q = c.xyz() / c.w;
    // The width of one pixel in clip units, 2 / w: for a viewport 800 wide, 0.0025.
    const float d = simd::inverse(viewPort).columns[0].x;
    // The model matrix is left out, so the distance comes out in world space even though the point
    // was given in model space.
    const float4x4 m = simd::inverse(projection * view);
    // The point and its neighbour one pixel to the right, at the same depth, are both carried back
    // to the world; their distance is the result.
    const float4 a = m * float4(q.x + d, q.y, q.z, 1.0f);
    const float4 b = m * float4(q, 1.0f);
    if (std::fabs(a.w) < 1e-6f || std::fabs(b.w) < 1e-6f) return kDegenerate;
    return simd::length(a.xyz() / a.w - b.xyz() / b.w);
}

float Engine::worldUnitPerPixel(double3 point) const {
    return world_units_per_pixel(modelMatrix, viewMatrix, projectionMatrix, viewPortMatrix, point) * pixelScale;
}

// The length of three scaled pixels, measured at the workplane's origin; with a perspective camera
// the value would differ elsewhere on the plane.
float Engine::scaledSketchUnit() const { return worldUnitPerPixel(visibleWorkplane.origin) * 3.0f; }

double3 Engine::bodiesApproximateCenter() const { return centerOfBodies ? *centerOfBodies : double3{}; }

DrawableGeometryStats Engine::drawableGeometryStats() {
    if (!database) return {};
    return database->perform([](std::shared_ptr<Database> const& document) { return document->drawableGeometryStats(); });
}

bool Engine::containsFacetGeometry() const { return parasolid.containsFacetGeometry(); }

// Clears both flags, so this message belongs neither to a tool nor to the store, and neither of
// them will take it down later.
void Engine::setUiMessage(std::optional<std::string> message) {
    toolMessageShown = storeFailureShown = false;
    bridge->setUIErrorMessage(message);
}

// A tool can clear only its own message: with no refusal and no tool message showing, whatever is
// on screen stays.
void Engine::setToolMessage(std::optional<std::string> refusal) {
    if (!refusal && !toolMessageShown) return;
    bridge->setUIErrorMessage(refusal);
    toolMessageShown = refusal.has_value();
    // The refusal has replaced any storage warning, so a later tellStoreCaughtUp must not remove
    // it.
    if (refusal) storeFailureShown = false;
}

void Engine::tellStoreWritesFailed() {
    setUiMessage(Localization::localized("Changes could not be saved"));
    // Set after setUiMessage, which resets it.
    storeFailureShown = true;
}

// Removes the warning only while it is still the message on display.
void Engine::tellStoreCaughtUp() {
    if (storeFailureShown) setUiMessage(std::nullopt);
}

void Engine::setFontDefinitionFile(std::string const& path) { font->loadFontDefinition(path); }

std::vector<MeshElementVertexGroup> Engine::loadGizmoObjModel(std::string const& path) const {
    return loadGizmoMeshDefinition(path);
}

}  // namespace zp
