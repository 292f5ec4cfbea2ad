// Evaluates the small arithmetic expressions typed into value fields
// (10/4, (1+2)*3, sqrt(2)*50): numbers, + - * /, unary signs, parentheses, sqrt.
#pragma once

#include <optional>
#include <string>

class Expression {
public:
    // The value, or nothing when the text is not a valid expression. Never throws.
    // Numbers always use "." as the decimal point, whatever the process locale.
    static std::optional<double> evaluate(std::string const& text);
};
