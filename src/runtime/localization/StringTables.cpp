/*
 * Parses locale and string-table JSON into a store and answers text look-ups by table, key and
 * locale index. Loading a folder fills a separate store, locales first because table texts are
 * placed by locale index, and installs it only when no error was collected. One process-wide Store
 * holds the installed tables, the selected index and the change event. The platform::Localization
 * functions at the end read or change that same Store, so a new selection affects the next look-up
 * at once.
 */
#include "runtime/localization/StringTables.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>

#include "runtime/core/JsonFile.h"

namespace runtime::localization {

using nlohmann::json;

namespace {

// Look-ups return a reference, so a miss needs a string that outlives the call.
const std::string kEmpty;

// Parses and checks the version; returns an error or fills `out`.
std::string parseDocument(std::string_view text, std::string_view file, json& out) {
    JsonFile r{std::string(file)};
    // The version is checked only once the text has parsed; either failure leaves its message in
    // r.
    if (!r.parse(text, out) || !r.checkVersion(out)) return r.error();
    return {};
}

std::string where(std::string_view file, std::string_view pointer, std::string_view what) {
    return jsonError(file, pointer, what);
}

std::string escapePointer(std::string_view key) {
    // jsonChild escapes what follows its slash.
    return jsonChild("", key).substr(1);
}

}  // namespace

std::string StringTables::loadLocales(std::string_view text, std::string_view file) {
    json doc;
    if (auto e = parseDocument(text, file, doc); !e.empty()) return e;
    const auto list = doc.find("locales");
    if (list == doc.end() || !list->is_array() || list->empty())
        return where(file, "/locales", "a non-empty list of locales");
    std::vector<platform::Locale> locales;
    // Codes are matched by value later, so an empty or repeated one is refused here; the index in
    // the list becomes the locale's number throughout the store.
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& l = (*list)[i];
        const std::string at = "/locales/" + std::to_string(i);
        if (!l.is_object()) return where(file, at, "an object with code and name");
        const auto code = l.find("code");
        if (code == l.end() || !code->is_string() || code->get_ref<const std::string&>().empty())
            return where(file, at + "/code", "a non-empty text");
        const auto name = l.find("name");
        if (name == l.end() || !name->is_string()) return where(file, at + "/name", "a text");
        const std::string& c = code->get_ref<const std::string&>();
        for (const auto& seen : locales)
            if (seen.code == c)
                return where(file, at + "/code", "a code not listed before ('" + c + "' is)");
        locales.push_back({c, name->get<std::string>()});
    }
    // Without a "startup" member the first locale is used; index 0 is valid because an empty list
    // was refused above.
    int startup = 0;
    if (const auto s = doc.find("startup"); s != doc.end()) {
        if (!s->is_string()) return where(file, "/startup", "a locale code");
        const auto it = std::find_if(
            locales.begin(), locales.end(),
            [&](const platform::Locale& l) { return l.code == s->get_ref<const std::string&>(); });
        if (it == locales.end()) return where(file, "/startup", "one of the listed locale codes");
        startup = static_cast<int>(it - locales.begin());
    }
    // Members change only from here on, after the last check, so a failed load leaves the earlier
    // locales and tables as they were.
    locales_ = std::move(locales);
    startup_ = startup;
    // Cached for the fallback in get(); it is -1 when the list has no "en", which turns the
    // fallback off.
    english_ = localeIndex("en");
    tables_.clear();  // their texts were indexed by the old list
    return {};
}

std::string StringTables::loadTable(std::string_view text, std::string_view file) {
    if (locales_.empty()) return where(file, "", "locales loaded before string tables");
    json doc;
    if (auto e = parseDocument(text, file, doc); !e.empty()) return e;
    const auto name = doc.find("table");
    if (name == doc.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return where(file, "/table", "a non-empty table name");
    const std::string& tableName = name->get_ref<const std::string&>();
    if (hasTable(tableName))
        return where(file, "/table", "a table name not loaded before ('" + tableName + "' is)");
    const auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object())
        return where(file, "/entries", "an object of entries");
    // Built aside and added to tables_ at the end, so an error halfway through the entries leaves
    // no partial table.
    Table table;
    table.reserve(entries->size());
    for (const auto& [key, texts] : entries->items()) {
        const std::string at = "/entries/" + escapePointer(key);
        if (key.empty()) return where(file, at, "a non-empty key");
        if (!texts.is_object()) return where(file, at, "an object of texts by locale code");
        // One slot per locale, whatever the entry provides. With locales en, my-MM an entry
        // holding only "en" becomes {"...", ""}. get() relies on this size when it indexes by
        // english_.
        std::vector<std::string> byLocale(locales_.size());
        for (const auto& [code, t] : texts.items()) {
            const int index = localeIndex(code);
            if (index < 0)
                return where(file, at + "/" + escapePointer(code), "a listed locale code");
            if (!t.is_string()) return where(file, at + "/" + escapePointer(code), "a text");
            byLocale[static_cast<std::size_t>(index)] = t.get<std::string>();
        }
        table.emplace(key, std::move(byLocale));
    }
    tables_.emplace(tableName, std::move(table));
    return {};
}

// Linear search by exact, case-sensitive match; -1 means the code is not listed.
int StringTables::localeIndex(std::string_view code) const {
    for (std::size_t i = 0; i < locales_.size(); ++i)
        if (locales_[i].code == code) return static_cast<int>(i);
    return -1;
}

