// The interstitial shown at a game over: initializes the advertising SDK on its first frame,
// keeps one interstitial loaded (a failed load is retried after 2, 4 and 8 s, then left
// until the next game over that finds no ad), shows it at most once every 120 s of real
// time, and calls the game-over flow back exactly once per request, whatever happened.
//
// The SDK answers on its own thread; every answer is handed to the main thread before it
// touches this component, the audio pause or the callback.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/flow/deathLinks.h"
#include "platform/Ads.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class AdsManager : public platform::Behaviour, public GameOverAdLink {
    SL_TYPE(AdsManager)
  public:
    // The live instance; a later one (the next scene's copy) destroys its own object.
    static platform::Ref<AdsManager> inst;

    static constexpr int MAX_LOAD_RETRIES = 3;
    static constexpr float MIN_AD_INTERVAL = 120.0f;

    // The build's interstitial unit unless the scene or the command line sets another.
    std::string _adUnitId{platform::ads::interstitialAdUnitId()};
    bool _isAdLoaded = false;
    int _loadRetryCount = 0;
    // Unscaled seconds since launch; far enough back that the first request passes.
    float _lastAdShownTime = -999.0f;

    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;

    void ShowGameOverAd(std::function<void()> onCompleted) override;
    void LoadInterstitialAd();

    // For the state dump and the tests.
    bool hasAd() const { return _interstitialAd != nullptr; }
    bool hasPendingCallback() const { return static_cast<bool>(_onAdCompleted); }
    bool audioPausedByAd() const { return pausedAudio_; }

  private:
    void onInitialized(const platform::ads::InitializationStatus& status);
    void onLoadResult(std::uint64_t request, platform::ads::InterstitialAdPtr ad,
                      std::optional<platform::ads::AdError> error);
    bool isHeldAd(std::uint64_t request) const;
    void onAdClosed(std::uint64_t request);
    void onAdFailedToOpen(std::uint64_t request, const platform::ads::AdError& error);
    void resumeAudio();
    void InvokeAdCompleted();

    platform::ads::InterstitialAdPtr _interstitialAd;
    std::function<void()> _onAdCompleted;
    // Numbers each load request: an answer to an earlier one is stale.
    std::uint64_t loadRequest_ = 0;
    bool pausedAudio_ = false;
};

}  // namespace game
