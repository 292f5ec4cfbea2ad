// Imports that fail, through the controller on the real engine and kernel: files cut
// short, empty, of random bytes and damaged archives, from the browser and into an
// open project. Each is said, and the project list, the open project and every byte
// under the projects' root stay as they were. A new project whose first open fails
// is not left behind either.
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtbridge.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/support/faultyvfs.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/meshfixtures.h"
#include "tests/support/watchdog.h"
#include "tests/support/zipwriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <array>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

zp::Engine& engine() { return zp::Engine::shared(); }

bool settleUntil(std::function<bool()> const& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QApplication::processEvents();
    return true;
}

std::string bytesOf(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write(fs::path const& path, std::string const& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string randomBytes(std::size_t count) {
    std::mt19937 draw(44);
    std::string bytes(count, '\0');
    for (auto& b : bytes) b = char(draw() & 0xff);
    return bytes;
}

// The STEP text with the first plane turned a quarter about its reference direction: the
// file reads without a fault, but the face no longer holds its edges.
std::string withOnePlaneTurned(std::string step) {
    std::smatch plane, placement, reference;
    if (!std::regex_search(step, plane, std::regex(R"(= PLANE\('[^']*',(#\d+)\);)"))) return {};
    const std::regex placementOf(plane[1].str() + R"( = AXIS2_PLACEMENT_3D\('[^']*',#\d+,(#\d+),(#\d+)\);)");
    if (!std::regex_search(step, placement, placementOf)) return {};
    auto direction = [&](std::string const& id, std::smatch& found) {
        return std::regex_search(step, found, std::regex(id + R"( = DIRECTION\('[^']*',(\([^)]*\))\);)"));
    };
    std::smatch axis;
    if (!direction(placement[1].str(), axis) || !direction(placement[2].str(), reference)) return {};
    const std::string turned = reference[1].str();
    return step.replace(size_t(axis.position(1)), size_t(axis.length(1)), turned);
}

// Every file under a folder with its bytes: the disk as a person could compare it.
std::map<std::string, std::string> everyFile(fs::path const& root) {
    std::map<std::string, std::string> files;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        files[name] = entry.is_regular_file() ? bytesOf(entry.path()) : std::string("<folder>");
    }
    return files;
}

// A binary STL of the corners, three to a facet.
std::string binaryStl(std::vector<std::array<float, 3>> const& corners) {
    std::string bytes(80, ' ');
    const uint32_t count = uint32_t(corners.size() / 3);
    for (int i = 0; i < 4; ++i) bytes += char((count >> (8 * i)) & 0xff);
    for (size_t i = 0; i + 3 <= corners.size(); i += 3) {
        bytes += std::string(12, '\0');
        for (size_t c = i; c < i + 3; ++c) bytes.append(reinterpret_cast<const char*>(corners[c].data()), 12);
        bytes += std::string(2, '\0');
    }
    return bytes;
}

// Starts the engine on its own projects' root with a workshop project holding a block,
// and keeps sound files of every importable kind made from it.
class FailedImportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents.isValid() && sources.isValid());
        forwarder.loadLocalization("en_US", MORVEL_SOURCE_RESOURCE_DIR "/zephan.xcstrings");
        forwarder.setResourcePaths(MORVEL_BUILD_RESOURCE_DIR, MORVEL_BUILD_RESOURCE_DIR "/schema");
        forwarder.setDocumentsFolder(documents.path().toStdString());
        forwarder.installBridge(std::make_shared<zp::QtBridge>());
        forwarder.startEngine();

        workshop = QString::fromStdString(engine().createNewProject("Workshop"));
        open(workshop);
        const double corner[3] = {0, 0, 0}, size[3] = {0.02, 0.02, 0.02};
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        auto block = std::make_shared<zp::ParasolidBodyElement>(body);
        block->visibility = zp::Element::Visible;
        block->generateVertexBuffers(false);
        engine().database->perform([&](std::shared_ptr<zp::Database> const& document) {
            document->append(block);
            document->rebuildGPUVertexBuffer();
        });
        zp::ExportOptions::STL text;
        text.binaryFormat = false;
        ASSERT_FALSE(forwarder.exportFile(source("sound.step"), zp::ExportOptions::Step{}));
        ASSERT_FALSE(forwarder.exportFile(source("sound.x_t"), zp::ExportOptions::Parasolid{}));
        ASSERT_FALSE(forwarder.exportFile(source("sound.stl"), text));
        control.closeCurrentProject();
        ASSERT_FALSE(forwarder.exportProject(fs::path(workshop.toStdString()).filename().string(),
                                             source("sound.mvl")));
        for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();  // the close's last reports
    }
    void TearDown() override { forwarder.resetBridge(); }

    std::string source(std::string const& name) const { return (fs::path(sources.path().toStdString()) / name).string(); }
    fs::path root() const { return documents.path().toStdString(); }

    void open(QString const& folder) {
        zp::test::withinDeadline("opening", [&] {
            control.openProject(ZephanControl::projectFromFolder(folder));
            ASSERT_TRUE(settleUntil([&] { return !control.longOperationRunning(); }));
        }, 20s);
        ASSERT_FALSE(control.isProjectPickerPresented());
    }
    // What a person sees of the window and the engine holds for the open project.
    std::string seen() {
        // The element list is published once the engine has been quiet for a moment.
        settleUntil([&] {
            return engine().database->perform([&](std::shared_ptr<zp::Database> const& document) {
                return qsizetype(document->elements.size()) == control.elementsDescriptions().size();
            });
        });
        std::ostringstream out;
        out << "browser " << control.isProjectPickerPresented() << " project "
            << control.currentProject().id.toStdString() << " elements " << control.elementsDescriptions().size()
            << " history " << engine().undoManager->size() << " mode " << control.mode();
        int n = 0, *bodies = nullptr;
        PK_PARTITION_ask_bodies(engine().parasolid.partition, &n, &bodies);
        PK_MEMORY_free(bodies);
        out << " kernel bodies " << n;
        return out.str();
    }

    QTemporaryDir documents, sources;
    EngineForwarder forwarder;
    ZephanControl control{forwarder};
    QString workshop;
};

