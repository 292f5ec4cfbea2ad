// Whole transmit files in the kernel's own format, text (".x_t", ".xmt_txt") or
// binary (".x_b", ".xmt_bin"), chosen by the path's extension.
#pragma once

#include "engine/exportrefusal.h"
#include "engine/importrefusal.h"
#include "engine/parasolid/exportoptions.h"

#include <optional>
#include <string>

namespace zp::parasolid {

// The kernel format token for the path's extension, compared in lower case.
std::optional<int> transmitFormatOfPath(std::string const& path);

// 0 imported; 1 refused extension (nothing read); else the kernel's error code, with
// why the file gave nothing in `refusal`: only the kernel's own transmit files are read.
int importParasolidFile(std::string const& path, ImportRefusal* refusal = nullptr);
// False when the file was written; true when there is nothing to write, the extension is
// refused or the kernel failed, and why in `refusal`.
bool exportParasolidFile(std::string const& path, ExportOptions::Parasolid const& options,
                         ExportRefusal* refusal = nullptr);

}  // namespace zp::parasolid
