// The mobile advertising SDK as the game uses it: initialize, load an interstitial for an
// ad-unit id, show it, and hear when its full-screen content closes or fails to open.
//
// Like a real SDK, every callback and event arrives on the SDK's own thread, never the game's:
// handlers must pass their work to the main thread (platform::postToMainThread) before they
// touch scene objects or audio. Data handed to a callback is the handler's to keep.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The build may set the interstitial ad-unit id (-DSIDELANE_AD_UNIT_ID="..."); without it the
// simulator's test unit is used, which never reaches a real ad network.
#ifndef SIDELANE_AD_UNIT_ID
#define SIDELANE_AD_UNIT_ID "sidelane-test-interstitial"
#endif

namespace platform::ads {

inline constexpr std::string_view kDefaultInterstitialAdUnitId = SIDELANE_AD_UNIT_ID;

// The interstitial ad-unit id in use: the build's default unless the command line chose
// another.
const std::string& interstitialAdUnitId();

enum class AdapterState { NotReady, Ready };
// "NotReady" or "Ready".
const char* adapterStateName(AdapterState s);

struct AdapterStatus {
    AdapterState initializationState = AdapterState::NotReady;
    std::string description;
};

struct InitializationStatus {
    std::string text;
    std::map<std::string, AdapterStatus> adapters;  // by adapter name
};

struct AdError {
    int code = 0;
    std::string message;
    // "No fill. (error 3)"
    std::string text() const;
};

// The game sets no options on its requests.
struct AdRequest {};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    // Loaded, not yet shown and not destroyed.
    virtual bool canShowAd() const = 0;
    // Shows the full-screen ad; its end is reported through the events below.
    virtual void show() = 0;
    // Releases the ad: no events follow.
    virtual void destroy() = 0;
    virtual const std::string& adUnitId() const = 0;

    // Subscriptions; the handlers run on the SDK's thread.
    virtual void onAdFullScreenContentClosed(std::function<void()> handler) = 0;
    virtual void onAdFullScreenContentFailed(std::function<void(const AdError&)> handler) = 0;
};
using InterstitialAdPtr = std::shared_ptr<InterstitialAd>;

struct AdService {
    static void initialize(std::function<void(const InitializationStatus&)> onComplete);
    // The callback receives the ad, or no ad and the load error.
    static void loadInterstitial(
        std::string_view adUnitId, const AdRequest& request,
        std::function<void(InterstitialAdPtr, std::optional<AdError>)> onLoaded);
};

}  // namespace platform::ads
