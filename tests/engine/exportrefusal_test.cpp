// The words of a refused export, and what counts as nothing to write for a format.
#include "engine/exportrefusal.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using zp::ExportContents;
using zp::ExportRefusal;
using Reason = ExportRefusal::Reason;

// Each row asks twice, with the last argument of nothingToExport false for formats that take
// solids alone and true for those that also take meshes.
TEST(ExportRefusal, NothingToWriteDependsOnTheFormatAndTheVisibilitySwitch) {
    struct Case {
        // The counts are given as bodies, visible bodies, meshes, visible meshes.
        ExportContents contents;
        bool onlyVisible;
        std::optional<ExportRefusal> solids, meshFormats;
    };
    const ExportRefusal none{Reason::NothingInProject}, hidden{Reason::NothingVisible}, meshes{Reason::OnlyMeshes};
    // A body in the project, even a hidden one, decides the reason for solid formats: {1, 0, 3, 0}
    // with the switch on is NothingVisible, while {0, 0, 1, 0} is OnlyMeshes. For mesh formats
    // that second row is NothingVisible, and turning the switch off makes it exportable.
    const Case cases[] = {
        {{0, 0, 0, 0}, true, none, none},
        {{0, 0, 0, 0}, false, none, none},
        {{1, 1, 0, 0}, true, std::nullopt, std::nullopt},
        {{2, 0, 0, 0}, true, hidden, hidden},
        {{2, 0, 0, 0}, false, std::nullopt, std::nullopt},
        {{1, 0, 3, 0}, true, hidden, hidden},
        {{0, 0, 1, 1}, true, meshes, std::nullopt},
        {{0, 0, 1, 0}, true, meshes, hidden},
        {{0, 0, 1, 0}, false, meshes, std::nullopt},
        {{1, 0, 1, 1}, true, hidden, std::nullopt},
    };
    for (auto const& c : cases) {
        // Names the failing row by its counts and switch, since the table has no labels.
        SCOPED_TRACE(testing::Message() << c.contents.bodies << c.contents.visibleBodies << c.contents.meshes
                                        << c.contents.visibleMeshes << c.onlyVisible);
        // An empty optional means there is something to write, and it equals no refusal, so a
        // wrong reason fails just as a missing one does.
        EXPECT_EQ(zp::nothingToExport(c.contents, c.onlyVisible, false), c.solids);
        EXPECT_EQ(zp::nothingToExport(c.contents, c.onlyVisible, true), c.meshFormats);
    }
}

TEST(ExportRefusal, TheMessageNamesTheFileAndTheReason) {
    struct Case {
        // Holds the reason, then the errno value, then the kernel's own text; a row that leaves
        // the later ones out gets zero and an empty text.
        ExportRefusal refusal;
        const char* text;
    };
    // A full disk and an exhausted quota share one sentence, and errno 0 has a sentence of its
    // own. The EMLINK row takes its ending from the C library, so it depends on that library's
    // English wording. The kernel's text goes in brackets, and the brackets vanish when it is
    // empty.
    const Case cases[] = {
        {{Reason::NothingInProject}, "Impossible to export file a.stl: the project holds nothing to write."},
        {{Reason::NothingVisible},
         "Impossible to export file a.stl: there is no visible body to write, and hidden ones are left out."},
        {{Reason::OnlyMeshes},
         "Impossible to export file a.stl: meshes are not written to this format, and there is no body to write."},
        {{Reason::NotWritten, ENOSPC},
         "Impossible to export file a.stl: the file could not be written, there is no space left on the disk."},
        {{Reason::NotWritten, EDQUOT},
         "Impossible to export file a.stl: the file could not be written, there is no space left on the disk."},
        {{Reason::NotWritten, EFBIG},
         "Impossible to export file a.stl: the file could not be written, the file is larger than the disk allows."},
        {{Reason::NotWritten, EROFS},
         "Impossible to export file a.stl: the file could not be written, the disk is read-only."},
        {{Reason::NotWritten, EACCES},
         "Impossible to export file a.stl: the file could not be written, writing there is not permitted."},
        {{Reason::NotWritten, ENOENT},
         "Impossible to export file a.stl: the file could not be written, its folder does not exist."},
        {{Reason::NotWritten, EIO},
         "Impossible to export file a.stl: the file could not be written, the disk reported an error."},
        {{Reason::NotWritten, 0},
         "Impossible to export file a.stl: the file could not be written, the system gave no reason."},
        // The system's own words for the rest.
        {{Reason::NotWritten, EMLINK},
         "Impossible to export file a.stl: the file could not be written, Too many links."},
        {{Reason::KernelRefused, 0, "mk_err_unsupported"},
         "Impossible to export file a.stl: the modelling kernel could not write the model (mk_err_unsupported)."},
        {{Reason::KernelRefused}, "Impossible to export file a.stl: the modelling kernel could not write the model."},
    };
    for (auto const& c : cases) EXPECT_EQ(zp::exportRefusalMessage(c.refusal, "a.stl"), c.text);
    // A name that looks like a placeholder is the name.
    EXPECT_EQ(zp::exportRefusalMessage({Reason::KernelRefused, 0, "x"}, "{} 100%.step"),
              "Impossible to export file {} 100%.step: the modelling kernel could not write the model (x).");
}

}  // namespace
