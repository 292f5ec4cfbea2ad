// Small JSON files beside the projects ("defaults.json", "property.json"): read whole,
// and written as compact text plus a line feed through a temporary file and a rename.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zp {

// The parsed file; throws when it is missing, not JSON or longer than mostBytes (read no
// further than that).
nlohmann::json readJsonFile(std::filesystem::path const& path, std::optional<std::uintmax_t> mostBytes = std::nullopt);

// Replaces the file in one step, so a reader sees the old text or the new one, never
// a part. False when anything failed; the old file is then left as it was.
bool writeJsonFileAtomically(std::filesystem::path const& path, nlohmann::json const& document);

}  // namespace zp
