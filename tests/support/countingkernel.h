// The real kernel, counting the drawings it makes of each body.
#pragma once

#include "engine/parasolid/kernelservices.h"

#include <map>

namespace zp::test {

class CountingKernel : public KernelServices {
public:
    void renderBody(int bodyTag, uint32_t elementId, DrawableGeometry& into, bool fine) override {
        ++renders[bodyTag];
        KernelServices::renderBody(bodyTag, elementId, into, fine);
    }
    std::map<int, int> renders;
};

}  // namespace zp::test
