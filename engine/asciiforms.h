// Typed numbers in the forms other keyboards give them: the full-width digits, signs,
// letters and separators of East Asian input, the typographic minus and the spaces
// that do not break, read as their ASCII forms.
#pragma once

#include <string>
#include <string_view>

namespace zp {

// The UTF-8 text with each such character replaced by its ASCII form; text that is not
// valid UTF-8 comes back unchanged.
std::string withAsciiForms(std::string_view text);

}  // namespace zp
