// The game-over advertisement against the offline SDK on its frame clock: what a request
// does with an ad loaded or not, inside the 120 s interval or past it, with loads failing or
// the ad failing to open; the retry schedule and its give-up; one callback per request, on
// the main thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/flow/AdsManager.h"
#include "game/flow/deathLinks.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "runtime/ads/AdsSimulator.h"
#include "support/GameLog.h"
#include "support/TestWorld.h"

namespace {

using game::AdsManager;
using runtime::AdsMode;
using runtime::AdsSimulator;

constexpr int kLatency = 5;  // frames per simulated answer

const char* kScene = R"({"version": 1, "name": "Ads", "objects": [
  {"id": "ads", "name": "AdsManager", "components": [{"type": "AdsManager"}]}]})";

// The manager's lines as "LEVEL message", with the frame each was logged at.
struct Line {
    int frame;
    std::string text;
};
std::vector<Line> adsLines(const testing_support::TestWorld& w) {
    std::vector<Line> out;
    for (const std::string& l : w.logLines()) {
        const auto close = l.find("] ");
        if (close == std::string::npos || l.find("[AdsManager]", close) == std::string::npos)
            continue;
        out.push_back({std::atoi(l.c_str() + 1), l.substr(close + 2)});
    }
    return out;
}
int count(const std::vector<Line>& lines, const std::string& text) {
    int n = 0;
    for (const Line& l : lines) n += l.text == text;
    return n;
}

struct Ads : ::testing::Test {
    game_log::GateReset gate;
    std::unique_ptr<testing_support::TestWorld> w = std::make_unique<testing_support::TestWorld>();
    AdsManager* ads = nullptr;
    int calls = 0;
    bool offMainThread = false;
    const std::thread::id mainThread = std::this_thread::get_id();

    void start(AdsMode mode) {
        AdsSimulator::setMode(mode);
        AdsSimulator::useFrameClock(kLatency);
        ASSERT_EQ(w->load(kScene), "");
        ads = w->byId("ads")->getComponent<AdsManager>();
        ASSERT_NE(ads, nullptr);
        ASSERT_EQ(game::deathLinks::ads, ads);
    }
    void TearDown() override {
        AdsSimulator::cancelPending();
        AdsSimulator::useFrameClock(std::nullopt);
        AdsSimulator::setMode(AdsMode::Fill);
        platform::Audio::setPaused(false);
    }
    // A game over's request; the callback counts and checks its thread.
    void request() {
        ads->ShowGameOverAd([this] {
            ++calls;
            offMainThread |= std::this_thread::get_id() != mainThread;
        });
    }
    // Initialized (kLatency frames, then its answer is handled a frame later) and loaded.
    void untilLoaded() {
        for (int i = 0; i < 4 * kLatency && !ads->_isAdLoaded; ++i) w->frame();
        ASSERT_TRUE(ads->_isAdLoaded);
    }
};

