// The logging gate: progress messages reach the engine log only while the gate is open;
// errors always do. The gate lives for the whole run and survives scene loads.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Log.h"
#include "platform/Object.h"

namespace game {

class DebugManager {
  public:
    DebugManager() = delete;

    // The gate, with no message.
    static bool EnableDebugLogs();
    static void EnableDebugLogs(bool value);

    // Information and warnings pass only while the gate is open. The context names the
    // object a message is about; the engine log line carries the message alone.
    static void Log(const platform::FormatArg& message);
    static void Log(const platform::FormatArg& message, const platform::Object* context);
    static void LogWarning(const platform::FormatArg& message);
    static void LogWarning(const platform::FormatArg& message, const platform::Object* context);
    // Errors pass whatever the gate.
    static void LogError(const platform::FormatArg& message);
    static void LogError(const platform::FormatArg& message, const platform::Object* context);

    // "{0}"-style composite formatting at information level, while the gate is open.
    template <class... A>
    static void LogFormat(std::string_view format, const A&... values) {
        if constexpr (sizeof...(A) == 0) {
            LogFormatArray(format, nullptr, 0);
        } else {
            const platform::FormatArg args[] = {platform::FormatArg(values)...};
            LogFormatArray(format, args, sizeof...(A));
        }
    }
    // The same with the values in an array.
    static void LogFormatArray(std::string_view format, const platform::FormatArg* values,
                               std::size_t count);

    // Open, close or flip the gate and say so in the engine log (whatever the gate).
    static void Enable();
    static void Disable();
    static void Toggle();

    // The gate itself. It starts closed; --debug-logs on the command line opens it before
    // the first message, as a DebugSettings with enableDebugLogs would.
    static bool s_enableDebugLogs;

  private:
    static bool& gate();
    static void write(platform::LogLevel level, const platform::FormatArg& message);
};

}  // namespace game
