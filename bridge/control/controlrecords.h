// Small value records the controller publishes for the window's flows: file
// errors, the selection's measurement, the long-operation overlay, the open
// project and a finished export.
#pragma once

#include "app/projects/project.h"
#include "bridge/control/exportableproject.h"

#include <QString>

#include <functional>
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

// A mesh file waiting for the import sheet. finished runs once the sheet is gone
// and the file is no longer read (a dropped copy may then be removed).
struct ImportMesh {
    QString url;  // a local path
    std::function<void()> finished;
    bool operator==(const ImportMesh& other) const { return url == other.url; }
};
