// Applying arcball changes to the view parameters.
#include "app/view3d/cameraupdate.h"

#include "app/view3d/decomposedmatrix.h"
#include "bridge/enginecalls.h"

namespace view3d {

bool applyCameraChange(ViewParameters& parameters, EngineCalls& engine, float4x4 const& change, bool isRotation) {
    float4x4 const next = parameters.viewMatrix * change;
    auto const parts = DecomposedMatrix::of(next);
    // Written so that NaN fails too; a scale not above 0 would mirror the model.
    if (!parts || !(parts->scale.x > 0 && parts->scale.x < 30)) return false;
    engine.setViewScaleFactor(parts->scale.x);
    parameters.viewMatrix = next;
    engine.setProjectionViewModelMatrix(parameters.projectionMatrix, next, parameters.modelMatrix);
    if (isRotation) parameters.switchToPerspective();
    return true;
}

}  // namespace view3d
