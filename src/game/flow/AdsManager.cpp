#include "game/flow/AdsManager.h"

#include <cmath>
#include <utility>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"

using namespace platform;
using platform::ads::AdError;
using platform::ads::AdRequest;
using platform::ads::AdService;
using platform::ads::InitializationStatus;
using platform::ads::InterstitialAdPtr;

namespace game {

SL_INSTANCE(AdsManager, inst)

SL_DESCRIBE(AdsManager, SL_FIELDS(_adUnitId, _isAdLoaded, _loadRetryCount, _lastAdShownTime)
                            SL_OPS(LoadInterstitialAd))

namespace {
const char* trueFalse(bool b) {
    return b ? "True" : "False";
}
}  // namespace

void AdsManager::onCreate() {
    if (!claimInstance(inst, *this, InstancePolicy::FirstStays)) return;
    keepOnLoad(gameObject());
    deathLinks::ads = this;
}

void AdsManager::onDestroy() {
    if (deathLinks::ads == this) deathLinks::ads = nullptr;
    if (_interstitialAd) {
        _interstitialAd->destroy();
        _interstitialAd.reset();
    }
    // The ad on screen goes with us: nothing will close it, so the pause must not outlive it.
    resumeAudio();
}

void AdsManager::onFirstFrame() {
    if (inst.get() != this) return;
    logInfo("[AdsManager] Starting SDK initialization...");
    Ref<AdsManager> self(this);
    AdService::initialize([self](const InitializationStatus& status) {
        // On the SDK's thread: only copy, and hand it over.
        postToMainThread([self, status] {
            if (self) self->onInitialized(status);
        });
    });
}

void AdsManager::onInitialized(const InitializationStatus& status) {
    logInfo("[AdsManager] SDK initialized. Status: " + status.text);
    for (const auto& [name, adapter] : status.adapters)
        logInfo(format("[AdsManager] Adapter: {0} | State: {1} | Desc: {2}", name,
                       ads::adapterStateName(adapter.initializationState), adapter.description));
    LoadInterstitialAd();
}

void AdsManager::LoadInterstitialAd() {
    if (_interstitialAd) {
        _interstitialAd->destroy();
        _interstitialAd.reset();
    }
    _isAdLoaded = false;
    logInfo("[AdsManager] Loading interstitial ad...");
    const std::uint64_t request = ++loadRequest_;
    Ref<AdsManager> self(this);
    AdService::loadInterstitial(
        _adUnitId, AdRequest{},
        [self, request](InterstitialAdPtr ad, std::optional<AdError> error) {
            postToMainThread([self, request, ad = std::move(ad), error = std::move(error)] {
                if (self)
                    self->onLoadResult(request, ad, error);
                else if (ad)
                    ad->destroy();
            });
        });
}

void AdsManager::onLoadResult(std::uint64_t request, InterstitialAdPtr ad,
                              std::optional<AdError> error) {
    if (request != loadRequest_) {
        // A later request replaced this one; keeping its ad as well would leak it, and its
        // failure must not start a second retry chain.
        if (ad) ad->destroy();
        return;
    }
    if (ad && !error) {
        logInfo("[AdsManager] Interstitial loaded successfully.");
        _interstitialAd = std::move(ad);
        _isAdLoaded = true;
        _loadRetryCount = 0;
        Ref<AdsManager> self(this);
        _interstitialAd->onAdFullScreenContentClosed([self, request] {
            postToMainThread([self, request] {
                if (self) self->onAdClosed(request);
            });
        });
        _interstitialAd->onAdFullScreenContentFailed([self, request](const AdError& e) {
            postToMainThread([self, request, e] {
                if (self) self->onAdFailedToOpen(request, e);
            });
        });
        return;
    }
    if (ad) ad->destroy();
    const std::string text = error ? error->text() : std::string("no ad was returned");
    logError("[AdsManager] Interstitial failed to load: " + text);
    _isAdLoaded = false;
    ++_loadRetryCount;
    if (_loadRetryCount > MAX_LOAD_RETRIES) {
        // The game's own line, kept whole so that it reads in the source as in the log.
        // clang-format off
        logWarning("[AdsManager] Max retries reached. Ad will not be available until next game-over cycle.");
        // clang-format on
        return;
    }
    const int delay = 1 << _loadRetryCount;  // 2, 4, 8 s
    logInfo(format("[AdsManager] Retrying ad load in {0}s (attempt {1}/{2})", delay,
                   _loadRetryCount, MAX_LOAD_RETRIES));
    callLater("LoadInterstitialAd", static_cast<float>(delay));
}

void AdsManager::ShowGameOverAd(std::function<void()> onCompleted) {
    _onAdCompleted = std::move(onCompleted);
    const bool hasAd = _interstitialAd != nullptr;
    const bool canShow = hasAd && _interstitialAd->canShowAd();
    logInfo(format("[AdsManager] ShowGameOverAd called. AdLoaded={0}, Ad={1}, CanShow={2}",
                   trueFalse(_isAdLoaded), hasAd ? "exists" : "null",
                   hasAd ? trueFalse(canShow) : "N/A"));

    const float now = Time::unscaledTime();
    const float elapsed = now - _lastAdShownTime;
    if (elapsed < MIN_AD_INTERVAL) {
        // clang-format off
        logInfo(format("[AdsManager] Ad skipped — cooldown not elapsed. Elapsed={0:F1}s, Required={1}s",
                       elapsed, static_cast<int>(MIN_AD_INTERVAL)));
        // clang-format on
        InvokeAdCompleted();
        return;
    }

    if (_isAdLoaded && canShow) {
        logInfo("[AdsManager] Showing interstitial ad (game over).");
        _lastAdShownTime = now;
        Audio::setPaused(true);
        pausedAudio_ = true;
        _interstitialAd->show();
        return;
    }

    logInfo("[AdsManager] No ad ready — skipping to game over flow.");
    InvokeAdCompleted();
    if (!_isAdLoaded) {
        // A new cycle of up to four attempts; a retry still waiting from the last cycle
        // would run a second chain beside it.
        cancelCalls("LoadInterstitialAd");
        _loadRetryCount = 0;
        LoadInterstitialAd();
    }
}

bool AdsManager::isHeldAd(std::uint64_t request) const {
    // Only the ad we hold; once it is replaced its late events mean nothing (an ad reporting
    // both a close and a failure resumes the audio and reloads once).
    return _interstitialAd && request == loadRequest_;
}

void AdsManager::onAdClosed(std::uint64_t request) {
    if (!isHeldAd(request)) return;
    logInfo("[AdsManager] Ad closed. Pre-loading next ad.");
    resumeAudio();
    LoadInterstitialAd();
    InvokeAdCompleted();
}

void AdsManager::onAdFailedToOpen(std::uint64_t request, const AdError& error) {
    if (!isHeldAd(request)) return;
    logError("[AdsManager] Ad failed to open: " + error.text());
    resumeAudio();
    LoadInterstitialAd();
    InvokeAdCompleted();
}

void AdsManager::resumeAudio() {
    // Only a pause this manager made: one the player made (the pause screen) stays.
    if (!pausedAudio_) return;
    pausedAudio_ = false;
    Audio::setPaused(false);
}

void AdsManager::InvokeAdCompleted() {
    // Cleared before the call: a callback runs at most once, even if it asks for another ad.
    std::function<void()> callback = std::move(_onAdCompleted);
    _onAdCompleted = nullptr;
    if (callback) callback();
}

}  // namespace game
