/*
 * Checks the text that platform::formatArgs builds from a pattern and a list of arguments. Five of
 * the tests are tables of pattern, arguments and exact expected text, handed to runTable, which
 * formats the rows in turn and compares whole strings. The other two call the library directly,
 * for the toText and format helpers and for the limits on width and precision. Rows share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Log.h"

using platform::FormatArg;
using platform::Quat;
using platform::Vec2;
using platform::Vec3;

namespace {

// One table row. The expected text is the whole output, so stray spaces, signs or braces also make
// the row fail.
struct Case {
    const char* pattern;
    std::vector<FormatArg> args;
    std::string expected;
};

// Uses EXPECT rather than ASSERT, so a failing row does not hide the ones after it. The failure is
// reported at the line inside this helper, which is the same for every row; the added pattern
// tells which row it was.
void runTable(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(platform::formatArgs(c.pattern, c.args.data(), c.args.size()), c.expected)
            << "pattern: " << c.pattern;
    }
}

}  // namespace

// Doubled braces are read from the left: in "{{{0}}}" the first pair gives "{", then {0} gives 5,
// and the last pair gives "}". Anything that does not parse as a placeholder, or whose index has
// no argument, is copied through unchanged instead of raising an error.
TEST(Format, Placeholders) {
    const std::string owned = "owned";
    runTable({
        {"CheckpointManager: Registered checkpoint {0} at {1}",
         {3, Vec3(1, 2, 3)},
         "CheckpointManager: Registered checkpoint 3 at (1.00, 2.00, 3.00)"},
        {"{1} {0} {1}", {"a", "b"}, "b a b"},
        {"{0}{0}", {7}, "77"},
        {"{10}", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"}, "ten"},
        {"{0} {1} {2}", {std::string_view("view"), owned, "lit"}, "view owned lit"},
        // Braces.
        {"{{0}}", {5}, "{0}"},
        {"{{{0}}}", {5}, "{5}"},
        {"a } b", {}, "a } b"},
        // Not placeholders, or no argument: kept as written.
        {"{2} of {0}", {1, 2}, "{2} of 1"},
        {"{0:F1} and {1}", {}, "{0:F1} and {1}"},
        {"{x} {-1} { 0} {}", {9}, "{x} {-1} { 0} {}"},
        {"unclosed {0", {9}, "unclosed {0"},
        {"unclosed {0:F1", {9}, "unclosed {0:F1"},
        {"{1234567}", {9}, "{1234567}"},
        // Alignment pads to the width: right for positive, left for negative.
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,6:F1}]", {3.14159}, "[   3.1]"},
        {"[{0,2}]", {12345}, "[12345]"},
    });
}

// Size alone does not decide on exponent form: the float 16777216 is written out, while the
// smaller 1e7f becomes 1E+07. Doubles stay plain at 1e14 and switch at 1e15. Small values switch
// between 0.0001 and 1e-5. Exponents have at least two digits, and negative zero loses its sign.
TEST(Format, PlainNumbers) {
    runTable({
        {"{0}", {35.0f}, "35"},
        {"{0}", {-2.0f}, "-2"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {2.5f}, "2.5"},
        {"{0}", {1.0f / 3.0f}, "0.33333334"},  // shortest form that reads back as the float
        {"{0}", {1.0 / 3.0}, "0.3333333333333333"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {123456.7f}, "123456.7"},
        {"{0}", {-0.0f}, "0"},
        {"{0}", {0.0001f}, "0.0001"},
        {"{0}", {1e-5f}, "1E-05"},
        {"{0}", {1234567.0f}, "1234567"},
        {"{0}", {16777216.0f}, "16777216"},
        {"{0}", {1e7f}, "1E+07"},
        {"{0}", {1e20f}, "1E+20"},
        {"{0}", {-1.5e-7}, "-1.5E-07"},
        {"{0}", {1e14}, "100000000000000"},
        {"{0}", {1e15}, "1E+15"},
        {"{0}", {std::numeric_limits<float>::quiet_NaN()}, "NaN"},
        {"{0}", {-std::numeric_limits<double>::infinity()}, "-Infinity"},
        {"{0}", {-42}, "-42"},
        {"{0}", {LLONG_MIN}, "-9223372036854775808"},
        {"{0}", {static_cast<unsigned char>(200)}, "200"},
        {"{0} {1}", {true, false}, "True False"},
    });
}

// Rounding looks at the exact binary value and sends true halves away from zero. So 37.25, which
// binary holds exactly, gives 37.3, while 1.005 is stored slightly low and gives 1.00. Integers
// are accepted too and get zeros after the point.
TEST(Format, FixedDecimals) {
    runTable({
        {"[AdsManager] Ad skipped \u2014 cooldown not elapsed. Elapsed={0:F1}s, Required={1}s",
         {37.25, 120},
         "[AdsManager] Ad skipped \u2014 cooldown not elapsed. Elapsed=37.3s, Required=120s"},
        {"FPS: {0:F1}", {59.94f}, "FPS: 59.9"},
        {"{0:F1}", {12.345f}, "12.3"},
        {"{0:F2}", {1.005}, "1.00"},  // the double just below 1.005
        {"{0:F1}", {2.45}, "2.5"},    // the double just above 2.45
        {"{0:F1}", {0.05f}, "0.1"},   // the float just above 0.05
        {"{0:F1}", {0.25}, "0.3"},    // an exact half rounds away from zero
        {"{0:F1}", {-0.25}, "-0.3"},
        {"{0:F0}", {2.5}, "3"},
        {"{0:F0}", {0.5}, "1"},
        {"{0:F1}", {-0.04}, "0.0"},  // rounds to zero: no minus sign
        {"{0:F1}", {9.96}, "10.0"},
        {"{0:F3}", {0.0}, "0.000"},
        {"{0:F}", {3.14159}, "3.14"},  // no digit count: two
        {"{0:f2}", {2.0f}, "2.00"},
        {"{0:F1}", {5}, "5.0"},
        {"{0:F2}", {-7}, "-7.00"},
        {"{0:F1}", {std::numeric_limits<double>::infinity()}, "Infinity"},
        {"{0:F1}", {3.4e38f}, "339999995214436424907732413799364296704.0"},
    });
}

// In a digit pattern 0 forces a digit and # shows one only if it is needed: 0.5 under #.## loses
// its leading zero, and 2.0 under 0.## loses the point as well. For D the minus sign does not
// count towards the width, so -5 under D2 is -05.
TEST(Format, WholeNumbersAndPatterns) {
    runTable({
        {"{0:0}", {2.5f}, "3"},
        {"{0:0}", {3.5f}, "4"},
        {"{0:0}", {-2.5f}, "-3"},
        {"{0:0}", {2.4f}, "2"},
        {"{0:0}", {-0.4f}, "0"},
        {"{0:0}", {87.0f}, "87"},
        {"{0:0}", {0.0f}, "0"},
        {"{0:0}", {99}, "99"},
        // Seven significant digits first, as the platform does for floats: 2.49999976
        // reads as 2.500000. Fixed decimals use the exact value.
        {"{0:0} {0:F0}", {2.4999998f}, "3 2"},
        {"{0:00}", {7}, "07"},
        {"{0:0.00}", {3.14159}, "3.14"},
        {"{0:0.0}", {2}, "2.0"},
        {"{0:0.##}", {2.5}, "2.5"},
        {"{0:0.##}", {2.0}, "2"},
        {"{0:#.##}", {0.5}, ".5"},
        // Zero padding for integers.
        {"{0:D2}", {5}, "05"},
        {"{0:D2}", {-5}, "-05"},
        {"{0:D2}", {123}, "123"},
        {"{0:D}", {7}, "7"},
        {"{0:d3}", {0}, "000"},
        // D is for integers; a real keeps its plain form. Unknown format codes do the same.
        {"{0:D2}", {2.5f}, "2.5"},
        {"{0:Q7} {1:0x} {2:X}", {1.5f, 3, true}, "1.5 3 True"},
        {"{0:F2}", {"text"}, "text"},
    });
}

// Vectors default to two decimals and rotations to five; a format code given in the placeholder is
// applied to each component. 0.005f prints as 0.00 because the float lies just below 0.005, while
// 0.125f is an exact half and goes up to 0.13.
TEST(Format, VectorsAndRotations) {
    runTable({
        {"{0}", {Vec3(1, 2, 3)}, "(1.00, 2.00, 3.00)"},
        {"{0}", {Vec3(-0.001f, 0.005f, 1.2345f)}, "(0.00, 0.00, 1.23)"},
        {"{0}", {Vec3(-1.5f, 10, 0.125f)}, "(-1.50, 10.00, 0.13)"},
        {"{0}", {Vec2(1, 2)}, "(1.00, 2.00)"},
        {"{0}", {Quat::identity()}, "(0.00000, 0.00000, 0.00000, 1.00000)"},
        {"{0:F1}", {Vec3(1, 2.25f, 3)}, "(1.0, 2.3, 3.0)"},
        {"{0:0}", {Vec2(1.5f, -2.5f)}, "(2, -3)"},
        {"{0:F3}", {Quat(0.5f, 0, 0, 0.5f)}, "(0.500, 0.000, 0.000, 0.500)"},
    });
}

TEST(Format, ToTextAndVariadicHelper) {
    EXPECT_EQ(platform::toText(3.0f), "3");
    EXPECT_EQ(platform::toText(0.3f), "0.3");
    EXPECT_EQ(platform::toText(true), "True");
    EXPECT_EQ(platform::toText(Vec3(0, 1, 0)), "(0.00, 1.00, 0.00)");
    EXPECT_EQ(platform::format("Lives: {0}, at {1:F1}", 3, 2.25), "Lives: 3, at 2.3");
    // Even without arguments the pattern is still processed: {0} stays because nothing fills it,
    // but the doubled braces collapse.
    EXPECT_EQ(platform::format("no args {0} {{}}"), "no args {0} {}");
}

TEST(Format, AbsurdSizesAreCapped) {
    // Patterns may come from data; a width or precision must not blow up memory.
    const FormatArg one[] = {FormatArg(1)};
    // A six-digit width is read and then cut down to 1024. The eight-digit one below is not taken
    // as a placeholder at all, so the text comes back as written.
    EXPECT_EQ(platform::formatArgs("{0,999999}", one, 1).size(), 1024u);
    EXPECT_EQ(platform::formatArgs("{0,99999999}", one, 1), "{0,99999999}");
    const std::string fixed = platform::formatArgs("{0:F999999}", one, 1);
    // Precision stops at 40 decimals, however many are asked for.
    EXPECT_EQ(fixed, "1." + std::string(40, '0'));
    EXPECT_EQ(platform::formatArgs("{0:D999999}", one, 1).size(), 1024u);
    const FormatArg big[] = {FormatArg(1.7e308)};
    const std::string wide = platform::formatArgs("{0:F40}", big, 1);
    // 1.7e308 has 309 digits before the point; the point and 40 decimals make 350 characters.
    EXPECT_EQ(wide.size(), 309u + 1 + 40);
    // The nearest double lies just below 1.7e308, so its exact digits begin 16999 and not 17000.
    EXPECT_EQ(wide.substr(0, 5), "16999");
}
