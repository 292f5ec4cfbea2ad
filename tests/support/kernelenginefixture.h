// An engine on the real kernel with an empty document, for tests of body elements
// and the modelling operations on them.
#pragma once

#include "engine/parasolid/kernelservices.h"
#include "tests/support/enginefixture.h"

#include <memory>

namespace zp::test {

class KernelEngineFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().kernel = std::make_shared<KernelServices>();
        engine().clearDatabase();
    }
    void TearDown() override {
        engine().clearDatabase();
        EngineFixture::TearDown();
    }
};

}  // namespace zp::test
