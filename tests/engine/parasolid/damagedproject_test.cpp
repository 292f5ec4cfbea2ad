// Damaged copies of a real project (truncated, bit-flipped, overwritten, pages swapped,
// rows of the wrong kind) open through the engine without crashing or hanging: each
// opens, opens repaired with a message, or is refused; an opened file is sound.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/sketchelement.h"
#include "kernel/pk.h"
#include "tests/support/kernelenginefixture.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace zp {
namespace {

namespace fs = std::filesystem;

class DamagedProjectTest : public test::KernelEngineFixture {
protected:
    void SetUp() override {
        KernelEngineFixture::SetUp();
        engine().projectManager = ProjectManager{};
        engine().projectManager.setProjectsFolder(root.path.string());
        path = engine().createNewProject("Original");
        ASSERT_TRUE(engine().openProjectStep1LoadFromDB(path));
        engine().openProjectStep2UpdateUI();
        engine().database->perform([](std::shared_ptr<Database> const& d) {
            auto sketch = std::dynamic_pointer_cast<SketchElement>(d->elements.at(0));
            sketch->addGeometry(std::make_shared<Segment2D>(double2{0, 0}, double2{0.1, 0.05}));
            d->update(sketch);
            for (double x : {0.0, 0.3}) {
                double corner[3] = {x, 0, 0}, size[3] = {0.1, 0.05, 0.02};
                int tag = 0;
                ASSERT_EQ(PKX_BODY_create_box(corner, size, &tag), 0);
                auto body = std::make_shared<ParasolidBodyElement>(tag);
                body->visibility = Element::Visible;
                d->append(body);
            }
            auto mesh = MeshElement::makeMeshElementFromTriangle({{{float3{0, 0, 0}, float3{1, 0, 0}, float3{0, 1, 0}}}});
            mesh->visibility = Element::Visible;
            d->append(mesh);
        });
        drainMainQueue();
        engine().closeProject();
        original = test::fileBytes(database());
        ASSERT_GT(original.size(), 4096u);
    }
    fs::path database() const { return fs::path(path) / "database"; }
    void put(std::string const& bytes) {
        for (auto const& entry : fs::directory_iterator(path))
            if (entry.path().filename() != "property.json") fs::remove(entry.path());
        std::ofstream(database(), std::ios::binary) << bytes;
    }

    enum class Outcome { Opened, OpenedWithMessage, Refused };
    Outcome open() {
        bridge->clear();
        if (!engine().openProjectStep1LoadFromDB(path)) return Outcome::Refused;
        engine().openProjectStep2UpdateUI();
        drainMainQueue();
        const bool told = !bridge->callsStartingWith("setUIErrorMessage").empty();
        // What is open can be edited and closed; the file stays sound.
        engine().database->perform([](std::shared_ptr<Database> const& d) {
            d->append(makeSketchElement(std::make_shared<Workplane>(double3{}, double3{1, 0, 0}, double3{0, 1, 0})));
        });
        engine().closeProject();
        test::SqliteFile file(database());
        EXPECT_EQ(file.value("PRAGMA integrity_check;"), "ok");
        return told ? Outcome::OpenedWithMessage : Outcome::Opened;
    }

