// Each body takes its own mesh's colour before the commit mark is set, so the mark
// holds the colours; do and undo move the kernel between the start and commit
// marks like every other tool, and swap the meshes and bodies in the document. A
// mesh that gives no body stays where it is; open pieces of a mesh that gave bodies
// are left out, and the user is told how many.
#include "engine/tools/convertmeshtobodyinputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/database.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidmeshimporter.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

#include <algorithm>

namespace zp {

namespace {

using Bodies = std::vector<std::shared_ptr<ParasolidBodyElement>>;
using Meshes = std::vector<std::shared_ptr<MeshElement>>;

void clearTemporary(Database& document) {
    {
        std::lock_guard lock(document.temporaryDrawables->mutex);
        document.temporaryDrawables->geometry->clear();
    }
    document.rebuildGPUTemporaryVertexBuffer();
}

// The open pieces of a mesh go with the mesh: the user is told how many.
std::string leftOutMessage(int pieces) {
    std::string message = pieces == 1 ? Localization::localized("1 open piece of the mesh was left out.")
                                      : Localization::localized("%d open pieces of the mesh were left out.");
    if (auto at = message.find("%d"); at != std::string::npos) message.replace(at, 2, std::to_string(pieces));
    return message;
}

}  // namespace

ConvertMeshToBodyInputManager::ConvertMeshToBodyInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Mesh, false) {}

std::shared_ptr<InputManager> ConvertMeshToBodyInputManager::create() {
    auto tool = std::make_shared<ConvertMeshToBodyInputManager>();
    tool->startCommitFrame();
    return tool;
}

void ConvertMeshToBodyInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Convert Mesh To Body"),
                                          Localization::localized("select mesh to convert"));
}

void ConvertMeshToBodyInputManager::showPreview() {
    auto& engine = Engine::shared();
    if (engine.database) engine.database->perform([](std::shared_ptr<Database> const& document) {
        clearTemporary(*document);
    });
}

bool ConvertMeshToBodyInputManager::commit() {
    finished = true;
    return true;
}

void ConvertMeshToBodyInputManager::cancel() { finished = true; }

void ConvertMeshToBodyInputManager::selectionDidUpdate() {
    if (!meshIds.empty()) return;
    auto& engine = Engine::shared();
    for (auto const& id : engine.selection->ids())
        if (id.type == uint8_t(ZephanId::Type::Mesh)) meshIds.push_back(id);
    if (meshIds.empty()) return;
    showInputPanel();
    engine.selection->clear();
    const bool converted = convert();
    // Ids that name no mesh any more leave the tool waiting for a selection that does.
    if (meshIds.empty()) return;
    if (!converted) engine.setToolMessage(Localization::localized("Modelling operation impossible"));
    finished = true;
    // Later: this may run while the engine is still installing the tool.
    std::weak_ptr<InputManager> weak = shared_from_this();
    dispatchOnMainQueue([weak] {
        auto tool = weak.lock();
        auto& engine = Engine::shared();
        if (tool && engine.inputManager == tool)
            engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    });
}

bool ConvertMeshToBodyInputManager::convert() {
    auto& engine = Engine::shared();
    if (!engine.database || !engine.undoManager || !commitFrame) return false;
    auto kernel = engine.kernel;
    Meshes meshes, replaced;
    Bodies bodies;
    bool anyRefused = false;
    int leftOut = 0;  // pieces of converted meshes that gave no solid
    int commitMark = 0;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        for (auto const& id : meshIds)
            if (auto mesh = std::dynamic_pointer_cast<MeshElement>(document->findElementById(id));
                mesh && std::find(meshes.begin(), meshes.end(), mesh) == meshes.end())
                meshes.push_back(mesh);
        if (meshes.empty()) return;
        KernelHold hold;
        for (auto const& mesh : meshes) {
            int piecesLeftOut = 0;
            auto made = ParasolidMeshImporter::convertMeshToBody(mesh, &piecesLeftOut);
            if (made.empty()) {
                anyRefused = true;
                continue;
            }
            leftOut += piecesLeftOut;
            for (auto const& body : made) {
                body->setColor(mesh->color());
                bodies.push_back(body);
            }
            replaced.push_back(mesh);
        }
        if (!bodies.empty()) commitMark = kernel->makePmark();
        // No mark to hold them: the bodies made go with the start mark.
        if (commitMark == 0) {
            bodies.clear();
            replaced.clear();
            kernel->gotoPmark(commitFrame->startMark());
        }
    });
    if (meshes.empty()) {
        meshIds.clear();
        return false;
    }
    if (commitMark == 0) return false;
    if (anyRefused) engine.setToolMessage(Localization::localized("Modelling operation impossible"));
    else if (leftOut > 0) engine.setToolMessage(leftOutMessage(leftOut));

    const int start = commitFrame->startMark();
    auto doReplace = [kernel, commitMark, bodies, replaced](std::shared_ptr<Database> const& document) {
        std::unique_ptr<PmarkChanges> changes;
        {
            KernelHold hold;
            changes = kernel->gotoPmark(commitMark);
            for (auto const& body : bodies) {
                if (document->findElementById(body->zephanId)) continue;
                body->visibility = Element::Visible;
                body->generateVertexBuffers(false);
                document->append(body);
            }
        }
        for (auto const& mesh : replaced) document->erase(mesh);
        // The bodies were just put in whole; left in the lists they would be
        // written and drawn a second time as modified.
        for (auto const& body : bodies) {
            std::erase(changes->createdBodies, body->bodyTag);
            std::erase(changes->modifiedBodies, body->bodyTag);
        }
        {
            KernelHold hold;
            document->updateDatabaseByParasolidRollbackDelta(std::move(changes));
        }
        document->rebuildGPUVertexBuffer();
    };
    auto undoReplace = [kernel, start, replaced](std::shared_ptr<Database> const& document) {
        {
            KernelHold hold;
            document->updateDatabaseByParasolidRollbackDelta(kernel->gotoPmark(start));
        }
        for (auto const& mesh : replaced)
            if (!document->findElementById(mesh->zephanId)) document->append(mesh);
        document->rebuildGPUVertexBuffer();
    };
    engine.undoManager->addUndoOperation(doReplace, undoReplace);
    return true;
}

}  // namespace zp
