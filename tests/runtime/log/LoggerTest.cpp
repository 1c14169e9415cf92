/*
 * Drives the shared Logger through the platform log calls and checks the lines it keeps, the file
 * it writes and the stamps it puts in front. Logger's state is static and outlives a test, so the
 * LoggerTest fixture resets it before and after. The global operator new is replaced by a counting
 * version, which lets one test compare the count around a batch of writes. Stamps come from the
 * clock function in force, or are zero when there is none; the last test gets its clock from a
 * World.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Log.h"
#include "runtime/core/World.h"
#include "runtime/log/Logger.h"

using runtime::Logger;

// Counts heap allocations so the steady-state test can see the log write none.
namespace {
// Counts for the whole process, gtest included, so only the difference between two readings means
// anything.
std::atomic<long> gAllocations{0};
}

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory here, so at least one
    // byte is requested.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // This form must not throw: a failed malloc reaches the caller as null.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) {
    // Forwarding keeps the count right: an array allocation is counted once, in the single-object
    // form.
    return operator new(n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p) noexcept {
    // Memory from the operators above comes from malloc, so the delete forms must hand it to free.
    // Deleting null is fine, since free ignores it.
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

// Resetting on both sides means a test starts clean whatever ran before, and leaves nothing behind
// for code that logs later.
class LoggerTest : public testing::Test {
  protected:
    void SetUp() override {
        Logger::setClock(nullptr);
        Logger::setCapacity(100000);
        Logger::clear();
    }
    void TearDown() override {
        Logger::closeFile();
        // Several clocks capture locals of the test body by reference. Those are gone by now, so
        // the clock has to be removed before another line is stamped.
        Logger::setClock(nullptr);
        Logger::setCapacity(100000);
        Logger::clear();
    }
};

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST_F(LoggerTest, LinesCarryFrameTimeAndLevel) {
    platform::logInfo("no clock yet");
    int frame = 12;
    double time = 0.2;
    // The lambda captures by reference and is asked again for later lines, so changing frame and
    // time below changes the stamps without setting a new clock.
    Logger::setClock([&] { return std::pair{frame, time}; });
    platform::logWarning("something");
    frame = 1234;
    time = 75.0625;  // an exact half of the last decimal
    platform::logError("[AdsManager] failed");
    time = 3.14159;
    // An empty message still makes a line, which ends in the space after the level.
    platform::log(platform::LogLevel::Info, "");
    const std::vector<std::string> expected = {
        "[0 0.000] INFO no clock yet",
        "[12 0.200] WARNING something",
        "[1234 75.063] ERROR [AdsManager] failed",
        "[1234 3.142] INFO ",
    };
    EXPECT_EQ(Logger::lines(), expected);
}

TEST_F(LoggerTest, KeepsTheNewestLinesUpToTheCap) {
    Logger::setCapacity(3);
    for (int i = 0; i < 5; ++i) platform::logInfo(platform::format("line {0}", i));
    EXPECT_EQ(Logger::lineCount(), 3u);
    std::vector<std::string> lines = Logger::lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[0 0.000] INFO line 2");
    EXPECT_EQ(lines[2], "[0 0.000] INFO line 4");

    // Shrinking keeps the newest; clearing empties; writing afterwards starts afresh.
    Logger::setCapacity(2);
    lines = Logger::lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[0 0.000] INFO line 3");
    Logger::clear();
    EXPECT_TRUE(Logger::lines().empty());
    platform::logInfo("after clear");
    ASSERT_EQ(Logger::lineCount(), 1u);
    EXPECT_EQ(Logger::lines()[0], "[0 0.000] INFO after clear");

    Logger::setCapacity(0);  // keep nothing, still writes elsewhere without trouble
    platform::logInfo("dropped");
    EXPECT_EQ(Logger::lineCount(), 0u);
}

// Once the slots have been filled, a write should reuse their memory. Sixteen warming lines go
// twice round the eight slots before counting starts. Nothing else that allocates may be put
// between the two readings of the counter.
TEST_F(LoggerTest, SteadyWritesDoNotAllocate) {
    int frame = 0;
    Logger::setClock([&] { return std::pair{frame, frame / 60.0}; });
    Logger::setCapacity(8);
    // Warm every slot with a line as long as the ones that follow.
    for (int i = 0; i < 16; ++i, ++frame) platform::logInfo("steady message of some length");
    const long before = gAllocations.load();
    for (int i = 0; i < 200; ++i, ++frame) platform::logInfo("steady message of some length");
    EXPECT_EQ(gAllocations.load() - before, 0);
}

TEST_F(LoggerTest, WritesToAFileAndReportsOpenFailures) {
    const std::string path = testing::TempDir() + "sidelane_logger_test.log";
    {
        // The exact comparison further down fails if opening the log keeps this old text.
        std::ofstream old(path);
        old << "left from an earlier run\n";
    }
    // An empty string means success; otherwise it is the error text.
    ASSERT_EQ(Logger::openFile(path), "");
    Logger::setClock([] { return std::pair{3, 0.05}; });
    platform::logInfo("first");
    platform::logError("second");
    // The file is flushed per line: readable before it is closed.
    EXPECT_EQ(readFile(path), "[3 0.050] INFO first\n[3 0.050] ERROR second\n");

    const std::string bad = testing::TempDir() + "no-such-dir/x.log";
    const std::string error = Logger::openFile(bad);
    // The message must name the path and give the system's reason, so that a user can tell what
    // went wrong.
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    platform::logInfo("third");  // the earlier file stays in use
    Logger::closeFile();
    platform::logInfo("not in the file");
    EXPECT_EQ(readFile(path),
              "[3 0.050] INFO first\n[3 0.050] ERROR second\n[3 0.050] INFO third\n");
    std::remove(path.c_str());
}

TEST_F(LoggerTest, OtherThreadsUseTheLastStampInsteadOfTheClock) {
    const std::thread::id main = std::this_thread::get_id();
    // Atomic because the clock would touch it from the worker thread if the logger ever called it
    // there.
    std::atomic<int> offThreadCalls{0};
    Logger::setClock([&] {
        if (std::this_thread::get_id() != main) ++offThreadCalls;
        return std::pair{7, 1.5};
    });
    // This call reads the clock on the main thread and leaves the stamp 7 and 1.5 for the worker's
    // line to reuse.
    platform::logInfo("main");
    std::thread worker([] { platform::logWarning("worker"); });
    worker.join();
    EXPECT_EQ(offThreadCalls.load(), 0);
    const std::vector<std::string> lines = Logger::lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "[7 1.500] WARNING worker");
}

TEST_F(LoggerTest, DebugLogsFlag) {
    EXPECT_FALSE(platform::debugLogsRequested());
    Logger::setDebugLogsRequested(true);
    EXPECT_TRUE(platform::debugLogsRequested());
    // Put back to false by hand, because the fixture does not reset this flag.
    Logger::setDebugLogsRequested(false);
    EXPECT_FALSE(platform::debugLogsRequested());
}

// Frames and time are separate: two frames of 0.25 give 2 and 0.500, and the paused third frame
// raises the number but not the time. Once the world is destroyed the stamps return to zero.
TEST_F(LoggerTest, LinesFollowTheWorldsClock) {
    platform::logInfo("before any world");
    {
        runtime::World world;
        world.frame(0.25f);
        world.frame(0.25f);
        platform::logInfo("two frames in");
        world.clock().timeScale = 0;  // paused: game time stands still
        world.frame(0.25f);
        platform::logInfo("paused");
    }
    platform::logInfo("world gone");
    const std::vector<std::string> expected = {
        "[0 0.000] INFO before any world",
        "[2 0.500] INFO two frames in",
        "[3 0.500] INFO paused",
        "[0 0.000] INFO world gone",
    };
    EXPECT_EQ(Logger::lines(), expected);
}
