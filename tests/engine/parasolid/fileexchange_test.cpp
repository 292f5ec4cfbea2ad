// File exchange through the engine's operations on the real kernel: STL and 3MF
// exports, STL import into mesh elements, transmit files, STEP files with
// assemblies, and meshes made into bodies.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidmeshimporter.h"
#include "engine/parasolid/parasolidnames.h"
#include "engine/parasolid/parasolidtransmitfiles.h"
#include "engine/sketch/sketchelement.h"
#include "kernel/pkexchange.h"
#include "kernel/psstep.h"
#include "kernel/stepnesting.h"
#include "tests/support/commadecimallocale.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/kernelenginefixture.h"
#include "tests/support/meshfixtures.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <set>
#include <thread>

namespace zp {

// GoogleTest finds this printer by argument-dependent lookup, so it stands in the namespace of the
// type and not in the unnamed one below, where that lookup would miss it and a failed comparison
// would print raw bytes.
void PrintTo(ExportRefusal const& refusal, std::ostream* out) {
    *out << "{reason " << int(refusal.reason) << ", error " << refusal.error << ", \"" << refusal.detail << "\"}";
}

namespace {

namespace fs = std::filesystem;
using test::Corner;
using test::fileBytes;

// An empty callback that writeStep registers for every message kind, so that the translator's
// messages do not reach the test output.
void quiet(const char*) {}

// Helpers fall in three groups: those that put elements into the open document, those that measure
// kernel bodies, and those that write input files into a temporary folder. document() is fetched
// again at each use, so no helper relies on a database object outlasting clearDatabase(). Lengths
// are metres unless a file format says otherwise.
class FileExchangeTest : public test::KernelEngineFixture {
protected:
    static std::shared_ptr<Database> document() { return Engine::shared().database->database; }

    // The box is made in the kernel first and its tag is then wrapped in an element; visibility is
    // set before the append. The offset moves the box along x alone, so boxes at 0 and 0.1 stay
    // apart when their sides are shorter than that.
    std::shared_ptr<ParasolidBodyElement> addBox(double side, double at = 0, bool visible = true) {
        double corner[3] = {at, 0, 0}, size[3] = {side, side, side};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        auto element = std::make_shared<ParasolidBodyElement>(body);
        element->visibility = visible ? Element::Visible : Element::Hidden;
        document()->append(element);
        return element;
    }
    // Corners are taken in threes and narrowed to float. One or two left over at the end are
    // dropped by the loop condition: 7 corners give 2 triangles.
    std::shared_ptr<MeshElement> addMesh(std::vector<Corner> const& corners, bool visible = true) {
        std::vector<BaseTriangle<float3>> triangles;
        for (size_t i = 0; i + 3 <= corners.size(); i += 3) {
            BaseTriangle<float3> t;
            for (int k = 0; k < 3; ++k)
                t.corners[size_t(k)] = {float(corners[i + k][0]), float(corners[i + k][1]), float(corners[i + k][2])};
            triangles.push_back(t);
        }
        auto mesh = MeshElement::makeMeshElementFromTriangle(triangles);
        mesh->visibility = visible ? Element::Visible : Element::Hidden;
        document()->append(mesh);
        return mesh;
    }
    template <class T> std::vector<std::shared_ptr<T>> elementsOf() {
        std::vector<std::shared_ptr<T>> out;
        for (auto const& e : document()->elements)
            if (auto t = std::dynamic_pointer_cast<T>(e)) out.push_back(t);
        return out;
    }
    static double volume(int body) {
        double v = 0, mass = 0, cofg[3], periphery = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, &mass, cofg, nullptr, &periphery), 0);
        return v;
    }
    // The centre starts at zero, so a failed call yields the origin next to the reported failure
    // and not an uninitialised value.
    static double3 centre(int body) {
        double v = 0, mass = 0, cofg[3] = {0, 0, 0}, periphery = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, &mass, cofg, nullptr, &periphery), 0);
        return {cofg[0], cofg[1], cofg[2]};
    }
    // The kernel allocates the face array even though just its length is wanted here, so it has to
    // go back through PK_MEMORY_free.
    static size_t faceCount(int body) {
        int n = 0;
        int* faces = nullptr;
        EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
        PK_MEMORY_free(faces);
        return size_t(n);
    }
    // Counts the buffer updates the recording bridge has seen. Tests compare the count before and
    // after an import: one more means that all its bodies were sent to the view in a single
    // update.
    size_t pushes() const { return bridge->callsStartingWith("beginUpdatingBuffers").size(); }
    // Files with this prefix may already lie in the system's temporary folder, so the number means
    // something only next to an earlier count. The rfind at position 0 tests for a prefix without
    // searching the rest of the name.
    static size_t temporaryImportFiles() {
        size_t n = 0;
        for (auto const& entry : fs::directory_iterator(fs::temp_directory_path()))
            if (entry.path().filename().string().rfind("meshimport-", 0) == 0) ++n;
        return n;
    }
    // Layout: 80 bytes of header, a 4-byte little-endian count, then 50 bytes a facet, made of a
    // zero normal (12), three corners (36) and an attribute (2). A cube of 12 facets takes 84 +
    // 600 = 684 bytes. The floats are copied in the machine's own byte order, which has to be
    // little-endian for the file to be right.
    static std::string binaryStl(std::vector<Corner> const& corners) {
        std::string bytes(80, ' ');
        const uint32_t count = uint32_t(corners.size() / 3);
        for (int i = 0; i < 4; ++i) bytes += char((count >> (8 * i)) & 0xff);
        for (size_t i = 0; i + 3 <= corners.size(); i += 3) {
            bytes += std::string(12, '\0');
            for (size_t c = i; c < i + 3; ++c)
                for (double v : corners[c]) {
                    const float f = float(v);
                    char b[4];
                    std::memcpy(b, &f, 4);
                    bytes.append(b, 4);
                }
            bytes += std::string(2, '\0');
        }
        return bytes;
    }
    // A second file of the same name replaces the first, so the cases of a table need names of
    // their own when their files must exist together.
    std::string writeFile(std::string const& name, std::string const& bytes) {
        const auto path = (folder.path / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Writes kernel parts (bodies or assemblies) as a STEP file through the translator.
    static int writeStep(std::vector<int> const& parts, std::string const& path) {
        // The options are set through static calls and so outlast this function. The reset drops
        // whatever an earlier write chose before the two needed here are set. The result is the
        // translator's own code, 0 for success.
        PsStepApi api;
        PSSTEP_OPTION::ResetOptions();
        PSSTEP_OPTION::PSSTEP_SetWriteAP242(true);
        PSSTEP_OPTION::PSSTEP_SetPsToStepAttribTransfOpt(true);
        MessageHandler* h = api.GetMessageHandler(true);
        h->RegisterErrorCallback(quiet);
        h->RegisterWarningCallback(quiet);
        h->RegisterInfoCallback(quiet);
        h->RegisterDebugCallback(quiet);
        return api.Write(int(parts.size()), parts.data(), SPAIFile(path.c_str()));
    }
    // Makes a bare kernel body that does not enter the document, unlike addBox, and shifts it
    // along all three axes: an offset of 0.02 puts its corner at (0.02, 0.02, 0.02).
    static int kernelBox(double side, double at = 0) {
        double corner[3] = {at, at, at}, size[3] = {side, side, side};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        return body;
    }
    static int translation(double x, double y, double z) {
        const double by[3] = {x, y, z};
        int t = 0;
        EXPECT_EQ(PK_TRANSF_create_translation(by, &t), 0);
        return t;
    }

    test::TempFolder folder;
};

// --- STL and 3MF exports -------------------------------------------------------------

TEST_F(FileExchangeTest, BinaryStlOfTwoBodiesCountsAllFacetsAndNumbersTheSolids) {
    addBox(0.01);
    addBox(0.02, 0.1);
    const auto path = (folder.path / "two bodies.stl").string();
    ExportOptions::STL options;
    options.tol = ExportOptions::Tolerance::forQuality(QualityOption::Low);
    EXPECT_EQ(engine().exportFile(path, options), 0);
    const std::string bytes = fileBytes(path);
    ASSERT_GE(bytes.size(), 84u);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    // A box has 6 faces of 2 triangles each, so two boxes give 24 facets and a file of 84 + 1200 =
    // 1284 bytes.
    EXPECT_EQ(count, 24u);
    ASSERT_EQ(bytes.size(), 84 + 50 * size_t(count));
    std::vector<int> attributes;
    // Byte 48 of a 50-byte record follows the normal and the three corners: it is the low byte of
    // the attribute, which carries the number of the solid, 1 for the first twelve facets and 2
    // for the others.
    for (uint32_t i = 0; i < count; ++i) attributes.push_back(uint8_t(bytes[84 + 50 * i + 48]));
    EXPECT_EQ(std::count(attributes.begin(), attributes.begin() + 12, 1), 12);
    EXPECT_EQ(std::count(attributes.begin() + 12, attributes.end(), 2), 12);
    float x = 0;  // the second box's far corner in millimetres
    float largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            // Skips the 12 bytes of the normal, then steps 12 bytes a corner and reads just its x.
            // The second box starts at 0.1 m and is 0.02 m wide, so the largest x is 0.12 m, or
            // 120 in the file.
            std::memcpy(&x, bytes.data() + 84 + 50 * i + 12 + 12 * c, 4);
            largest = std::max(largest, x);
        }
    EXPECT_NEAR(largest, 120.0f, 1e-3f);
}

