// platform::Prefs forwards to the current runtime::PrefsStore. Before the application sets
// one (tests, tools) a memory-only store stands in, so game code never meets a missing store.
#include "platform/Prefs.h"

#include "runtime/prefs/PrefsStore.h"

namespace platform {

namespace {
runtime::PrefsStore& store() {
    return runtime::PrefsStore::active();
}
}  // namespace

void Prefs::setInt(std::string_view key, int value) {
    store().setInt(key, value);
}
int Prefs::getInt(std::string_view key, int defaultValue) {
    return store().getInt(key, defaultValue);
}
void Prefs::setFloat(std::string_view key, float value) {
    store().setFloat(key, value);
}
float Prefs::getFloat(std::string_view key, float defaultValue) {
    return store().getFloat(key, defaultValue);
}
void Prefs::setString(std::string_view key, std::string_view value) {
    store().setString(key, value);
}
std::string Prefs::getString(std::string_view key, std::string_view defaultValue) {
    return store().getString(key, defaultValue);
}
bool Prefs::hasKey(std::string_view key) {
    return store().hasKey(key);
}
void Prefs::deleteKey(std::string_view key) {
    store().deleteKey(key);
}
void Prefs::deleteAll() {
    store().deleteAll();
}
// A failed save is logged by the store; the game has no use for the status.
void Prefs::save() {
    store().save();
}

}  // namespace platform
