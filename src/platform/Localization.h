// Localized texts: string tables with an entry per locale, the list of locales the build
// ships, and the selected locale that every look-up follows. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Event.h"

namespace platform {

struct Locale {
    std::string code;  // identifier code, e.g. "en", "my-MM"
    std::string name;  // display name, e.g. "English"
};

// The languages the engine names. Languages it has no value for (Myanmar among them) are
// Unknown, the catch-all.
enum class SystemLanguage : int {
    Arabic,
    Chinese,
    Dutch,
    English,
    French,
    German,
    Hindi,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
    Thai,
    Vietnamese,
    Unknown
};
// The value's name as written in logs: "English", "Unknown".
const char* systemLanguageName(SystemLanguage language);

struct Localization {
    // In the order of the locale list; empty until tables are loaded.
    static const std::vector<Locale>& availableLocales();
    // nullptr when no locale is available.
    static const Locale* selectedLocale();
    // Selects the available locale with this code; false (and no change) when there is none.
    // Raises selectedLocaleChanged when the selection changes.
    static bool setSelectedLocale(std::string_view code);
    static Event<const Locale&>& selectedLocaleChanged();

    // The entry's text in the selected locale, else in "en", else the empty text. The
    // reference stays valid until the tables are loaded again.
    static const std::string& getString(std::string_view table, std::string_view key);
};

}  // namespace platform