TEST_F(FileExchangeTest, TextStlInInchesUsesAPointWhateverTheLocale) {
    // The comma locale has to be in force before the export, since it is the number formatting
    // during the export that could pick up a decimal comma.
    test::CommaDecimalLocale comma;
    ZP_REQUIRE_COMMA_LOCALE(comma);
    addBox(0.0254);
    const auto path = (folder.path / "inch.stl").string();
    ExportOptions::STL options;
    options.binaryFormat = false;
    options.unit = UnitLength::Inch;
    options.tol = ExportOptions::Tolerance::forQuality(QualityOption::High);
    EXPECT_EQ(engine().exportFile(path, options), 0);
    const std::string text = fileBytes(path);
    // 0.0254 m is exactly one inch, so the far corner must come out as a plain 1. The search for a
    // comma below covers the whole text, so no number in the file may use one.
    EXPECT_NE(text.find("vertex 1.000000e+00"), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos);
    EXPECT_EQ(text.rfind("solid \n", 0), 0u);
}

TEST_F(FileExchangeTest, StlExportFollowsVisibilityAndUnitsAndFailsWithoutLeavingAFile) {
    addBox(0.01, 0, false);
    addMesh(test::boxCorners({0, 0, 0}, {0.001, 0.001, 0.001}), false);
    const auto path = (folder.path / "hidden.stl").string();
    ExportOptions::STL options;
    options.tol = ExportOptions::Tolerance::forQuality(QualityOption::Low);
    EXPECT_EQ(engine().exportFile(path, options), 1) << "nothing visible: nothing to write";
    EXPECT_FALSE(fs::exists(path));
    // With hidden elements included, the body and the mesh give 12 facets each, hence 24 records
    // of 50 bytes. This file also serves as the earlier file that the failing export below must
    // not touch.
    options.onlyVisibleEntities = false;
    options.unit = UnitLength(0);  // not a unit: metres
    EXPECT_EQ(engine().exportFile(path, options), 0);
    EXPECT_EQ(fileBytes(path).size(), 84u + 24 * 50) << "hidden body and mesh written";

    // A body the kernel cannot tessellate fails the export; the old file stays as it was.
    auto ghost = std::make_shared<ParasolidBodyElement>(987654321);
    // The tag belongs to no kernel body. The element goes straight into the list, not through
    // append as in addBox, and is visible, so that the export reaches it and fails there.
    ghost->visibility = Element::Visible;
    document()->elements.push_back(ghost);
    EXPECT_EQ(engine().exportFile(path, options), 1);
    EXPECT_EQ(fileBytes(path).size(), 84u + 24 * 50);
    const auto fresh = (folder.path / "never.stl").string();
    EXPECT_EQ(engine().exportFile(fresh, options), 1);
    EXPECT_FALSE(fs::exists(fresh));
    // One entry is expected: hidden.stl from the export that succeeded.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1)
        << "no side file is left behind";
}

// The disk fills at the file's last byte, the one that only the final flush writes:
// every format reports the failure and leaves the target as it was.
TEST_F(FileExchangeTest, AnExportThatCannotWriteItsLastByteFailsAndLeavesTheTargetAlone) {
    addBox(0.01);
    ExportOptions::STL text;
    text.binaryFormat = false;
    ExportOptions::Parasolid transmitText;
    transmitText.binaryFormat = false;
    struct Case {
        const char* name;
        std::function<int(std::string const&)> write;
    };
    const Case cases[] = {
        {"a.stl", [&](std::string const& p) { return engine().exportFile(p, text); }},
        {"b.stl", [&](std::string const& p) { return engine().exportFile(p, ExportOptions::STL{}); }},
        {"c.3mf", [&](std::string const& p) { return engine().exportFile(p, ExportOptions::ThreeMF{}); }},
        {"d.x_t", [&](std::string const& p) { return engine().exportFile(p, transmitText); }},
        {"e.x_b", [&](std::string const& p) { return engine().exportFile(p, ExportOptions::Parasolid{}); }},
        {"f.step", [&](std::string const& p) { return engine().exportFile(p, ExportOptions::Step{}); }},
    };
    // Each format is first written in full to learn its size, then written again with room for one
    // byte less. A failure that shows up as late as the closing flush must still turn into a
    // non-zero answer. The folder is new for each case, so the entries can be counted at the end.
    for (auto const& c : cases) {
        test::TempFolder side;
        const auto whole = (side.path / c.name).string();
        ASSERT_EQ(c.write(whole), 0) << c.name;
        const auto size = fs::file_size(whole);
        // The old name goes in front, which keeps the extension. A transmit file's header holds
        // the file name, so this second file may be slightly longer than the first; it then
        // overruns the limit all the more.
        const auto target = (side.path / (std::string("old-") + c.name)).string();
        std::ofstream(target) << "the user's earlier file";
        {
            // The limit lasts for this block alone and is lifted before the target is read back.
            test::FileSizeLimit full(size - 1);
            EXPECT_NE(c.write(target), 0) << c.name;
        }
        EXPECT_EQ(fileBytes(target), "the user's earlier file") << c.name;
        // The full file and the untouched target are the two entries; a third would be a side file
        // left by the failed export.
        EXPECT_EQ(std::distance(fs::directory_iterator(side.path), fs::directory_iterator()), 2) << c.name;
    }
}

