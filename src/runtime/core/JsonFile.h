// Reading outside data: whole files, JSON documents and typed values in them. Every loader
// reports its first error the same way: "file: /json/pointer: what was expected".
//
//   JsonFile r(path, &error);
//   Json root;
//   if (!r.load(root) || !r.checkVersion(root, kNewestVersion)) return false;
//   float speed = 1;
//   if (!r.readFloat(root, "", "speed", speed, false)) return false;
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

using Json = nlohmann::json;

// The whole content of a file; nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

// "file: /pointer: what"; an empty pointer reads as the root "/".
std::string jsonError(std::string_view file, std::string_view pointer, std::string_view what);

// The pointer of a member or an element below `at`, with the pointer escapes for ~ and /.
std::string jsonChild(std::string_view at, std::string_view key);
std::string jsonChild(std::string_view at, std::size_t index);

// Keeps the first error of one file's load; reads after a failure do nothing and fail.
class JsonFile {
  public:
    // `sink`, when given, also receives the first error.
    explicit JsonFile(std::string file, std::string* sink = nullptr)
        : file_(std::move(file)), sink_(sink) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& file() const { return file_; }

    // Always false, so a loader can `return r.fail(...)`.
    bool fail(std::string_view pointer, std::string_view what);

    // Reads the file named at construction and parses it (see parse).
    bool load(Json& out);
    // Parses text into a root object. Syntax errors, and numbers too large for any number
    // type, are refused at "/" instead of escaping as exceptions.
    bool parse(std::string_view text, Json& out);
    // The root's "version": a whole number from 1 to `newest`. A newer file is refused rather
    // than read half-understood. `version`, when given, receives it.
    bool checkVersion(const Json& root, int newest = 1, int* version = nullptr);

    // Members of an object at pointer `at`. A missing required member fails; a missing
    // optional one leaves `out` as it is.
    const Json* member(const Json& obj, std::string_view at, const char* key, bool required);
    bool readString(const Json& obj, std::string_view at, const char* key, std::string& out,
                    bool required);
    bool readFloat(const Json& obj, std::string_view at, const char* key, float& out,
                   bool required);
    bool readInt(const Json& obj, std::string_view at, const char* key, int& out, bool required);
    bool readBool(const Json& obj, std::string_view at, const char* key, bool& out, bool required);

    static std::string child(std::string_view at, std::string_view key) {
        return jsonChild(at, key);
    }
    static std::string child(std::string_view at, std::size_t index) {
        return jsonChild(at, index);
    }

  private:
    std::string file_;
    std::string error_;
    std::string* sink_ = nullptr;
};

}  // namespace runtime
