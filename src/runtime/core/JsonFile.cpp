/*
 * Reads a whole file, parses it as JSON and hands out typed values, turning a failure into one
 * error text. load passes the file's content to parse; checkVersion and the typed readers then
 * work on the parsed root. They share error_: the first failure fills it, and from then on member
 * returns null and the readers return false, so a loader can chain calls and stop at the first
 * false.
 */
#include "runtime/core/JsonFile.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace runtime {

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // A folder opens on some systems but reads nothing.
    if (in.bad()) return std::nullopt;
    // An empty file gives an empty string, not nullopt.
    return ss.str();
}

std::string jsonError(std::string_view file, std::string_view pointer, std::string_view what) {
    std::string s(file);
    s += ": ";
    s += pointer.empty() ? std::string_view("/") : pointer;
    s += ": ";
    s += what;
    return s;
}

std::string jsonChild(std::string_view at, std::string_view key) {
    std::string s(at);
    s += '/';
    // Escaping goes character by character, so the ~ of an escape is not escaped again: key
    // "a/b~c" below "" gives "/a~1b~0c".
    for (char c : key) {
        if (c == '~')
            s += "~0";
        else if (c == '/')
            s += "~1";
        else
            s += c;
    }
    return s;
}

std::string jsonChild(std::string_view at, std::size_t index) {
    std::string s(at);
    s += '/';
    s += std::to_string(index);
    return s;
}

bool JsonFile::fail(std::string_view pointer, std::string_view what) {
    // Only the first failure is kept and sent to the sink. The text holds at least its separators,
    // so error_ cannot stay empty after a failure and ok() can rely on it.
    if (error_.empty()) {
        error_ = jsonError(file_, pointer, what);
        if (sink_) *sink_ = error_;
    }
    return false;
}

bool JsonFile::load(Json& out) {
    auto text = readWholeFile(file_);
    if (!text) return fail("", "a readable file");
    return parse(*text, out);
}

bool JsonFile::parse(std::string_view text, Json& out) {
    if (!ok()) return false;
    try {
        // A parse that throws leaves out as it was; a root that is not an object has already
        // replaced it when the check below refuses it.
        out = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        return fail("", "valid JSON (a syntax error at byte " + std::to_string(e.byte) + ")");
    } catch (const Json::exception&) {
        return fail("", "valid JSON (a number too large to hold)");
    }
    if (!out.is_object()) return fail("", "an object");
    return true;
}

bool JsonFile::checkVersion(const Json& root, int newest, int* version) {
    if (!ok()) return false;
    auto it = root.find("version");
    if (it == root.end() || !it->is_number_integer())
        return fail("/version", "the format version, a whole number");
    // Positive numbers parse as unsigned; one beyond a long long is newer than anything.
    const bool huge = it->is_number_unsigned() && it->get<unsigned long long>() > INT32_MAX;
    // Clamping comes before the signed conversion, which would turn 18446744073709551615 into -1
    // and report it as too low instead of too new.
    const long long v = huge ? INT32_MAX : it->get<long long>();
    if (v > newest)
        return fail("/version", "version " + std::to_string(newest) +
                                    " or older (a newer format than this build reads)");
    if (v < 1) return fail("/version", "a version from 1 to " + std::to_string(newest));
    if (version) *version = static_cast<int>(v);
    return true;
}

const Json* JsonFile::member(const Json& obj, std::string_view at, const char* key, bool required) {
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
    // Points into obj, so it is good only while obj lives and is not changed. A key holding null
    // counts as present and fails the caller's type check.
    return &*it;
}

bool JsonFile::readString(const Json& obj, std::string_view at, const char* key, std::string& out,
                          bool required) {
    const Json* v = member(obj, at, key, required);
    // Null means either a failure or an absent optional member; only the second counts as success,
    // with out untouched. The other readers do the same.
    if (!v) return ok() && !required;
    if (!v->is_string()) return fail(child(at, key), "a string");
    out = v->get<std::string>();
    return true;
}

bool JsonFile::readFloat(const Json& obj, std::string_view at, const char* key, float& out,
                         bool required) {
    const Json* v = member(obj, at, key, required);
    if (!v) return ok() && !required;
    if (!v->is_number()) return fail(child(at, key), "a number");
    const double d = v->get<double>();
    // The bound is checked on the double because converting a value outside float's range is
    // undefined: 1e39 is refused here.
    if (!std::isfinite(d) || std::fabs(d) > 3.4028234e38)
        return fail(child(at, key), "a finite number");
    out = static_cast<float>(d);
    return true;
}

bool JsonFile::readInt(const Json& obj, std::string_view at, const char* key, int& out,
                       bool required) {
    const Json* v = member(obj, at, key, required);
    if (!v) return ok() && !required;
    // Large unsigned values go first, since reading them as long long could wrap to a negative
    // number that passes the range test below.
    if (v->is_number_unsigned() && v->get<unsigned long long>() > INT32_MAX)
        return fail(child(at, key), "a 32-bit integer");
    // The parser stores 3.0 as a floating-point number, so it is refused even though its value is
    // whole.
    if (!v->is_number_integer()) return fail(child(at, key), "an integer");
    const long long i = v->get<long long>();
    if (i < INT32_MIN || i > INT32_MAX) return fail(child(at, key), "a 32-bit integer");
    out = static_cast<int>(i);
    return true;
}

bool JsonFile::readBool(const Json& obj, std::string_view at, const char* key, bool& out,
                        bool required) {
    const Json* v = member(obj, at, key, required);
    if (!v) return ok() && !required;
    if (!v->is_boolean()) return fail(child(at, key), "true or false");
    out = v->get<bool>();
    return true;
}

}  // namespace runtime
