// The store's part in a run: opened before the first scene from --prefs (or the user's data
// directory), flushed after the last frame, and listed in the state dump.
#include <cmath>
#include <cstdlib>

#include "platform/Log.h"
#include "runtime/driver/Dump.h"
#include "runtime/driver/Runner.h"
#include "runtime/prefs/PrefsStore.h"

namespace runtime {

PrefsStore& PrefsStore::runStore() {
    static PrefsStore store;
    return store;
}

namespace {

// --pref values, already checked by the command line, go in over what the store held.
void seedPrefs(const RunOptions& options, PrefsStore& store) {
    for (const RunOptions::PrefSeed& p : options.prefSeeds) {
        if (p.type == "int")
            store.setInt(p.key, static_cast<int>(std::strtol(p.value.c_str(), nullptr, 10)));
        else if (p.type == "float")
            store.setFloat(p.key, std::strtof(p.value.c_str(), nullptr));
        else
            store.setString(p.key, p.value);
    }
}

std::string openPrefs(const RunOptions& options, PrefsStore& store) {
    if (!options.prefs.empty()) {
        // A file named on the command line that cannot be used is an unusable argument.
        const PrefsStatus st = store.open(options.prefs);
        return st.ok() ? std::string() : "--prefs: " + st.message;
    }
    const std::string path = PrefsStore::defaultPath();
    if (path.empty()) {
        platform::logWarning(
            "preferences: neither XDG_DATA_HOME nor HOME is set; they live in memory only");
        store.open(PrefsStore::kMemoryPath);
        return {};
    }
    // The player's own store failing (already logged) must not stop the game.
    store.open(path);
    return {};
}

std::string startPrefs(const RunOptions& options, World&) {
    PrefsStore& store = PrefsStore::runStore();
    PrefsStore::setCurrent(&store);
    std::string error = openPrefs(options, store);
    if (error.empty()) seedPrefs(options, store);
    return error;
}

void finishPrefs(World&) {
    // Stays current afterwards: the dump, written after this, lists its keys.
    PrefsStore::runStore().save();
}

nlohmann::json dumpValue(const PrefsValue& v) {
    if (const int* i = std::get_if<int>(&v)) return {{"type", "int"}, {"value", *i}};
    if (const float* f = std::get_if<float>(&v)) {
        // JSON has no NaN or infinity; the dump says so rather than printing null.
        if (!std::isfinite(*f))
            return {{"type", "float"},
                    {"value", std::isnan(*f) ? "NaN"
                              : *f > 0       ? "Infinity"
                                             : "-Infinity"}};
        return {{"type", "float"}, {"value", *f}};
    }
    return {{"type", "string"}, {"value", std::get<std::string>(v)}};
}

const bool kRegistered = [] {
    // First to start and last to finish, so services flushing state in their own finish
    // still reach the file.
    registerRunHook("prefs", -100, RunHook{startPrefs, finishPrefs});
    registerDumpSection("prefs", [](nlohmann::json& root) {
        nlohmann::json prefs = nlohmann::json::object();
        PrefsStore::active().forEach([&](std::string_view key, const PrefsValue& v) {
            prefs[std::string(key)] = dumpValue(v);
        });
        root["prefs"] = std::move(prefs);
    });
    return true;
}();

}  // namespace

}  // namespace runtime
