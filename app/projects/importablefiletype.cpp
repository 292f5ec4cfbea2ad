/*
 * Sorts files into importable kinds by their suffix and tells whether a given path can be taken.
 * One extension list per kind serves both the panel filters and the recognition by name, so the
 * two cannot drift apart. importableFileType prints why a file is missing or unreadable, while
 * handedFileRefusal returns the reason; both leave the kind to importableKind.
 */
#include "app/projects/importablefiletype.h"

#include "app/projects/printline.h"
#include "bridge/localizedtext.h"
#include "engine/localization.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A kind left out here is never recognised by name, even with extensions of its own. No extension
// stands in two lists, so the order does not yet change a result.
constexpr std::array kKindsInOrder = {ImportableKind::Project, ImportableKind::Parasolid, ImportableKind::Stl,
                                      ImportableKind::Step};

}  // namespace

QStringList importableExtensions(ImportableKind kind) {
    switch (kind) {
    case ImportableKind::Project: return {QStringLiteral("mvl")};
    case ImportableKind::Parasolid:
        return {QStringLiteral("x_t"), QStringLiteral("x_b"), QStringLiteral("xmt_txt"), QStringLiteral("xmt_bin")};
    case ImportableKind::Stl: return {QStringLiteral("stl")};
    case ImportableKind::Step:
        return {QStringLiteral("stp"), QStringLiteral("step"), QStringLiteral("stpZ"), QStringLiteral("stpxZ")};
    }
    return {};
}

QString importableNameFilter(ImportableKind kind) {
    const char* description = "";
    switch (kind) {
    case ImportableKind::Project: description = Localization::textKey("Morvel Project"); break;
    case ImportableKind::Parasolid: description = Localization::textKey("Parasolid"); break;
    case ImportableKind::Stl: description = Localization::textKey("STL"); break;
    case ImportableKind::Step: description = Localization::textKey("STEP"); break;
    }
    QStringList patterns;
    for (auto const& extension : importableExtensions(kind)) patterns << QStringLiteral("*.") + extension;
    // Step, untranslated, gives "STEP (*.stp *.step *.stpZ *.stpxZ)".
    return QStringLiteral("%1 (%2)").arg(localizedText(description), patterns.join(QLatin1Char(' ')));
}

std::optional<ImportableKind> importableKind(QString const& fileName) {
    // Only what follows the last dot counts: "part.v2.X_T" gives "X_T" and matches x_t whatever
    // the case, "part.stl.zip" gives "zip" and matches nothing.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty()) return std::nullopt;
    for (ImportableKind kind : kKindsInOrder)
        for (auto const& extension : importableExtensions(kind))
            if (suffix.compare(extension, Qt::CaseInsensitive) == 0) return kind;
    return std::nullopt;
}

std::optional<ImportableKind> importableFileType(QString const& path) {
    const QFileInfo file(path);
    // isFile follows links, so a link to a regular file passes and a broken one ends here.
    if (!file.isFile()) {
        printLine(QStringLiteral("MorvelFileUtis .init error: The file \"%1\" couldn't be opened because there is no "
                                 "such file.")
                      .arg(file.fileName()));
        return std::nullopt;
    }
    if (!file.isReadable()) {
        printLine(QStringLiteral("MorvelFileUtis .init error: The file \"%1\" couldn't be opened because you don't "
                                 "have permission to view it.")
                      .arg(file.fileName()));
        return std::nullopt;
    }
    return importableKind(path);
}

std::optional<zp::ImportRefusal> handedFileRefusal(QString const& path) {
    using Reason = zp::ImportRefusal::Reason;
    // Follows a link, as the import would, without opening anything.
    const QFileInfo file(path);
    if (!file.exists()) return zp::ImportRefusal{Reason::NotFound};
    if (!file.isFile()) return zp::ImportRefusal{Reason::NotRegularFile};
    // Tested before the open below, so a file of another kind is refused by its name without being
    // touched.
    if (!importableKind(path)) return zp::ImportRefusal{Reason::NotImportable};
    // Opened to learn what the rights allow this process, which a look at the mode bits
    // does not tell; should it have become a pipe meanwhile, the open does not wait.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return zp::ImportRefusal{Reason::NotReadable, 0, std::generic_category().message(errno)};
    ::close(fd);
    // The descriptor was only a test and is not handed on; the answer describes the file at this
    // moment, and its contents were not read.
    return std::nullopt;
}