    test::TempFolder root;
    std::string path;
    std::string original;
};

TEST_F(DamagedProjectTest, DamagedFilesOpenOpenRepairedOrAreRefused) {
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::string>> copies;
    const std::size_t size = original.size(), page = 4096;
    for (std::size_t length : {std::size_t(0), std::size_t(50), std::size_t(100), page - 1, page, page + 100,
                               size / 2, size - page, size - 1})
        copies.emplace_back("truncated to " + std::to_string(length), original.substr(0, length));
    std::uniform_int_distribution<std::size_t> anywhere(0, size - 1);
    for (int i = 0; i < 60; ++i) {
        std::string bytes = original;
        const auto at = anywhere(random);
        bytes[at] = char(bytes[at] ^ (1 << (i % 8)));
        copies.emplace_back("bit flipped at " + std::to_string(at), bytes);
    }
    for (int i = 0; i < 20; ++i) {
        std::string bytes = original;
        const auto at = anywhere(random) & ~std::size_t(15);
        for (std::size_t j = at; j < std::min(size, at + 16); ++j) bytes[j] = char(random());
        copies.emplace_back("16 bytes overwritten at " + std::to_string(at), bytes);
    }
    const std::size_t pages = size / page;
    std::uniform_int_distribution<std::size_t> anyPage(1, pages - 1);
    for (int i = 0; i < 10; ++i) {
        std::string bytes = original;
        const auto a = anyPage(random), b = anyPage(random);
        if (a == b) continue;
        std::swap_ranges(bytes.begin() + std::ptrdiff_t(a * page), bytes.begin() + std::ptrdiff_t((a + 1) * page),
                         bytes.begin() + std::ptrdiff_t(b * page));
        copies.emplace_back("pages " + std::to_string(a) + " and " + std::to_string(b) + " swapped", bytes);
    }

    std::map<Outcome, int> outcomes;
    for (auto const& [name, bytes] : copies) {
        SCOPED_TRACE(name);
        put(bytes);
        outcomes[open()]++;
    }
    // The sample holds damage of every kind: some copies are refused, some still open.
    EXPECT_GT(outcomes[Outcome::Refused], 0);
    EXPECT_GT(outcomes[Outcome::Opened] + outcomes[Outcome::OpenedWithMessage], 0);
}

// Rows of the wrong kind: other SQL types, JSON of the wrong shape, huge and deeply
// nested texts, bodies whose data is no transmit blob. The rest of the project opens,
// the user is told how many could not be read, and those rows stay as they were.
TEST_F(DamagedProjectTest, RowsOfTheWrongKindAreCountedAndKept) {
    std::string bodyRow;
    {
        test::SqliteFile file(database());
        bodyRow = file.value("SELECT data FROM geometry WHERE data LIKE '%\"pbel\"%' LIMIT 1;");
    }
    auto withField = [&](std::string const& key, nlohmann::json value) {
        auto document = nlohmann::json::parse(bodyRow);
        document[key] = std::move(value);
        return document.dump();
    };
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"6:100:0", withField("name", std::string(1 << 20, 'n'))},  // huge, but a fine name
        {"6:101:0", std::string(100000, '[') + std::string(100000, ']')},
        {"6:102:0", withField("name", nlohmann::json::array({1, 2}))},
        {"6:103:0", withField("data", "!!not base64!!")},
        {"6:104:0", withField("data", "AAAAAAAAAAAAAAAAAAAAAAAA")},
        {"6:105:0", withField("zephanid", "6:105:0")},
        {"6:106:0", withField("visibility", nlohmann::json::object())},
    };
    {
        test::SqliteFile file(database());
        for (auto const& [key, data] : rows) {
            // Each document names the element of its key (the nested one is stored as it is).
            if (data.front() != '{') {
                file.insert(key, data);
                continue;
            }
            auto document = nlohmann::json::parse(data);
            if (document.at("zephanid").is_object()) document["zephanid"]["elementid"] = std::stoul(key.substr(2));
            file.insert(key, document.dump());
        }
        file.exec("INSERT INTO geometry (id, data) VALUES ('6:107:0', 42), ('6:108:0', x'00ff00');");
    }
    test::SqliteFile before(database());
    const auto stored = before.rows("SELECT id, data FROM geometry ORDER BY id;");
    ASSERT_TRUE(engine().openProjectStep1LoadFromDB(path));
    engine().openProjectStep2UpdateUI();
    drainMainQueue();
    // The huge name reads; every other damaged row does not.
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").back(),
              R"(setUIErrorMessage "8 elements could not be read.")");
    EXPECT_EQ(engine().database->database->elements.size(), 5u);
    engine().closeProject();
    test::SqliteFile after(database());
    EXPECT_EQ(after.rows("SELECT id, data FROM geometry ORDER BY id;"), stored);
}

}  // namespace
}  // namespace zp
