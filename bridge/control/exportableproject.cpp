/*
 * Maps each export format to an extension and an English description in one switch, from which the
 * save panel's type and filter are both made, and deletes the temporary file.
 */
#include "bridge/control/exportableproject.h"

#include "bridge/localizedtext.h"
#include "engine/localization.h"

#include <QFile>

namespace {

using Localization::textKey;

struct FileType {
    const char* extension;
    const char* description;
};

FileType fileTypeOf(ExportableProject::Kind kind) {
    using K = ExportableProject::Kind;
    switch (kind) {
    case K::morvel: return {"mvl", textKey("Morvel Project")};
    case K::step: return {"step", textKey("STEP")};
    case K::parasolidText: return {"x_t", textKey("Parasolid Text")};
    case K::parasolidBinary: return {"x_b", textKey("Parasolid Binary")};
    case K::stl: return {"stl", textKey("STL")};
    case K::threemf: return {"3mf", textKey("3MF")};
    }
    return {"", ""};
}

}  // namespace

QString ExportableProject::contentType() const { return QString::fromLatin1(fileTypeOf(kind).extension); }

QString ExportableProject::nameFilter() const {
    const FileType type = fileTypeOf(kind);
    // Both values go in through one arg call, so a percent sign in a translated description is not
    // taken for a placeholder.
    return QStringLiteral("%1 (*.%2)").arg(localizedText(type.description), QLatin1String(type.extension));
}

void ExportableProject::removeFile() const {
    if (!fileURL.isEmpty()) QFile::remove(fileURL);
}
