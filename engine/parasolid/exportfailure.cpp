/*
 * Counts the bodies and meshes of the open document and words a kernel failure as an export
 * refusal. The two functions share no state: the count walks the elements inside one database
 * call, while the refusal depends on the kernel's last error record and so belongs directly after
 * the failed call.
 */
#include "engine/parasolid/exportfailure.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "kernel/pk.h"

namespace zp::parasolid {

ExportContents collectExportContents() {
    ExportContents contents;
    auto database = Engine::shared().database;
    if (!database) return contents;
    database->perform([&](std::shared_ptr<Database> const& document) {
        for (auto const& element : document->elements) {
            const bool visible = element->isVisible();
            // Bodies are tested first, so an element counts once; a mesh element without triangles
            // is left out.
            if (std::dynamic_pointer_cast<ParasolidBodyElement>(element)) {
                ++contents.bodies;
                if (visible) ++contents.visibleBodies;
            } else if (auto mesh = std::dynamic_pointer_cast<MeshElement>(element); mesh && mesh->triangles) {
                ++contents.meshes;
                if (visible) ++contents.visibleMeshes;
            }
        }
    });
    return contents;
}

ExportRefusal kernelExportRefusal(int systemError) {
    pkx::ErrorRecord error;
    // No recorded error still gives a refusal, with an empty name.
    if (PK_ERROR_ask_last(&error) != 0 || error.code == 0) return {ExportRefusal::Reason::KernelRefused, 0, {}};
    if (error.code == pkx::err::file_failure) return notWritten(systemError);
    return {ExportRefusal::Reason::KernelRefused, 0, error.token ? error.token : ""};
}

}  // namespace zp::parasolid
