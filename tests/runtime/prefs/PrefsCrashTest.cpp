// A writer process is killed at random moments while it saves round after round; the file
// must then hold exactly one whole round, never keys from two.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PrefsTestUtil.h"
#include "runtime/prefs/PrefsStore.h"

namespace fs = std::filesystem;
using runtime::PrefsStatus;
using runtime::PrefsStore;

namespace {

constexpr int kKeys = 400;

std::vector<std::string> keyNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kKeys; ++i) names.push_back("k" + std::to_string(i));
    return names;
}

// Child side: carries on from the round already in the file. Every round rewrites all keys,
// and odd rounds hold an extra key that even rounds delete, so a torn save shows either as
// mixed round numbers or as the extra key in the wrong kind of round.
[[noreturn]] void writeRoundsForever(const std::string& path, int readyFd) {
    PrefsStore s;
    if (!s.open(path).ok()) _exit(1);
    const std::vector<std::string> keys = keyNames();
    for (int round = s.getInt("round") + 1;; ++round) {
        for (const std::string& k : keys) s.setInt(k, round);
        s.setInt("round", round);
        s.setString("tag", "round " + std::to_string(round));
        if (round % 2)
            s.setFloat("odd", static_cast<float>(round));
        else
            s.deleteKey("odd");
        if (!s.save().ok()) _exit(2);
        if (readyFd >= 0) {
            // The parent starts its clock once one whole round is on disk.
            const char byte = 1;
            if (write(readyFd, &byte, 1) != 1) _exit(3);
            close(readyFd);
            readyFd = -1;
        }
    }
}

class PrefsCrashTest : public prefs_test::ScratchDir {};

TEST_F(PrefsCrashTest, KillDuringSaveLeavesOneWholeRound) {
    const std::string path = file("prefs.sqlite3");
    const std::vector<std::string> keys = keyNames();
    const unsigned seed = std::random_device{}();
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);

    int kills = 0, midSave = 0, lastRound = 0;
    // Enough kills to be sure several landed inside a save (the journal is still there).
    for (int attempt = 0; attempt < 60 && (kills < 6 || midSave < 3); ++attempt) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            writeRoundsForever(path, fds[1]);
        }
        close(fds[1]);
        char byte = 0;
        const bool ready = read(fds[0], &byte, 1) == 1;
        close(fds[0]);
        if (ready) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(ready) << "writer failed before its first save, status " << status;
        ++kills;
        if (fs::exists(path + "-journal")) ++midSave;

        PrefsStore s;
        const PrefsStatus st = s.open(path);
        ASSERT_EQ(st.code, PrefsStatus::Code::Ok) << st.message << " (seed " << seed << ")";
        const int round = s.getInt("round", -1);
        ASSERT_GT(round, lastRound) << "seed " << seed;  // at least the round reported ready
        lastRound = round;
        int mixed = 0;
        for (const std::string& k : keys) mixed += s.getInt(k, -1) != round;
        EXPECT_EQ(mixed, 0) << "keys from another round than " << round << " (seed " << seed << ")";
        EXPECT_EQ(s.getString("tag"), "round " + std::to_string(round));
        EXPECT_EQ(s.hasKey("odd"), round % 2 == 1) << "round " << round;
        EXPECT_EQ(s.size(), static_cast<std::size_t>(kKeys + 2 + round % 2));
        if (HasFailure()) return;
    }
    EXPECT_GE(midSave, 1) << "no kill landed inside a save in " << kills << " tries (seed " << seed
                          << ")";
    std::printf("%d kills, %d inside a save, last round %d\n", kills, midSave, lastRound);
}

}  // namespace
