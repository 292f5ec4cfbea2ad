// A name read from outside the program (a project's property file, an archive's), as it
// may be shown and put in a file name: without the characters that draw as boxes or
// reorder the text around them.
#pragma once

#include <string>
#include <string_view>

namespace zp {

// The UTF-8 name without C0 and C1 controls, DEL, line and paragraph separators and
// bidirectional controls (marks, embeddings, overrides, isolates). Bytes that are no
// UTF-8 stay as they are, for the reader that decodes them to replace.
std::string readableName(std::string_view name);

}  // namespace zp