TEST_F(FailedImportsTest, EachIsSaidAndLeavesLibraryOpenProjectAndDiskAsTheyWere) {
    const std::string step = bytesOf(source("sound.step")), transmit = bytesOf(source("sound.x_t")),
                      stl = bytesOf(source("sound.stl")), archive = bytesOf(source("sound.mvl"));
    ASSERT_GT(step.size(), 1000u);
    ASSERT_GT(transmit.size(), 1000u);
    ASSERT_GT(archive.size(), 1000u);
    // Cut inside the facet after the first one.
    const std::size_t secondFacet = stl.find("facet", stl.find("endfacet") + 8);
    ASSERT_NE(secondFacet, std::string::npos);

    // An archive whose database is random bytes.
    const QString damaged = QString::fromStdString(engine().createNewProject("Damaged"));
    write(fs::path(damaged.toStdString()) / "database", randomBytes(8192));
    ASSERT_FALSE(forwarder.exportProject(fs::path(damaged.toStdString()).filename().string(), source("damaged.mvl")));
    const std::string damagedArchive = bytesOf(source("damaged.mvl"));
    engine().projectManager.discardNewProject(damaged.toStdString());

    // A zip of files that are no project, under the archive's extension, and one of a
    // project's files without its database.
    ::test::writeZip(source("photos.mvl"), {{"notes.txt", "a list"}, {"photo.jpg", randomBytes(2048)}});
    const std::string photos = bytesOf(source("photos.mvl"));
    ::test::writeZip(source("named.mvl"), {{"property.json", "{\"name\":\"../up dir\"}"}});
    const std::string named = bytesOf(source("named.mvl"));

    // One byte of the STEP file changed: the last point no longer names its type.
    std::string oneByte = step;
    const size_t point = oneByte.rfind("= CARTESIAN_POINT");
    ASSERT_NE(point, std::string::npos);
    oneByte[point + 1] = 'z';

    const std::string turned = withOnePlaneTurned(step);
    ASSERT_FALSE(turned.empty());

    // Whole facets that make no mesh: each shrunk to a point, or each with a corner that is no number.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string points = binaryStl({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}, {4, 5, 6}});
    const std::string noNumbers = binaryStl({{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, nan, 0}, {0, 1, 0}});

    struct Row {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Row rows[] = {
        {"onebyte.step", oneByte, "it is damaged, 1 entity could not be read."},
        {"turned.step", turned, "it is damaged, 1 body in it is not sound."},
        {"cut.step", step.substr(0, step.size() / 3), "it is empty or cut short."},
        {"empty.step", "", "it is empty or cut short."},
        {"noise.step", randomBytes(4096), "it is not a STEP file."},
        {"cut.x_t", transmit.substr(0, transmit.size() / 3), "it is damaged."},
        {"empty.x_t", "", "it is empty or cut short."},
        {"noise.x_t", randomBytes(4096), "it is not a transmit file."},
        {"foreign.x_t", "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************\n**PART1;\n",
         "it was written by another system. Bring the model in as a STEP file."},
        {"cut.stl", stl.substr(0, secondFacet + 20), "it is empty or cut short."},
        {"empty.stl", "", "it is empty or cut short."},
        {"noise.stl", randomBytes(4099), "it is empty or cut short."},
        {"points.stl", points, "there is no solid or surface in it."},
        {"nonumbers.stl", noNumbers, "there is no solid or surface in it."},
        {"photos.mvl", photos, "it is not a Morvel project."},
        {"named.mvl", named, "it is not a Morvel project."},
        {"cut.mvl", archive.substr(0, archive.size() / 2), "it is empty or cut short."},
        {"empty.mvl", "", "it is empty or cut short."},
        {"noise.mvl", randomBytes(4096), "it is not a Morvel project."},
        {"damaged.mvl", damagedArchive, "it is damaged."},
    };
    for (bool browser : {true, false}) {
        if (!browser) open(workshop);
        for (auto const& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (browser ? " from the browser" : " into the open project"));
            const std::string path = source(row.name);
            write(path, row.bytes);
            const auto disk = everyFile(root());
            const std::string before = seen();
            control.setFilesErrorMessage(std::nullopt);

            bool done = false;
            zp::test::withinDeadline(row.name, [&] {
                control.importFile(QString::fromStdString(path), [&] { done = true; });
                // Into an open project, a mesh with facets asks for its unit first, once
                // the worker has looked at it.
                settleUntil([&] { return done || control.importMeshURL(); });
                if (control.importMeshURL()) {
                    control.importMeshInBackground(QString::fromStdString(path), zp::UnitLength::Millimeter,
                                                   [&] { done = true; });
                    control.setImportMeshURL(std::nullopt);
                }
                ASSERT_TRUE(settleUntil([&] { return done && !control.longOperationRunning(); }));
            }, 30s);
            const std::string description = std::string("Impossible to import the file ") + row.name + ": " + row.reason;
            EXPECT_EQ(control.filesErrorMessage(), (ErrorMessage{"Import", QString::fromStdString(description)}));
            EXPECT_EQ(seen(), before);
            EXPECT_EQ(everyFile(root()), disk);
        }
    }
}

