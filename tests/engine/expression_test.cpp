/*
 * Runs Expression::evaluate over one table of texts with known values and one of texts it must
 * refuse. Both tables sit in a helper that is run once in the default locale and once in a
 * comma-decimal one, so the two runs must agree.
 */
#include "engine/expression.h"

#include "tests/support/commadecimallocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

void expectExpressionTables() {
    // Without brackets sqrt takes the whole sum after it: "sqrt 9 + 16" is the root of 25, whereas
    // "sqrt(9) + 16" is 19.
    const struct {
        const char* text;
        double value;
    } good[] = {
        {"2+3*4", 14},      {"(2+3)*4", 20},   {"10-4-3", 3},        {"8/4/2", 1},           {"2*-3", -6},
        {"-2*3", -6},       {"--2", 2},        {"+-2", -2},          {"2--3", 5},            {"-(1+2)", -3},
        {"1e3", 1000},      {".5", 0.5},       {"0x10", 16},         {" 7 ", 7},             {"1.5", 1.5},
        {"2.5E-2", 0.025},  {"sqrt(16)", 4},   {"sqrt 9 + 16", 5},   {"sqrt(9) + 16", 19},   {"-sqrt(4)", -2},
        {"(sqrt 9 + 16)*2", 10},               {"10/4", 2.5},        {"\t3\n*\r2", 6},       {"-(-(2))", 2},
    };
    for (const auto& c : good) {
        const auto result = Expression::evaluate(c.text);
        ASSERT_TRUE(result.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*result, c.value) << c.text;
    }

    // A computed NaN or infinity still counts as a value, unlike a division by zero or the literal
    // 1e999, which are refused below.
    const auto nan = Expression::evaluate("sqrt(-1)");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
    const auto overflow = Expression::evaluate("1e300*1e300");
    ASSERT_TRUE(overflow.has_value());
    EXPECT_TRUE(std::isinf(*overflow));

    for (const char* text : {"", "   ", "()", "(1+2, 1+2)", "2(3)", "1.2.3", "1/0", "1/(2-2)", "1/-0", "sqrt",
                             "sqrt()", "SQRT(4)", "abs(2)", "2e", "-", "2+", "2,5", "2^3", "5%", "(1+2", "1+2)", ".",
                             "2 sqrt 4", "1e999", "1 \xC2\xB0", "_1"}) {
        EXPECT_FALSE(Expression::evaluate(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace

TEST(Expression, EvaluatesTheOperatorAndFunctionTables) { expectExpressionTables(); }

// Numbers keep "." as the decimal point whatever locale the user interface set.
TEST(Expression, IgnoresACommaDecimalLocale) {
    zp::test::CommaDecimalLocale locale;
    ZP_REQUIRE_COMMA_LOCALE(locale);
    // Without this the second run could silently repeat the first.
    ASSERT_EQ(std::stod("1.5"), 1.0) << "the locale should make the C library stop at the point";
    expectExpressionTables();
}
