// Shunting-yard conversion to postfix order, then a stack evaluation. Failures are
// raised as exceptions inside and turned into "no value" at the one entry point.
#include "engine/expression.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// One lexical unit of the text. value counts only for Number and name only for Function. Signs are
// split into binary and unary kinds because they differ in binding and in the operands they take.
struct Token {
    enum class Kind { Number, Plus, Minus, Times, Divide, UnaryMinus, UnaryPlus, LeftParen, RightParen, Function };
    Kind kind;
    double value = 0;
    std::string name;

    Token(Kind k, double v = 0, std::string n = {}) : kind(k), value(v), name(std::move(n)) {}

    bool isOperator() const {
        return kind == Kind::Plus || kind == Kind::Minus || kind == Kind::Times || kind == Kind::Divide ||
               kind == Kind::UnaryMinus || kind == Kind::UnaryPlus;
    }
    bool isUnary() const { return kind == Kind::UnaryMinus || kind == Kind::UnaryPlus; }
    // Higher binds tighter. Unary signs stand above * and /, so -2*3 is read as (-2)*3. The
    // default serves binary + and -, since toPostfix asks only about operators.
    int precedence() const {
        switch (kind) {
        case Kind::UnaryMinus:
        case Kind::UnaryPlus: return 3;
        case Kind::Times:
        case Kind::Divide: return 2;
        default: return 1;
        }
    }
};

using Kind = Token::Kind;

// Plain ASCII tests: the <cctype> ones follow the process locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The longest prefix that forms a decimal or hexadecimal ("0x10") floating number,
// read with "." as the decimal point in every locale; returns the characters used.
std::size_t parseNumber(std::string_view text, double& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars does not accept the 0x prefix, so it is skipped by hand and counted back in by
    // measuring from first: 0x10 gives 16 and 4 characters used. When no hexadecimal digit
    // follows, as in 0xg, the decimal parse below reads just the 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        auto [end, ec] = std::from_chars(first + 2, last, value, std::chars_format::hex);
        if (ec == std::errc()) return std::size_t(end - first);
        if (ec == std::errc::result_out_of_range) throw std::out_of_range("number out of range");
    }
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) throw std::invalid_argument("not a number");
    if (ec == std::errc::result_out_of_range) throw std::out_of_range("number out of range");
    return std::size_t(end - first);
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    // A sign is unary where an operand is due. In 2*-3 the minus follows an operator and is unary;
    // in 2-3 it follows a number and is binary.
    auto unaryAllowed = [&] {
        if (tokens.empty()) return true;
        const Token& t = tokens.back();
        return t.isOperator() || t.kind == Kind::LeftParen || t.kind == Kind::Function;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isBlank(c)) {
            ++i;
        } else if (isDigit(c) || c == '.') {
            Token t{Kind::Number};
            // A successful parse uses at least one character, so the loop moves on; a lone point
            // throws instead.
            i += parseNumber(text.substr(i), t.value);
            tokens.push_back(t);
        } else if (isLetter(c)) {
            std::size_t end = i;
            while (end < text.size() && isLetter(text[end])) ++end;
            tokens.push_back({Kind::Function, 0, std::string(text.substr(i, end - i))});
            i = end;
        } else if (c == '(') {
            tokens.push_back({Kind::LeftParen});
            ++i;
        } else if (c == ')') {
            tokens.push_back({Kind::RightParen});
            ++i;
        } else if (c == '+' || c == '-') {
            const bool unary = unaryAllowed();
            tokens.push_back({c == '+' ? (unary ? Kind::UnaryPlus : Kind::Plus) : (unary ? Kind::UnaryMinus : Kind::Minus)});
            ++i;
        } else if (c == '*' || c == '/') {
            tokens.push_back({c == '*' ? Kind::Times : Kind::Divide});
            ++i;
        } else {
            throw std::runtime_error(std::string("Invalid character: ") + c);
        }
    }
    return tokens;
}

