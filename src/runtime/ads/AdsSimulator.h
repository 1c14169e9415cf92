// The offline advertising SDK: answers like a network would, after a short delay and on a
// worker thread of its own, in one of three modes:
//   fill    every load gets an ad; a shown ad closes (after autoClose, or when the front end's
//           close button calls closeCurrentAd)
//   nofill  every load fails with "No fill."
//   fail    loads succeed, but showing fails to open the full-screen content
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Ads.h"

namespace runtime {

enum class AdsMode { Fill, NoFill, Fail };

class AdsSimulator {
  public:
    using Millis = std::chrono::milliseconds;

    static void setMode(AdsMode mode);  // default fill
    static AdsMode mode();
    // "fill", "nofill" or "fail" (the command line's --ads).
    static std::optional<AdsMode> parseMode(std::string_view text);

    // Delays before each kind of answer (defaults: 100 ms initialization, 250 ms load, 50 ms
    // failure to show).
    static void setLatency(Millis initialize, Millis load, Millis showFailure);
    // A shown ad closes by itself after this much real time (default 2 s, as headless runs
    // need); std::nullopt waits for closeCurrentAd (the desktop's close button).
    static void setAutoClose(std::optional<Millis> after);

    // The frame clock (headless runs): every answer, and a shown ad's close, comes after
    // `latencyFrames` frames (at least 1) instead of a wall-clock delay. Still given on the
    // worker thread, but between two frames: each frame's end (advanceFrame, called by the
    // world) gives the answers due and returns once they are given, so a run replays the
    // same answers at the same frames. std::nullopt goes back to the wall clock (default).
    static void useFrameClock(std::optional<int> latencyFrames);
    static std::optional<int> frameLatency();
    // A frame has ended (the world calls it). Nothing to do on the wall clock.
    static void advanceFrame();

    // The ad on screen, for the front end's card.
    struct ShownAd {
        std::string adUnitId;
        std::uint64_t serial = 0;  // tells successive ads apart
    };
    static std::optional<ShownAd> currentAd();
    // Closes the ad on screen (its closed event follows on the SDK thread); false when none
    // is shown.
    static bool closeCurrentAd();

    // Drops every answer not yet given and waits for one being given to finish. The world
    // calls it as it shuts down, so no callback reaches a world that no longer exists.
    static void cancelPending();
    // Number of answers waiting to be given.
    static std::size_t pendingCount();
};

// The command line's choice of interstitial ad-unit id (empty restores the build default).
void setInterstitialAdUnitId(std::string id);

}  // namespace runtime
