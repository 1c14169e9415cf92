/*
 * Drives the ads simulator through the public ad service and checks which callbacks come, on which
 * thread and in what order. In the queue-based tests each SDK callback posts a named event to a
 * locked queue, and the test thread polls it and runs the work that came along. The two world
 * tests post to the main thread instead and let frames run the work. Mode, latencies, auto-close
 * and ad unit id are set through static calls and outlast a test, so the fixture sets them afresh
 * each time. The callbacks hold plain references to a test's locals, so their answers must come
 * in, or be dropped, before those locals go away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Ads.h"
#include "platform/Engine.h"
#include "runtime/ads/AdsSimulator.h"
#include "runtime/core/World.h"

namespace {

using namespace std::chrono_literals;
using platform::ads::AdError;
using platform::ads::AdService;
using platform::ads::InterstitialAdPtr;
using runtime::AdsMode;
using runtime::AdsSimulator;

// The game's side of the hand-over: SDK callbacks post here, the main thread drains it. Each
// entry remembers the thread the SDK called on.
class MainQueue {
  public:
    // Called on the SDK's thread. The thread id has to be taken here, because at draining time
    // only the main thread is left to ask. The work is stored, not run, so it can write to the
    // test's locals without a lock.
    void post(std::string what, std::function<void()> work = {}) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({std::move(what), std::this_thread::get_id(), std::move(work)});
    }
    // Runs what arrived, on this (the main) thread, until `n` events were delivered in all or
    // the time is up.
    bool waitFor(std::size_t n, std::chrono::milliseconds timeout = 3000ms) {
        // The steady clock keeps a change of the system time from cutting the wait short or
        // stretching it.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (delivered.size() < n && std::chrono::steady_clock::now() < end) {
            drain();
            std::this_thread::sleep_for(1ms);
        }
        // Picks up an event that came in during the last sleep before the deadline.
        drain();
        return delivered.size() >= n;
    }
    void drain() {
        // Taking the whole batch out under the lock leaves the mutex free while the work runs: the
        // SDK's thread is not held up, and work may post again without a deadlock. What arrives
        // meanwhile waits for the next drain.
        std::vector<Item> items;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items.swap(queue_);
        }
        for (auto& i : items) {
            EXPECT_NE(i.sdkThread, main_) << i.what << " was reported on the game's thread";
            delivered.push_back(i.what);
            if (i.work) i.work();
        }
    }
    // Grows for the life of the queue and belongs to the draining thread, so it is read without
    // the lock.
    std::vector<std::string> delivered;

  private:
    struct Item {
        std::string what;
        std::thread::id sdkThread;
        std::function<void()> work;
    };
    // Guards queue_, the one member that both threads change.
    std::mutex mutex_;
    std::vector<Item> queue_;
    // The thread that builds the queue counts as the game's thread, so build it on the thread that
    // drains it.
    const std::thread::id main_ = std::this_thread::get_id();
};

class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The second value is the delay before a load is answered; the world test raises it to 200
        // ms to catch a load still pending.
        AdsSimulator::setLatency(5ms, 10ms, 5ms);
        AdsSimulator::setAutoClose(30ms);
        AdsSimulator::setMode(AdsMode::Fill);
        // Drops an id that an earlier test may have set, so the default unit is in force again.
        runtime::setInterstitialAdUnitId("");
    }
    void TearDown() override {
        // Keeps an answer still on its way from reaching a later test.
        AdsSimulator::cancelPending();
        AdsSimulator::setMode(AdsMode::Fill);
    }

    // Loads one ad; the ad (or error text) is handed over through the queue.
    void load(MainQueue& q, InterstitialAdPtr& ad, std::string& error,
              std::string_view unit = "unit") {
        // The callback copies the ad and the error into the queued work and touches nothing else
        // of the test. The caller's variables are written when the main thread drains, so they
        // hold their values only after waitFor() has counted this answer.
        AdService::loadInterstitial(
            unit, {}, [&q, &ad, &error](InterstitialAdPtr a, std::optional<AdError> e) {
                q.post(a ? "loaded" : "load failed", [&ad, &error, a, e] {
                    ad = a;
                    if (e) error = e->text();
                });
            });
    }
    // Subscribe before show(): the outcome is reported from another thread and could come before a
    // later subscription.
    void subscribe(MainQueue& q, const InterstitialAdPtr& ad) {
        ad->onAdFullScreenContentClosed([&q] { q.post("closed"); });
        ad->onAdFullScreenContentFailed([&q](const AdError& e) { q.post("failed: " + e.text()); });
    }
};

TEST_F(AdsTest, EachModeAnswersOnTheSdkThreadAndIsHandedToTheMainThread) {
    struct Case {
        AdsMode mode;
        std::vector<std::string> events;  // as delivered on the main thread
    };
    // Under NoFill the load itself fails, so the list ends after two events. Under Fail the load
    // succeeds and the showing fails, which takes a third.
    const Case cases[] = {
        {AdsMode::Fill, {"initialized", "loaded", "closed"}},
        {AdsMode::NoFill, {"initialized", "load failed"}},
        {AdsMode::Fail,
         {"initialized", "loaded", "failed: Failed to show full-screen content. (error 1)"}},
    };
    for (const Case& c : cases) {
        AdsSimulator::setMode(c.mode);
        MainQueue q;
        std::string status, adapters;
        AdService::initialize(
            [&q, &status, &adapters](const platform::ads::InitializationStatus& s) {
                // The adapter list is flattened to text during the callback, while the status
                // reference is sure to be valid; the posted work then owns plain strings.
                std::string a;
                for (const auto& [name, st] : s.adapters)
                    a += name + ":" + platform::ads::adapterStateName(st.initializationState) +
                         ":" + st.description;
                q.post("initialized",
                       [&status, &adapters, text = s.text, a] { status = text, adapters = a; });
            });
        ASSERT_TRUE(q.waitFor(1));
        EXPECT_FALSE(status.empty());
        EXPECT_EQ(adapters, "SimulatedNetwork:Ready:Offline ad simulator");

        InterstitialAdPtr ad;
        std::string error;
        load(q, ad, error);
        // The counts run on from the start of the queue: 1 is the initialization, 2 the load's
        // answer, 3 the end of the showing.
        ASSERT_TRUE(q.waitFor(2));
        if (c.mode == AdsMode::NoFill) {
            EXPECT_EQ(ad, nullptr);
            EXPECT_EQ(error, "No fill. (error 3)");
        } else {
            ASSERT_NE(ad, nullptr);
            EXPECT_TRUE(ad->canShowAd());
            subscribe(q, ad);
            ad->show();
            // show() uses the ad up at once, in Fail mode too, without waiting for the event.
            EXPECT_FALSE(ad->canShowAd());
            ASSERT_TRUE(q.waitFor(3));
        }
        // Nothing more arrives: one answer per question.
        std::this_thread::sleep_for(50ms);
        // The 50 ms pause is longer than the 30 ms auto-close and each of the 5 to 10 ms
        // latencies, so a surplus answer would be in the queue by now.
        q.drain();
        EXPECT_EQ(q.delivered, c.events);
        EXPECT_FALSE(AdsSimulator::currentAd());
    }
}

TEST_F(AdsTest, ShownAdWaitsForTheFrontEndsCloseWhenAutoCloseIsOff) {
    AdsSimulator::setAutoClose(std::nullopt);
    MainQueue q;
    InterstitialAdPtr ad;
    std::string error;
    load(q, ad, error, platform::ads::interstitialAdUnitId());
    ASSERT_TRUE(q.waitFor(1));
    ASSERT_NE(ad, nullptr);
    subscribe(q, ad);
    EXPECT_FALSE(AdsSimulator::closeCurrentAd());  // nothing on screen yet
    ad->show();
    auto shown = AdsSimulator::currentAd();
    ASSERT_TRUE(shown);
    // The shown card carries the id its ad was loaded with, here the default one.
    EXPECT_EQ(shown->adUnitId, platform::ads::kDefaultInterstitialAdUnitId);
    // Longer than the fixture's 30 ms auto-close plus the 5 ms latency, so a timer still in force
    // would have closed the ad by now.
    std::this_thread::sleep_for(40ms);
    q.drain();
    EXPECT_EQ(q.delivered.size(), 1u);  // still on screen
    EXPECT_TRUE(AdsSimulator::closeCurrentAd());
    EXPECT_FALSE(AdsSimulator::closeCurrentAd());  // the card is gone at once
    // The event trails the card: the ad is already off screen, but its report still has to come
    // from the SDK's thread.
    ASSERT_TRUE(q.waitFor(2));
    EXPECT_EQ(q.delivered.back(), "closed");
    std::this_thread::sleep_for(20ms);
    q.drain();
    EXPECT_EQ(q.delivered.size(), 2u);
}

TEST_F(AdsTest, AnAdShowsOnceAndADestroyedAdReportsNothing) {
    MainQueue q;
    InterstitialAdPtr first, second;
    std::string error;
    // Both loads are pending together. Each callback fills its own variable, so the order of the
    // two answers does not matter.
    load(q, first, error);
    load(q, second, error);
    ASSERT_TRUE(q.waitFor(2));
    ASSERT_TRUE(first && second);
    subscribe(q, first);
    first->show();
    ASSERT_TRUE(q.waitFor(3));
    // The subscriptions stay in force after the close, so the refusal arrives through the failure
    // callback as a fourth event.
    first->show();  // a second show fails to open
    ASSERT_TRUE(q.waitFor(4));
    EXPECT_EQ(q.delivered[2], "closed");
    EXPECT_EQ(q.delivered[3], "failed: The ad has already been shown. (error 1)");

    subscribe(q, second);
    second->show();
    second->destroy();  // before its auto-close
    EXPECT_FALSE(second->canShowAd());
    EXPECT_FALSE(AdsSimulator::currentAd());
    // Twice the 30 ms auto-close: a report from the destroyed ad would show up as a fifth event.
    std::this_thread::sleep_for(60ms);
    q.drain();
    EXPECT_EQ(q.delivered.size(), 4u);
}

TEST_F(AdsTest, AdUnitIdFollowsTheCommandLineAndAnEmptyOneFailsToLoad) {
    EXPECT_EQ(platform::ads::interstitialAdUnitId(), platform::ads::kDefaultInterstitialAdUnitId);
    runtime::setInterstitialAdUnitId("sim-unit/42");
    EXPECT_EQ(platform::ads::interstitialAdUnitId(), "sim-unit/42");
    runtime::setInterstitialAdUnitId("");
    EXPECT_EQ(platform::ads::interstitialAdUnitId(), platform::ads::kDefaultInterstitialAdUnitId);

    MainQueue q;
    InterstitialAdPtr ad;
    std::string error;
    load(q, ad, error, "");
    ASSERT_TRUE(q.waitFor(1));
    EXPECT_EQ(ad, nullptr);
    EXPECT_EQ(error, "Invalid request: the ad unit id is empty. (error 1)");
}

// Matching is exact. Other capitals or an added hyphen give nullopt and not some default mode, so
// the caller has to handle a bad argument.
TEST_F(AdsTest, ParsesTheCommandLineModes) {
    const std::pair<const char*, std::optional<AdsMode>> cases[] = {
        {"fill", AdsMode::Fill}, {"nofill", AdsMode::NoFill}, {"fail", AdsMode::Fail},
        {"FILL", std::nullopt},  {"", std::nullopt},          {"no-fill", std::nullopt},
    };
    for (const auto& [text, mode] : cases) EXPECT_EQ(AdsSimulator::parseMode(text), mode) << text;
}

// Through a world: callbacks go to platform::postToMainThread and run inside a frame, on the
// thread that runs the frames. A world going away drops answers still on their way.
TEST_F(AdsTest, WorldDeliversPostedCallbacksInItsFrameAndDropsLateOnesOnShutdown) {
    const std::thread::id main = std::this_thread::get_id();
    // Atomic because the SDK's thread counts it up while this thread reads it. The list below
    // needs no lock, since it is filled by work that runs inside a frame on this thread.
    std::atomic<int> onSdkThread{0};
    std::vector<std::string> got;
    {
        runtime::World world;
        AdService::loadInterstitial("unit", {}, [&](InterstitialAdPtr ad, std::optional<AdError>) {
            if (std::this_thread::get_id() != main) ++onSdkThread;
            platform::postToMainThread([&got, &main, ad] {
                EXPECT_EQ(std::this_thread::get_id(), main);
                got.push_back(ad ? "loaded" : "failed");
            });
        });
        const auto end = std::chrono::steady_clock::now() + 3s;
        // The simulator still runs on real time here, so frames are repeated until the answer
        // shows up, for at most 3 s.
        while (got.empty() && std::chrono::steady_clock::now() < end) {
            world.frame(1.0f / 60);
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(got, std::vector<std::string>{"loaded"});
        EXPECT_EQ(onSdkThread.load(), 1);

        // 200 ms is far longer than the way to the end of the scope, so the world is destroyed
        // while this load is still pending.
        AdsSimulator::setLatency(5ms, 200ms, 5ms);
        AdService::loadInterstitial(
            "unit", {}, [&](InterstitialAdPtr, std::optional<AdError>) { ++onSdkThread; });
        EXPECT_EQ(AdsSimulator::pendingCount(), 1u);
    }
    EXPECT_EQ(AdsSimulator::pendingCount(), 0u);
    // Waits past the 200 ms the answer would have taken; a count still at 1 then means dropped and
    // not just late.
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(onSdkThread.load(), 1);
}

// Headless runs: the answers wait for frames, not time, and are given on the SDK's thread
// between two frames, so the game hears of each at the same frame on every run.
TEST_F(AdsTest, OnTheFrameClockEachAnswerComesAfterItsFramesOnTheSdkThread) {
    const std::thread::id main = std::this_thread::get_id();
    struct Heard {
        std::string what;
        int frame;
        bool onSdkThread;
    };
    std::vector<Heard> heard;
    {
        runtime::World world;
        AdsSimulator::useFrameClock(3);
        auto hear = [&heard, main](std::string what) {
            // The thread is checked in the callback itself, the frame number inside the posted
            // work: an entry joins where the answer was given with when the game heard it.
            const bool sdk = std::this_thread::get_id() != main;
            platform::postToMainThread([&heard, what, sdk] {
                heard.push_back({what, platform::Time::frameCount(), sdk});
            });
        };
        InterstitialAdPtr ad;
        AdService::loadInterstitial("unit", {}, [&](InterstitialAdPtr a, std::optional<AdError>) {
            platform::postToMainThread([&ad, a] { ad = a; });
            hear("loaded");
        });
        // However long the frames take in real time, the answer waits for its three.
        world.frame(1.0f / 60);
        // Twice the fixture's 10 ms load latency, so an answer that went by real time would be
        // heard in the next frame.
        std::this_thread::sleep_for(20ms);
        world.frame(1.0f / 60);
        EXPECT_TRUE(heard.empty());
        // Makes five frames, 0 to 4. The answer waits through 0, 1 and 2 and is heard in 3.
        for (int i = 0; i < 3; ++i) world.frame(1.0f / 60);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].frame, 3) << "given at the end of frame 2, heard at the start of 3";
        ASSERT_NE(ad, nullptr);

        ad->onAdFullScreenContentClosed([&] { hear("closed"); });
        world.frame(1.0f / 60);
        const int shownAt = world.clock().frameCount;
        ad->show();
        ASSERT_TRUE(AdsSimulator::currentAd());
        // Three frames of waiting and one more in which the game hears of it, as with the load.
        for (int i = 0; i < 4; ++i) world.frame(1.0f / 60);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[1].what, "closed") << "the card closes itself after the latency";
        EXPECT_EQ(heard[1].frame, shownAt + 3);
        EXPECT_FALSE(AdsSimulator::currentAd());
        for (const Heard& h : heard) EXPECT_TRUE(h.onSdkThread) << h.what;

        // Dropped with the world, never given.
        AdService::loadInterstitial(
            "unit", {}, [&](InterstitialAdPtr, std::optional<AdError>) { hear("late"); });
        EXPECT_EQ(AdsSimulator::pendingCount(), 1u);
    }
    EXPECT_EQ(AdsSimulator::pendingCount(), 0u);
    AdsSimulator::advanceFrame();
    // The frame clock is a static setting too and would carry over into later tests.
    AdsSimulator::useFrameClock(std::nullopt);
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
