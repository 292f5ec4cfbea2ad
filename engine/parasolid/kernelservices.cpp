#include "engine/parasolid/kernelservices.h"

#include "engine/engine.h"

namespace zp {

int KernelServices::makePmark() { return Engine::shared().parasolid.makePmark(); }

std::unique_ptr<PmarkChanges> KernelServices::gotoPmark(int mark) { return Engine::shared().parasolid.gotoPmark(mark); }

void KernelServices::computeParasolidRotationCenter(std::vector<int32_t> const&) {
    Engine::shared().centerOfBodies.reset();
}

}  // namespace zp
