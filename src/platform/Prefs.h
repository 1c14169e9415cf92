// The preferences store: typed int, float and string keys. Writes go to memory at once and
// to disk on save() (and on quit). Reading a key of another type yields the default.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct Prefs {
    static void setInt(std::string_view key, int value);
    static int getInt(std::string_view key, int defaultValue = 0);
    static void setFloat(std::string_view key, float value);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static void setString(std::string_view key, std::string_view value);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // Writes every change since the last save in one transaction.
    static void save();
};

}  // namespace platform
