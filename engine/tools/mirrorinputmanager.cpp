// The mirror tool's selection, preview and commit. It makes no start mark: the
// commit sets its own marks around the copies and around the reflection.
#include "engine/tools/mirrorinputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

#include <set>

namespace zp {

namespace {

// Redraws both buffer sets once the kernel and the list agree.
void pushBoth(Database& document) {
    document.rebuildGPUVertexBuffer();
    document.rebuildGPUTemporaryVertexBuffer();
}

// Goes to a mark and brings the element list in line with it.
void goToMark(Database& document, int mark) {
    // commit calls this while its own KernelHold is still alive, so holds have to nest.
    KernelHold hold;
    document.updateDatabaseByParasolidRollbackDelta(Engine::shared().kernel->gotoPmark(mark));
}

}  // namespace

MirrorInputManager::MirrorInputManager()
    : InputManagerWithSelection(
          SelectionFilter::Mesh | SelectionFilter::Plane | SelectionFilter::Body | SelectionFilter::Multiple, false),
      preview(std::make_shared<DrawableGeometry>()) {}

MirrorInputManager::~MirrorInputManager() = default;

std::shared_ptr<InputManager> MirrorInputManager::create() { return std::make_shared<MirrorInputManager>(); }

double4x4 MirrorInputManager::reflectionAbout(double3 origin, double3 normal) {
    const double3 n = normal;
    // The plane's signed distance from the world origin along n; any point on the plane gives the
    // same value.
    const double k = simd::dot(n, origin);
    double4x4 m = double4x4::identity();
    // Columns: x - 2 (n.x - k) n.
    m[0] = {1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.z, 0};
    m[1] = {-2 * n.x * n.y, 1 - 2 * n.y * n.y, -2 * n.y * n.z, 0};
    m[2] = {-2 * n.x * n.z, -2 * n.y * n.z, 1 - 2 * n.z * n.z, 0};
    // The translation part, 2kn. For origin (0, 0, 5) and normal (0, 0, 1), k is 5, so z is
    // negated and 10 added: z = 2 lands at 8, and z = 5 stays where it is.
    m[3] = {2 * k * n.x, 2 * k * n.y, 2 * k * n.z, 1};
    return m;
}

void MirrorInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Mirror Bodies"),
                                          Localization::localized("Select bodies and plane or axis"));
}

void MirrorInputManager::activate() {
    InputManagerWithSelection::activate();
    Engine::shared().bridge->showOptionsIcons(
        {OptionIcon{Localization::localized("Copy"), "copy-element", kCopyOptionId}});
}

// The option id is not needed: updatePreview reads the state of the copy icon itself. The preview
// must be rebuilt before it is shown.
void MirrorInputManager::updateOption(int64_t) {
    updatePreview();
    showPreview();
}

