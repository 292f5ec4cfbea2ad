/*
 * Counts open parentheses outside strings and comments in one pass over the file, stopping at the
 * first beyond the limit.
 */
#include "kernel/stepnesting.h"

#include <fstream>
#include <vector>

namespace stepnesting {

bool nestsDeeperThan(const std::string& path, int levels) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    enum class At { text, string, comment } at = At::text;
    int depth = 0;
    // Kept across reads, like the state and depth, so a comment mark split between two buffers is
    // still recognised.
    char previous = 0;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        // A short last read fails the stream, but its bytes are still scanned before the loop
        // ends.
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            const char c = buffer[size_t(i)];
            switch (at) {
            case At::text:
                if (c == '(') {
                    if (++depth > levels) return true;
                } else if (c == ')') {
                    // Going below zero on a stray closing parenthesis would hide later nesting.
                    if (depth > 0) --depth;
                } else if (c == '\'') {
                    at = At::string;
                } else if (c == '*' && previous == '/') {
                    at = At::comment;
                    // Forgets the star, or a slash right after it would close the comment just
                    // opened.
                    previous = 0;
                    continue;
                }
                break;
            case At::string:
                // A doubled quote inside a string is a quote; it closes and opens again.
                if (c == '\'') at = At::text;
                break;
            case At::comment:
                if (c == '/' && previous == '*') at = At::text;
                break;
            }
            previous = c;
        }
    }
    return false;
}

}  // namespace stepnesting