// Tries the asked locale, then "en". With en = 0 and my-MM = 1, texts {"Hi", ""} asked for locale
// 1 give "Hi". A negative or too large locale also goes to the fallback, while an unknown table or
// key gives the empty text.
const std::string& StringTables::get(std::string_view table, std::string_view key,
                                     int locale) const {
    const auto t = tables_.find(table);
    if (t == tables_.end()) return kEmpty;
    const auto e = t->second.find(key);
    if (e == t->second.end()) return kEmpty;
    const auto& texts = e->second;
    if (locale >= 0 && static_cast<std::size_t>(locale) < texts.size() &&
        !texts[static_cast<std::size_t>(locale)].empty())
        return texts[static_cast<std::size_t>(locale)];
    if (english_ >= 0) return texts[static_cast<std::size_t>(english_)];
    return kEmpty;
}

// ---------------------------------------------------------------------------------------
namespace {

struct Store {
    StringTables tables;
    // Index into tables.locales(), or -1 while there is nothing to select. It has to be worked out
    // again whenever the tables are replaced.
    int selected = -1;
    platform::Event<const platform::Locale&> changed;
};

// Built on first use, so callers do not depend on the initialization order of other globals.
Store& store() {
    static Store s;
    return s;
}

bool readFile(const std::filesystem::path& p, std::string& out) {
    auto text = readWholeFile(p.string());
    if (!text) return false;
    out = std::move(*text);
    return true;
}

}  // namespace

std::string loadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root(dir);
    if (!fs::is_directory(root, ec)) return dir + ": /: a folder of string tables";
    // Everything loads into this local store; the installed one stays in use until install()
    // below.
    StringTables next;
    std::string text;
    const fs::path localesFile = root / "locales.json";
    if (!readFile(localesFile, text)) return jsonError(localesFile.string(), "", "a readable file");
    // A bad locale list ends the load at once, since no table could be checked without it. Errors
    // in tables are collected instead, so one run reports them all.
    if (auto e = next.loadLocales(text, localesFile.string()); !e.empty()) return e;

    // Sorted, so the first error reported and the load order do not depend on the file system.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json" &&
            entry.path().filename() != "locales.json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string errors;
    for (const auto& f : files) {
        if (!readFile(f, text)) {
            errors += jsonError(f.string(), "", "a readable file") + "\n";
            continue;
        }
        if (auto e = next.loadTable(text, f.string()); !e.empty()) errors += e + "\n";
    }
    if (ec) errors += dir + ": /: a readable folder (" + ec.message() + ")\n";
    if (!errors.empty()) {
        // Drops the last line break, leaving breaks only between messages.
        errors.pop_back();
        return errors;
    }
    install(std::move(next));
    return {};
}

// The selection is carried over by code, not index: with my-MM selected at 1 and a new list of
// my-MM, en, it becomes 0 and no event fires. If the code is gone, the startup locale is taken. An
// empty store leaves -1 and stays silent.
void install(StringTables tables) {
    Store& s = store();
    // Copied before the tables are replaced, because the old locale list goes away with them.
    const std::string previous =
        s.selected >= 0 ? s.tables.locales()[static_cast<std::size_t>(s.selected)].code : "";
    s.tables = std::move(tables);
    int sel = previous.empty() ? -1 : s.tables.localeIndex(previous);
    if (sel < 0) sel = s.tables.startupLocale();
    if (sel < 0 && !s.tables.locales().empty()) sel = 0;
    s.selected = sel;
    if (sel >= 0 && s.tables.locales()[static_cast<std::size_t>(sel)].code != previous)
        s.changed.invoke(s.tables.locales()[static_cast<std::size_t>(sel)]);
}

const StringTables& current() {
    return store().tables;
}

}  // namespace runtime::localization

// ---------------------------------------------------------------------------------------
namespace platform {

using runtime::localization::store;

const std::vector<Locale>& Localization::availableLocales() {
    return store().tables.locales();
}

// Null when nothing is selected. The pointer refers into the installed list, so do not keep it
// across an install().
const Locale* Localization::selectedLocale() {
    const auto& s = store();
    if (s.selected < 0) return nullptr;
    return &s.tables.locales()[static_cast<std::size_t>(s.selected)];
}

// Returns false and keeps the selection for an unlisted code. Choosing the current locale again
// returns true without an event.
bool Localization::setSelectedLocale(std::string_view code) {
    auto& s = store();
    const int index = s.tables.localeIndex(code);
    if (index < 0) return false;
    if (index != s.selected) {
        // Set before the event, so handlers that call getString() already get the new language.
        s.selected = index;
        s.changed.invoke(s.tables.locales()[static_cast<std::size_t>(index)]);
    }
    return true;
}

Event<const Locale&>& Localization::selectedLocaleChanged() {
    return store().changed;
}

const char* systemLanguageName(SystemLanguage language) {
    // Indexed by the enum's value, so the order here must match the enumerators. A negative value
    // turns into a huge index and also ends up as "Unknown".
    static const char* const kNames[] = {
        "Arabic",  "Chinese",    "Dutch",   "English",    "French", "German",
        "Hindi",   "Indonesian", "Italian", "Japanese",   "Korean", "Portuguese",
        "Russian", "Spanish",    "Thai",    "Vietnamese", "Unknown"};
    const auto i = static_cast<std::size_t>(language);
    return i < std::size(kNames) ? kNames[i] : "Unknown";
}

// The reference may point into the installed tables; copy the text if it must survive an
// install().
const std::string& Localization::getString(std::string_view table, std::string_view key) {
    const auto& s = store();
    return s.tables.get(table, key, s.selected);
}

}  // namespace platform
