#include "game/debug/DebugManager.h"

#include <string>

#include "platform/Registry.h"

namespace game {

bool DebugManager::s_enableDebugLogs = false;

namespace {
// The command line is read before any scene loads, so taking its request on the first use
// of the gate is the same as taking it at start.
bool g_startRequestApplied = false;
}  // namespace

static const bool g_gateStatic =
    platform::registerStatic("DebugManager.s_enableDebugLogs", &DebugManager::s_enableDebugLogs);

bool& DebugManager::gate() {
    if (!g_startRequestApplied) {
        g_startRequestApplied = true;
        if (platform::debugLogsRequested()) s_enableDebugLogs = true;
    }
    return s_enableDebugLogs;
}

void DebugManager::write(platform::LogLevel level, const platform::FormatArg& message) {
    // Reused, so a gated message in a steady frame costs no allocation once warm.
    static std::string text;
    text.clear();
    message.appendTo(text, {});
    platform::log(level, text);
}

bool DebugManager::EnableDebugLogs() {
    return gate();
}
void DebugManager::EnableDebugLogs(bool value) {
    gate() = value;
}

void DebugManager::Log(const platform::FormatArg& message) {
    if (gate()) write(platform::LogLevel::Info, message);
}
void DebugManager::Log(const platform::FormatArg& message, const platform::Object*) {
    Log(message);
}
void DebugManager::LogWarning(const platform::FormatArg& message) {
    if (gate()) write(platform::LogLevel::Warning, message);
}
void DebugManager::LogWarning(const platform::FormatArg& message, const platform::Object*) {
    LogWarning(message);
}
void DebugManager::LogError(const platform::FormatArg& message) {
    write(platform::LogLevel::Error, message);
}
void DebugManager::LogError(const platform::FormatArg& message, const platform::Object*) {
    LogError(message);
}

void DebugManager::LogFormatArray(std::string_view format, const platform::FormatArg* values,
                                  std::size_t count) {
    if (gate())
        platform::log(platform::LogLevel::Info, platform::formatArgs(format, values, count));
}

void DebugManager::Enable() {
    gate() = true;
    platform::logInfo("Debug logs ENABLED");
}

void DebugManager::Disable() {
    gate() = false;
    platform::logInfo("Debug logs DISABLED");
}

void DebugManager::Toggle() {
    bool& g = gate();
    g = !g;
    platform::logInfo(g ? "Debug logs ENABLED" : "Debug logs DISABLED");
}

}  // namespace game