// Moves operators behind their operands, so that evaluation needs neither precedence nor
// parentheses: (1+2)*3 comes out as 1 2 + 3 *. stack holds the operators, functions and open
// parentheses still waiting. Only parentheses are checked here; missing or surplus operands are
// found by evaluatePostfix.
std::vector<Token> toPostfix(std::vector<Token> const& tokens) {
    std::vector<Token> output;
    std::vector<Token> stack;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Kind::Number: output.push_back(t); break;
        case Kind::Function:
        case Kind::LeftParen: stack.push_back(t); break;
        case Kind::RightParen:
            while (!stack.empty() && stack.back().kind != Kind::LeftParen) {
                output.push_back(stack.back());
                stack.pop_back();
            }
            if (stack.empty()) throw std::runtime_error("Mismatched parentheses");
            stack.pop_back();
            // A function directly below the parenthesis takes the group just closed as its
            // argument, so sqrt(2)*50 becomes 2 sqrt 50 *.
            if (!stack.empty() && stack.back().kind == Kind::Function) {
                output.push_back(stack.back());
                stack.pop_back();
            }
            break;
        default:  // an operator
            // A binary operator first releases waiting ones of equal or higher precedence, which
            // groups from the left: 10-4-3 becomes 10 4 - 3 - and gives 3, not 9. A unary sign
            // yields only to a higher precedence, and there is none, so in --2 both signs wait for
            // the operand.
            while (!stack.empty() && stack.back().isOperator() &&
                   (t.isUnary() ? stack.back().precedence() > t.precedence()
                                : stack.back().precedence() >= t.precedence())) {
                output.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(t);
            break;
        }
    }
    while (!stack.empty()) {
        if (stack.back().kind == Kind::LeftParen) throw std::runtime_error("Mismatched parentheses");
        output.push_back(stack.back());
        stack.pop_back();
    }
    return output;
}

// Numbers are pushed, and an operator replaces its operands with its result. pop does not test for
// an empty stack, and reading one would be undefined behaviour rather than an exception that
// evaluate could catch, so the count is checked before popping.
double evaluatePostfix(std::vector<Token> const& postfix) {
    std::vector<double> values;
    auto pop = [&] {
        const double v = values.back();
        values.pop_back();
        return v;
    };
    for (const Token& t : postfix) {
        switch (t.kind) {
        case Kind::Number: values.push_back(t.value); break;
        case Kind::Function:
            if (values.empty()) throw std::runtime_error("Function argument missing");
            if (t.name != "sqrt") throw std::runtime_error("Unknown function: " + t.name);
            values.push_back(std::sqrt(pop()));
            break;
        case Kind::UnaryMinus:
        case Kind::UnaryPlus:
            if (values.empty()) throw std::runtime_error("Invalid expression: unary operator missing operand");
            if (t.kind == Kind::UnaryMinus) values.push_back(-pop());
            break;
        default: {
            if (values.size() < 2) throw std::runtime_error("Invalid expression: not enough operands");
            // The right operand was pushed last and comes off first: 10 4 / must give 2.5, not
            // 0.4.
            const double right = pop();
            const double left = pop();
            if (t.kind == Kind::Plus) values.push_back(left + right);
            else if (t.kind == Kind::Minus) values.push_back(left - right);
            else if (t.kind == Kind::Times) values.push_back(left * right);
            else {
                // Floating-point division would yield an infinity or NaN here instead of an error.
                // -0.0 compares equal to 0.0 and is refused too.
                if (right == 0.0) throw std::runtime_error("Division by zero");
                values.push_back(left / right);
            }
            break;
        }
        }
    }
    // Blank text and () leave no value, and 2 3 leaves two, so they are refused here.
    if (values.size() != 1) throw std::runtime_error("Invalid expression: stack not reduced to single value");
    return values.back();
}

}  // namespace

std::optional<double> Expression::evaluate(std::string const& text) {
    try {
        return evaluatePostfix(toPostfix(tokenize(text)));
    } catch (...) {
        // Running out of memory ends here as well, so the caller cannot tell the causes apart.
        return std::nullopt;
    }
}
