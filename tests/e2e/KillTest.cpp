// The store under SIGKILL: 50 rounds of scripts/kill-test, each killing the game at a random
// moment while it saves at checkpoints, on F5 and with the sliders' every-frame store; after
// every kill the store opens and holds the old set of values or one whole new set.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>

namespace {

TEST(StoreUnderKill, FiftyKillsLeaveTheOldOrOneWholeNewSet) {
    const std::string cmd = std::string("python3 ") + SIDELANE_TESTS_DIR +
                            "/../scripts/kill-test 50 --seed 13 --binary " + SIDELANE_BINARY +
                            " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("50 kills:"), std::string::npos) << out;
    EXPECT_NE(out.find(" 0 bad;"), std::string::npos) << out;
    // Kills that hit a save in flight are the ones that matter.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("(\\d+) inside a save"))) << out;
    EXPECT_GT(std::stoi(m[1]), 0) << out;
}

}  // namespace