// Reads a whole package into a map from entry name to content. A file that cannot be opened gives
// an empty map, so the caller's check of the count fails before any lookup. Two entries of one
// name would count as one, the later replacing the earlier.
std::map<std::string, std::string> zipEntries(std::string const& path) {
    std::map<std::string, std::string> entries;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return entries;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        std::string content(size_t(info.uncompressed_size), '\0');
        unzOpenCurrentFile(zip);
        unzReadCurrentFile(zip, content.data(), unsigned(content.size()));
        unzCloseCurrentFile(zip);
        entries[name] = content;
    }
    unzClose(zip);
    return entries;
}

TEST_F(FileExchangeTest, ThreeMFPackageHoldsOneObjectPerBodyWithSharedVertices) {
    addBox(0.1);
    addMesh(test::boxCorners({0.2, 0, 0}, {0.01, 0.01, 0.01}));
    // The literal is split after \xa4 because the "c" that follows is a hexadecimal digit and
    // would be taken into the escape.
    const auto path = (folder.path / "p\xc3\xa4" "ckage.3mf").string();
    ExportOptions::ThreeMF options;
    options.tol = ExportOptions::Tolerance::forQuality(QualityOption::High);
    EXPECT_EQ(engine().exportFile(path, options), 0);
    const auto entries = zipEntries(path);
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_TRUE(entries.count("[Content_Types].xml") && entries.count("_rels/.rels") && entries.count("3D/3dmodel.model"));
    const std::string model = entries.at("3D/3dmodel.model");
    EXPECT_EQ(model.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model ", 0), 0u);
    EXPECT_NE(model.find("unit=\"millimeter\""), std::string::npos);
    EXPECT_NE(model.find("<object id=\"1\" name=\"Body_1\" type=\"model\">"), std::string::npos);
    EXPECT_NE(model.find("<object id=\"2\" name=\"Body_2\" type=\"model\">"), std::string::npos);
    EXPECT_NE(model.find("<item objectid=\"2\"/>"), std::string::npos);
    EXPECT_NE(model.find("x=\"100\""), std::string::npos) << "0.1 m is 100 mm";
    // The text before the second object holds the vertices of the first body alone. Its 12 facets
    // have 36 corners; 8 vertices show that equal corners were merged.
    const auto firstObject = model.substr(0, model.find("<object id=\"2\""));
    size_t vertices = 0;
    for (size_t at = firstObject.find("<vertex "); at != std::string::npos; at = firstObject.find("<vertex ", at + 1))
        ++vertices;
    EXPECT_EQ(vertices, 8u) << "corners shared by facets are one vertex";
    EXPECT_NE(entries.at("_rels/.rels").find("Target=\"/3D/3dmodel.model\" Id=\"rel0\""), std::string::npos);
    // zipEntries keeps no dates, so the package is opened a second time to look at the time stamp
    // of each entry.
    unzFile zip = unzOpen64(path.c_str());
    ASSERT_TRUE(zip);
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_GE(info.tmu_date.tm_year, 2024u) << "dated when written, not 1980-01-00";
        EXPECT_NE(info.tmu_date.tm_mday, 0u);
    }
    unzClose(zip);
    for (auto const& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(".morvel-3mf-", 0), 0u) << "the work folder is gone";
}

TEST_F(FileExchangeTest, AnUnwritableThreeMFTargetFails) {
    addBox(0.01);
    // The parent folder does not exist, and the export must report that and not create it.
    const auto target = (folder.path / "missing" / "a.3mf").string();
    EXPECT_EQ(engine().exportFile(target, ExportOptions::ThreeMF{}), 1);
    EXPECT_FALSE(fs::exists(target));
}

// --- STL import ----------------------------------------------------------------------

