// The engine log sink behind platform::log. Every line reads "[frame time] LEVEL message"
// (time in game seconds with three decimals). Lines are kept in memory for tests and the
// inspector (the newest ones, up to a cap) and can also go to stderr and to a file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Log.h"

namespace runtime {

class Logger {
  public:
    // Frame count and game time stamped on each line. The world installs it; without one
    // lines read frame 0, time 0. It is only called on the thread that installed it: lines
    // from other threads carry the values last seen there, so a worker thread never reads
    // the world's clock.
    using Clock = std::function<std::pair<int, double>()>;
    // The clock must not log itself.
    static void setClock(Clock clock);

    static void write(platform::LogLevel level, std::string_view message);

    // The kept lines, oldest first, without the trailing newline.
    static std::vector<std::string> lines();
    static std::size_t lineCount();
    static void clear();
    // How many lines are kept in memory (default 100000); older ones are dropped.
    static void setCapacity(std::size_t lines);

    // Echo to stderr (off by default; the program turns it on).
    static void setStderr(bool on);
    // Writes every following line to `path` (emptied first: one log per run). Returns an
    // empty string on success, or why the file could not be opened (the previous file, if
    // any, stays in use then).
    static std::string openFile(const std::string& path);
    static void closeFile();

    // --debug-logs from the command line, read by platform::debugLogsRequested().
    static void setDebugLogsRequested(bool on);

    static std::string_view levelName(platform::LogLevel level);
};

}  // namespace runtime
