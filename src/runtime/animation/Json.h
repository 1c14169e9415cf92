// Small helpers the animation and audio loaders share: typed reads from a JSON document that
// report "file: /json/pointer: what was expected" instead of throwing.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace runtime::jsonread {

using Json = nlohmann::json;

// Collects the first error; later reads after a failure are cheap no-ops for the caller.
class Reader {
  public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& file() const { return file_; }

    bool fail(const std::string& pointer, std::string_view what) {
        if (error_.empty())
            error_ = file_ + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " +
                     std::string(what);
        return false;
    }

    // Parses text; false (with an error) when it is not JSON.
    bool parse(std::string_view text, Json& out);

    // Required or optional members of an object. `at` is the object's pointer.
    const Json* member(const Json& obj, const std::string& at, const char* key, bool required);
    bool readString(const Json& obj, const std::string& at, const char* key, std::string& out,
                    bool required);
    bool readFloat(const Json& obj, const std::string& at, const char* key, float& out,
                   bool required);
    bool readInt(const Json& obj, const std::string& at, const char* key, int& out, bool required);
    bool readBool(const Json& obj, const std::string& at, const char* key, bool& out,
                  bool required);
    // The "version" member must be 1.
    bool checkVersion(const Json& root);

    static std::string child(const std::string& at, std::string_view key);
    static std::string child(const std::string& at, std::size_t index);

  private:
    std::string file_;
    std::string error_;
};

// Reads a whole file; nullopt when it cannot be opened.
std::optional<std::string> readFile(const std::string& path);

}  // namespace runtime::jsonread
