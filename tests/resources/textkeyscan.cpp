/*
 * Collects lookup keys by reading C++ sources as plain text, without a parser. Each .cpp or .h
 * file under the folders is read whole, its comments are blanked, and the lookup names are
 * searched in what is left. From the parenthesis after a name the literals are gathered up to the
 * matching one, and each is filed in the caller's map with its file and line. Blanking has to come
 * first and must keep the newlines, or commented calls would count and lines would shift.
 */
#include "tests/resources/textkeyscan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

namespace zp::test {

namespace {

// The cast matters for UTF-8 bytes above 127, which may be negative as char and are then undefined
// for isalnum.
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source with comments blanked and newlines kept, so lines still count.
std::string withoutComments(std::string const& source) {
    std::string out = source;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '"' || c == '\'') {
            // Quoted text is stepped over, so the slashes in "a//b" start no comment; a backslash
            // takes the next character with it, so \" does not end the literal.
            for (++i; i < out.size() && out[i] != c; ++i)
                if (out[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            const size_t end = out.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
            // The loop's own ++i follows. Without this step back, a quote right after the comment
            // would be missed.
            --i;
        }
    }
    return out;
}

// The literal's text starting at the opening quote; `at` moves past the closing one.
std::string readLiteral(std::string const& text, size_t& at) {
    std::string value;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] != '\\') {
            value += text[at];
            continue;
        }
        const char escaped = text[++at];
        switch (escaped) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        default: value += escaped;
        }
    }
    ++at;
    return value;
}

// The literals between the parentheses opening at `open`, adjacent ones joined.
std::vector<std::string> literalsOfCall(std::string const& text, size_t open) {
    std::vector<std::string> literals;
    std::optional<std::string> pending;
    // The parenthesis at `open` brings the depth to 1, so an inner call such as isFillet() goes to
    // 2 and back without ending the scan.
    int depth = 0;
    for (size_t at = open; at < text.size();) {
        const char c = text[at];
        if (c == '"') {
            std::string part = readLiteral(text, at);
            pending = pending ? *pending + part : part;
            continue;
        }
        if (c == '\'') {
            // Character literals are skipped so that ')' or '"' in single quotes neither closes
            // the call nor opens a string.
            for (++at; at < text.size() && text[at] != '\''; ++at)
                if (text[at] == '\\') ++at;
            ++at;
            continue;
        }
        // A literal's prefix (u8, u, L) or blanks keep the literal open for joining.
        const bool prefix = (c == 'u' || c == '8' || c == 'L') && at + 1 < text.size() &&
                            (text[at + 1] == '"' || text[at + 1] == '8');
        // Any other character ends the literal: ("a" "b", "c") gives "ab" at the comma and "c" at
        // the closing parenthesis.
        if (!std::isspace(static_cast<unsigned char>(c)) && !prefix && pending) {
            literals.push_back(*pending);
            pending.reset();
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) break;
        ++at;
    }
    // Reached with a literal still open only when the text ends before the call is closed.
    if (pending) literals.push_back(*pending);
    return literals;
}

}  // namespace

void scanTextKeys(std::string const& source, std::string const& place, KeyPlaces& keys) {
    const std::string text = withoutComments(source);
    for (std::string const& name : kLookupNames) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + name.size())) {
            // Whole names only: this drops "notalocalized", and the check after the name keeps
            // "localized" from matching inside "localizedText".
            if (at > 0 && isIdentifierChar(text[at - 1])) continue;
            size_t open = at + name.size();
            if (open < text.size() && isIdentifierChar(text[open])) continue;
            while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
            if (open >= text.size() || text[open] != '(') continue;
            const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
            for (std::string const& key : literalsOfCall(text, open))
                keys[key].push_back(place + ":" + std::to_string(line));
        }
    }
}

KeyPlaces scanTextKeys(std::vector<std::filesystem::path> const& folders) {
    KeyPlaces keys;
    for (auto const& folder : folders) {
        for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            // Relative to the folder's parent, so the place keeps the folder's name, as in
            // "app/commands/menutexts.h".
            scanTextKeys(source, entry.path().lexically_relative(folder.parent_path()).string(), keys);
        }
    }
    return keys;
}

}  // namespace zp::test
