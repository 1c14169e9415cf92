// The engine log and the message formatting the game's texts use:
// "{0}" placeholders, "{0:F1}" fixed decimals, "{0:0}" rounded whole numbers; whole floats
// print without a decimal point, others in shortest round-trip form; booleans as
// "True"/"False"; positions as "(1.00, 2.00, 3.00)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Math.h"

namespace platform {

enum class LogLevel : std::uint8_t { Info, Warning, Error };

// A formatting argument; built implicitly from the usual value types.
class FormatArg {
  public:
    enum class Kind : std::uint8_t { Int, Float, Bool, String, Vec2, Vec3, Quat };
    FormatArg(bool b) : kind_(Kind::Bool), b_(b) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    FormatArg(I i) : kind_(Kind::Int), i_(static_cast<long long>(i)) {}
    FormatArg(float f) : kind_(Kind::Float), d_(f), isFloat_(true) {}
    FormatArg(double d) : kind_(Kind::Float), d_(d) {}
    FormatArg(const char* s) : kind_(Kind::String), s_(s) {}
    FormatArg(std::string_view s) : kind_(Kind::String), s_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::String), s_(s) {}
    FormatArg(Vec2 v) : kind_(Kind::Vec2), v_{v.x, v.y, 0, 0} {}
    FormatArg(Vec3 v) : kind_(Kind::Vec3), v_{v.x, v.y, v.z, 0} {}
    FormatArg(Quat q) : kind_(Kind::Quat), v_{q.x, q.y, q.z, q.w} {}

    // Appends this value, formatted with an optional format code ("F1", "0", "D2"...).
    void appendTo(std::string& out, std::string_view format) const;

  private:
    Kind kind_;
    bool b_ = false;
    long long i_ = 0;
    double d_ = 0;
    bool isFloat_ = false;
    std::string_view s_;
    float v_[4] = {0, 0, 0, 0};
};

// Formats "{0}"-style placeholders; "{{" and "}}" are literal braces. A placeholder with no
// matching argument is kept as written.
std::string formatArgs(std::string_view pattern, const FormatArg* args, std::size_t count);

template <class... A>
std::string format(std::string_view pattern, const A&... a) {
    if constexpr (sizeof...(A) == 0) {
        return formatArgs(pattern, nullptr, 0);
    } else {
        const FormatArg args[] = {FormatArg(a)...};
        return formatArgs(pattern, args, sizeof...(A));
    }
}

// One value as the game prints it (no pattern).
std::string toText(const FormatArg& a);

// Writes one line: "[frame time] LEVEL message".
void log(LogLevel level, std::string_view message);
inline void logInfo(std::string_view m) {
    log(LogLevel::Info, m);
}
inline void logWarning(std::string_view m) {
    log(LogLevel::Warning, m);
}
inline void logError(std::string_view m) {
    log(LogLevel::Error, m);
}

// Set from the command line (--debug-logs); the game's logging gate reads it at start.
bool debugLogsRequested();

}  // namespace platform