// Replaces everything in the temporary drawables with the current preview, so an empty preview
// simply clears them.
void MirrorInputManager::showPreview() {
    Engine::shared().database->perform([this](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->clear();
            document->temporaryDrawables->geometry->append(preview);
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

// Rebuilds the preview from reflection, the two entry lists and the copy icon, so those must be up
// to date before the call. It draws nothing itself; showPreview has to follow.
void MirrorInputManager::updatePreview() {
    preview->clear();
    // Single precision serves the drawing only; commit computes its own matrix in double
    // precision.
    const float4x4 m = simd::convert<float>(reflection);
    const bool copy = Engine::shared().bridge->isOptionIconActive(kCopyOptionId);
    for (auto const* entries : {&bodyEntries, &meshEntries}) {
        for (auto const& entry : *entries) {
            std::lock_guard lock(entry.source->drawable->mutex);
            // The reflected geometry carries the entry's preview id, the one selectionDidUpdate
            // passes to selectElements, and so stays distinct from its source.
            preview->applyMirroSetElementIdAndAppend(m, entry.previewId.elementId, entry.source->drawable->geometry);
        }
        if (!copy) continue;
        // selectionDidUpdate rebuilds the main buffer with the originals in its hidden set, so
        // when a copy is to remain they have to be shown, unreflected, through the preview.
        for (auto const& entry : *entries) {
            std::lock_guard lock(entry.source->drawable->mutex);
            preview->append(entry.source->drawable->geometry);
        }
    }
}

// Does nothing visible until both a body or mesh and a plane with a workplane are selected. Then
// it records the plane and the entries, hides the sources and shows their reflection instead.
void MirrorInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    const auto ids = engine.selection->bodyAndMeshElementIds();
    if (ids.empty()) return;
    setAlwaysExtend(true);
    const auto plane = engine.selection->plane();
    if (!plane || !plane->workplane) return;
    hasPlane = true;
    planeOrigin = plane->workplane->origin;
    // reflectionAbout relies on unit length: a normal of length 2 would make its 2nn terms four
    // times too large.
    planeNormal = simd::normalize(plane->workplane->normal);

    auto hidden = std::make_shared<std::set<std::shared_ptr<Element>>>();
    uint32_t fresh = ++Element::_nextElementId;
    bodyEntries.clear();
    meshEntries.clear();
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        for (auto const& id : ids) {
            auto element = document->findElementById(id);
            // An id that finds no element gives null in both casts and is skipped, just like an
            // element of another kind.
            const bool body = std::dynamic_pointer_cast<ParasolidBodyElement>(element) != nullptr;
            const bool mesh = std::dynamic_pointer_cast<MeshElement>(element) != nullptr;
            if (!body && !mesh) continue;
            Entry entry{element, ZephanId(element->zephanId.type, fresh++, element->zephanId.topologyId)};
            (body ? bodyEntries : meshEntries).push_back(entry);
            hidden->insert(element);
        }
        document->rebuildGPUVertexBuffer(hidden);
    });

    std::vector<ZephanId> shown;
    for (auto const* entries : {&bodyEntries, &meshEntries})
        for (auto const& entry : *entries) shown.push_back(entry.previewId);
    shown.push_back(plane->id);
    engine.bridge->selectElements(shown);

    // The order matters: updatePreview reads the matrix, and showPreview draws what updatePreview
    // built.
    reflection = reflectionAbout(planeOrigin, planeNormal);
    updatePreview();
    showPreview();
}

void MirrorInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    showPreview();
}

