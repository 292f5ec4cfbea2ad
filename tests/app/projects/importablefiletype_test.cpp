// Which files are taken from outside, by extension with letter case ignored, and
// what a missing file gives.
#include "app/projects/importablefiletype.h"
#include "tests/support/debuglog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs importableKind on bare names, with no file on disk, and importableFileType on real paths,
// where a missing file or a folder gives nothing and prints a diagnostic.
TEST(ImportableFileType, KindsFollowTheExtension) {
    // Only the ending after the last dot counts: "a.step.txt" gives nothing, and so does "step",
    // which has no dot.
    const std::vector<std::pair<const char*, std::optional<ImportableKind>>> rows = {
        {"a.x_t", ImportableKind::Parasolid},  {"a.X_B", ImportableKind::Parasolid},
        {"a.xmt_txt", ImportableKind::Parasolid}, {"a.xmt_bin", ImportableKind::Parasolid},
        {"a.stp", ImportableKind::Step},       {"a.STEP", ImportableKind::Step},
        {"a.stpZ", ImportableKind::Step},      {"a.stpxz", ImportableKind::Step},
        {"a.stl", ImportableKind::Stl},        {"a.mvl", ImportableKind::Project},
        {"a.obj", std::nullopt},               {"a.3mf", std::nullopt},
        {"step", std::nullopt},                {"a.step.txt", std::nullopt},
    };
    for (auto const& [name, kind] : rows) EXPECT_EQ(importableKind(name), kind) << name;
}

TEST(ImportableFileType, OnlyAnExistingReadableFileIsImportable) {
    QTemporaryDir folder;
    const QString there = folder.filePath("part.step");
    QFile file(there);
    // Opening for writing just creates the file; it stays empty, so Step comes from the name and
    // not the content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(importableFileType(there), ImportableKind::Step);
    zp::test::CapturedDiagnostics diagnostics("app");
    EXPECT_EQ(importableFileType(folder.filePath("gone.step")), std::nullopt);
    EXPECT_EQ(importableFileType(folder.path()), std::nullopt) << "a folder";
    const std::string printed = diagnostics.text();
    // rfind from position 0 can match only at the start, so the wording after the prefix is left
    // open.
    EXPECT_EQ(printed.rfind("MorvelFileUtis .init error: ", 0), 0u) << printed;
}

}  // namespace
