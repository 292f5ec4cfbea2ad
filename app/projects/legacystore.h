// Earlier versions kept the project store in the user's own Documents folder: the
// folder "documents" with a folder per project, and "defaults.json" and
// "appfeed.json" beside it. The store now lives in the program's data folder; on
// the first start the old one moves there whole, once.
#pragma once

#include <QString>

#include <optional>

struct StoreMove {
    QString from;  // the old "documents" folder
    QString to;    // the new one
};

// Moves legacyRoot/"documents" to root/"documents" with one rename (so it is all or
// nothing, and never a copy), when it holds at least one project and nothing is in
// the way: no root/"documents", or an empty one. "defaults.json" and "appfeed.json"
// follow when root has none of its own. The move, when it happened.
std::optional<StoreMove> moveLegacyProjectStore(QString const& legacyRoot, QString const& root);

// What the user is told, once, after the move.
QString storeMoveNote(StoreMove const& move);
