// The localization store: locales and string tables loaded from assets/localization.
//
//   locales.json   {"version":1, "startup":"en", "locales":[{"code":"en","name":"English"}, ...]}
//   <table>.json   {"version":1, "table":"Game_Text", "entries":{"key":{"en":"...","my-MM":"..."}}}
//
// A table may leave out a locale for a key; look-ups then fall back to "en".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Localization.h"

namespace runtime::localization {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

class StringTables {
  public:
    // Parse into this store; on error the store is unchanged and the message reads
    // "file: /json/pointer: what was expected".
    std::string loadLocales(std::string_view json, std::string_view fileName);
    // Needs the locales first: entries may only use listed locale codes.
    std::string loadTable(std::string_view json, std::string_view fileName);

    const std::vector<platform::Locale>& locales() const { return locales_; }
    int localeIndex(std::string_view code) const;
    int startupLocale() const { return startup_; }
    // Entry text for a locale index, falling back to "en"; the empty text when neither has it.
    const std::string& get(std::string_view table, std::string_view key, int locale) const;
    bool hasTable(std::string_view table) const { return tables_.find(table) != tables_.end(); }

  private:
    // Texts by locale index; an empty text is a missing entry.
    using Table = StringMap<std::vector<std::string>>;
    std::vector<platform::Locale> locales_;
    int startup_ = -1;
    int english_ = -1;
    StringMap<Table> tables_;
};

// Loads locales.json and then every other .json file of the folder as a table, replacing the
// loaded tables only when every file reads well. The selected locale stays if the new set
// still has it, else the startup locale is selected. Returns the errors, one per line.
std::string loadDirectory(const std::string& dir);
// Replaces the loaded store (tests, tools).
void install(StringTables tables);
const StringTables& current();

}  // namespace runtime::localization
