// A written export waiting for the save panel: which format, the name the panel
// proposes and the temporary file that holds the bytes. The save flow owns the
// file once the value is published and removes it however the panel ends.
#pragma once

#include "bridge/privatetemporaryfolder.h"

#include <QString>

struct ExportableProject {
    enum class Kind { morvel, step, parasolidText, parasolidBinary, stl, threemf };
    Kind kind = Kind::morvel;
    QString defaultFileName;
    QString fileURL;  // a local path
    // The private folder of the file, held while any copy of the value lives: a start
    // meanwhile, in another session, leaves it alone.
    PrivateTemporaryFolder folder = nullptr;
    bool operator==(const ExportableProject& other) const {
        return kind == other.kind && defaultFileName == other.defaultFileName && fileURL == other.fileURL;
    }

    // The one file type the save panel offers, named by its extension ("mvl" for
    // the project archive), and the panel's filter for it.
    QString contentType() const;
    QString nameFilter() const;
    // Deletes the temporary file and its private folder; a file already gone is no
    // error and nothing is said.
    void removeFile() const;
};
