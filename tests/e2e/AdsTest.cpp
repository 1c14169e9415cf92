// The game-over advertisement on the game scene, headless: three walks into the first
// level's spikes end in a game over under each simulator mode, with the advertisement's and
// the lives manager's lines in order; three game overs over two minutes of simulated time
// show, skip and show again by the 120 s interval; a run replays to the same log.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;

GameLines playSpikes(const std::vector<std::string>& extra, int frames = 1790) {
    return playGameScene({.script = testing_support::testFile("e2e/levels/spikes_three_times.json"),
                          .frames = frames,
                          .dump = {"--dump-at", std::to_string(frames)},
                          .extra = extra});
}

// The lines of the advertisement and of the lives manager's own flow, in order, without
// their stamps.
std::vector<std::string> flowLines(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);) {
        const auto close = l.find("] ");
        if (close == std::string::npos) continue;
        std::string text = l.substr(close + 2);
        if (text.find("[AdsManager]") != std::string::npos ||
            text.find("[LifeManager]") != std::string::npos)
            out.push_back(text);
    }
    return out;
}

// From the game over on.
std::vector<std::string> fromGameOver(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("OnGameOver triggered") != std::string::npos)
            return {lines.begin() + static_cast<long>(i), lines.end()};
    return {};
}

const std::string kGameOver = "INFO [LifeManager] OnGameOver triggered. AdsManager.inst=exists";
const std::string kCalling = "INFO [LifeManager] Calling ShowGameOverAd...";
const std::string kCalled =
    "INFO [AdsManager] ShowGameOverAd called. AdLoaded=True, Ad=exists, CanShow=True";
const std::string kShowing = "INFO [AdsManager] Showing interstitial ad (game over).";
const std::string kLoading = "INFO [AdsManager] Loading interstitial ad...";
const std::string kFired = "INFO [LifeManager] Ad completed callback fired — restarting chapter.";
const std::string kRestart =
    "INFO [LifeManager] RestartChapterAfterGameOver — delegating to Respawn.RestartChapter "
    "(checkpoint-1).";
const std::string kComplete = "INFO [LifeManager] Game-over flow complete. Lives: 3";

