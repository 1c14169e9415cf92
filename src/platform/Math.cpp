#include "platform/Math.h"

#include <algorithm>

namespace platform {

namespace {

// Below this length a vector has no usable direction.
constexpr float kNormalizeMin = 1e-5f;

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;
constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

// Wraps degrees into [0, 360); a value that rounds up to 360 reads as 0.
float wrap360(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    float f = static_cast<float>(d);
    return f >= 360.0f ? 0.0f : f;
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
    double dot = Quat::dot(a, b);
    // Take the short way round: q and -q are the same rotation.
    double sign = 1.0;
    if (dot < 0) {
        dot = -dot;
        sign = -1.0;
    }
    double wa, wb;
    if (dot > 0.9995) {
        // Nearly the same rotation: sin(theta) is too small to divide by; a normalized
        // lerp is indistinguishable here.
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(std::min(dot, 1.0));
        double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    wb *= sign;
    Quat r(static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
           static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w));
    return r.normalized();
}

// Shortest-arc rotation taking unit vector `from` to unit vector `to`.
Quat fromToRotation(Vec3 from, Vec3 to) {
    double d = Vec3::dot(from, to);
    if (d < -0.999999) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        Vec3 axis = Vec3::cross(Vec3::right(), from);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::cross(Vec3::up(), from);
        return Quat::angleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::cross(from, to);
    return Quat(c.x, c.y, c.z, static_cast<float>(1.0 + d)).normalized();
}

// Quaternion of the rotation whose matrix has columns x, y, z (orthonormal, right-handed).
Quat fromBasis(Vec3 x, Vec3 y, Vec3 z) {
    const double m00 = x.x, m10 = x.y, m20 = x.z;
    const double m01 = y.x, m11 = y.y, m21 = y.z;
    const double m02 = z.x, m12 = z.y, m22 = z.z;
    const double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    // Pick the largest diagonal term to divide by, so the square root never nears zero.
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Quat(static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz),
                static_cast<float>(qw))
        .normalized();
}

}  // namespace

// --- Vec2 -------------------------------------------------------------------------------

Vec2 Vec2::normalized() const {
    float m = magnitude();
    return m > kNormalizeMin ? *this / m : Vec2::zero();
}

Vec2 Vec2::lerp(Vec2 a, Vec2 b, float t) {
    t = math::clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// --- Vec3 -------------------------------------------------------------------------------

Vec3 Vec3::normalized() const {
    float m = magnitude();
    return m > kNormalizeMin ? *this / m : Vec3::zero();
}

Vec3 Vec3::lerp(Vec3 a, Vec3 b, float t) {
    return lerpUnclamped(a, b, math::clamp01(t));
}

Vec3 Vec3::lerpUnclamped(Vec3 a, Vec3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vec3 Vec3::moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float sq = d.sqrMagnitude();
    if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
    float dist = std::sqrt(sq);
    return current + d / dist * maxDelta;
}

float Vec3::angle(Vec3 from, Vec3 to) {
    double denom = std::sqrt(static_cast<double>(from.sqrMagnitude()) * to.sqrMagnitude());
    if (denom < 1e-15) return 0.0f;
    double c = std::clamp(static_cast<double>(dot(from, to)) / denom, -1.0, 1.0);
    return static_cast<float>(std::acos(c) * kRadToDegD);
}

Vec3 Vec3::project(Vec3 v, Vec3 onNormal) {
    float sq = onNormal.sqrMagnitude();
    if (sq < kEpsilon) return Vec3::zero();
    return onNormal * (dot(v, onNormal) / sq);
}

Vec3 Vec3::projectOnPlane(Vec3 v, Vec3 planeNormal) {
    return v - project(v, planeNormal);
}

// --- Quat -------------------------------------------------------------------------------

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    // v' = v + 2w(u x v) + 2u x (u x v), u the vector part.
    Vec3 u(x, y, z);
    Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * w + Vec3::cross(u, t);
}

bool Quat::operator==(Quat o) const {
    return std::fabs(dot(*this, o)) > 1.0f - 1e-6f;
}

Quat Quat::normalized() const {
    double n = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                         static_cast<double>(z) * z + static_cast<double>(w) * w);
    if (n < 1e-12) return identity();
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
            static_cast<float>(w / n)};
}