// Facets with a corner that is no finite number are left out, and the user is told how
// many, from the browser and through the mesh sheet of an open project alike.
TEST_F(FailedImportsTest, FacetsWithCornersThatAreNoNumbersAreLeftOutAndCounted) {
    std::vector<std::array<float, 3>> corners;
    for (auto const& c : zp::test::boxCorners({0, 0, 0}, {20, 20, 20})) corners.push_back({float(c[0]), float(c[1]), float(c[2])});
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinite = std::numeric_limits<float>::infinity();
    corners.insert(corners.end(), {{nan, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 0}, {20, infinite, 0}, {0, 20, 0}});
    const std::string path = source("scan.stl");
    write(path, binaryStl(corners));
    const QString note = "2 facets were left out of the mesh: corners of them are not finite numbers.";
    auto meshFacets = [&] {
        return engine().database->perform([&](std::shared_ptr<zp::Database> const& document) {
            std::vector<size_t> facets;
            for (auto const& element : document->elements)
                if (auto mesh = std::dynamic_pointer_cast<zp::MeshElement>(element)) facets.push_back(mesh->triangles->size());
            return facets;
        });
    };

    bool done = false;
    control.importFile(QString::fromStdString(path), [&] { done = true; });
    ASSERT_TRUE(settleUntil([&] { return done && !control.longOperationRunning(); }));
    EXPECT_FALSE(control.isProjectPickerPresented()) << "the file came in as a project";
    EXPECT_EQ(meshFacets(), std::vector<size_t>{12});
    EXPECT_EQ(control.uiErrorMessage(), note);
    EXPECT_FALSE(control.filesErrorMessage());

    control.setUiErrorMessage(std::nullopt);
    control.importFile(QString::fromStdString(path));
    ASSERT_TRUE(settleUntil([&] { return bool(control.importMeshURL()); })) << "the sheet asks for the unit";
    done = false;
    control.importMeshInBackground(QString::fromStdString(path), zp::UnitLength::Millimeter, [&] { done = true; });
    ASSERT_TRUE(settleUntil([&] { return done; }));
    control.setImportMeshURL(std::nullopt);
    EXPECT_EQ(meshFacets(), (std::vector<size_t>{12, 12}));
    EXPECT_EQ(control.uiErrorMessage(), note);
}

