/*
 * Classifies a file by its name alone, without opening it, so the content may still turn out to be
 * something else.
 */
#include "app/shell/importablefile.h"

#include <QFileInfo>

std::optional<ImportableKind> importableKind(QString const& fileName) {
    // Only the part after the last dot counts, in lower case: "Part.STL" matches, "part.stp.zip"
    // does not.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const char* s : {"x_t", "x_b", "xmt_txt", "xmt_bin"})
        if (suffix == QLatin1String(s)) return ImportableKind::Parasolid;
    if (suffix == QLatin1String("stl")) return ImportableKind::Stl;
    for (const char* s : {"stp", "step", "stpz", "stpxz"})
        if (suffix == QLatin1String(s)) return ImportableKind::Step;
    if (suffix == QLatin1String("mvl")) return ImportableKind::Project;
    return std::nullopt;
}
