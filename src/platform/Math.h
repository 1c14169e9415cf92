// Value types shared by the game and the engine: 2-vectors, positions, rotations.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace platform {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr float kEpsilon = 1.17549435e-38f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Equality within the tolerance games expect of vector compares.
    bool operator==(Vec2 o) const { return (*this - o).sqrMagnitude() < 9.99999944e-11f; }
    bool operator!=(Vec2 o) const { return !(*this == o); }
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vec2 normalized() const;
    static float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
    static float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static Vec2 lerp(Vec2 a, Vec2 b, float t);
    static constexpr Vec2 zero() { return {0, 0}; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(Vec3 o) const { return (*this - o).sqrMagnitude() < 9.99999944e-11f; }
    bool operator!=(Vec3 o) const { return !(*this == o); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector, or zero when the length is 0.00001 or less.
    Vec3 normalized() const;
    // A position whose squared length is below 9.9999994e-11 counts as "no position".
    bool isEmpty() const { return sqrMagnitude() < 9.9999994e-11f; }
    static float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    static Vec3 lerp(Vec3 a, Vec3 b, float t);  // t clamped to 0..1
    static Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t);
    static Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
    static float angle(Vec3 from, Vec3 to);  // degrees, 0..180
    static Vec3 project(Vec3 v, Vec3 onNormal);
    static Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
};
inline constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

// World positions are plain 3-vectors.
using Position = Vec3;

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;   // rotates v
    bool operator==(Quat o) const;  // same rotation within float tolerance
    bool operator!=(Quat o) const { return !(*this == o); }
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // Degrees, applied z, then x, then y (roll, pitch, yaw), each angle in 0..360.
    static Quat euler(float pitchX, float yawY, float rollZ);
    static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
    Vec3 eulerAngles() const;
    // Yaw about +y in degrees, 0..360.
    float yaw() const { return eulerAngles().y; }
    static Quat angleAxis(float degrees, Vec3 axis);
    // Rotation whose forward (+z) points along forward, with up as close to upwards.
    static Quat lookRotation(Vec3 forward, Vec3 upwards = Vec3::up());
    static Quat slerp(Quat a, Quat b, float t);  // t clamped to 0..1
    static Quat lerp(Quat a, Quat b, float t);
    static Quat rotateTowards(Quat from, Quat to, float maxDegrees);
    static float angle(Quat a, Quat b);  // degrees
    static float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
};

namespace math {
inline float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
float inverseLerp(float a, float b, float v);
float moveTowards(float current, float target, float maxDelta);
// Shortest signed difference between two angles in degrees, -180..180.
float deltaAngle(float current, float target);
float lerpAngle(float a, float b, float t);
// Wraps t into 0..length.
float repeat(float t, float length);
float pingPong(float t, float length);
inline float sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
bool approximately(float a, float b);
// Critically damped spring towards target; no speed limit. currentVelocity is state.
float smoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime);
float smoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float deltaTime);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime,
                float deltaTime);
}  // namespace math

// Stable 32-bit string hash (FNV-1a); animator parameter and state ids use it.
constexpr std::uint32_t hashName(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
               p.z <= hi.z;
    }
};

}  // namespace platform
