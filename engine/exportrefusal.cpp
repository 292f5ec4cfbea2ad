/*
 * Decides whether an export has anything to write and turns a refused export into the text shown
 * to the user. The check works on counts alone and yields no value when the export may go ahead. A
 * refusal carries a reason, plus an error number or kernel detail that the message code reads only
 * for the reasons that use them.
 */
#include "engine/exportrefusal.h"

#include "engine/localization.h"

#include <cerrno>
#include <cstring>

namespace zp {

std::optional<ExportRefusal> nothingToExport(ExportContents const& contents, bool onlyVisible, bool writesMeshes) {
    using Reason = ExportRefusal::Reason;
    const int written = contents.bodies + (writesMeshes ? contents.meshes : 0);
    const int visible = contents.visibleBodies + (writesMeshes ? contents.visibleMeshes : 0);
    if (onlyVisible ? visible > 0 : written > 0) return std::nullopt;
    // Reached with something writable only when onlyVisible is set, so hidden content is the
    // cause. With 0 bodies and 2 hidden meshes, a format that writes meshes gives written = 2 and
    // ends here; one that does not gives written = 0 and falls to OnlyMeshes below.
    if (written > 0) return ExportRefusal{Reason::NothingVisible};
    if (!writesMeshes && contents.meshes > 0) return ExportRefusal{Reason::OnlyMeshes};
    return ExportRefusal{Reason::NothingInProject};
}

namespace {

// The reasons of a failed write the user meets, in their language; the system's own
// words (in English) for the others.
std::string systemReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Localization::localized("there is no space left on the disk");
    case EFBIG: return Localization::localized("the file is larger than the disk allows");
    case EROFS: return Localization::localized("the disk is read-only");
    case EACCES:
    case EPERM: return Localization::localized("writing there is not permitted");
    case ENOENT:
    case ENOTDIR: return Localization::localized("its folder does not exist");
    case EIO: return Localization::localized("the disk reported an error");
    case 0: return Localization::localized("the system gave no reason");
    }
    // Error 0 has its own case above, since strerror would describe it as success.
    return std::strerror(error);
}

// Fills the "{}" places in order.
std::string filled(std::string text, std::initializer_list<std::string> values) {
    std::size_t from = 0;
    for (std::string const& value : values) {
        const auto at = text.find("{}", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        // The search resumes after the inserted value, so a file named "a{}.stl" keeps its braces
        // and the next value still lands in the template's own place.
        from = at + value.size();
    }
    return text;
}

}  // namespace

std::string exportRefusalMessage(ExportRefusal const& refusal, std::string const& fileName) {
    using Reason = ExportRefusal::Reason;
    std::string reason;
    switch (refusal.reason) {
    case Reason::NothingInProject:
        reason = filled(Localization::localized("{}: the project holds nothing to write."), {fileName});
        break;
    case Reason::NothingVisible:
        reason = filled(Localization::localized("{}: there is no visible body to write, and hidden ones are left out."),
                        {fileName});
        break;
    case Reason::OnlyMeshes:
        reason =
            filled(Localization::localized("{}: meshes are not written to this format, and there is no body to write."),
                   {fileName});
        break;
    case Reason::NotWritten:
        reason = filled(Localization::localized("{}: the file could not be written, {}."),
                        {fileName, systemReason(refusal.error)});
        break;
    case Reason::KernelRefused:
        reason =
            refusal.detail.empty()
                ? filled(Localization::localized("{}: the modelling kernel could not write the model."), {fileName})
                : filled(Localization::localized("{}: the modelling kernel could not write the model ({})."),
                         {fileName, refusal.detail});
        break;
    }
    // Each reason begins with the file name, which completes this prefix; its trailing space
    // separates the two.
    return Localization::localized("Impossible to export file ") + reason;
}

}  // namespace zp