// -------------------------------------------------------------------------------------------
// What one request does, by the state the manager is in when it comes.
TEST_F(Ads, ARequestShowsOnlyALoadedAdPastTheIntervalAndAlwaysCompletesOnce) {
    enum class Then { CompletesAtOnce, ShowsThenCloses, ShowsThenFailsToOpen };
    struct Case {
        const char* name;
        AdsMode mode;
        bool waitForLoad;
        float shownSecondsAgo;  // < 0: never shown
        Then then;
        const char* decisionLine;
        bool startsLoad;  // a load asked for by the request itself
    };
    const Case cases[] = {
        {"first game over, ad loaded", AdsMode::Fill, true, -1, Then::ShowsThenCloses,
         "INFO [AdsManager] Showing interstitial ad (game over).", false},
        {"ad loaded, last one 60 s ago", AdsMode::Fill, true, 60, Then::CompletesAtOnce,
         "INFO [AdsManager] Ad skipped — cooldown not elapsed. Elapsed=60.0s, Required=120s",
         false},
        {"ad loaded, last one 130 s ago", AdsMode::Fill, true, 130, Then::ShowsThenCloses,
         "INFO [AdsManager] Showing interstitial ad (game over).", false},
        {"not loaded yet", AdsMode::Fill, false, -1, Then::CompletesAtOnce,
         "INFO [AdsManager] No ad ready — skipping to game over flow.", true},
        {"not loaded, inside the interval", AdsMode::Fill, false, 30, Then::CompletesAtOnce,
         "INFO [AdsManager] Ad skipped — cooldown not elapsed. Elapsed=30.0s, Required=120s",
         false},
        {"loads failing", AdsMode::NoFill, true, -1, Then::CompletesAtOnce,
         "INFO [AdsManager] No ad ready — skipping to game over flow.", true},
        {"ad fails to open", AdsMode::Fail, true, -1, Then::ShowsThenFailsToOpen,
         "INFO [AdsManager] Showing interstitial ad (game over).", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        w.reset();
        w = std::make_unique<testing_support::TestWorld>();
        calls = 0;
        offMainThread = false;
        start(c.mode);
        w->frame();
        if (c.waitForLoad) {
            // Loaded, or (no fill) its first failure handled.
            w->frames(3 * kLatency);
            EXPECT_EQ(ads->_isAdLoaded, c.mode != AdsMode::NoFill);
        }
        if (c.shownSecondsAgo >= 0)
            ads->_lastAdShownTime = platform::Time::unscaledTime() - c.shownSecondsAgo;
        const float before = ads->_lastAdShownTime;
        const std::size_t linesBefore = adsLines(*w).size();

        request();
        auto lines = adsLines(*w);
        ASSERT_GT(lines.size(), linesBefore);
        EXPECT_EQ(count(lines, c.decisionLine), 1);
        EXPECT_EQ(lines.back().text == "INFO [AdsManager] Loading interstitial ad...", c.startsLoad)
            << lines.back().text;
        if (c.then == Then::CompletesAtOnce) {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(ads->_lastAdShownTime, before);
            EXPECT_FALSE(platform::Audio::paused());
            if (c.startsLoad) {
                EXPECT_EQ(ads->_loadRetryCount, 0) << "a new cycle";
            }
        } else {
            EXPECT_EQ(calls, 0) << "waits for the ad";
            EXPECT_TRUE(platform::Audio::paused());
            EXPECT_FLOAT_EQ(ads->_lastAdShownTime, platform::Time::unscaledTime());
            w->frames(kLatency + 1);
            lines = adsLines(*w);
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(offMainThread);
            EXPECT_FALSE(platform::Audio::paused());
            const std::string end =
                c.then == Then::ShowsThenCloses
                    ? "INFO [AdsManager] Ad closed. Pre-loading next ad."
                    : "ERROR [AdsManager] Ad failed to open: Failed to show full-screen content. "
                      "(error 1)";
            ASSERT_EQ(count(lines, end), 1);
            // The next ad is asked for before the game-over flow goes on.
            EXPECT_EQ(lines.back().text, "INFO [AdsManager] Loading interstitial ad...");
        }
        // Nothing more reaches the callback, whatever the SDK still says.
        w->frames(4 * kLatency);
        EXPECT_EQ(calls, 1);
    }
}

// -------------------------------------------------------------------------------------------
TEST_F(Ads, FailedLoadsAreRetriedAfterTwoFourAndEightSecondsThenLeftUntilTheNextGameOver) {
    start(AdsMode::NoFill);
    w->seconds(20);
    const auto lines = adsLines(*w);
    std::vector<int> loads;
    for (const Line& l : lines)
        if (l.text == "INFO [AdsManager] Loading interstitial ad...") loads.push_back(l.frame);
    ASSERT_EQ(loads.size(), 4u) << "the first attempt and three retries";
    // Each retry waits its delay after the failure, which comes one answer after the load.
    const int delays[] = {2, 4, 8};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loads[i + 1] - loads[i], kLatency + delays[i] * 60) << "retry " << i + 1;
    for (const char* retry : {"INFO [AdsManager] Retrying ad load in 2s (attempt 1/3)",
                              "INFO [AdsManager] Retrying ad load in 4s (attempt 2/3)",
                              "INFO [AdsManager] Retrying ad load in 8s (attempt 3/3)"})
        EXPECT_EQ(count(lines, retry), 1) << retry;
    EXPECT_EQ(count(lines, "ERROR [AdsManager] Interstitial failed to load: No fill. (error 3)"),
              4);
    EXPECT_EQ(count(lines,
                    "WARNING [AdsManager] Max retries reached. Ad will not be available "
                    "until next game-over cycle."),
              1);
    EXPECT_EQ(lines.back().text.rfind("WARNING [AdsManager] Max retries", 0), 0u);
    EXPECT_EQ(ads->_loadRetryCount, 4);

    // The next game over finds no ad, goes on at once and starts a new cycle from attempt 1.
    request();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ads->_loadRetryCount, 0);
    w->frames(2 * kLatency);
    EXPECT_EQ(count(adsLines(*w), "INFO [AdsManager] Retrying ad load in 2s (attempt 1/3)"), 2);
}