Quat Quat::euler(float pitchX, float yawY, float rollZ) {
    const double hx = pitchX * kDegToRadD * 0.5, hy = yawY * kDegToRadD * 0.5,
                 hz = rollZ * kDegToRadD * 0.5;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    // qy * qx * qz expanded: roll applies first, then pitch, then yaw.
    return {static_cast<float>(cy * sx * cz + sy * cx * sz),
            static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz),
            static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    // The entries of the rotation matrix R = Ry * Rx * Rz that the three angles come from.
    const double r02 = 2 * (qx * qz + qw * qy);
    const double r22 = 1 - 2 * (qx * qx + qy * qy);
    const double r10 = 2 * (qx * qy + qw * qz);
    const double r11 = 1 - 2 * (qx * qx + qz * qz);
    const double r12 = 2 * (qy * qz - qw * qx);
    const double r00 = 1 - 2 * (qy * qy + qz * qz);
    const double r20 = 2 * (qx * qz - qw * qy);
    const double cosPitch = std::sqrt(r02 * r02 + r22 * r22);
    // atan2 rather than asin keeps pitch accurate near +-90 degrees.
    double pitch = std::atan2(-r12, cosPitch);
    double yaw, roll;
    if (cosPitch > 1e-6) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; all of it
        // is reported as yaw.
        roll = 0;
        yaw = std::atan2(-r20, r00);
    }
    return {wrap360(pitch * kRadToDegD), wrap360(yaw * kRadToDegD), wrap360(roll * kRadToDegD)};
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    double len = std::sqrt(static_cast<double>(axis.sqrMagnitude()));
    if (len < 1e-12) return identity();
    double h = degrees * kDegToRadD * 0.5;
    double s = std::sin(h) / len;
    return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s),
            static_cast<float>(axis.z * s), static_cast<float>(std::cos(h))};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 upwards) {
    Vec3 z = forward.normalized();
    if (z.sqrMagnitude() == 0.0f) return identity();
    Vec3 x = Vec3::cross(upwards, z);
    float xl = x.magnitude();
    if (xl < 1e-6f) {
        // Up along forward (or no up): no roll can be chosen, take the shortest turn.
        return fromToRotation(Vec3::forward(), z);
    }
    x = x / xl;
    Vec3 y = Vec3::cross(z, x);
    return fromBasis(x, y, z);
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    return slerpUnclamped(a, b, math::clamp01(t));
}

Quat Quat::lerp(Quat a, Quat b, float t) {
    t = math::clamp01(t);
    float sign = dot(a, b) < 0 ? -1.0f : 1.0f;
    float u = 1.0f - t, v = t * sign;
    return Quat(u * a.x + v * b.x, u * a.y + v * b.y, u * a.z + v * b.z, u * a.w + v * b.w)
        .normalized();
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    if (a == 0.0f) return to;
    return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
}

float Quat::angle(Quat a, Quat b) {
    if (a == b) return 0.0f;
    double d = std::min(std::fabs(static_cast<double>(dot(a, b))), 1.0);
    return static_cast<float>(std::acos(d) * 2.0 * kRadToDegD);
}

// --- scalar helpers ---------------------------------------------------------------------

namespace math {

float inverseLerp(float a, float b, float v) {
    return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float repeat(float t, float length) {
    // A zero length has no period; answer 0 rather than NaN.
    if (!(length > 0.0f)) return 0.0f;
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

bool approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

namespace {
// The critically damped spring's rate and its decay over one step (a close fit of e^-x).
struct DampRates {
    float omega;
    float exp;
};
DampRates dampRates(float smoothTime, float deltaTime) {
    const float omega = 2.0f / std::max(0.0001f, smoothTime);
    const float x = omega * deltaTime;
    return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}
}  // namespace

float smoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime) {
    // No time passed: nothing moves (the overshoot guard below would divide 0 by 0).
    if (!(deltaTime > 0.0f)) return current;
    const auto [omega, exp] = dampRates(smoothTime, deltaTime);
    const float change = current - target;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never pass the target: land on it and stop.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        currentVelocity = 0.0f;
    }
    return output;
}

float smoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float deltaTime) {
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, currentVelocity, smoothTime, deltaTime);
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime,
                float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    const auto [omega, exp] = dampRates(smoothTime, deltaTime);
    const Vec3 change = current - target;
    const Vec3 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * exp;
    Vec3 output = target + (change + temp) * exp;
    // Passed the target (the step points back towards where we came from): stop on it.
    if (Vec3::dot(target - current, output - target) > 0.0f) {
        output = target;
        currentVelocity = Vec3::zero();
    }
    return output;
}

}  // namespace math

}  // namespace platform
