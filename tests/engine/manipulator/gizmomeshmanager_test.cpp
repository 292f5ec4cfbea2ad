// Reading the orientation gizmo's OBJ: groups in file order, normals and colours
// per corner, and safe fallbacks for files that leave things out.
#include "engine/manipulator/gizmomeshmanager.h"

#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zp::test {
namespace {

// Each test writes OBJ text into the fixture's own temporary folder and loads it back by path, so
// the reader goes through real file access.
class GizmoMeshDefinitionTest : public ::testing::Test {
protected:
    // Uses one fixed file name, so a second call in the same test would replace the first text.
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned.
    std::string write(std::string const& text) {
        const auto path = (folder.path / "mesh.obj").string();
        std::ofstream(path) << text;
        return path;
    }
    TempFolder folder;
};

TEST_F(GizmoMeshDefinitionTest, GroupsKeepFileOrderWithNormalsAndColours) {
    const auto groups = loadGizmoMeshDefinition(write(R"(v 0 0 0 1 0 0
v 1 0 0 0 1 0
v 0 1 0 0 0 1
v 1 1 0 0.5 0.5 0.5
vn 0 0 1
vn 0 0 -1
g B_Second
f 1//1 2//1 3//1
g A_First
f 2//2 4//2 3//2
f 1//1 2//1 4//1
)"));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "B_Second");
    EXPECT_EQ(groups[1].name, "A_First");
    ASSERT_EQ(groups[0].vertices.size(), 3u);
    ASSERT_EQ(groups[1].vertices.size(), 6u);
    // The group's first corner is 2//2: position 2 is (1, 0, 0) in green and normal 2 is -z. The
    // file gives no alpha, which comes out as 1.
    auto const& v = groups[1].vertices[0];
    EXPECT_EQ(v.position, (float3{1, 0, 0}));
    EXPECT_EQ(v.normal, (float3{0, 0, -1}));
    EXPECT_EQ(v.color, (float4{0, 1, 0, 1}));
    EXPECT_EQ(v.zephanId, kGizmoZephanId);
    // Vertices are not shared between faces: index 4 is the second corner of the second face,
    // position 2 once more.
    EXPECT_EQ(groups[1].vertices[4].position, (float3{1, 0, 0}));
}

TEST_F(GizmoMeshDefinitionTest, MissingNormalsAndColoursFallBack) {
    const auto groups = loadGizmoMeshDefinition(write("v 0 0 0\nv 1 0 0\nv 0 1 0\ng G\nf 1 2 3\n"));
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].vertices.size(), 3u);
    for (auto const& v : groups[0].vertices) {
        EXPECT_EQ(v.normal, (float3{0, 0, 1}));
        EXPECT_EQ(v.color.w, 1.0f);
    }
}

// The reader hands on indices past its arrays with only a warning; they must never be read.
TEST_F(GizmoMeshDefinitionTest, QuadsAreSplitAndIndicesPastTheArraysAreNotRead) {
    const auto groups = loadGizmoMeshDefinition(write("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 1 0\n"
                                                      "g Quad\nf 1//1 2//1 3//1 4//1\n"
                                                      "g BadNormal\nf 1//7 2//7 3//7\n"
                                                      "g BadVertex\nf 1 2 9\n"));
    ASSERT_EQ(groups.size(), 3u);
    // The quad becomes two triangles, so four corners give six vertices.
    EXPECT_EQ(groups[0].vertices.size(), 6u);
    for (auto const& v : groups[0].vertices) EXPECT_EQ(v.normal, (float3{0, 1, 0}));
    // Normal 7 does not exist, yet the face stays and takes +z, which differs from the file's only
    // normal.
    ASSERT_EQ(groups[1].vertices.size(), 3u);
    for (auto const& v : groups[1].vertices) EXPECT_EQ(v.normal, (float3{0, 0, 1}));
    // A position past the array drops the face, but its group is still listed, empty.
    EXPECT_TRUE(groups[2].vertices.empty());
}

TEST_F(GizmoMeshDefinitionTest, AnUnreadableFileGivesNoGroups) {
    EXPECT_TRUE(loadGizmoMeshDefinition((folder.path / "absent.obj").string()).empty());
}

}  // namespace
}  // namespace zp::test
