#include "engine/tools/erasesketchcurves.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/sketch/sketchelement.h"
#include "engine/undomanager.h"

#include <algorithm>

namespace zp {

namespace {

// The same curve with its identity and flags, owned by the command alone.
std::shared_ptr<Geometry2D> exactCopy(Geometry2D const& curve) {
    auto copy = curve.clone();
    copy->zephanId = curve.zephanId;
    return copy;
}

// The sketch's curves the ids name, each once, in sketch order.
// The curve id an id stands for: contour curves and curves on sheet edges carry the
// topology of the sketch curve they come from.
ZephanId asSketchCurve(ZephanId id) { return ZephanId(ZephanId::Type::SketchGeometry, id.elementId, id.topologyId); }

// The sketch's curves the ids name, each once, in sketch order.
std::vector<std::shared_ptr<Geometry2D>> curvesNamed(SketchElement const& sketch, std::vector<ZephanId> const& ids) {
    std::vector<ZephanId> wanted;
    for (auto const& id : ids) {
        if (id.elementId != sketch.zephanId.elementId) continue;
        if (id.type == uint8_t(ZephanId::Type::Contour)) {
            auto contours = sketch.contoursWithId(id);
            for (auto const& contour : *contours) {
                for (auto const& curve : contour.curves)
                    if (curve) wanted.push_back(asSketchCurve(curve->zephanId));
                for (auto const& loop : contour.loops)
                    for (auto const& curve : loop)
                        if (curve) wanted.push_back(asSketchCurve(curve->zephanId));
            }
        } else {
            wanted.push_back(asSketchCurve(id));
        }
    }
    std::vector<std::shared_ptr<Geometry2D>> curves;
    for (auto const& curve : sketch.geometries) {
        if (curve && std::find(wanted.begin(), wanted.end(), curve->zephanId) != wanted.end())
            curves.push_back(exactCopy(*curve));
    }
    return curves;
}

void redraw(std::shared_ptr<Database> const& document, std::shared_ptr<SketchElement> const& sketch) {
    sketch->generateVertexBuffers(false);
    document->update(sketch);
    document->rebuildGPUVertexBuffer();
}

}  // namespace

void eraseSketchCurves(std::shared_ptr<SketchElement> const& sketch, std::vector<ZephanId> const& ids) {
    auto& engine = Engine::shared();
    if (!sketch || !engine.database || !engine.undoManager) return;
    auto curves = engine.database->perform([&](std::shared_ptr<Database> const&) { return curvesNamed(*sketch, ids); });
    if (curves.empty()) return;
    const ZephanId sketchId = sketch->zephanId;
    auto erase = [sketchId, curves](std::shared_ptr<Database> const& document) {
        auto target = document->findSketchElementById(sketchId);
        if (!target) return;
        for (auto const& curve : curves) target->removeGeometry(curve->zephanId);
        redraw(document, target);
    };
    auto restore = [sketchId, curves](std::shared_ptr<Database> const& document) {
        auto target = document->findSketchElementById(sketchId);
        if (!target) return;
        for (auto const& curve : curves)
            if (!target->geometryWithId(curve->zephanId)) target->addGeometry(exactCopy(*curve));
        redraw(document, target);
    };
    engine.undoManager->addUndoOperation(erase, restore);
}

}  // namespace zp
