// The project's "property.json": {"name": <text>}. Reading never fails: what
// cannot be read or decoded prints one line and names the project "Untitled".
#pragma once

#include <QByteArray>
#include <QString>

struct DocumentProperty {
    QString name;

    static DocumentProperty read(QString const& path);
    // The compact object with the one key "name".
    QByteArray encode() const;
};
