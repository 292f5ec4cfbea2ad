#include "bridge/control/exportableproject.h"

#include "bridge/privatetemporaryfolder.h"

#include <QFile>

namespace {

struct FileType {
    const char* extension;
    const char* description;
};

FileType fileTypeOf(ExportableProject::Kind kind) {
    using K = ExportableProject::Kind;
    switch (kind) {
    case K::morvel: return {"mvl", "Morvel Project"};
    case K::step: return {"step", "STEP"};
    case K::parasolidText: return {"x_t", "Parasolid Text"};
    case K::parasolidBinary: return {"x_b", "Parasolid Binary"};
    case K::stl: return {"stl", "STL"};
    case K::threemf: return {"3mf", "3MF"};
    }
    return {"", ""};
}

}  // namespace

QString ExportableProject::contentType() const { return QString::fromLatin1(fileTypeOf(kind).extension); }

QString ExportableProject::nameFilter() const {
    const FileType type = fileTypeOf(kind);
    return QStringLiteral("%1 (*.%2)").arg(QLatin1String(type.description), QLatin1String(type.extension));
}

void ExportableProject::removeFile() const { removePrivateTemporaryFile(fileURL); }
