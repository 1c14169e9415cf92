// The compact document the scene loader reads: it must read every text exactly as the JSON
// library does (same values, same kinds of number, same member order and repeated keys),
// and refuse what the library refuses with the library's error.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/JsonArena.h"
#include "runtime/core/JsonFile.h"

using runtime::Json;
using runtime::JsonArena;
using runtime::JsonView;
using Kind = JsonView::Kind;

namespace {

// Walks both trees side by side; an empty string when they are the same.
std::string difference(const Json& j, JsonView v, const std::string& at = "") {
    const auto kindOf = [](const Json& x) {
        switch (x.type()) {
            case Json::value_t::boolean:
                return Kind::Bool;
            case Json::value_t::number_integer:
                return Kind::Int;
            case Json::value_t::number_unsigned:
                return Kind::Unsigned;
            case Json::value_t::number_float:
                return Kind::Float;
            case Json::value_t::string:
                return Kind::String;
            case Json::value_t::array:
                return Kind::Array;
            case Json::value_t::object:
                return Kind::Object;
            default:
                return Kind::Null;
        }
    };
    if (kindOf(j) != v.kind()) return at + ": kind";
    switch (v.kind()) {
        case Kind::Bool:
            return j.get<bool>() == v.boolean() ? "" : at + ": bool";
        case Kind::Int:
            return j.get<long long>() == v.integer() ? "" : at + ": integer";
        case Kind::Unsigned:
            return j.get<unsigned long long>() == v.unsignedInteger() ? "" : at + ": unsigned";
        case Kind::Float:
            return j.get<double>() == v.number() ? "" : at + ": float";
        case Kind::String:
            return j.get<std::string>() == v.str() ? "" : at + ": string";
        case Kind::Array:
            if (j.size() != v.size()) return at + ": size";
            for (std::size_t i = 0; i < v.size(); ++i)
                if (auto d = difference(j[i], v[i], at + "/" + std::to_string(i)); !d.empty())
                    return d;
            return "";
        case Kind::Object: {
            if (j.size() != v.size()) return at + ": size";
            std::size_t i = 0;
            for (auto it = j.begin(); it != j.end(); ++it, ++i) {
                if (it.key() != v.keyAt(i)) return at + ": key order at " + it.key();
                if (auto d = difference(*it, v.valueAt(i), at + "/" + it.key()); !d.empty())
                    return d;
                if (!v.find(it.key()).valid()) return at + ": find " + it.key();
            }
            return "";
        }
        case Kind::Null:
            return "";
    }
    return at + ": ?";
}

TEST(JsonArena, ReadsWhatTheLibraryReadsAsTheLibraryReadsIt) {
    const char* texts[] = {
        R"({"version": 1, "objects": [{"id": "a", "children": [{"name": "b"}]}, []]})",
        // Members come sorted; of a repeated key the last value stays.
        R"({"zeta": 1, "alpha": [1, 2], "mid": {"b": 1, "a": 2}, "alpha": "again"})",
        R"({"b": 1, "a": 2, "b": 3, "a": 4, "c": null})",
        // Escapes, surrogate pairs, raw UTF-8 (Myanmar), an escaped NUL.
        R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u20ac", "\ud83d\ude00", "မြန်မာ", "x\u0000y"])",
        // Numbers of every kind, at their edges.
        R"([0, -0, 7, -7, 18446744073709551615, 18446744073709551616, -9223372036854775808,
            -9223372036854775809, 1.5, -2.25e3, 1E5, 1e-400, 0.1, 123456789012345678901234567890])",
        "\xEF\xBB\xBF {\"bom\": true}",
        " \t\r\n[ ] ",
        "{}",
        "3",
        "\"top\"",
        "[true, false, null, {\"\": 1}]",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Json j = Json::parse(text);
        JsonArena a;
        // The fast reader takes all of these, without the library's help.
        const std::uint32_t root = a.parseFast(text);
        ASSERT_NE(root, JsonArena::kNone);
        EXPECT_EQ(difference(j, a.view(root)), "");
        EXPECT_EQ(a.view(root).toJson(), j);
    }
}

// The library ends a document at a NUL byte where a token should start; the fast reader
// leaves such a text to it, and the arena holds the library's tree.
TEST(JsonArena, TakesATextTheLibraryEndsAtANul) {
    const std::string text("{\"a\": [1, 2]}\0 anything", 24);
    const Json j = Json::parse(text);
    JsonArena a;
    EXPECT_EQ(a.parseFast(text), JsonArena::kNone);
    std::string error;
    const std::uint32_t root = a.parse(text, "t.json", error);
    ASSERT_NE(root, JsonArena::kNone) << error;
    EXPECT_EQ(difference(j, a.view(root)), "");
}

TEST(JsonArena, RefusesWhatTheLibraryRefusesWithItsError) {
    const char* texts[] = {
        "",
        "{",
        "01",
        "1.",
        "1e",
        "-",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "tru",
        "nul",
        "[1] x",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\udc00\"",
        "\"\\ud800x\"",
        "\"\\ud800\\u0041\"",
        "\"\x01\"",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"open",
        "1e400",
        "[-1e400]",
        "[NaN]",
        "{\"a\":1}}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        runtime::JsonFile r("t.json");
        Json j;
        r.parse(text, j);
        // Each of these is refused by the library itself, not only for its root.
        ASSERT_NE(r.error().find("valid JSON"), std::string::npos) << r.error();
        JsonArena a;
        EXPECT_EQ(a.parseFast(text), JsonArena::kNone);
        std::string error;
        EXPECT_EQ(a.parse(text, "t.json", error), JsonArena::kNone);
        EXPECT_EQ(error, r.error());
    }
}

TEST(JsonArena, EditsKeepMembersSortedAndReplaceInPlace) {
    JsonArena a;
    const std::uint32_t root = a.parseFast(R"({"m": {"b": 1}, "list": [1, 2, 3], "z": 0})");
    const std::uint32_t other = a.parseFast(R"({"x": true})");
    ASSERT_NE(root, JsonArena::kNone);
    ASSERT_NE(other, JsonArena::kNone);
    const JsonView doc = a.view(root);
    a.setMember(doc["m"].node(), "a", other);            // a new key, sorted in
    a.setMember(doc["m"].node(), "b", doc["z"].node());  // an old one, replaced
    a.setElement(doc["list"].node(), 1, other);
    EXPECT_EQ(doc.toJson(), Json::parse(R"({"m": {"a": {"x": true}, "b": 0},
                                             "list": [1, {"x": true}, 3], "z": 0})"));
    const std::uint32_t empty = a.addObject();
    a.setMember(empty, "k", other);
    EXPECT_EQ(a.view(empty).toJson(), Json::parse(R"({"k": {"x": true}})"));
}

}  // namespace