// A store that takes no new project (where new projects are made aside lies a file) is
// the reason given for an archive and for every kind of model file, not the file itself.
TEST_F(FailedImportsTest, AStoreThatTakesNoNewProjectIsTheReasonGiven) {
    write(root() / "staging", "in the way");
    const auto disk = everyFile(root());
    for (const char* name : {"sound.mvl", "sound.step", "sound.x_t", "sound.stl"}) {
        SCOPED_TRACE(name);
        control.setFilesErrorMessage(std::nullopt);
        bool done = false;
        control.importFile(QString::fromStdString(source(name)), [&] { done = true; });
        ASSERT_TRUE(settleUntil([&] { return done && !control.longOperationRunning(); }));
        ASSERT_TRUE(control.filesErrorMessage());
        EXPECT_EQ(control.filesErrorMessage()->description.toStdString(),
                  std::string("Impossible to import the file ") + name + ": Morvel's data folder cannot be written.");
        EXPECT_TRUE(control.isProjectPickerPresented());
        EXPECT_EQ(everyFile(root()), disk);
    }
}

// A model whose new project's store runs out of room part way: the project goes whole,
// from the library and the disk, and the reason is the room.
TEST_F(FailedImportsTest, AModelTheStoreRunsOutOfRoomForLeavesNoHalfProject) {
    open(workshop);
    for (int i = 1; i <= 60; ++i) {
        const double corner[3] = {0.05 * i, 0, 0}, size[3] = {0.02, 0.02, 0.02};
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        auto block = std::make_shared<zp::ParasolidBodyElement>(body);
        block->visibility = zp::Element::Visible;
        engine().database->perform([&](std::shared_ptr<zp::Database> const& document) { document->append(block); });
    }
    const std::string path = source("blocks.step");
    ASSERT_FALSE(forwarder.exportFile(path, zp::ExportOptions::Step{}));
    control.closeCurrentProject();
    for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();
    const auto disk = everyFile(root());
    bool done = false;
    {
        // Room for a new project's own files, not for the model.
        zp::test::FileSizeLimit full(64 * 1024);
        control.importFile(QString::fromStdString(path), [&] { done = true; });
        ASSERT_TRUE(settleUntil([&] { return done && !control.longOperationRunning(); }));
    }
    ASSERT_TRUE(control.filesErrorMessage());
    EXPECT_EQ(control.filesErrorMessage()->description.toStdString(),
              "Impossible to import the file blocks.step: it is too large for the free disk space.");
    EXPECT_TRUE(control.isProjectPickerPresented());
    EXPECT_EQ(everyFile(root()), disk);
    EXPECT_GT(fs::file_size(path), 64u * 1024) << "the model is larger than the room";
}

// The same for a mesh, whose facets reach the store after the file is read: writes that
// fail from then on, as on a disk that has just filled.
TEST_F(FailedImportsTest, AMeshTheStoreRunsOutOfRoomForLeavesNoHalfProject) {
    zp::test::FaultyVfs vfs;
    // The writes that make and open a new project, counted on one that then goes.
    const std::string probe = engine().createStagedProject("Probe");
    ASSERT_TRUE(engine().openProjectStep1LoadFromDB(probe));
    const int64_t opening = vfs.count(zp::test::FaultyVfs::Operation::Write);
    engine().discardCurrentProject();
    const auto disk = everyFile(root());
    bool done = false;
    vfs.resetCounts();
    vfs.failAt(zp::test::FaultyVfs::Operation::Write, opening + 1, true);
    control.importFile(QString::fromStdString(source("sound.stl")), [&] { done = true; });
    ASSERT_TRUE(settleUntil([&] { return done && !control.longOperationRunning(); }));
    vfs.clear();
    ASSERT_GT(vfs.failures(), 0) << "the facets met the full disk";
    ASSERT_TRUE(control.filesErrorMessage());
    EXPECT_EQ(control.filesErrorMessage()->description.toStdString(),
              "Impossible to import the file sound.stl: it is too large for the free disk space.");
    EXPECT_TRUE(control.isProjectPickerPresented());
    EXPECT_EQ(everyFile(root()), disk);
}

