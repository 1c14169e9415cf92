// The shared reader of outside data: typed members report at their pointer, numbers too
// large to hold and newer formats are refused, and only the first error is kept.
#include <gtest/gtest.h>

#include "runtime/core/JsonFile.h"

using runtime::Json;
using runtime::JsonFile;

namespace {

// Feeds short texts to JsonFile and compares the values and the exact messages. The name given to
// the constructor prefixes each message, parse fills the root, and the typed reads then take the
// parent value, its pointer, the member name and the target. A failure stays with its reader, so
// the tables build a new reader for each row.
TEST(JsonFile, TypedMembersReportAtTheirPointer) {
    struct Case {
        const char* text;
        std::string error;  // empty: read fine
    };
    // The limits are tested on both sides: 2147483647 is the largest int and one more is refused.
    // The largest unsigned 64-bit value must not wrap round to -1 and pass. 1e39 is finite as a
    // double but too large for a float.
    const Case cases[] = {
        {R"({"n": 2147483647, "f": -3e38, "s": "x", "b": true})", ""},
        {R"({"n": 2147483648})", "f.json: /n: a 32-bit integer"},
        {R"({"n": -2147483649})", "f.json: /n: a 32-bit integer"},
        {R"({"n": 18446744073709551615})", "f.json: /n: a 32-bit integer"},
        {R"({"n": 1.5})", "f.json: /n: an integer"},
        {R"({"f": 1e39})", "f.json: /f: a finite number"},
        {R"({"s": 3})", "f.json: /s: a string"},
        {R"({"b": 0})", "f.json: /b: true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string sink;
        JsonFile r("f.json", &sink);
        Json root;
        ASSERT_TRUE(r.parse(c.text, root));
        int n = 0;
        float f = 0;
        std::string s;
        bool b = false;
        // The false at the end of each read lets a missing member pass, so a row needs to give
        // just the member it tests. The chain stops at the first failure.
        const bool ok =
            r.readInt(root, "", "n", n, false) && r.readFloat(root, "", "f", f, false) &&
            r.readString(root, "", "s", s, false) && r.readBool(root, "", "b", b, false);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(sink, c.error);
    }
}

TEST(JsonFile, VersionsUpToTheNewestAreRead) {
    struct Case {
        const char* text;
        int newest;
        std::string error;
    };
    // 18446744073709551615 would turn into -1 if narrowed to a signed type, so it must be
    // recognised as newer than 3 before any such conversion.
    const Case cases[] = {
        {R"({"version": 1})", 1, ""},
        {R"({"version": 2})", 3, ""},
        {R"({"version": 4})", 3,
         "v.json: /version: version 3 or older (a newer format than "
         "this build reads)"},
        {R"({"version": 18446744073709551615})", 3,
         "v.json: /version: version 3 or older (a newer format than this build reads)"},
        {R"({"version": 0})", 3, "v.json: /version: a version from 1 to 3"},
        {R"({"version": "1"})", 1, "v.json: /version: the format version, a whole number"},
        {R"({})", 1, "v.json: /version: the format version, a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonFile r("v.json");
        Json root;
        ASSERT_TRUE(r.parse(c.text, root));
        // No accepted version is -1, so a check that succeeded without filling v would show up
        // below.
        int v = -1;
        EXPECT_EQ(r.checkVersion(root, c.newest, &v), c.error.empty());
        EXPECT_EQ(r.error(), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(v, root["version"].get<int>());
        }
    }
}

TEST(JsonFile, KeepsTheFirstErrorAndEscapesPointers) {
    JsonFile r("k.json");
    Json root;
    ASSERT_TRUE(r.parse(R"({"a/b~c": "x"})", root));
    int n = 0;
    // In a JSON pointer "~" is written "~0" and "/" is written "~1", so the key a/b~c appears as
    // a~1b~0c.
    EXPECT_FALSE(r.readInt(root, "", "a/b~c", n, true));
    EXPECT_FALSE(r.readInt(root, "", "missing", n, true));
    EXPECT_EQ(r.error(), "k.json: /a~1b~0c: an integer");
    // A load after a failure does nothing.
    EXPECT_FALSE(r.parse("{}", root));
    EXPECT_EQ(r.error(), "k.json: /a~1b~0c: an integer");
}

TEST(JsonFile, SyntaxAndHugeNumbersAreRefusedAtTheRoot) {
    struct Case {
        std::string text;
        const char* error;
    };
    // The first text has 5 bytes, so the missing value is noticed at byte 6. 1e400 is well-formed
    // but beyond the range of a double, and [1] is valid JSON whose root is not an object.
    const Case cases[] = {
        {"{\"a\":", "t.json: /: valid JSON (a syntax error at byte 6)"},
        {"{\"a\": 1e400}", "t.json: /: valid JSON (a number too large to hold)"},
        {"[1]", "t.json: /: an object"},
    };
    for (const Case& c : cases) {
        JsonFile r("t.json");
        Json root;
        EXPECT_FALSE(r.parse(c.text, root)) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
    // Unlike parse, load reads from the path given to the constructor, so here the name is more
    // than a message prefix.
    JsonFile missing("/nonexistent/t.json");
    Json root;
    EXPECT_FALSE(missing.load(root));
    EXPECT_EQ(missing.error(), "/nonexistent/t.json: /: a readable file");
}

}  // namespace