TEST(Ads, EachSimulatorModeCarriesARealGameOverToTheRestart) {
    struct Case {
        const char* mode;
        std::vector<std::string> lines;  // from the game over to the end of the run
    };
    const Case cases[] = {
        {"fill",
         {kGameOver, kCalling, kCalled, kShowing,
          "INFO [AdsManager] Ad closed. Pre-loading next ad.", kLoading, kFired, kRestart,
          kComplete, "INFO [AdsManager] Interstitial loaded successfully."}},
        {"fail",
         {kGameOver, kCalling, kCalled, kShowing,
          "ERROR [AdsManager] Ad failed to open: Failed to show full-screen content. (error 1)",
          kLoading, kFired, kRestart, kComplete,
          "INFO [AdsManager] Interstitial loaded successfully."}},
        // Four loads failed long before; the game over goes on at once and starts a new
        // cycle.
        {"nofill",
         {kGameOver, kCalling,
          "INFO [AdsManager] ShowGameOverAd called. AdLoaded=False, Ad=null, CanShow=N/A",
          "INFO [AdsManager] No ad ready — skipping to game over flow.", kFired, kRestart,
          kComplete, kLoading, "ERROR [AdsManager] Interstitial failed to load: No fill. (error 3)",
          "INFO [AdsManager] Retrying ad load in 2s (attempt 1/3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto r = playSpikes({"--ads", c.mode});
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        EXPECT_EQ(fromGameOver(flowLines(r.run.err)), c.lines) << r.run.err;
        // The restart happened and play went on.
        ASSERT_EQ(r.states.size(), 1u);
        const json& lm = testing_support::dumpComponent(
            testing_support::dumpObject(r.states[0], "HUD"), "LifeManager");
        EXPECT_EQ(lm["fields"]["currentLives"], 3);
        EXPECT_EQ(lm["fields"]["isGameOverInProgress"], false);
    }
}

TEST(Ads, NoFillGivesUpAfterThreeRetriesBeforeTheGameOver) {
    auto r = playSpikes({"--ads", "nofill"});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    auto lines = flowLines(r.run.err);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 17);
    const std::string failed = "ERROR [AdsManager] Interstitial failed to load: No fill. (error 3)";
    EXPECT_EQ(head, (std::vector<std::string>{
                        "INFO [AdsManager] Starting SDK initialization...",
                        "INFO [AdsManager] SDK initialized. Status: Initialization complete "
                        "(offline simulator, mode nofill)",
                        "INFO [AdsManager] Adapter: SimulatedNetwork | State: Ready | Desc: "
                        "Offline ad simulator",
                        kLoading, failed, "INFO [AdsManager] Retrying ad load in 2s (attempt 1/3)",
                        kLoading, failed, "INFO [AdsManager] Retrying ad load in 4s (attempt 2/3)",
                        kLoading, failed, "INFO [AdsManager] Retrying ad load in 8s (attempt 3/3)",
                        kLoading, failed,
                        "WARNING [AdsManager] Max retries reached. Ad will not be available until "
                        "next game-over cycle.",
                        kGameOver, kCalling}))
        << r.run.err;
}

TEST(Ads, TheIntervalIsTwoMinutesOfRealTimeBetweenShownAds) {
    // Game overs at frames 560 (shown), 4160 (60 s later: skipped) and 7820 (121 s after the
    // first: shown again).
    auto r = playGameScene(
        {testing_support::testFile("e2e/levels/ads_interval.json"), 7900, {"--dump-at", "7900"}});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    std::vector<std::string> decisions;
    for (const std::string& l : flowLines(r.run.err))
        if (l == kShowing || l.find("Ad skipped") != std::string::npos ||
            l.find("No ad ready") != std::string::npos)
            decisions.push_back(l);
    EXPECT_EQ(decisions, (std::vector<std::string>{
                             kShowing,
                             "INFO [AdsManager] Ad skipped — cooldown not elapsed. Elapsed=60.0s, "
                             "Required=120s",
                             kShowing}))
        << r.run.err;
    EXPECT_EQ(logCount(r.run, kComplete), 3);
    EXPECT_EQ(logCount(r.run, kFired), 3) << "every game over is called back once";
    ASSERT_EQ(r.states.size(), 1u);
    const json& ads = testing_support::dumpComponent(
        testing_support::dumpObject(r.states[0], "AdsManager"), "AdsManager");
    EXPECT_NEAR(ads["fields"]["_lastAdShownTime"].get<float>(), 7821.0f / 60, 0.01f);
}

TEST(Ads, TheSameScriptGivesTheSameLogTwice) {
    for (const char* mode : {"fill", "nofill", "fail"}) {
        SCOPED_TRACE(mode);
        auto a = playSpikes({"--ads", mode, "--ads-latency", "7"});
        auto b = playSpikes({"--ads", mode, "--ads-latency", "7"});
        ASSERT_EQ(a.run.status, 0) << a.run.err;
        EXPECT_GT(logCount(a.run, "[AdsManager]"), 5);
        EXPECT_EQ(a.run.err, b.run.err);
        EXPECT_EQ(a.states, b.states);
    }
}

TEST(Ads, TheLatencyIsCountedInFrames) {
    // Start-up and the first load each take the latency: the ad is in after twice that.
    for (int latency : {12, 40}) {
        SCOPED_TRACE(latency);
        auto r = playSpikes({"--ads-latency", std::to_string(latency)}, 200);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        const auto at = r.run.err.find("INFO [AdsManager] Interstitial loaded successfully.");
        ASSERT_NE(at, std::string::npos) << r.run.err;
        const auto stamp = r.run.err.rfind('[', at - 2);
        EXPECT_EQ(std::atoi(r.run.err.c_str() + stamp + 1), 2 * latency) << r.run.err;
    }
}

}  // namespace