// A model file from the browser whose new project cannot be made, or whose store cannot
// be opened: every kind of model file names itself and the reason, the store's own
// (a full disk as the free-space check says it), and nothing is left behind.
TEST_F(FailedImportsTest, ANewProjectTheStoreCannotMakeOrOpenNamesTheFileAndTheReason) {
    using Write = zp::test::FaultyVfs::Operation;
    const std::string full = ": it is too large for the free disk space.";
    const std::string unwritable = ": Morvel's data folder cannot be written.";
    struct Cause {
        const char* name;
        rlim_t sizeLimit;  // 0: none
        bool storeFull;    // every write of the new store fails as on a full disk
        std::string reason;
    };
    const Cause causes[] = {
        {"its name cannot be written: the file would be too large", 8, false, full},
        {"its store cannot be made: the store has an input/output error", 1024, false, unwritable},
        {"its store cannot be made: the disk is full", 0, true, full},
    };
    const auto disk = everyFile(root());
    for (auto const& cause : causes) {
        for (const char* name : {"sound.step", "sound.x_t", "sound.stl"}) {
            SCOPED_TRACE(std::string(cause.name) + ", " + name);
            control.setFilesErrorMessage(std::nullopt);
            bool done = false;
            {
                std::optional<zp::test::FileSizeLimit> limit;
                if (cause.sizeLimit) limit.emplace(cause.sizeLimit);
                zp::test::FaultyVfs vfs;
                if (cause.storeFull) vfs.failAt(Write::Write, 1, true);
                control.importFile(QString::fromStdString(source(name)), [&] { done = true; });
                ASSERT_TRUE(settleUntil([&] { return done && !control.longOperationRunning(); }));
            }
            ASSERT_TRUE(control.filesErrorMessage());
            EXPECT_EQ(control.filesErrorMessage()->description.toStdString(),
                      std::string("Impossible to import the file ") + name + cause.reason);
            EXPECT_TRUE(control.isProjectPickerPresented());
            EXPECT_EQ(everyFile(root()), disk);
        }
    }
}

TEST(NewProjectThatDoesNotOpen, GoesAndIsSaidWithTheLibraryAsItWas) {
    QTemporaryDir documents;
    EngineForwarder forwarder;
    forwarder.loadLocalization("en_US", MORVEL_SOURCE_RESOURCE_DIR "/zephan.xcstrings");
    forwarder.setResourcePaths(MORVEL_BUILD_RESOURCE_DIR, MORVEL_BUILD_RESOURCE_DIR "/schema");
    forwarder.setDocumentsFolder(documents.path().toStdString());
    forwarder.installBridge(std::make_shared<zp::QtBridge>());
    forwarder.startEngine();
    engine().projectManager.createNewProject("Kept");  // "defaults.json" names it
    const fs::path root = documents.path().toStdString();
    const QString file = documents.filePath("part.step");
    QFile step(file);
    ASSERT_TRUE(step.open(QIODevice::WriteOnly));
    step.write("ISO-10303-21;");
    step.close();
    const auto disk = everyFile(root);

    // The small files of a new project are written; its database is not.
    zp::test::FileSizeLimit full(1024);
    ZephanControl control(forwarder);
    control.newProject();
    ASSERT_TRUE(settleUntil([&] { return !control.longOperationRunning() && !control.isOpeningProject(); }));
    EXPECT_EQ(control.filesErrorMessage(), (ErrorMessage{"New...", "Impossible to create a new project"}));
    EXPECT_TRUE(control.isProjectPickerPresented());
    EXPECT_EQ(everyFile(root), disk);

    // A model file from the browser, once the alert is answered, goes the same way.
    control.answerFilesErrorMessage();
    bool done = false;
    control.importFile(file, [&] { done = true; });
    ASSERT_TRUE(settleUntil([&] { return done && !control.longOperationRunning(); }));
    EXPECT_EQ(
        control.filesErrorMessage(),
        (ErrorMessage{"Import", "Impossible to import the file part.step: Morvel's data folder cannot be written."}));
    EXPECT_TRUE(control.isProjectPickerPresented());
    EXPECT_EQ(everyFile(root), disk);
    forwarder.resetBridge();
}

}  // namespace
