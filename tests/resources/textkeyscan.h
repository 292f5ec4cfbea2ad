// Finds the English keys the sources hand to the text table: every string literal
// inside the parentheses of a lookup call (adjacent literals joined, as the
// compiler joins them), comments skipped.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zp::test {

// Where a key was found, "file:line", for the failure messages.
using KeyPlaces = std::map<std::string, std::vector<std::string>>;

// The names whose call arguments are keys: the engine's lookup, the interface's
// adapters over it, and the marker of keys kept in tables and looked up later.
inline const std::vector<std::string> kLookupNames = {"localized", "translated", "messageForKey", "localizedText",
                                                      "textKey"};

// Keys in one source text; place names the text in the results.
void scanTextKeys(std::string const& source, std::string const& place, KeyPlaces& keys);

// Keys in every .cpp and .h file under the folders.
KeyPlaces scanTextKeys(std::vector<std::filesystem::path> const& folders);

}  // namespace zp::test
