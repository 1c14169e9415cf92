// What the input loaders share: case-blind names, trimmed words, and the error reporting
// and root checks of their JSON files ("file: /json/pointer: what was expected").
#pragma once

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace runtime::inputload {

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Keeps the first failure of a load in the caller's error text (when it gave one).
class ErrorSink {
  public:
    ErrorSink(std::string_view file, std::string* error) : file_(file), error_(error) {}
    bool fail(const std::string& pointer, std::string_view what) {
        if (error_)
            *error_ = std::string(file_) + ": " + (pointer.empty() ? "/" : pointer) + ": " +
                      std::string(what);
        return false;
    }

  private:
    std::string_view file_;
    std::string* error_;
};

// Parses a file's text into its root object and checks "version": 1.
inline bool parseVersionedRoot(std::string_view text, ErrorSink& r, nlohmann::json& root) {
    try {
        root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {  // syntax, and numbers too large to hold
        return r.fail("", "valid JSON (" + std::string(e.what()) + ")");
    }
    if (!root.is_object()) return r.fail("", "an object");
    auto v = root.find("version");
    if (v == root.end() || !v->is_number_integer() || v->get<long long>() != 1)
        return r.fail("/version", "1");
    return true;
}

}  // namespace runtime::inputload
