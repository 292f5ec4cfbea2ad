// Why a file could not be imported, said to the user in words they can act on.
#pragma once

#include <optional>
#include <string>

namespace zp {

struct ImportRefusal {
    enum class Reason {
        EmptyOrCutShort,
        NotStep,
        Damaged,         // count: entities that could not be read (0: not counted)
        UnsoundBodies,   // count: bodies that fail the check
        NothingInside,   // no solid or surface
        OtherSystem,     // a transmit file another kernel wrote
        NotAProject,
        TooLarge,
        StoreNotWritable,  // no project can be made in the data folder
        NotImportable,     // a kind of file no import reads
        ThumbnailTooLarge,     // an archive's thumbnail is larger than the program writes one
        PropertyFileTooLarge,  // an archive's property file is larger than a project's name needs
        EmptyDatabase,         // an archive's database has no bytes
        NoProjectTables,       // an archive's database holds no table of a project's
        UnsafeEntryNames,  // an archive entry names a path, a folder or less than it holds
        TooManyEntries,    // count: the most entries an archive may hold
        NotTransmit,       // no transmit file at all: no header of one
        NestedTooDeep,     // count: the most levels a STEP entity may nest
        NotFound,
        NotRegularFile,    // a folder, device, pipe or socket
        NotReadable,       // cause: the system's reason
    };
    Reason reason;
    int count = 0;
    std::string cause{};

    bool operator==(ImportRefusal const&) const = default;
};

// What an archive import gives: the new project's folder, or why there is none.
struct ProjectImport {
    std::string folder;
    std::optional<ImportRefusal> refusal;
};

// "Impossible to import the file NAME: REASON", in the user's language.
std::string importRefusalMessage(ImportRefusal const& refusal, std::string const& fileName);

}  // namespace zp
