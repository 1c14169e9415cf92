// Engine services the game calls directly: clock, scenes, application, random numbers,
// and posting work to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct Time {
    // Game time: advances by frame time x time scale.
    static float time();
    static float deltaTime();
    // Unscaled real time: always advances.
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float dt);
    static float timeScale();
    static void setTimeScale(float scale);
    static int frameCount();
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    // True while physics steps run (inside onPhysicsStep and physics events).
    static bool inPhysicsStep();
};

struct Scenes {
    // Requests a load by build index; it takes effect at the end of the frame. The first
    // request of a frame wins.
    static void load(int buildIndex);
    // Loads a scene file by name or path (not in the build list), also at frame end.
    static void loadFile(std::string_view file);
    static int activeIndex();  // -1 for a scene not in the build list
    static const std::string& activeName();
    static int buildCount();
};

struct Application {
    // Ends the run after the current frame (onQuit hooks run, preferences are flushed).
    static void quit();
    static bool isQuitting();
    static void setCursorLocked(bool locked);
    static bool cursorLocked();
    // The platform the game believes it runs on ("desktop", "android").
    static bool isMobilePlatform();
    static int screenWidth();
    static int screenHeight();
};

// The 32 named layers of the active scene ("Default" 0, "Ignore Raycast" 2 unless the scene
// names them otherwise).
struct Layers {
    static int nameToLayer(std::string_view name);  // -1 when unknown
    static const std::string& layerToName(int layer);
};

struct Random {
    // Inclusive of both ends: range(1, 9) draws one of 1..9.
    static int range(int minInclusive, int maxInclusive);
    // Uniform in [min, max].
    static float range(float min, float max);
    static float value();  // 0..1
};

// Work posted from any thread runs on the main thread at the start of the next frame.
void postToMainThread(std::function<void()> work);

}  // namespace platform
