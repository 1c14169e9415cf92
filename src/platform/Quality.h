// The engine's graphics quality levels: a fixed, ordered list of named levels and the one in
// use. The level outlives scene loads; the desktop renderer reads it every frame.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct Quality {
    // Level names, lowest first ("Low", "Medium", "High").
    static const std::vector<std::string>& names();
    static int levelCount();
    static int level();
    // Outside 0..levelCount()-1 the nearest level is used.
    static void setLevel(int index);
};

}  // namespace platform
