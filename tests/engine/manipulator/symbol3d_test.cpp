// Reading manipulator meshes: triangles, colours and offsets as stored, one read
// per name and offset, and no crash or stale cache entry for broken files.
#include "engine/manipulator/symbol3d.h"

#include "engine/engine.h"
#include "engine/manipulator/gizmomeshmanager.h"
#include "tests/engine/manipulator/glbbuilder.h"
#include "tests/support/debuglog.h"
#include "tests/support/tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace zp::test {
namespace {

using ::testing::HasSubstr;

// Two triangles of a unit square in the x-y plane, counter-clockwise seen from +z.
GlbBuilder square() { return GlbBuilder::triangles({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}); }

// Every test runs in its own fixture object, so each has a separate folder, and SetUp points the
// shared engine at that folder before the test body starts.
class Symbol3DTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::shared().resourcePath = folder.path.string(); }
    // Tests write to the full path with the extension, while loadGizmoSymbol3D gets the bare name
    // and finds the file through resourcePath.
    std::filesystem::path file(std::string const& name) const { return folder.path / (name + ".glb"); }
    TempFolder folder;
};

TEST_F(Symbol3DTest, ReadsTrianglesWithFlatNormalsOffsetAndTheMaterialColour) {
    auto glb = square();
    // These factors are exact in binary floating point, so the colour can be compared with
    // EXPECT_EQ after it is narrowed to float.
    glb.gltf["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {0.25, 0.5, 0.75, 0.5}}}}}};
    glb.primitive()["material"] = 0;
    glb.write(file("square"));

    // The first offset number is added to x and the second to z: vertex (1, 1, 0) comes out as (4,
    // 1, 100).
    auto symbol = loadGizmoSymbol3D("square", {3, 100});
    ASSERT_EQ(symbol->triangles->size(), 2u);
    // The second triangle has indices 0, 2, 3, so its corners differ from the first one's and a
    // mix-up in the index order would show.
    auto const& t = (*symbol->triangles)[1];
    EXPECT_EQ(t.p0, (float3{3, 0, 100}));
    EXPECT_EQ(t.p1, (float3{4, 1, 100}));
    EXPECT_EQ(t.p2, (float3{3, 1, 100}));
    // The normal follows the winding: edges (1, 1, 0) and (0, 1, 0) have the cross product (0, 0,
    // 1). The offset moves points only.
    EXPECT_EQ(t.normal0, (float3{0, 0, 1}));
    EXPECT_EQ(t.normal2, (float3{0, 0, 1}));
    EXPECT_EQ(t.color, (float4{0.25f, 0.5f, 0.75f, 1}));  // drawn opaque
    EXPECT_EQ(t.zephanId, kGizmoZephanId);
}

// Vertices 1 to 3 are all zero, so blending the corners or taking another one would darken the
// expected colour.
TEST_F(Symbol3DTest, VertexColoursTakeTheFirstCornerAndUnsignedBytesAreScaled) {
    struct Case {
        int componentType;
        std::string type;
        std::vector<uint8_t> bytes;  // four vertices
        float4 expected;             // colour of vertex 0, alpha forced to 1
    };
    // Bytes are divided by 255, so 51 becomes 0.2, and the stored alpha of 128 is dropped. Each
    // array holds exactly four vertices: 16 bytes for VEC4, 12 for VEC3, and 32 for VEC4 shorts.
    const std::vector<Case> cases = {
        {5121, "VEC4", {255, 0, 51, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0.2f, 1}},
        {5121, "VEC3", {0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1}},
        // Normalised shorts are not read: white.
        {5123, "VEC4", std::vector<uint8_t>(32, 0), {1, 1, 1, 1}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto glb = square();
        const int colors = glb.addAccessor(cases[i].bytes, cases[i].componentType, cases[i].type, 4);
        glb.gltf["accessors"][std::size_t(colors)]["normalized"] = true;
        glb.primitive()["attributes"]["COLOR_0"] = colors;
        // Symbols are cached by name and offset, so each case needs a name of its own or it would
        // get the previous case's colours.
        const std::string name = "coloured" + std::to_string(i);
        glb.write(file(name));
        auto symbol = loadGizmoSymbol3D(name, {0, 0});
        ASSERT_EQ(symbol->triangles->size(), 2u) << i;
        EXPECT_EQ((*symbol->triangles)[0].color, cases[i].expected) << i;
    }

    auto glb = square();
    // Float colours are taken as stored, without the division by 255.
    const int colors = glb.addAccessor(std::vector<float>{0.5f, 0.25f, 0.125f, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5126, "VEC3", 4);
    glb.primitive()["attributes"]["COLOR_0"] = colors;
    glb.write(file("floatcolours"));
    EXPECT_EQ((*loadGizmoSymbol3D("floatcolours", {0, 0})->triangles)[0].color, (float4{0.5f, 0.25f, 0.125f, 1}));
}

TEST_F(Symbol3DTest, WhiteWithoutColoursAndOtherPrimitiveModesAreSkipped) {
    auto glb = square();
    glb.primitive()["material"] = 7;  // no such material
    // This is a copy, so setting its mode leaves the first primitive alone. Mode 1 means lines in
    // glTF; were its six indices read as triangles, the count below would be 4.
    auto lines = glb.primitive();
    lines["mode"] = 1;
    glb.gltf["meshes"][0]["primitives"].push_back(lines);
    glb.write(file("mixed"));
    auto symbol = loadGizmoSymbol3D("mixed", {0, 0});
    ASSERT_EQ(symbol->triangles->size(), 2u);
    EXPECT_EQ((*symbol->triangles)[0].color, (float4{1, 1, 1, 1}));
}

TEST_F(Symbol3DTest, ReadsEachNameAndOffsetOnceAndSharesTheSymbol) {
    square().write(file("square"));
    auto first = loadGizmoSymbol3D("square", {0, 0});
    auto raised = loadGizmoSymbol3D("square", {0, 100});
    // These compare the symbols' identity, not their contents: a different offset makes a separate
    // symbol.
    EXPECT_NE(first, raised);
    EXPECT_EQ((*raised->triangles)[0].p0.z, 100);

    // Once read, the file is not needed again for the same key.
    std::filesystem::remove(file("square"));
    EXPECT_EQ(loadGizmoSymbol3D("square", {0, 0}), first);
    EXPECT_EQ(loadGizmoSymbol3D("square", {0, 100}), raised);
    // This offset was never requested while the file existed, so it has to go to disk and fails.
    // The result is an empty symbol, not null.
    EXPECT_TRUE(loadGizmoSymbol3D("square", {0, 50})->triangles->empty());
}

TEST_F(Symbol3DTest, AFailedLoadIsReportedEveryTimeAndRetried) {
    zp::test::CapturedDiagnostics diagnostics("engine");
    auto missing = loadGizmoSymbol3D("late", {0, 0});
    auto again = loadGizmoSymbol3D("late", {0, 0});
    const std::string messages = diagnostics.text();
    EXPECT_TRUE(missing->triangles->empty());
    // Both results are still held here, so different pointers prove that the failed load was not
    // cached.
    EXPECT_NE(missing, again);
    const auto first = messages.find("Failed to load .glb file");
    // This has to stop the test: npos + 1 wraps to 0, and the search below would then start from
    // the beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(messages.find("Failed to load .glb file", first + 1), std::string::npos);

    square().write(file("late"));
    EXPECT_EQ(loadGizmoSymbol3D("late", {0, 0})->triangles->size(), 2u);
}

// Broken files give an empty symbol, a message, no crash, and are read again next time.
TEST_F(Symbol3DTest, BrokenFilesGiveEmptyUncachedSymbols) {
    // The spoil function edits the glTF description before writing, and cutBinaryBy is passed on
    // to write, 0 for all but the last case.
    struct Case {
        std::string name;
        std::function<void(GlbBuilder&)> spoil;
        std::size_t cutBinaryBy = 0;
    };
    // Accessor 0 holds the four positions (48 bytes) and accessor 1 the indices. A count of 2
    // leaves indices 2 and 3 without a vertex. The wrapping offset is 2^64 - 32: adding 48 bytes
    // in 64 bits gives 16, which would pass a plain end-of-buffer comparison.
    const std::vector<Case> cases = {
        {"no-position", [](GlbBuilder& b) { b.primitive()["attributes"].erase("POSITION"); }},
        {"int8-indices", [](GlbBuilder& b) { b.gltf["accessors"][1]["componentType"] = 5120; }},
        {"float-indices", [](GlbBuilder& b) { b.gltf["accessors"][1]["componentType"] = 5126; }},
        {"index-out-of-range", [](GlbBuilder& b) { b.gltf["accessors"][0]["count"] = 2; }},
        {"positions-past-buffer", [](GlbBuilder& b) { b.gltf["accessors"][0]["count"] = 400; }},
        {"view-past-buffer", [](GlbBuilder& b) { b.gltf["bufferViews"][0]["byteLength"] = 4000; }},
        {"offset-wrapping-around",
         [](GlbBuilder& b) { b.gltf["accessors"][0]["byteOffset"] = uint64_t(18446744073709551584u); }},
        {"stride-narrower-than-a-position", [](GlbBuilder& b) { b.gltf["bufferViews"][0]["byteStride"] = 4; }},
        {"positions-not-floats", [](GlbBuilder& b) { b.gltf["accessors"][0]["componentType"] = 5123; }},
        {"positions-not-triples", [](GlbBuilder& b) { b.gltf["accessors"][0]["type"] = "VEC2"; }},
        {"few-colours",
         [](GlbBuilder& b) {
             // Two colours for four vertices: the accessor is valid in itself but too short for
             // the mesh.
             b.primitive()["attributes"]["COLOR_0"] = b.addAccessor(std::vector<float>(8, 1.0f), 5126, "VEC4", 2);
         }},
        {"scalar-colours",
         [](GlbBuilder& b) {
             b.primitive()["attributes"]["COLOR_0"] = b.addAccessor(std::vector<float>(4, 1.0f), 5126, "SCALAR", 4);
         }},
        {"missing-accessor", [](GlbBuilder& b) { b.primitive()["indices"] = 9; }},
        {"no-indices", [](GlbBuilder& b) { b.primitive().erase("indices"); }},
        {"truncated", [](GlbBuilder&) {}, 20},
    };
    for (auto const& c : cases) {
        auto glb = square();
        c.spoil(glb);
        glb.write(file(c.name), c.cutBinaryBy);
        // A new capture for each pass keeps one file's messages from satisfying the check for the
        // next.
        zp::test::CapturedDiagnostics diagnostics("engine");
        auto symbol = loadGizmoSymbol3D(c.name, {0, 0});
        const std::string messages = diagnostics.text();
        EXPECT_TRUE(symbol->triangles->empty()) << c.name;
        EXPECT_FALSE(messages.empty()) << c.name;

        // Mended on disk, the next request reads it.
        square().write(file(c.name));
        EXPECT_EQ(loadGizmoSymbol3D(c.name, {0, 0})->triangles->size(), 2u) << c.name;
    }
}

TEST_F(Symbol3DTest, ABadPrimitiveIsSkippedAndTheRestKept) {
    auto glb = square();
    auto broken = glb.primitive();
    // Index 9 is beyond the four vertices, which end at 3. Only the copy gets these indices, so
    // the original primitive stays readable.
    broken["indices"] = glb.addAccessor(std::vector<uint32_t>{0, 1, 9}, 5125, "SCALAR", 3);
    glb.gltf["meshes"][0]["primitives"].push_back(broken);
    glb.write(file("partly"));
    zp::test::CapturedDiagnostics diagnostics("engine");
    auto symbol = loadGizmoSymbol3D("partly", {0, 0});
    EXPECT_THAT(diagnostics.text(), HasSubstr("index out of range"));
    EXPECT_EQ(symbol->triangles->size(), 2u);
    // A symbol with some triangles is cached even though loading it gave a message; the broken
    // files above, which yield none, are read again.
    EXPECT_EQ(loadGizmoSymbol3D("partly", {0, 0}), symbol);
}

}  // namespace
}  // namespace zp::test
