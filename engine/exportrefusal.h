// Why an export wrote no file, said to the user in words they can act on; and what
// the open project holds for an export, so that one with nothing to write is refused
// before it starts.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zp {

struct ExportRefusal {
    enum class Reason {
        NothingInProject,  // no body or mesh the format writes
        NothingVisible,    // all there is to write is hidden, and hidden ones are left out
        OnlyMeshes,        // the format takes no meshes, and the project holds nothing else
        NotWritten,        // error: the system's reason (0: not known)
        KernelRefused,     // detail: the kernel's error
    };
    ExportRefusal(Reason why, int systemError = 0, std::string kernelError = {})
        : reason(why), error(systemError), detail(std::move(kernelError)) {}

    Reason reason;
    int error = 0;
    std::string detail;

    bool operator==(ExportRefusal const&) const = default;
};

// The bodies and meshes of the open project, all and visible ones.
struct ExportContents {
    int bodies = 0;
    int visibleBodies = 0;
    int meshes = 0;
    int visibleMeshes = 0;

    bool operator==(ExportContents const&) const = default;
};

// None when the format finds something to write in the contents.
std::optional<ExportRefusal> nothingToExport(ExportContents const& contents, bool onlyVisible, bool writesMeshes);

// "Impossible to export file NAME: REASON", in the user's language.
std::string exportRefusalMessage(ExportRefusal const& refusal, std::string const& fileName);

}  // namespace zp
