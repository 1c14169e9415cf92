/*
 * Formats messages into stamped lines, keeps them in a ring of reusable strings, and copies them
 * to stderr and a file when those are on. The methods share one LogState and take its mutex to
 * touch it, except for the debug flag, which is atomic and needs no lock. platform::log forwards
 * to write, which takes a stamp, builds the line in a ring slot and then echoes it. state()
 * creates the object on first use, so a static initialiser such as the one in WorldClock.cpp can
 * already install a clock.
 */
#include "runtime/log/Logger.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace runtime {

namespace {

struct LogState {
    std::mutex mutex;
    Logger::Clock clock;
    std::thread::id clockThread;
    // Stamp of the last line written on the clock's thread, for lines from elsewhere.
    std::atomic<int> lastFrame{0};
    std::atomic<double> lastTime{0};

    // Ring of kept lines: `count` lines starting at `start`. Slots are reused once the
    // ring is full, so a warm log writes without allocating.
    std::vector<std::string> ring;
    std::size_t start = 0;
    std::size_t count = 0;
    std::size_t capacity = 100000;
    std::string scratch;  // the line being written when nothing is kept

    bool toStderr = false;
    std::FILE* file = nullptr;
    std::atomic<bool> debugLogs{false};
};

LogState& state() {
    static LogState* s = new LogState;  // never destroyed: statics may log while exiting
    return *s;
}

// Call with the mutex held. With capacity 3, start 1 and count 3, the next line takes over slot 1
// and start becomes 2, so lines() reads slots 2, 0, 1. The returned string may still hold an old
// line, which write clears.
std::string& nextSlot(LogState& s) {
    // count stays 0 here, so lines() never reaches its modulo by a zero capacity.
    if (s.capacity == 0) return s.scratch;
    if (s.count < s.capacity) {
        const std::size_t idx = (s.start + s.count) % s.capacity;
        ++s.count;
        if (idx >= s.ring.size()) s.ring.resize(idx + 1);
        return s.ring[idx];
    }
    std::string& slot = s.ring[s.start];
    s.start = (s.start + 1) % s.capacity;
    return slot;
}

// The newline goes out in the same fwrite as the text, then comes off again because the string may
// be a kept line.
void writeOut(std::FILE* f, std::string& line) {
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), f);
    line.pop_back();
}

}  // namespace

void Logger::setClock(Clock clock) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
    s.clockThread = std::this_thread::get_id();
    // Other threads read 0/0 until the new clock's first line, not the stamp of the clock it
    // replaced.
    s.lastFrame.store(0);
    s.lastTime.store(0);
}

std::string_view Logger::levelName(platform::LogLevel level) {
    switch (level) {
        case platform::LogLevel::Info:
            return "INFO";
        case platform::LogLevel::Warning:
            return "WARNING";
        case platform::LogLevel::Error:
            return "ERROR";
    }
    return "INFO";
}

void Logger::write(platform::LogLevel level, std::string_view message) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    int frame;
    double time;
    if (!s.clock) {
        frame = 0;
        time = 0;
    } else if (std::this_thread::get_id() == s.clockThread) {
        // Runs with the mutex held, which is why a clock that logs would lock the same mutex
        // twice.
        auto [f, t] = s.clock();
        frame = f;
        time = t;
        s.lastFrame.store(f, std::memory_order_relaxed);
        s.lastTime.store(t, std::memory_order_relaxed);
    } else {
        frame = s.lastFrame.load(std::memory_order_relaxed);
        time = s.lastTime.load(std::memory_order_relaxed);
    }

    char frameText[16];
    char* frameEnd = std::to_chars(frameText, frameText + sizeof frameText, frame).ptr;

    std::string& line = nextSlot(s);
    const std::string_view name = levelName(level);
    line.clear();
    line.reserve(32 + name.size() + message.size());
    line.push_back('[');
    line.append(frameText, frameEnd);
    line.push_back(' ');
    // Same rounding as "{0:F3}" in messages.
    platform::FormatArg(time).appendTo(line, "F3");
    line.append("] ");
    line.append(name);
    line.push_back(' ');
    line.append(message);

    // Echoing under the mutex keeps lines from different threads whole and in the same order as in
    // the ring.
    if (s.toStderr) writeOut(stderr, line);
    if (s.file) {
        writeOut(s.file, line);
        // Flushed per line so the log survives a crash of the program.
        std::fflush(s.file);
    }
}

std::vector<std::string> Logger::lines() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> out;
    out.reserve(s.count);
    for (std::size_t i = 0; i < s.count; ++i) out.push_back(s.ring[(s.start + i) % s.capacity]);
    return out;
}

std::size_t Logger::lineCount() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.count;
}

void Logger::clear() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.start = 0;
    s.count = 0;  // slots stay allocated for reuse
}

// Moves the newest lines into a fresh vector starting at slot 0. Cutting 5 lines to 2 keeps i = 3
// and 4. The old capacity is replaced last because the modulo still needs it.
void Logger::setCapacity(std::size_t lines) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> kept;
    const std::size_t keep = std::min(s.count, lines);
    kept.reserve(keep);
    for (std::size_t i = s.count - keep; i < s.count; ++i)
        kept.push_back(std::move(s.ring[(s.start + i) % s.capacity]));
    s.ring = std::move(kept);
    s.start = 0;
    s.count = keep;
    s.capacity = lines;
}

void Logger::setStderr(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

std::string Logger::openFile(const std::string& path) {
    // Opened before the state is touched, so a failure leaves the current file in place.
    std::FILE* f = std::fopen(path.c_str(), "w");  // one log per run
    if (!f) return path + ": cannot open log file: " + std::strerror(errno);
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = f;
    return {};
}

void Logger::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void Logger::setDebugLogsRequested(bool on) {
    state().debugLogs.store(on);
}

}  // namespace runtime

namespace platform {

void log(LogLevel level, std::string_view message) {
    runtime::Logger::write(level, message);
}

bool debugLogsRequested() {
    return runtime::state().debugLogs.load();
}

}  // namespace platform
