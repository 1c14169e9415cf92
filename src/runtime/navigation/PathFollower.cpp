/*
 * Advances a point along a polyline by one time step: it picks a speed from the path length left,
 * then spends the resulting distance walking from corner to corner. No state is kept here, so the
 * caller carries position, corner and speed from one result into the next call. The length from
 * remainingAlong decides braking, halting and arrival alike.
 */
#include "runtime/navigation/PathFollower.h"

#include <algorithm>
#include <cmath>

namespace runtime {

using platform::Vec3;

namespace {
constexpr float kReached = 1e-4f;
constexpr float kInside = 0.01f;
// Scene data or game code may hand over anything; a NaN speed must not turn into a NaN position.
float sane(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}
float dist(Vec3 a, Vec3 b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}
}  // namespace

float remainingAlong(Vec3 pos, const std::vector<Vec3>& corners, int corner) {
    const int n = static_cast<int>(corners.size());
    if (corner >= n) return 0;
    float d = dist(pos, corners[static_cast<std::size_t>(std::max(corner, 0))]);
    for (int i = std::max(corner, 0) + 1; i < n; ++i)
        d += dist(corners[static_cast<std::size_t>(i - 1)], corners[static_cast<std::size_t>(i)]);
    return d;
}

FollowResult followPath(Vec3 pos, const std::vector<Vec3>& corners, int corner, float speedNow,
                        const FollowParams& p, float dt) {
    FollowResult r;
    r.position = pos;
    r.corner = std::max(corner, 0);
    const int n = static_cast<int>(corners.size());
    // Written as !(dt > 0) so a NaN dt also lands here. The position stays put and speed comes
    // back as 0, not speedNow.
    if (n == 0 || r.corner >= n || !(dt > 0)) {
        r.remaining = n == 0 ? 0 : remainingAlong(pos, corners, r.corner);
        r.arrived = r.remaining <= sane(p.stoppingDistance) + kReached;
        return r;
    }
    const float stopAt = sane(p.stoppingDistance);
    // Halt a centimetre inside the stopping distance, so that "within the stopping distance"
    // holds when callers measure it, rounding and all.
    const float halt = stopAt - std::min(kInside, stopAt);
    const float accel = sane(p.acceleration);
    const float rem = remainingAlong(pos, corners, r.corner);
    const bool inside = rem <= halt + kReached;

    const float cruise = (p.stopped || inside) ? 0.0f : sane(p.speed);
    float s = sane(speedNow);
    if (s < cruise)
        s = std::min(cruise, s + accel * dt);
    else
        s = std::max(cruise, s - accel * dt);
    float limit = rem;
    if (p.autoBraking) {
        const float room = std::max(0.0f, rem - halt);
        // From v² = 2·a·d: acceleration 8 with 1 unit of room caps the speed at 4. The cap comes
        // after the ramp, so it may cut speed by more than accel * dt, and zero acceleration
        // allows no movement.
        s = std::min(s, std::sqrt(2.0f * accel * room));
        limit = room;
    }
    float step = std::min(s * dt, limit);

    // Walk the corners by `step`.
    Vec3 at = pos;
    int i = r.corner;
    while (i < n) {
        const Vec3 c = corners[static_cast<std::size_t>(i)];
        const float d = dist(at, c);
        // One step can pass several corners: with step 0.5 and a corner 0.2 away, 0.3 is left for
        // the next segment. Corners closer than kReached count as met even when step is 0.
        if (d <= step || d < kReached) {
            at = c;
            step = std::max(0.0f, step - d);
            // Stays on the last index, so the returned corner remains valid at the path's end.
            if (i == n - 1) break;
            ++i;
            continue;
        }
        const float t = step / d;
        at = {at.x + (c.x - at.x) * t, at.y + (c.y - at.y) * t, at.z + (c.z - at.z) * t};
        break;
    }
    r.position = at;
    r.corner = i;
    r.remaining = remainingAlong(at, corners, i);
    if (r.remaining < kReached) s = 0;  // nowhere left to go
    r.speed = s;
    r.arrived = r.remaining <= stopAt + kReached;
    return r;
}

}  // namespace runtime