TEST_F(FileExchangeTest, StlImportTable) {
    // Taken before any import, as the baseline for the count at the end of the test.
    const size_t temporaries = temporaryImportFiles();
    auto cube = test::boxCorners({0, 0, 0}, {1, 1, 1});
    auto two = cube;
    const auto far = test::boxCorners({5, 0, 0}, {1, 1, 1});
    two.insert(two.end(), far.begin(), far.end());
    // These lists build on each other: the cube's 12 sound facets, then one with a NaN corner,
    // then one more with an infinite corner. The sound facets must survive in both files, and the
    // message must count 1 and 2 left out.
    auto withNaN = cube;
    withNaN.insert(withNaN.end(), {Corner{NAN, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}});
    auto withTwo = withNaN;
    withTwo.insert(withTwo.end(), {Corner{0, 0, 0}, Corner{1, INFINITY, 0}, Corner{0, 1, 0}});
    // This facet has two vertices where three are due. It is still read as one triangle, with the
    // origin standing in for the third vertex, as the check further down shows.
    const std::string missingVertex =
        "solid t\nfacet normal 0 0 1\nouter loop\nvertex 1 1 1\nvertex 2 1 1\nendloop\nendfacet\nendsolid t\n";
    struct Case {
        const char* what;
        std::string path;
        UnitLength unit;
        size_t meshes;
        const char* message;
    };
    // A null message means that the case does not check messages at all, not that none may appear.
    // The shortened file keeps the cube's count of 12 but has 149 bytes after the header, one less
    // than three facets need. The text file is cut before "endloop", so its facet stays open.
    const Case cases[] = {
        {"inches", writeFile("inch.stl", binaryStl(cube)), UnitLength::Inch, 1, nullptr},
        {"two cubes", writeFile("two cubes.stl", binaryStl(two)), UnitLength::Millimeter, 2, nullptr},
        {"NaN corners", writeFile("nan.stl", binaryStl(withNaN)), UnitLength::Millimeter, 1,
         "1 facet was left out of the mesh: a corner of it is not a finite number."},
        {"NaN and infinite corners", writeFile("nan and infinite.stl", binaryStl(withTwo)), UnitLength::Millimeter, 1,
         "2 facets were left out of the mesh: corners of them are not finite numbers."},
        {"missing vertex", writeFile("text.stl", missingVertex), UnitLength::Millimeter, 1, nullptr},
        {"text cut inside a facet", writeFile("cut.stl", missingVertex.substr(0, missingVertex.find("endloop"))),
         UnitLength::Millimeter, 0, "STL file is corrupt"},
        {"count 0", writeFile("empty.stl", binaryStl({})), UnitLength::Millimeter, 0,
         "Impossible to import the file empty.stl: there is no solid or surface in it."},
        {"count 3 in 149 bytes", writeFile("short.stl", binaryStl(cube).substr(0, 84 + 149)), UnitLength::Millimeter,
         0, "STL file is corrupt"},
        {"an OBJ file", writeFile("model.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), UnitLength::Millimeter, 0,
         "STL file is corrupt"},
    };
    for (auto const& c : cases) {
        const auto before = document()->elements.size();
        const auto messages = bridge->callsStartingWith("setUIErrorMessage").size();
        // The function hands back elements without adding them to the document, which is why the
        // element count must stay the same even in the cases that succeed.
        const auto meshes = MeshElement::makeMeshElementsFromStlFile(c.path, c.unit);
        EXPECT_EQ(meshes.size(), c.meshes) << c.what;
        EXPECT_EQ(document()->elements.size(), before) << c.what;
        const auto shown = bridge->callsStartingWith("setUIErrorMessage");
        if (c.message) {
            // Exactly one new message is expected, however many facets were left out.
            ASSERT_EQ(shown.size(), messages + 1) << c.what;
            EXPECT_EQ(shown.back(), "setUIErrorMessage \"" + std::string(c.message) + "\"") << c.what;
        }
        // The label of a case selects the extra checks from here on, so renaming a case in the
        // table silently drops its checks. The cube of side 1 read as inches must reach 0.0254 m.
        if (std::string(c.what) == "inches") {
            ASSERT_EQ(meshes[0]->triangles->size(), 12u);
            float largest = 0;
            for (auto const& t : *meshes[0]->triangles)
                for (float3 p : t.corners) largest = std::max({largest, p.x, p.y, p.z});
            EXPECT_FLOAT_EQ(largest, 0.0254f);
        }
        // Both labels that begin with "NaN" match, and both files must come down to the 12 facets
        // of the cube.
        if (std::string(c.what).rfind("NaN", 0) == 0) {
            EXPECT_EQ(meshes[0]->triangles->size(), 12u);
        }
        if (std::string(c.what) == "missing vertex") {
            ASSERT_EQ(meshes[0]->triangles->size(), 1u);
            bool origin = false;
            for (float3 p : (*meshes[0]->triangles)[0].corners) origin = origin || p == float3{0, 0, 0};
            EXPECT_TRUE(origin);
        }
    }
    EXPECT_EQ(temporaryImportFiles(), temporaries) << "no intermediate file is left";
}

// A sparse file's holes read as facets of zero bytes: a file of them is damaged, found
// without writing a byte of work file; a few among sound facets are passed over. A work
// file that would outgrow the free space is stopped as it grows, and told as too large.
TEST_F(FileExchangeTest, AFileOfHolesIsDamagedAndAWorkFileBeyondTheFreeSpaceIsTooLarge) {
    // 64 MiB over 50 bytes is 1342177 facets. That fits in three bytes, so the fourth byte of the
    // count written below is zero.
    const uint32_t holes = (64u << 20) / 50;
    const auto sparse = writeFile("holes.stl", binaryStl({}).substr(0, 80) +
                                                   std::string{char(holes), char(holes >> 8), char(holes >> 16), '\0'});
    // Growing the file fills it with zero bytes up to the size that the count promises, 67108934
    // bytes, so its length gives no ground for refusing it.
    fs::resize_file(sparse, 84 + uint64_t(holes) * 50);
    const auto cube = test::boxCorners({0, 0, 0}, {1, 1, 1});
    // Adds n facets of zero bytes behind the cube and corrects the count at byte 80 to match: 2
    // holes give 14 facets, 1000 give 1012. The length stays right in both, so the share of holes
    // alone separates the accepted file from the refused one.
    auto withHoles = [&](size_t n) {
        std::string bytes = binaryStl(cube);
        const uint32_t count = uint32_t(cube.size() / 3 + n);
        for (int i = 0; i < 4; ++i) bytes[size_t(80 + i)] = char((count >> (8 * i)) & 0xff);
        return bytes + std::string(50 * n, '\0');
    };
    // Many small sound facets: a work file of several slices.
    std::vector<Corner> strip;
    // Neighbouring triangles touch in a single point. The 50000 facets make a binary file of
    // 2500084 bytes, well under the 6 MiB of room given below, so the refusal comes from the size
    // of the work file and not from that of the input.
    for (int i = 0; i < 50000; ++i)
        strip.insert(strip.end(), {Corner{double(i), 0, 0}, Corner{i + 1.0, 0, 0}, Corner{double(i), 1, 0}});
    const auto large = writeFile("large.stl", binaryStl(strip));

    using Reason = ImportRefusal::Reason;
    struct Case {
        const char* what;
        std::string path;
        std::optional<uint64_t> available;
        std::optional<ImportRefusal> refusal;
        size_t solids;
    };
    // The first case allows zero bytes of work file: had anything been written before the damage
    // was noticed, the answer would have been TooLarge. Cases without a number set no limit of
    // their own.
    const Case cases[] = {
        {"64 MB of holes, with no room at all", sparse, 0, ImportRefusal{Reason::Damaged}, 0},
        {"a cube and two holes", writeFile("two holes.stl", withHoles(2)), std::nullopt, std::nullopt, 1},
        {"a cube among a thousand holes", writeFile("mostly holes.stl", withHoles(1000)), std::nullopt,
         ImportRefusal{Reason::Damaged}, 0},
        {"a large file beside 6 MB of room", large, 6u << 20, ImportRefusal{Reason::TooLarge}, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read =
            ParasolidMeshImporter::readStlFileSolids(c.path, UnitLength::Millimeter, folder.path.string(), c.available);
        EXPECT_EQ(read.refusal, c.refusal);
        // A refusal and the corrupt flag are separate results: none of these files may be reported
        // through the flag, not even the damaged ones.
        EXPECT_FALSE(read.corrupt);
        EXPECT_EQ(read.solids.size(), c.solids);
    }
    {
        // A disk that fills while the work file is written.
        const auto cubeFile = writeFile("cube.stl", binaryStl(cube));
        // The input takes 684 bytes and so has to be written before this limit of 256 applies. No
        // free space is passed in here: the write itself fails, and that must give the same reason
        // as the estimate does.
        test::FileSizeLimit full(256);
        EXPECT_EQ(ParasolidMeshImporter::readStlFileSolids(cubeFile, UnitLength::Millimeter, folder.path.string()).refusal,
                  ImportRefusal{Reason::TooLarge});
    }
    // The same file through the engine: the reader's reason has to reach the caller unchanged, and
    // no mesh may be added.
    EXPECT_EQ(engine().importMeshFromFile(sparse, UnitLength::Millimeter), ImportRefusal{Reason::Damaged});
    EXPECT_TRUE(elementsOf<MeshElement>().empty());
}

TEST_F(FileExchangeTest, MeshImportThroughTheEngineAddsNamedMeshes) {
    auto two = test::boxCorners({0, 0, 0}, {1, 1, 1});
    const auto far = test::boxCorners({5, 0, 0}, {1, 1, 1});
    two.insert(two.end(), far.begin(), far.end());
    // The file name without its extension becomes the name of the mesh, umlaut included. The
    // literal is split because "c" would otherwise continue the hexadecimal escape.
    const auto path = writeFile("Br\xc3\xbc" "cke two.stl", binaryStl(two));
    engine().importMeshFromFileAndGuessUnit(path);
    // Work that the import has posted to the main queue must run before the document is looked at.
    drainMainQueue();
    const auto meshes = elementsOf<MeshElement>();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->name(), "Br\xc3\xbc" "cke two");
    EXPECT_TRUE(meshes[0]->isVisible());
}

// --- mesh to body ----------------------------------------------------------------------

TEST_F(FileExchangeTest, CubeMeshBecomesASixFacedFacetBodyNamedAfterTheMesh) {
    auto mesh = addMesh(test::boxCorners({0, 0, 0}, {0.01, 0.01, 0.01}));
    mesh->setName("Scan");
    const auto bodies = ParasolidMeshImporter::convertMeshToBody(mesh);
    ASSERT_EQ(bodies.size(), 1u);
    // The 12 triangles are joined in coplanar pairs into 6 faces, and the side of 0.01 m gives a
    // volume of 1e-6.
    EXPECT_EQ(faceCount(bodies[0]->bodyTag), 6u);
    EXPECT_NEAR(volume(bodies[0]->bodyTag), 1e-6, 1e-12);
    EXPECT_TRUE(parasolid::hasFacetGeometry(bodies[0]->bodyTag));
    EXPECT_EQ(bodies[0]->name(), "Scan");
    EXPECT_EQ(mesh->triangles->size(), 12u) << "the mesh itself is unchanged";

    // A single triangle encloses nothing, so it yields no body and is counted as one piece left
    // out.
    auto open = addMesh({Corner{0, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}});
    int leftOut = 0;
    EXPECT_TRUE(ParasolidMeshImporter::convertMeshToBody(open, &leftOut).empty()) << "an open mesh makes no solid";
    EXPECT_EQ(leftOut, 1);
}

TEST_F(FileExchangeTest, SmoothRegionsOfAMeshBecomeFacesAndOpenPiecesAreCounted) {
    // The mesh holds three separate pieces. The first is a cylinder of radius 0.01 and height
    // 0.02, turned in 240 steps; the second is a box that loses its last 6 corners, so two of its
    // 12 triangles, and stays open; the third is a sphere.
    auto corners = test::revolvedCorners({{0, 0}, {0.01, 0}, {0.01, 0.02}, {0, 0.02}}, 240);
    auto open = test::boxCorners({0.05, 0, 0}, {0.01, 0.01, 0.01});
    open.resize(open.size() - 6);
    corners.insert(corners.end(), open.begin(), open.end());
    const auto sphere = test::revolvedCorners(
        [] {
            std::vector<std::array<double, 2>> half;
            for (int i = 0; i <= 120; ++i) {
                // The angle runs from -pi/2 to pi/2 in 121 points, and the sphere's centre lies
                // 0.1 up the axis, clear of the cylinder.
                const double a = std::numbers::pi * i / 120 - std::numbers::pi / 2;
                // The radius at both poles is set to exactly 0, since the cosine of a rounded pi/2
                // is tiny but not zero and would leave a minute ring in place of a point.
                half.push_back({i == 0 || i == 120 ? 0.0 : 0.01 * std::cos(a), 0.1 + 0.01 * std::sin(a)});
            }
            return half;
        }(),
        240);
    corners.insert(corners.end(), sphere.begin(), sphere.end());
    // Starts at -1 so that a call which did not set the count could not pass for one that did.
    int leftOut = -1;
    const auto bodies = ParasolidMeshImporter::convertMeshToBody(addMesh(corners), &leftOut);
    EXPECT_EQ(leftOut, 1);
    // Cylinder and sphere come back in the order of the input; the open box between them is
    // counted in leftOut and gives no body.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(faceCount(bodies[0]->bodyTag), 3u) << "plane, cylinder, plane";
    EXPECT_EQ(faceCount(bodies[1]->bodyTag), 1u) << "one sphere";
    for (auto const& body : bodies) {
        // The count of faults starts at -1 for the same reason as above: only a check that ran can
        // set it to 0.
        int n = -1;
        pkx::Fault* faults = nullptr;
        EXPECT_EQ(PK_BODY_check(body->bodyTag, nullptr, &n, &faults), 0);
        PK_MEMORY_free(faults);
        EXPECT_EQ(n, 0);
    }
    const double pi = std::numbers::pi;
    // The expected values are those of the ideal shapes, about 6.28e-6 and 4.19e-6, within half a
    // percent. That leaves room for facets: a prism of 240 sides holds about 0.01 percent less
    // than its cylinder.
    EXPECT_NEAR(volume(bodies[0]->bodyTag), pi * 1e-4 * 0.02, 5e-3 * pi * 1e-4 * 0.02);
    EXPECT_NEAR(volume(bodies[1]->bodyTag), 4 * pi * 1e-6 / 3, 5e-3 * 4 * pi * 1e-6 / 3);
}

// --- transmit files ----------------------------------------------------------------------

TEST_F(FileExchangeTest, TransmitFilesRoundTripGeometryNamesAndColours) {
    auto first = addBox(0.01);
    first->setName("Bracket");
    first->setColor({0.25f, 0.5f, 0.75f});
    auto second = addBox(0.02, 0.1);
    second->setName("Pl\xc3\xa4te");
    // The document is cleared and filled from the file in each round, so the second and third
    // round export what the round before imported. Names and colours thus pass through the
    // kernel's files up to three times.
    for (const char* name : {"parts.x_t", "parts.X_B", "parts.xmt_txt"}) {
        const auto path = (folder.path / name).string();
        ASSERT_EQ(engine().exportFile(path, ExportOptions::Parasolid{}), 0) << name;
        engine().clearDatabase();
        const auto before = pushes();
        // The import returns a refusal or nothing, so false means success here.
        EXPECT_FALSE(engine().importParasolidFile(path)) << name;
        EXPECT_EQ(pushes(), before + 1) << name;
        const auto bodies = elementsOf<ParasolidBodyElement>();
        ASSERT_EQ(bodies.size(), 2u) << name;
        EXPECT_EQ(bodies[0]->name(), "Bracket");
        EXPECT_EQ(bodies[1]->name(), "Pl\xc3\xa4te");
        EXPECT_EQ(bodies[0]->color(), (float3{0.25f, 0.5f, 0.75f}));
        EXPECT_NEAR(volume(bodies[1]->bodyTag), 8e-6, 1e-12);
        EXPECT_TRUE(bodies[0]->isVisible());
        // The body must be a new kernel entity and not the one first exported.
        EXPECT_NE(bodies[0]->bodyTag, first->bodyTag);
    }
    // The options were the same for all three names, so it is the extension that has to make this
    // file text, which contains no zero byte.
    EXPECT_EQ(fileBytes((folder.path / "parts.x_t").string()).find('\0'), std::string::npos) << "text format";
}

// The file is written under a private name and moved into place: its header names the
// file as saved, never the private file or a folder of this computer.
TEST_F(FileExchangeTest, ATransmitFileHeaderNamesTheSavedFileAlone) {
    addBox(0.01);
    for (const char* name : {"Bracket v2.x_t", "Bracket v2.x_b"}) {
        const auto path = folder.path / name;
        ASSERT_EQ(engine().exportFile(path.string(), ExportOptions::Parasolid{}), 0) << name;
        const std::string bytes = fileBytes(path.string());
        // The checks cover the header alone. Were the marker missing, the whole file would be
        // taken.
        const std::string header = bytes.substr(0, bytes.find("**END_OF_HEADER"));
        // The line break before and the semicolon after the name pin the whole value, so a folder
        // in front of the name would fail this check.
        EXPECT_NE(header.find(std::string("\nKEY=") + name + ";\n"), std::string::npos) << header;
        EXPECT_NE(header.find(std::string("\nFILE=") + name + ";\n"), std::string::npos) << header;
        EXPECT_EQ(header.find(folder.path.string()), std::string::npos) << header;
        EXPECT_EQ(header.find(".morvel-export"), std::string::npos) << header;
    }
}

TEST_F(FileExchangeTest, TransmitFilesRefuseOtherExtensionsBeforeTheKernelAndOtherContentWithACode) {
    addBox(0.01);
    // Arms a failure for the next kernel call, whichever it is, so the box has to be made before.
    // The export and the import both answer 1 for the wrong extension without using the failure
    // up; PK_ENTITY_is then meets it, which proves that no call came between and also disarms it
    // for the rest of the test.
    PKX_SESSION_fail_next_call();
    EXPECT_EQ(engine().exportFile((folder.path / "a.step").string(), ExportOptions::Parasolid{}), 1);
    EXPECT_EQ(parasolid::importParasolidFile((folder.path / "a.step").string()), 1);
    bool live = false;
    EXPECT_NE(PK_ENTITY_is(1, &live), 0) << "the injected failure was still armed: no kernel call was made";
    EXPECT_FALSE(fs::exists(folder.path / "a.step"));

    const auto other = writeFile("foreign.x_t", "**ABCDEFGHIJKLMNOPQRSTUVWXYZ*** a file of another system");
    const auto before = document()->elements.size();
    // The answer 1 stands for a refused extension, as above. A file with the right extension but
    // foreign content must give some other non-zero code.
    const int code = parasolid::importParasolidFile(other);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, 1);
    EXPECT_EQ(document()->elements.size(), before);
    // Why each gives nothing: the kernel reads only its own files, and one of them may hold no body.
    EXPECT_EQ(engine().importParasolidFile(other), ImportRefusal{ImportRefusal::Reason::OtherSystem});
    EXPECT_EQ(engine().importParasolidFile(writeFile("empty.x_t", "")),
              ImportRefusal{ImportRefusal::Reason::EmptyOrCutShort});
    // Bytes with no transmit header at all are no transmit file, of any system.
    for (const char* junk : {"junk.x_t", "junk.x_b"})
        EXPECT_EQ(engine().importParasolidFile(writeFile(junk, std::string("\x7f" "ELF\x02\x01 random junk", 18))),
                  ImportRefusal{ImportRefusal::Reason::NotTransmit})
            << junk;
    engine().clearDatabase();
    // The export refuses to write a file without bodies; the kernel writes one.
    const auto nothing = (folder.path / "nothing.x_t").string();
    // An empty list of parts is passed straight to the kernel, past the engine's export, with the
    // format taken from the path just as a normal file would have it.
    pkx::TransmitOptions text;
    text.format = *parasolid::transmitFormatOfPath(nothing);
    ASSERT_EQ(PK_PART_transmit(0, nullptr, nothing.c_str(), &text), 0);
    EXPECT_EQ(engine().importParasolidFile(nothing), ImportRefusal{ImportRefusal::Reason::NothingInside});
    EXPECT_TRUE(document()->elements.empty());
}

