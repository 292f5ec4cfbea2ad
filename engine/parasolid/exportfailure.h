// What the exports answer when they write nothing, and why, shared by the writers of
// every format.
#pragma once

#include "engine/exportrefusal.h"

namespace zp::parasolid {

// The bodies and meshes of the open document, all and visible ones.
ExportContents collectExportContents();

// Stores why (when asked) and answers the failure code 1.
inline int refuseExport(ExportRefusal* refusal, ExportRefusal why) {
    if (refusal) *refusal = std::move(why);
    return 1;
}

// A write the system refused, with its reason (errno, read at once after the failed call).
inline ExportRefusal notWritten(int systemError) { return {ExportRefusal::Reason::NotWritten, systemError, {}}; }

// The kernel's last failure: a file it could not write is the system's reason, given by
// the caller right after the call; anything else is the kernel's own (its error's name,
// empty when it recorded none).
ExportRefusal kernelExportRefusal(int systemError);

}  // namespace zp::parasolid