// Works between kernel marks: A and B enclose the optional copies, C and D the reflection, and
// each pair becomes one undo command. Returns false only when a body refuses the reflection, and
// true also when there was nothing to mirror.
bool MirrorInputManager::commit() {
    finished = true;
    auto& engine = Engine::shared();
    engine.selection->clear();
    if ((bodyEntries.empty() && meshEntries.empty()) || !hasPlane || !engine.undoManager) return true;
    const auto bodies = bodyEntries;
    const auto meshes = meshEntries;
    const double4x4 mirror = reflectionAbout(planeOrigin, planeNormal);
    const bool copy = engine.bridge->isOptionIconActive(kCopyOptionId);
    auto kernel = engine.kernel;

    std::vector<UndoManager::UndoRedo> commands;
    bool refused = false;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->clear();
        }
        KernelHold hold;
        // Where a refused reflection sends everything back to, copies included.
        int firstMark = 0;
        if (copy) {
            // Body copies come and go with the kernel marks, but mesh copies do not, so the
            // commands below erase and append those by hand.
            const int markA = kernel->makePmark();
            firstMark = markA;
            for (auto const& entry : bodies) {
                auto body = std::static_pointer_cast<ParasolidBodyElement>(entry.source);
                auto duplicate = ParasolidBodyElement::makeCopyOfBody(body->bodyTag);
                if (!duplicate) continue;
                duplicate->visibility = Element::Visible;
                duplicate->generateVertexBuffers(false);
                document->append(duplicate);
            }
            std::vector<std::shared_ptr<MeshElement>> meshCopies;
            for (auto const& entry : meshes) {
                auto duplicate = std::static_pointer_cast<MeshElement>(entry.source)->makeCopy();
                duplicate->generateVertexBuffers(false);
                meshCopies.push_back(duplicate);
            }
            const int markB = kernel->makePmark();
            commands.push_back(UndoManager::UndoRedo{
                [meshCopies, markA](std::shared_ptr<Database> d) {
                    for (auto const& mesh : meshCopies) d->erase(mesh->zephanId);
                    goToMark(*d, markA);
                    pushBoth(*d);
                },
                [meshCopies, markB](std::shared_ptr<Database> d) {
                    for (auto const& mesh : meshCopies) d->append(mesh);
                    goToMark(*d, markB);
                    pushBoth(*d);
                }});
        }

        // With a copy, this mark lies after the duplicates: undoing the reflection returns here
        // and keeps them, while a refusal goes back to mark A and removes them as well.
        const int markC = kernel->makePmark();
        if (!copy) firstMark = markC;
        for (auto const& entry : bodies) {
            auto body = std::static_pointer_cast<ParasolidBodyElement>(entry.source);
            // Bodies earlier in the list have already been transformed when a later one fails,
            // which is why a refusal has to undo the whole batch.
            if (!body->transform(mirror)) {
                refused = true;
                break;
            }
            body->generateVertexBuffers(false);
            document->update(body);
        }
        if (refused) {
            // Half a mirror is no mirror: every body goes back, and is drawn where it is.
            commands.clear();
            goToMark(*document, firstMark);
            // Going back to the mark restores the kernel bodies, but the vertex buffers of those
            // already reflected still hold mirrored shapes. They must be regenerated before the
            // GPU buffers are rebuilt.
            for (auto const& entry : bodies)
                std::static_pointer_cast<ParasolidBodyElement>(entry.source)->generateVertexBuffers(false);
            pushBoth(*document);
            return;
        }
        std::vector<std::shared_ptr<MeshElement>> mirrored;
        for (auto const& entry : meshes) {
            auto mesh = std::static_pointer_cast<MeshElement>(entry.source);
            // A reflection is its own inverse, so this equals mirror up to rounding. try_emplace
            // keeps a transform already stored for the same mesh.
            meshUndoTransforms.try_emplace(mesh->zephanId, simd::inverse(mirror));
            mirrored.push_back(mesh);
        }
        const int markD = kernel->makePmark();
        // The command captures this copy rather than the member, so it does not depend on the tool
        // still existing when undo runs.
        const auto undoTransforms = meshUndoTransforms;
        commands.push_back(UndoManager::UndoRedo{
            [mirrored, undoTransforms, markC](std::shared_ptr<Database> d) {
                for (auto const& mesh : mirrored) {
                    auto found = undoTransforms.find(mesh->zephanId);
                    if (found == undoTransforms.end()) continue;
                    mesh->transform(found->second);
                    // A reflection reverses the winding of the triangles, so each transform is
                    // paired with a flip to keep the faces pointing outwards.
                    mesh->flipOrientation();
                    mesh->generateVertexBuffers(false);
                    d->update(mesh);
                }
                // The mark brings back the bodies only; the meshes were handled by the loop above.
                // Drawing comes last, when both agree.
                goToMark(*d, markC);
                pushBoth(*d);
            },
            [mirrored, mirror, markD](std::shared_ptr<Database> d) {
                for (auto const& mesh : mirrored) {
                    // Redo applies the same matrix again, so it is right only after an undo has
                    // put the meshes back.
                    mesh->transform(mirror);
                    mesh->flipOrientation();
                    mesh->generateVertexBuffers(false);
                    d->update(mesh);
                }
                goToMark(*d, markD);
                pushBoth(*d);
            }});
    });
    if (refused) {
        engine.setToolMessage(Localization::localized("Modelling operation impossible"));
        return false;
    }
    // The copy command, if there is one, precedes the reflection command, matching the order of
    // their marks.
    engine.undoManager->addUndoOperations(commands);
    return true;
}

}  // namespace zp