// --- STEP --------------------------------------------------------------------------------

TEST_F(FileExchangeTest, StepExportWritesAP242AndReadsBackNamesColoursAndVolumes) {
    auto first = addBox(0.01);
    first->setName("Bracket \xc3\xa9t\xc3\xa9");
    first->setColor({0.25f, 0.5f, 0.75f});
    addBox(0.02, 0.1)->setName("Plate");
    // Hidden, with default options: its absence from the two bodies read back shows that the
    // export left it out.
    addBox(0.03, 0.3, false);
    const auto path = (folder.path / "two bodies.step").string();
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(engine().exportFile(path, ExportOptions::Step{}), 0);
    const std::string text = fileBytes(path);
    const auto schema = text.find("FILE_SCHEMA");
    ASSERT_NE(schema, std::string::npos);
    // If the name were absent, the unsigned difference would be huge and the check would fail as
    // well, so no separate test for it is needed.
    EXPECT_LT(text.find("AP242_MANAGED_MODEL_BASED_3D_ENGINEERING", schema) - schema, 20u) << "the schema line names AP242";

    engine().clearDatabase();
    const auto before = pushes();
    EXPECT_FALSE(engine().importStepFile(path));
    // The capture spans both the export and the import, so neither may print anything.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pushes(), before + 1);
    const auto bodies = elementsOf<ParasolidBodyElement>();
    ASSERT_EQ(bodies.size(), 2u) << "the hidden body was not exported";
    EXPECT_EQ(bodies[0]->name(), "Bracket \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(bodies[1]->name(), "Plate");
    // Compared with a small tolerance, unlike the transmit files, because the colour goes through
    // the decimal text of a STEP file.
    const float3 colour = bodies[0]->color();
    EXPECT_NEAR(colour.x, 0.25f, 1e-6f);
    EXPECT_NEAR(colour.z, 0.75f, 1e-6f);
    EXPECT_NEAR(volume(bodies[0]->bodyTag), 1e-6, 1e-12) << "a 10 mm cube is 0.01 m";
    EXPECT_NEAR(volume(bodies[1]->bodyTag), 8e-6, 1e-12);
    EXPECT_TRUE(bodies[0]->isVisible());
}

// Every format refuses an export that has nothing to write, or cannot be written, and
// says why; no file is left, neither the target nor a side file.
TEST_F(FileExchangeTest, AnExportThatWritesNothingSaysWhyInEveryFormat) {
    using Reason = ExportRefusal::Reason;
    // writesMeshes chooses which of a cause's two expected results applies, since the same
    // document can be writable in one format and empty in another.
    struct Format {
        const char* extension;
        bool writesMeshes;
        std::function<int(std::string const&, bool onlyVisible, ExportRefusal*)> write;
    };
    const Format formats[] = {
        {"stl", true,
         [](auto const& p, bool v, ExportRefusal* r) {
             ExportOptions::STL o;
             o.onlyVisibleEntities = v;
             return engine().exportFile(p, o, r);
         }},
        {"3mf", true,
         [](auto const& p, bool v, ExportRefusal* r) {
             ExportOptions::ThreeMF o;
             o.onlyVisibleEntities = v;
             return engine().exportFile(p, o, r);
         }},
        {"x_t", false,
         [](auto const& p, bool v, ExportRefusal* r) {
             return engine().exportFile(p, ExportOptions::Parasolid{v, false}, r);
         }},
        {"x_b", false,
         [](auto const& p, bool v, ExportRefusal* r) {
             return engine().exportFile(p, ExportOptions::Parasolid{v, true}, r);
         }},
        {"step", false,
         [](auto const& p, bool v, ExportRefusal* r) { return engine().exportFile(p, ExportOptions::Step{v}, r); }},
    };
    // One reason for a failing export: how to fill the document, and what each group of formats
    // must answer. An expectation without a value means that the export has to succeed, and then
    // the reason is not looked at.
    struct Cause {
        const char* name;
        std::function<void()> make;  // the document, from empty
        bool onlyVisible;
        std::optional<ExportRefusal> solids, meshFormats;  // none: written
        std::string into = "";  // a folder that does not exist, between the test's own and the file
        rlim_t sizeLimit = 0;   // a full disk past this many bytes
    };
    auto box = [this] { addBox(0.01); };
    auto mesh = [this] { addMesh(test::boxCorners({0, 0, 0}, {0.01, 0.01, 0.01})); };
    // With meshes alone, the solid formats answer OnlyMeshes even when the meshes are hidden,
    // while the mesh formats answer NothingVisible. Once a hidden body is there, all formats
    // answer NothingVisible. The missing folder and the full disk carry the system's error number
    // besides the reason.
    const Cause causes[] = {
        {"an empty project", [] {}, true, ExportRefusal{Reason::NothingInProject},
         ExportRefusal{Reason::NothingInProject}},
        {"an empty project, hidden ones too", [] {}, false, ExportRefusal{Reason::NothingInProject},
         ExportRefusal{Reason::NothingInProject}},
        {"every body hidden",
         [this] {
             addBox(0.01, 0, false);
             addMesh(test::boxCorners({0, 0, 0}, {1, 1, 1}), false);
         },
         true, ExportRefusal{Reason::NothingVisible}, ExportRefusal{Reason::NothingVisible}},
        {"every body hidden, hidden ones written", [this] { addBox(0.01, 0, false); }, false, std::nullopt,
         std::nullopt},
        {"meshes only", mesh, true, ExportRefusal{Reason::OnlyMeshes}, std::nullopt},
        {"hidden meshes only",
         [this] {
             addMesh(test::boxCorners({0, 0, 0}, {1, 1, 1}), false);
         },
         true, ExportRefusal{Reason::OnlyMeshes}, ExportRefusal{Reason::NothingVisible}},
        {"a folder that is gone", box, true, ExportRefusal{Reason::NotWritten, ENOENT},
         ExportRefusal{Reason::NotWritten, ENOENT}, "gone/"},
        {"a full disk", box, true, ExportRefusal{Reason::NotWritten, EFBIG}, ExportRefusal{Reason::NotWritten, EFBIG},
         "", 100},
    };
    for (auto const& cause : causes) {
        for (auto const& format : formats) {
            SCOPED_TRACE(std::string(cause.name) + ", " + format.extension);
            engine().clearDatabase();
            cause.make();
            test::TempFolder side;
            const auto target = (side.path / (cause.into + "model." + format.extension)).string();
            // Filled beforehand with a reason that no cause in the table expects, so an export
            // that fails without setting its reason is caught.
            ExportRefusal refusal{Reason::KernelRefused, 0, "not set"};
            int answer = 0;
            {
                // The limit exists only for causes that name one, and ends with this block, before
                // the folder is examined.
                std::optional<test::FileSizeLimit> full;
                if (cause.sizeLimit) full.emplace(cause.sizeLimit);
                answer = format.write(target, cause.onlyVisible, &refusal);
            }
            const auto expected = format.writesMeshes ? cause.meshFormats : cause.solids;
            EXPECT_EQ(answer, expected ? 1 : 0);
            if (expected) {
                EXPECT_EQ(refusal, *expected);
                EXPECT_FALSE(fs::exists(target));
                EXPECT_TRUE(fs::is_empty(side.path)) << "no side file is left behind";
            }
        }
    }
}

// What the kernel says when it refuses to write: its error's name.
TEST_F(FileExchangeTest, AnExportTheKernelRefusesGivesTheKernelsError) {
    using Reason = ExportRefusal::Reason;
    addBox(0.01);
    struct Case {
        const char* name;
        // The two solid formats fail through a failure armed for one named kernel call. The mesh
        // formats fail on an element whose tag the kernel does not know, which gives a different
        // error name.
        const char* failingCall;  // none: a body the kernel does not know
        std::function<int(std::string const&, ExportRefusal*)> write;
        const char* error;
    };
    const Case cases[] = {
        {"a.step", "PsStepApi::Write",
         [](auto const& p, ExportRefusal* r) { return engine().exportFile(p, ExportOptions::Step{}, r); },
         "mk_err_modelling_failure"},
        {"a.x_b", "PK_PART_transmit",
         [](auto const& p, ExportRefusal* r) {
             return engine().exportFile(p, ExportOptions::Parasolid{true, true}, r);
         },
         "mk_err_modelling_failure"},
        {"a.stl", nullptr,
         [](auto const& p, ExportRefusal* r) { return engine().exportFile(p, ExportOptions::STL{}, r); },
         "mk_err_not_a_tag"},
        {"a.3mf", nullptr,
         [](auto const& p, ExportRefusal* r) { return engine().exportFile(p, ExportOptions::ThreeMF{}, r); },
         "mk_err_not_a_tag"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<ParasolidBodyElement> ghost;
        if (c.failingCall) {
            // The failure is armed by name, so other kernel calls made by the export before this
            // one still work.
            PKX_SESSION_fail_next_call_to(c.failingCall);
        } else {
            ghost = std::make_shared<ParasolidBodyElement>(987654321);
            ghost->visibility = Element::Visible;
            document()->elements.push_back(ghost);
        }
        // Starts with another reason than the expected one, so the export must replace it. The
        // middle field of the expected value is 0, as no system error is involved.
        ExportRefusal refusal{Reason::NothingInProject};
        EXPECT_EQ(c.write((folder.path / c.name).string(), &refusal), 1);
        EXPECT_EQ(refusal, (ExportRefusal{Reason::KernelRefused, 0, c.error}));
        EXPECT_FALSE(fs::exists(folder.path / c.name));
        // The ghost was the last element pushed. Left in place, it would add a second cause of
        // failure to the cases that follow.
        if (ghost) document()->elements.pop_back();
    }
}

TEST_F(FileExchangeTest, StepExportOfNothingVisibleFailsWithoutAFile) {
    addBox(0.01, 0, false);
    const auto path = (folder.path / "nothing.step").string();
    EXPECT_EQ(engine().exportFile(path, ExportOptions::Step{}), 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 0);
    // Hidden bodies are included here, so there is something to write and the missing folder is
    // the sole reason left for the failure.
    ExportOptions::Step all;
    all.onlyVisibleEntities = false;
    EXPECT_EQ(engine().exportFile((folder.path / "missing" / "a.step").string(), all), 1);
}

// STEP and transmit files hold no meshes: the export dialog names the ones left out,
// the visible ones or all, as the export would take them.
TEST_F(FileExchangeTest, TheMeshesASolidsExportLeavesOutAreNamedInOrder) {
    addBox(0.01);
    auto scan = addMesh(test::boxCorners({0, 0, 0}, {0.01, 0.01, 0.01}));
    scan->setName("Scan");
    auto hidden = addMesh(test::boxCorners({1, 0, 0}, {0.01, 0.01, 0.01}), false);
    hidden->setName("Hidden scan");
    // The box is not in either list, and the names follow the order in which the meshes were
    // added.
    EXPECT_EQ(engine().meshNames(true), std::vector<std::string>{"Scan"});
    EXPECT_EQ(engine().meshNames(false), (std::vector<std::string>{"Scan", "Hidden scan"}));
}

TEST_F(FileExchangeTest, StepAssembliesAreFlattenedIntoPlacedBodiesNamedAfterTheirInstances) {
    // A part placed twice, and a translated sub-assembly inside a turned assembly.
    const int pin = kernelBox(0.01);
    int top = 0, inner = 0, a = 0, b = 0, c = 0, turn = 0;
    ASSERT_EQ(PKX_ASSEMBLY_create_empty(&top), 0);
    ASSERT_EQ(PKX_ASSEMBLY_create_empty(&inner), 0);
    ASSERT_EQ(PKX_INSTANCE_create(top, pin, translation(0, 0, 0.5), &a), 0);
    ASSERT_EQ(PKX_INSTANCE_create(top, pin, translation(0.2, 0, 0), &b), 0);
    parasolid::setEntityName(a, "pin-A");
    parasolid::setEntityName(b, "pin-B");
    ASSERT_EQ(PKX_INSTANCE_create(inner, pin, translation(0.1, 0, 0), &c), 0);
    parasolid::setEntityName(c, "pin-C");
    pkx::TransfSf quarter;  // a quarter turn about z
    // These entries send (x, y) to (-y, x); the others keep the values that the structure starts
    // with.
    quarter.matrix[0][0] = 0, quarter.matrix[0][1] = -1, quarter.matrix[1][0] = 1, quarter.matrix[1][1] = 0;
    ASSERT_EQ(PK_TRANSF_create(&quarter, &turn), 0);
    int sub = 0;
    // The sub-assembly is placed last, so its pin must come third in the import. The instance
    // itself has no name given to it: the body takes the name of the instance that holds the part,
    // "pin-C".
    ASSERT_EQ(PKX_INSTANCE_create(top, inner, turn, &sub), 0);
    const auto path = (folder.path / "assembly.stp").string();
    ASSERT_EQ(writeStep({top}, path), 0);
    engine().clearDatabase();

    const auto before = pushes();
    EXPECT_FALSE(engine().importStepFile(path));
    EXPECT_EQ(pushes(), before + 1);
    const auto bodies = elementsOf<ParasolidBodyElement>();
    ASSERT_EQ(bodies.size(), 3u);
    // A set drops repeated tags, so three entries mean three separate kernel bodies.
    std::set<int> tags;
    for (auto const& body : bodies) tags.insert(body->bodyTag);
    EXPECT_EQ(tags.size(), 3u) << "every instance has a body of its own";
    EXPECT_EQ(bodies[0]->name(), "pin-A");
    EXPECT_EQ(bodies[1]->name(), "pin-B");
    EXPECT_EQ(bodies[2]->name(), "pin-C");
    auto near = [](double3 p, double3 q) { return simd::length(p - q) < 1e-9; };
    // The pin's own centre is at 0.005 on each axis; the instance adds 0.5 in z here and 0.2 in x
    // for the next one.
    EXPECT_TRUE(near(centre(bodies[0]->bodyTag), {0.005, 0.005, 0.505}));
    EXPECT_TRUE(near(centre(bodies[1]->bodyTag), {0.205, 0.005, 0.005}));
    // Translated first, then turned: (0.105, 0.005) turns to (-0.005, 0.105).
    EXPECT_TRUE(near(centre(bodies[2]->bodyTag), {-0.005, 0.105, 0.005}));
    for (auto const& body : bodies) EXPECT_NEAR(volume(body->bodyTag), 1e-6, 1e-12);
}

TEST_F(FileExchangeTest, BrokenStepFilesFailAndAddNothing) {
    addBox(0.01);
    const auto good = (folder.path / "good.step").string();
    ASSERT_EQ(engine().exportFile(good, ExportOptions::Step{}), 0);
    const std::string text = fileBytes(good);
    std::string flipped = text;
    // Changes every fifth byte from the data section on and leaves the header whole, so the reader
    // accepts the start of the file and meets the damage in its entities.
    for (size_t i = flipped.find("DATA;"); i < flipped.size(); i += 5) flipped[i] = char(flipped[i] ^ 0x3c);
    const std::string broken[] = {text.substr(0, text.size() / 3), flipped, "ISO-10303-21;\nHEADER;\n", ""};
    // Removes the box, so that an empty document after each import shows that nothing was added.
    engine().clearDatabase();
    ::testing::internal::CaptureStdout();
    for (size_t i = 0; i < std::size(broken); ++i) {
        const auto path = writeFile("broken " + std::to_string(i) + ".step", broken[i]);
        EXPECT_TRUE(engine().importStepFile(path)) << i;
        EXPECT_TRUE(document()->elements.empty()) << i;
    }
    // Nested past what the reader may recurse through: said so, with the limit.
    const size_t data = text.find("DATA;\n") + 6;
    // One entity with 2000 nested brackets goes in front of the sound ones. The rest of the file
    // is the good export, so depth is the one thing that can have it refused; 2000 must stay above
    // the limit for that.
    const std::string nested = text.substr(0, data) + "#999999=CARTESIAN_POINT(''," + std::string(2000, '(') +
                               "0.,0.,0." + std::string(2000, ')') + ");\n" + text.substr(data);
    EXPECT_EQ(engine().importStepFile(writeFile("nested.step", nested)),
              (ImportRefusal{ImportRefusal::Reason::NestedTooDeep, stepnesting::kDeepest}));
    EXPECT_TRUE(document()->elements.empty());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(FileExchangeTest, ASketchRedrawDuringAnImportOnAWorkerBothFinish) {
    std::vector<int> parts;
    // These bodies are made in the kernel without document elements, so the 20 elements counted at
    // the end can come from the import alone. Steps of 0.02 keep boxes of side 0.01 apart.
    for (int i = 0; i < 20; ++i) parts.push_back(kernelBox(0.01, 0.02 * i));
    const auto path = (folder.path / "many.step").string();
    ASSERT_EQ(writeStep(parts, path), 0);
    auto sketch = makeSketchElement(std::make_shared<Workplane>(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0}));
    sketch->addGeometry(sketch->assignId(std::make_shared<Circle2D>(double2{0, 0}, 0.01)));
    // Shown, so each redraw imprints its regions through the kernel.
    sketch->visibility = Element::Visible;

    // Starts as true, so a worker that did not get as far as the result would count as failed. It
    // is written on the worker and read after the join, which orders the two accesses.
    bool failed = true;
    std::thread worker([&] { failed = engine().importStepFile(path).has_value(); });
    // The redraws run on this thread while the import runs on the other, so both use the kernel at
    // the same time; they must neither block each other for good nor undo each other's work.
    for (int i = 0; i < 8; ++i) sketch->generateVertexBuffers(false);
    worker.join();
    EXPECT_FALSE(failed);
    const auto bodies = elementsOf<ParasolidBodyElement>();
    EXPECT_EQ(bodies.size(), 20u);
    for (auto const& body : bodies) EXPECT_TRUE(body->hasValidBody()) << "no redraw went back past the import";
    // The single circle bounds one region, which must still be there after the last redraw.
    EXPECT_EQ(sketch->contours.size(), 1u);
}

}  // namespace
}  // namespace zp
