// An engine with a fresh empty document, its undo history and a fake kernel, for
// tests of the document and the element commands.
#pragma once

#include "engine/atomicdatabase.h"
#include "engine/undomanager.h"
#include "tests/support/enginefixture.h"
#include "tests/support/fakekernel.h"
#include "tests/support/recordingstore.h"

namespace zp::test {

class DocumentFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().startEngine();
        engine().kernel = kernel;
        Element::_nextElementId = 0;
        auto recording = std::make_unique<RecordingStore>();
        store = recording.get();
        document()->storage = std::move(recording);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine().kernel = std::make_shared<KernelServices>();
    }

    std::shared_ptr<Database> document() { return engine().database->database; }
    UndoManager& history() { return *engine().undoManager; }

    std::shared_ptr<FakeKernel> kernel = std::make_shared<FakeKernel>();
    RecordingStore* store = nullptr;
};

}  // namespace zp::test
