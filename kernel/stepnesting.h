// How deep the parentheses of a STEP file's entities nest, found by a scan of the
// exchange structure that passes over strings and comments. OCCT's reader recurses
// once for every level, so a file nested deeper than any model is refused before it
// reaches the reader, on any thread's stack.
#pragma once

#include <string>

namespace stepnesting {

// Far beyond the few levels real entities use (lists of lists of points), and far
// below what the reader's recursion takes from a thread's stack.
constexpr int kDeepest = 1000;

// Whether some entity nests more than `levels` parentheses deep; false for a file that
// cannot be read (the reader says what is wrong with it).
bool nestsDeeperThan(const std::string& path, int levels);

}  // namespace stepnesting
