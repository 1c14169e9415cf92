// Moving along a path's corners with acceleration and braking. Pure arithmetic on positions,
// so it is tested without a mesh; the agent keeps the result on the mesh afterwards.
#pragma once

#include <vector>

#include "platform/Math.h"

namespace runtime {

struct FollowParams {
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    bool stopped = false;  // brake to a halt where it is
};

struct FollowResult {
    platform::Vec3 position;
    int corner = 0;        // corner now walked towards
    float speed = 0;       // speed along the path after this step
    float remaining = 0;   // path length left after this step
    bool arrived = false;  // within the stopping distance of the end
};

// Length from pos through corners[corner..] to the last corner.
float remainingAlong(platform::Vec3 pos, const std::vector<platform::Vec3>& corners, int corner);

// One step of dt seconds. Speed rises by at most acceleration x dt towards `speed`; with
// autoBraking it stays under the speed from which braking at `acceleration` stops exactly at
// the halting point, and the step never passes it. The halting point is 1 cm inside the
// stopping distance (the end itself when that is under 1 cm). Without autoBraking the agent
// runs at full speed up to the halting point and then brakes, never past the path's end.
FollowResult followPath(platform::Vec3 pos, const std::vector<platform::Vec3>& corners, int corner,
                        float speedNow, const FollowParams& p, float dt);

}  // namespace runtime
