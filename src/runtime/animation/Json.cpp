/*
 * Parses JSON text and pulls typed values out of it, recording the first failure instead of
 * throwing. The typed reads look up their key through member, which yields nothing once an error
 * is recorded, so a caller can issue a run of reads and check ok() at the end. The pointer named
 * in a read's error is built with child.
 */
#include "runtime/animation/Json.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace runtime::jsonread {

bool Reader::parse(std::string_view text, Json& out) {
    // With exceptions off, malformed text comes back as a discarded value, which is tested before
    // the type.
    out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded()) return fail("", "a JSON document");
    if (!out.is_object()) return fail("", "an object");
    return true;
}

// Key "a/b" under "/layers" becomes "/layers/a~1b", so a slash inside a key does not look like
// another level.
std::string Reader::child(const std::string& at, std::string_view key) {
    std::string s = at;
    s += '/';
    for (char c : key) {
        // JSON pointer escapes.
        if (c == '~')
            s += "~0";
        else if (c == '/')
            s += "~1";
        else
            s += c;
    }
    return s;
}

std::string Reader::child(const std::string& at, std::size_t index) {
    return at + "/" + std::to_string(index);
}

// Of the cases that return null, only an absent optional key leaves ok() true; the typed reads
// rely on that to tell it from a failure.
const Json* Reader::member(const Json& obj, const std::string& at, const char* key, bool required) {
    if (!ok()) return nullptr;
    if (!obj.is_object()) {
        fail(at, "an object");
        return nullptr;
    }
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) fail(child(at, key), "a value (missing)");
        return nullptr;
    }
    return &*it;
}

// An absent optional member returns true and leaves out untouched, so the caller's default stands.
bool Reader::readString(const Json& obj, const std::string& at, const char* key, std::string& out,
                        bool required) {
    const Json* v = member(obj, at, key, required);
    if (!v) return ok() && !required;
    if (!v->is_string()) return fail(child(at, key), "a string");
    out = v->get<std::string>();
    return true;
}

bool Reader::readFloat(const Json& obj, const std::string& at, const char* key, float& out,
                       bool required) {
    const Json* v = member(obj, at, key, required);
    if (!v) return ok() && !required;
    if (!v->is_number()) return fail(child(at, key), "a number");
    double d = v->get<double>();
    // The bound sits below the largest float (about 3.4e38), so the narrowing cast cannot
    // overflow.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return fail(child(at, key), "a finite number");
    out = static_cast<float>(d);
    return true;
}

bool Reader::readInt(const Json& obj, const std::string& at, const char* key, int& out,
                     bool required) {
    const Json* v = member(obj, at, key, required);
    if (!v) return ok() && !required;
    // A number written as 2.0 is stored as floating point and ends at the last fail.
    if (v->is_number_integer()) {
        auto i = v->get<long long>();
        if (i < INT32_MIN || i > INT32_MAX) return fail(child(at, key), "a 32-bit integer");
        out = static_cast<int>(i);
        return true;
    }
    if (v->is_number_unsigned()) return fail(child(at, key), "a 32-bit integer");
    return fail(child(at, key), "an integer");
}

bool Reader::readBool(const Json& obj, const std::string& at, const char* key, bool& out,
                      bool required) {
    const Json* v = member(obj, at, key, required);
    if (!v) return ok() && !required;
    if (!v->is_boolean()) return fail(child(at, key), "true or false");
    out = v->get<bool>();
    return true;
}

bool Reader::checkVersion(const Json& root) {
    int version = 0;
    if (!readInt(root, "", "version", version, true)) return false;
    if (version != 1) return fail("/version", "version 1");
    return true;
}

// An empty file gives an empty string, not nullopt.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace runtime::jsonread
