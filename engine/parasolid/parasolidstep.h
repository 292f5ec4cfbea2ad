// STEP files through the kernel's translator: export of the document's bodies in
// AP242 with names and colours, and import with assemblies flattened into bodies
// placed where the assembly puts them.
#pragma once

#include "engine/exportrefusal.h"
#include "engine/importrefusal.h"
#include "engine/parasolid/exportoptions.h"

#include <string>

namespace zp::parasolidstep {

// 0 written; 1 failed (nothing to write, the translator refused, or the target could
// not be written), leaving no file, and why in `refusal`.
int exportFile(std::string const& path, ExportOptions::Step const& options, ExportRefusal* refusal = nullptr);
// 0 imported; 1 when the file could not be read, adding nothing, and why in `refusal`.
// A file with entities the translator could not read, or with a body that fails the
// kernel's check, is refused whole.
int importFile(std::string const& path, ImportRefusal* refusal = nullptr);

}  // namespace zp::parasolidstep
