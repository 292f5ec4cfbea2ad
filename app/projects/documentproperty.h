// The project's "property.json": {"name": <text>}. Reading never fails: what
// cannot be read or decoded, or is longer than a property file may be, prints one
// line and names the project "Untitled". A name longer than a project's is cut,
// read or written.
#pragma once

#include <QByteArray>
#include <QString>

struct DocumentProperty {
    QString name;

    static DocumentProperty read(QString const& path);
    // The compact object with the one key "name".
    QByteArray encode() const;
};
