// A body's row and what the session shows agree after every do, undo and redo: the
// name (kept in a kernel attribute that going to a mark sets back), the colour and
// the visibility, as a reopen of the file would show them.
#include "engine/atomicdatabase.h"
#include "engine/elementdocument.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/support/kernelenginefixture.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

namespace fs = std::filesystem;

class BodyRowAgreementTest : public test::KernelEngineFixture {
protected:
    void SetUp() override {
        KernelEngineFixture::SetUp();
        engine().projectManager = ProjectManager{};
        engine().projectManager.setProjectsFolder(root.path.string());
        path = engine().createNewProject("Agreement");
        ASSERT_TRUE(engine().openProjectStep1LoadFromDB(path));
        engine().openProjectStep2UpdateUI();
        drainMainQueue();
    }
    static std::shared_ptr<Database> document() { return Engine::shared().database->database; }

    // A box made as one undoable command between two marks, as the modelling tools do.
    void makeBox() {
        auto kernel = engine().kernel;
        const int before = kernel->makePmark();
        double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.05, 0.02};
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        const int after = kernel->makePmark();
        kernel->gotoPmark(before);
        auto goTo = [kernel](int mark) {
            return [kernel, mark](std::shared_ptr<Database> const& d) {
                d->updateDatabaseByParasolidRollbackDelta(kernel->gotoPmark(mark));
                d->rebuildGPUVertexBuffer();
            };
        };
        engine().undoManager->addUndoOperation(goTo(after), goTo(before));
        drainMainQueue();
    }
    std::shared_ptr<ParasolidBodyElement> body() {
        for (auto const& e : document()->elements)
            if (auto b = std::dynamic_pointer_cast<ParasolidBodyElement>(e)) return b;
        return nullptr;
    }
    // What a reopen would show of the element with this key: name, colour and
    // visibility read back from its row (the body received and deleted again).
    struct Shown {
        std::string name;
        float3 colour;
        Element::VisibilityMode visibility;
        bool operator==(Shown const&) const = default;
    };
    std::optional<Shown> stored(std::string const& key) {
        test::SqliteFile file(fs::path(path) / "database");
        const auto text = file.value("SELECT data FROM geometry WHERE id = ?;", {key});
        if (text == "<none>") return std::nullopt;
        auto element = std::dynamic_pointer_cast<ParasolidBodyElement>(
            nlohmann::json::parse(text).get<std::shared_ptr<Element>>());
        if (!element) return std::nullopt;
        Shown shown{element->name(), element->color(), element->visibility};
        PK_ENTITY_delete(1, &element->bodyTag);
        return shown;
    }
    Shown shown(std::shared_ptr<ParasolidBodyElement> const& b) { return {b->name(), b->color(), b->visibility}; }

    test::TempFolder root;
    std::string path;
};

TEST_F(BodyRowAgreementTest, RenameThenUndoOrRedoOfEarlierCommandsKeepsRowAndViewAlike) {
    makeBox();
    auto box = body();
    ASSERT_TRUE(box);
    const std::string key = box->zephanId.toStorageKey();
    engine().setColorToParasolidBody(box->zephanId, float3{1, 0, 0});
    drainMainQueue();
    engine().renameElement(box->zephanId, "Bracket");
    engine().hide(box->zephanId);
    EXPECT_EQ(stored(key), shown(box));

    // Undo of the colour, which was made before the rename: the kernel goes back to a
    // mark without the new name, the element keeps it, and so does its row.
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_EQ(box->name(), "Bracket");
    EXPECT_NE(box->color().x, 1.0f);
    EXPECT_EQ(stored(key), shown(box));

    engine().undoManager->redo();
    drainMainQueue();
    EXPECT_EQ(box->name(), "Bracket");
    EXPECT_EQ(box->color().x, 1.0f);
    EXPECT_EQ(stored(key), shown(box));

    // Undo of both commands removes the body and its row; redo brings a body back
    // whose row shows what the view shows.
    engine().undoManager->undo();
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_FALSE(body());
    EXPECT_FALSE(stored(key));
    engine().undoManager->redo();
    engine().undoManager->redo();
    drainMainQueue();
    auto again = body();
    ASSERT_TRUE(again);
    EXPECT_EQ(stored(again->zephanId.toStorageKey()), shown(again));

    // A reopen shows the same.
    const auto name = again->name();
    engine().clearDatabase();
    ASSERT_TRUE(engine().openProjectStep1LoadFromDB(path));
    ASSERT_TRUE(body());
    EXPECT_EQ(body()->name(), name);
}

// A deletion's undo puts back the kernel body of the mark made before it; a rename
// made after that mark must still be the name its row carries.
TEST_F(BodyRowAgreementTest, UndoOfADeletionAfterARenameStoresTheShownName) {
    makeBox();
    auto box = body();
    ASSERT_TRUE(box);
    const ZephanId id = box->zephanId;
    engine().deleteElements(&id, 1);
    engine().undoManager->undo();
    drainMainQueue();
    engine().renameElement(id, "Renamed");
    engine().undoManager->redo();
    drainMainQueue();
    EXPECT_FALSE(stored(id.toStorageKey()));
    engine().undoManager->undo();
    drainMainQueue();
    ASSERT_EQ(body(), box);
    EXPECT_EQ(box->name(), "Renamed");
    EXPECT_EQ(stored(id.toStorageKey()), shown(box));
}

}  // namespace
}  // namespace zp
