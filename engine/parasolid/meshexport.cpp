/*
 * Turns the document's bodies and meshes into triangles and writes them as STL or 3MF. An export
 * first collects its sources under the document lock, then hands a side file in the target's
 * folder to the writer of the chosen format, and the target gets its new content only by the final
 * move. Bodies reach the writer through a tessellation callback and meshes from their stored
 * triangles, both through the same scaling lambda. The write functions answer with an optional
 * refusal, where an empty one means success.
 */
#include "engine/parasolid/meshexport.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/exportfailure.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidrendering.h"
#include "engine/parasolid/stlwriter.h"
#include "engine/parasolid/tempfile.h"
#include "engine/parasolid/threemfwriter.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace zp::parasolid {

ExportSources collectExportSources(bool onlyVisibleEntities) {
    ExportSources sources;
    auto database = Engine::shared().database;
    if (!database) return sources;
    // The lists gathered here are used after the lock is released. Mesh triangles are held by
    // shared pointer, and MeshElement::transform swaps in a new vector instead of editing the old
    // one, so a mesh moved meanwhile does not change the triangles already collected.
    database->perform([&](std::shared_ptr<Database> const& document) {
        for (auto const& element : document->elements) {
            if (onlyVisibleEntities && !element->isVisible()) continue;
            if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element))
                sources.bodies.push_back(body->bodyTag);
            else if (auto mesh = std::dynamic_pointer_cast<MeshElement>(element); mesh && mesh->triangles)
                sources.meshes.push_back(mesh->triangles);
        }
    });
    return sources;
}

namespace {

// Every body's facets through the callback; false when a body cannot be tessellated.
template <class Facet>
bool tessellateBody(int body, ExportOptions::Tolerance const& tol, Facet&& facet) {
    // A negative result from the tessellation means failure; 0 and above count as success.
    return ParasolidRendering::shared().tesselateBody(body, tol.chordal_tolerance, tol.angular_deviation,
                                                      [&](float3 p, float3 q, float3 r) { facet(p, q, r); }) >= 0;
}

using Written = std::optional<ExportRefusal>;

// Reads errno at the moment of the call, so it has to come directly after the step that failed. In
// a return statement it is evaluated before the writer's destructor runs, whose cleanup therefore
// cannot change the reported code.
Written systemRefusal() { return notWritten(errno); }

Written writeStl(std::string const& path, ExportSources const& sources, ExportOptions::STL const& options) {
    StlWriter writer(path, options.binaryFormat ? StlWriter::Binary : StlWriter::Ascii);
    if (!writer.open_stream()) return systemRefusal();
    // Stored coordinates are in metres, so the factor is units per metre: a unit of 0.001 metres
    // gives 1 / 0.001 = 1000, and a corner at 0.025 is written as 25.
    const double factor = std::min(1.0 / metresPerUnit(options.unit), std::numeric_limits<double>::max());
    const float s = float(factor);
    bool ok = true;
    auto push = [&](float3 p, float3 q, float3 r) {
        p = p * s;
        q = q * s;
        r = r * s;
        // The failure is sticky: push_facet runs first and its result is combined with the old
        // value, so a later success cannot hide an earlier failure.
        ok = writer.push_facet(facetNormal(p, q, r), p, q, r) && ok;
    };
    for (int body : sources.bodies) {
        if (!writer.start_solid("")) return systemRefusal();
        if (!tessellateBody(body, options.tol, push)) return kernelExportRefusal(0);
        // The facet callback returns nothing, so a failed write cannot stop the tessellation and
        // shows up only here, once the body is through.
        if (!ok || !writer.end_solid()) return systemRefusal();
    }
    for (auto const& mesh : sources.meshes) {
        if (!writer.start_solid("")) return systemRefusal();
        for (auto const& t : *mesh) {
            push(t.corners[0], t.corners[1], t.corners[2]);
            if (!ok) return systemRefusal();
        }
        if (!writer.end_solid()) return systemRefusal();
    }
    if (!writer.close_stream()) return systemRefusal();
    return std::nullopt;
}

Written writeThreeMF(std::string const& path, ExportSources const& sources, ExportOptions::ThreeMF const& options) {
    ThreeMFWriter writer(path, 1);
    if (!writer.createPackage()) return systemRefusal();
    constexpr float toMillimetres = 1000.0f;
    auto add = [&](float3 p, float3 q, float3 r) {
        // Nothing is checked per triangle; the results of endObject and finish decide whether the
        // package was written.
        writer.addTriangle(p * toMillimetres, q * toMillimetres, r * toMillimetres);
    };
    for (int body : sources.bodies) {
        writer.beginObject("");
        if (!tessellateBody(body, options.tol, add)) return kernelExportRefusal(0);
        if (!writer.endObject()) return systemRefusal();
    }
    for (auto const& mesh : sources.meshes) {
        writer.beginObject("");
        for (auto const& t : *mesh) add(t.corners[0], t.corners[1], t.corners[2]);
        if (!writer.endObject()) return systemRefusal();
    }
    if (!writer.finish()) return systemRefusal();
    return std::nullopt;
}

// Writes into a private side file next to the target and renames it on success; an
// export with nothing to write makes no file at all.
template <class Write>
int writeThroughSideFile(std::string const& path, bool onlyVisible, ExportRefusal* refusal, Write&& write) {
    if (auto nothing = nothingToExport(collectExportContents(), onlyVisible, true))
        return refuseExport(refusal, *nothing);
    auto folder = exportFolderOf(path);
    if (!folder) return refuseExport(refusal, notWritten(ENOENT));
    // Being in the target's own folder keeps the side file on the same file system, so it can be
    // renamed into place instead of copied.
    TempFile side(*folder, ".morvel-export-");
    if (!side.created()) return refuseExport(refusal, notWritten(side.error));
    // Cleared so that a code left behind by earlier calls is not reported as the reason for a
    // failed write.
    errno = 0;
    if (auto failed = write(side.path.string())) return refuseExport(refusal, *failed);
    if (!side.moveTo(path)) return refuseExport(refusal, notWritten(side.error));
    return 0;
}

}  // namespace

int exportFile(std::string const& path, ExportOptions::STL const& options, ExportRefusal* refusal) {
    const ExportSources sources = collectExportSources(options.onlyVisibleEntities);
    // The sources are captured by reference, which holds because writeThroughSideFile runs the
    // callback before it returns.
    return writeThroughSideFile(path, options.onlyVisibleEntities, refusal,
                                [&](std::string const& side) { return writeStl(side, sources, options); });
}

int exportFile(std::string const& path, ExportOptions::ThreeMF const& options, ExportRefusal* refusal) {
    const ExportSources sources = collectExportSources(options.onlyVisibleEntities);
    return writeThroughSideFile(path, options.onlyVisibleEntities, refusal,
                                [&](std::string const& side) { return writeThreeMF(side, sources, options); });
}

}  // namespace zp::parasolid
