// Small value records the controller publishes for the window's flows: file
// errors, the selection's measurement, the long-operation overlay, the open
// project and a finished export.
#pragma once

#include "app/projects/project.h"

#include <QString>

#include <optional>

struct ErrorMessage {
    QString title;
    QString description;
    bool operator==(const ErrorMessage&) const = default;
};

struct GeometryInfo {
    QString info;
    std::optional<QString> icon;  // name of an icon image
    QString textToCopy;
    bool operator==(const GeometryInfo&) const = default;
};

struct LongOperationModal {
    QString title;
    std::optional<QString> progressMessage;
    bool operator==(const LongOperationModal&) const = default;
};

// A mesh file waiting for the import sheet.
struct ImportMesh {
    QString url;
    bool operator==(const ImportMesh&) const = default;
};


// A written export waiting for the save panel.
struct ExportableProject {
    enum class Kind { project, step, parasolidText, parasolidBinary, stlText, stlBinary, threeMF };
    Kind kind = Kind::project;
    QString defaultFileName;
    QString fileURL;
    bool operator==(const ExportableProject&) const = default;
};
