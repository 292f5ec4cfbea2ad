// The schema version of a project database and the rewrite that brings an older
// file up to it: sketch curves gain "isconstruction": false.
#pragma once

struct sqlite3;

namespace zp {

constexpr int kCurrentStoreVersion = 20250320;

// Rewrites the sketch rows of an older file and stamps it. 0 when done or when a row
// stopped it (then unstamped, so the next open tries again).
int migrateDBTo20250320(sqlite3* connection);

}  // namespace zp