TEST_F(Ads, AGameOverDuringARetryWaitStartsOneCycleNotTwo) {
    start(AdsMode::NoFill);
    // First failure handled: a retry waits 2 s.
    w->frames(3 * kLatency);
    ASSERT_TRUE(ads->isCallPending("LoadInterstitialAd"));
    request();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ads->isCallPending("LoadInterstitialAd")) << "the old cycle's retry is dropped";
    w->seconds(3);
    // One failure of the new cycle, one retry scheduled: a second chain would log two.
    EXPECT_EQ(count(adsLines(*w), "INFO [AdsManager] Retrying ad load in 2s (attempt 1/3)"), 2);
    EXPECT_EQ(count(adsLines(*w), "INFO [AdsManager] Retrying ad load in 4s (attempt 2/3)"), 1);
}

TEST_F(Ads, AnAnswerToALoadThatWasReplacedIsDropped) {
    start(AdsMode::Fill);
    // Before the SDK has started: this request loads, and so does the start-up a moment later.
    w->frame();
    request();
    EXPECT_EQ(calls, 1);
    w->frames(4 * kLatency);
    const auto lines = adsLines(*w);
    EXPECT_EQ(count(lines, "INFO [AdsManager] Loading interstitial ad..."), 2);
    EXPECT_EQ(count(lines, "INFO [AdsManager] Interstitial loaded successfully."), 1);
    EXPECT_TRUE(ads->_isAdLoaded);
}

// -------------------------------------------------------------------------------------------
TEST_F(Ads, TheSdkStartUpIsLoggedWithItsAdaptersThenTheFirstLoad) {
    start(AdsMode::Fill);
    untilLoaded();
    const auto lines = adsLines(*w);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "INFO [AdsManager] Starting SDK initialization...");
    EXPECT_EQ(lines[1].text,
              "INFO [AdsManager] SDK initialized. Status: Initialization complete (offline "
              "simulator, mode fill)");
    EXPECT_EQ(lines[2].text,
              "INFO [AdsManager] Adapter: SimulatedNetwork | State: Ready | Desc: Offline ad "
              "simulator");
    EXPECT_EQ(lines[3].text, "INFO [AdsManager] Loading interstitial ad...");
    EXPECT_EQ(lines[4].text, "INFO [AdsManager] Interstitial loaded successfully.");
    EXPECT_TRUE(ads->hasAd());
}

TEST_F(Ads, ACallbackThatAsksForAnotherAdIsNotCalledAgain) {
    start(AdsMode::Fill);
    untilLoaded();
    int inner = 0;
    ads->ShowGameOverAd([&] {
        ++calls;
        ads->ShowGameOverAd([&] { ++inner; });  // inside the interval: at once
    });
    w->frames(kLatency + 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(inner, 1);
    EXPECT_FALSE(ads->hasPendingCallback());
    w->frames(2 * kLatency);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(inner, 1);
}

TEST_F(Ads, TheIntervalCountsRealTimeNotGameTime) {
    start(AdsMode::Fill);
    untilLoaded();
    request();
    w->frames(kLatency + 1);
    ASSERT_EQ(calls, 1);
    untilLoaded();
    // Game time stands still; real time runs on past 120 s.
    platform::Time::setTimeScale(0);
    w->seconds(121, 0.25f);
    platform::Time::setTimeScale(1);
    request();
    EXPECT_EQ(count(adsLines(*w), "INFO [AdsManager] Showing interstitial ad (game over)."), 2);
}

TEST_F(Ads, AManagerGoneWhileItsAdShowsLeavesTheAudioRunning) {
    start(AdsMode::Fill);
    untilLoaded();
    request();
    ASSERT_TRUE(platform::Audio::paused());
    platform::destroy(&ads->gameObject());
    w->frames(kLatency + 2);
    EXPECT_FALSE(platform::Audio::paused());
    EXPECT_EQ(game::deathLinks::ads, nullptr);
    EXPECT_EQ(AdsSimulator::currentAd(), std::nullopt);
}

}  // namespace
