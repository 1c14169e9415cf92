// Where movement comes from in a run. The scenes' own values suit phones (touch movement);
// the desktop profile switches the player's adapter to keyboard movement. Applied as field
// overrides as each scene loads, ahead of any --set, so the game code never knows.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/scene/SceneManager.h"

namespace runtime {

// "touch", "desktop", or empty: the scene's own values.
std::vector<FieldOverride> inputProfileOverrides(std::string_view profile);

// The profile a windowed run uses when none was asked for.
inline std::string_view defaultWindowProfile(bool touchScreenPresent) {
    return touchScreenPresent ? "touch" : "desktop";
}

}  // namespace runtime
