// Copies of a position with one coordinate replaced.
#pragma once

#include "platform/Math.h"

namespace game::Vector3Extension {

inline platform::Vec3 WithX(platform::Vec3 v, float x) {
    v.x = x;
    return v;
}
inline platform::Vec3 WithY(platform::Vec3 v, float y) {
    v.y = y;
    return v;
}
inline platform::Vec3 WithZ(platform::Vec3 v, float z) {
    v.z = z;
    return v;
}

}  // namespace game::Vector3Extension
