// The words of a refused import: the file's name and the reason, the count in the right number.
#include "engine/importrefusal.h"

#include <gtest/gtest.h>

namespace {

using zp::ImportRefusal;
using Reason = ImportRefusal::Reason;

// Each case pairs a refusal with the exact sentence expected, so a changed word, comma or full
// stop in the message fails here and the wording has to be changed in both places.
TEST(ImportRefusalMessage, NamesTheFileAndTheReasonWithItsCount) {
    struct Case {
        // Built from the reason, then a number, then a detail text; cases that need neither leave
        // them out. The number is a count of faults for Damaged and UnsoundBodies, but the limit
        // that was passed for TooManyEntries (4096) and NestedTooDeep (1000). The detail ends up
        // in brackets, as "Permission denied" does for NotReadable.
        ImportRefusal refusal;
        const char* file;
        // A count of 1 changes noun and verb together: "1 body in it is not sound" against "5
        // bodies in it are not sound". A Damaged count of 0 drops the clause, leaving "it is
        // damaged."
        const char* text;
    };
    // File names are untrusted text. Percent signs and braces come through as typed, so the name
    // must not be used as a format string. Control characters are dropped: the name starting with
    // an escape byte keeps its printable "[2J", and the three bytes e2 80 ae, the right-to-left
    // override U+202E, vanish from between "invoice" and "lvm".
    const Case cases[] = {
        {{Reason::Damaged, 2}, "rods.step", "Impossible to import the file rods.step: it is damaged, 2 entities could not be read."},
        {{Reason::Damaged, 1}, "rods.step", "Impossible to import the file rods.step: it is damaged, 1 entity could not be read."},
        {{Reason::Damaged, 0}, "rods.step", "Impossible to import the file rods.step: it is damaged."},
        {{Reason::UnsoundBodies, 5}, "a.stp", "Impossible to import the file a.stp: it is damaged, 5 bodies in it are not sound."},
        {{Reason::UnsoundBodies, 1}, "a.stp", "Impossible to import the file a.stp: it is damaged, 1 body in it is not sound."},
        {{Reason::EmptyOrCutShort}, "cut.mvl", "Impossible to import the file cut.mvl: it is empty or cut short."},
        {{Reason::NotStep}, "x.step", "Impossible to import the file x.step: it is not a STEP file."},
        {{Reason::NothingInside}, "x.step", "Impossible to import the file x.step: there is no solid or surface in it."},
        {{Reason::OtherSystem}, "gear.x_b",
         "Impossible to import the file gear.x_b: it was written by another system. Bring the model in as a STEP file."},
        {{Reason::NotAProject}, "photos.mvl", "Impossible to import the file photos.mvl: it is not a Morvel project."},
        {{Reason::TooLarge}, "big.mvl", "Impossible to import the file big.mvl: it is too large for the free disk space."},
        {{Reason::StoreNotWritable}, "rods.step", "Impossible to import the file rods.step: Morvel's data folder cannot be written."},
        {{Reason::ThumbnailTooLarge}, "a.mvl", "Impossible to import the file a.mvl: its thumbnail is larger than a project's can be."},
        {{Reason::PropertyFileTooLarge}, "a.mvl",
         "Impossible to import the file a.mvl: the file holding its project name is larger than a project's can be."},
        {{Reason::EmptyDatabase}, "a.mvl", "Impossible to import the file a.mvl: it is damaged, its database is empty."},
        {{Reason::NoProjectTables}, "a.mvl",
         "Impossible to import the file a.mvl: it is damaged, its database holds no project tables."},
        {{Reason::UnsafeEntryNames}, "up.mvl",
         "Impossible to import the file up.mvl: the names of its entries are not safe to unpack."},
        {{Reason::TooManyEntries, 4096}, "many.mvl", "Impossible to import the file many.mvl: it holds more than 4096 entries."},
        {{Reason::NotTransmit}, "junk.x_t", "Impossible to import the file junk.x_t: it is not a transmit file."},
        {{Reason::NestedTooDeep, 1000}, "deep.step",
         "Impossible to import the file deep.step: its entities nest deeper than 1000 levels."},
        {{Reason::NotFound}, "gone.stl", "Impossible to import the file gone.stl: it was not found."},
        {{Reason::NotRegularFile}, "fifo.stl", "Impossible to import the file fifo.stl: it is not a regular file."},
        {{Reason::NotReadable, 0, "Permission denied"}, "100%s locked.stl",
         "Impossible to import the file 100%s locked.stl: it cannot be read (Permission denied)."},
        {{Reason::NotAProject}, "\x1b[2Jinvoice\xe2\x80\xaelvm.mvl",
         "Impossible to import the file [2Jinvoicelvm.mvl: it is not a Morvel project."},
        // A name that looks like a placeholder is the name.
        {{Reason::Damaged, 3}, "100%d {}.step",
         "Impossible to import the file 100%d {}.step: it is damaged, 3 entities could not be read."},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the file name
    // tells which one failed.
    for (auto const& c : cases) EXPECT_EQ(zp::importRefusalMessage(c.refusal, c.file), c.text) << c.file;
}

}  // namespace
