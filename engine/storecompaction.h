// Giving a project file back the pages its deleted and rewritten rows left free, so the
// file follows what it holds.
#pragma once

struct sqlite3;

namespace zp {

// Rewrites the file without its free pages once they are over a quarter of it. VACUUM
// runs in one transaction through the journal, so a crash halfway leaves the file as it
// was. False when it was needed and failed (the file is then unchanged).
bool compactWhenMostlyFree(sqlite3* connection);

}  // namespace zp
