/*
 * Turns a world's game objects into jointed figures made of simple solids, once per call to
 * collect. It recognises the player, gunmen, fatmen, robots and cows, maps the animator's state
 * (or, for robots, the ground covered) to a pose, and pushes coloured parts with world matrices to
 * parts_. Objects whose own mesh is redrawn that way go through replace, and collect sorts
 * replaced_ last, so drawnAsFigure's binary search is valid once collect has returned. Measured
 * rigs, robot positions and step phases live on between calls in memory_, found by the root
 * object's address. walk_ is one scratch stack shared by the tree walks, so a walk has to end
 * before the next begins.
 */
#include "desktop/Figures.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "runtime/core/World.h"

namespace desktop {

using platform::GameObject;
using platform::Quat;
using platform::Transform;
using platform::Vec3;

namespace {

// One full turn in radians, so sin(kTau * t) makes one cycle as t goes from 0 to 1; kDeg turns
// degrees into radians.
constexpr float kTau = 6.2831853f;
constexpr float kDeg = 0.017453293f;

// ---------------------------------------------------------------------------------------
// Matrices: column-major, rigid frames (rotation and translation) unless a scale is named.

Mat4 identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The product applies b first and a second, so chains read from right to left: mul(parent, local)
// takes local points into the parent's space.
Mat4 mul(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t row = 0; row < 4; ++row) {
            float s = 0;
            for (std::size_t k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// Column-major storage puts the translation in elements 12 to 14; placed and rigidInverse read it
// from there.
Mat4 translate(Vec3 t) {
    Mat4 m = identity();
    m[12] = t.x, m[13] = t.y, m[14] = t.z;
    return m;
}

Mat4 scaled(Vec3 s) {
    Mat4 m = identity();
    m[0] = s.x, m[5] = s.y, m[10] = s.z;
    return m;
}

// A positive angle tips +y towards +z, and so a limb hanging along -y towards -z. With +z as the
// front, a positive lean bows forward, while hips, shoulders and elbows pass a negated angle to
// swing forward.
Mat4 rotX(float degrees) {
    const float c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
    Mat4 m = identity();
    m[5] = c, m[6] = s, m[9] = -s, m[10] = c;
    return m;
}

// A positive angle swings a limb hanging along -y towards +x. bipedFrames multiplies by the arm's
// side, -1 or +1, so a positive spread opens both arms outwards.
Mat4 rotZ(float degrees) {
    const float c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
    Mat4 m = identity();
    m[0] = c, m[1] = s, m[4] = -s, m[5] = c;
    return m;
}

// Scale first, then rotation, then translation: the columns are the turned axes, each stretched by
// its own scale factor, followed by the position.
Mat4 pose(Vec3 t, Quat q, Vec3 s) {
    const Vec3 x = q * Vec3{1, 0, 0} * s.x, y = q * Vec3{0, 1, 0} * s.y,
               z = q * Vec3{0, 0, 1} * s.z;
    return {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
}

// Transposes the rotation and turns the negated translation by it. This is an inverse only for
// frames without scale, such as those bipedFrames builds; a matrix from pose with a scale other
// than 1 would come out wrong.
Mat4 rigidInverse(const Mat4& m) {
    Mat4 r = identity();
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t row = 0; row < 3; ++row) r[c * 4 + row] = m[row * 4 + c];
    for (std::size_t row = 0; row < 3; ++row)
        r[12 + row] = -(r[row] * m[12] + r[4 + row] * m[13] + r[8 + row] * m[14]);
    return r;
}

Vec3 placed(const Mat4& m, Vec3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Mat4 worldOf(const Transform& t) {
    return pose(t.position(), t.rotation(), t.lossyScale());
}

// The object's local frame relative to an ancestor (the figure's root), scale included.
Mat4 localTo(const Transform& t, const Transform& root) {
    // Multiplies parents in from the left while climbing. The root's own transform is left out, so
    // the result is in root space, and passing the root itself gives identity. If root is not an
    // ancestor, the climb runs on to the top of the tree.
    Mat4 m = identity();
    for (const Transform* p = &t; p && p != &root; p = p->parent())
        m = mul(pose(p->localPosition(), p->localRotation(), p->localScale()), m);
    return m;
}

// Stretches a mesh of unit size to the renderer's box around its centre, in the object's own
// space.
Mat4 meshBox(const platform::MeshRenderer& r) {
    return mul(translate(r.center), scaled(r.size));
}

float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
float fract(float t) {
    return t - std::floor(t);
}
// Smooth step from 0 to 1 with flat ends: 0.25 gives 0.0625 * 2.5 = 0.156. The clamp lets callers
// pass a stage that has not begun or is long over, and get exactly 0 or 1.
float ease(float t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}
float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Animator states are known by the hash of their name, so the pose functions compare hashes and a
// state's spelling has to match exactly.
constexpr int id(std::string_view state) {
    return platform::Animator::hash(state);
}

// A stride of legs and arms: leg 0 forward at a quarter of the cycle, leg 1 at three
// quarters; each knee folds as its leg swings through.
void stride(FigurePose& p, float phase, float amount, float kneeBase) {
    // With amount 1 and phase 0.25 the sine is 1: leg 0 is 38 degrees forward, leg 1 is 38 back,
    // and both knees are at kneeBase. At phase 0 the cosine is 1, so knee 0 has 60 degrees more as
    // its leg passes under the body.
    const float s = std::sin(kTau * phase), c = std::cos(kTau * phase);
    p.hip[0] = 38 * amount * s;
    p.hip[1] = -38 * amount * s;
    p.knee[0] = kneeBase + 60 * amount * std::max(0.0f, c);
    p.knee[1] = kneeBase + 60 * amount * std::max(0.0f, -c);
    // Each arm swings against the leg of the same index, as in a natural walk.
    p.shoulder[0] = -32 * amount * s;
    p.shoulder[1] = 32 * amount * s;
    p.elbow[0] = p.elbow[1] = 20 + 30 * amount;
    p.lean = 4 + 8 * amount;
}

void both(float (&v)[2], float a) {
    v[0] = v[1] = a;
}

FigurePose humanPose(const FigureState& st) {
    const int s = st.state;
    // Normalized time may run past 1. Cyclic states use its fraction, one-shot states hold their
    // end: a time of 2.3 gives loop 0.3 and once 1.
    const float loop = fract(st.time), once = clamp01(st.time);
    FigurePose p;
    if (s == id("run")) {
        // Speed 0 still strides at 0.45, a hip swing of about 17 degrees; speed 1 gives the full
        // 38.
        stride(p, loop, 0.45f + 0.55f * clamp01(st.speed), 8);
    } else if (s == id("walk")) {
        stride(p, loop, 0.55f, 5);
        p.lean = 3;
    } else if (s == id("crouch") || s == id("crouch walk")) {
        // The stride has to come first: the hips add 80 to its swing, while the knees, shoulders,
        // elbows and lean are overwritten. Only the hips keep the step, moving between about 65
        // and 95 degrees.
        if (s == id("crouch walk")) stride(p, loop, 0.4f, 0);
        p.hip[0] += 80, p.hip[1] += 80;
        both(p.knee, 125);
        p.lean = 32;
        p.head = -20;
        both(p.shoulder, 30);
        both(p.elbow, 55);
    } else if (s == id("jump") || s == id("jump in place")) {
        // A dip before take-off, then arms up and legs tucked.
        const float dip = ease(once / 0.12f), air = ease((once - 0.12f) / 0.3f);
        both(p.hip, mix(35 * dip, 45, air));
        // The second leg is set after both, which has just written the two of them, so that it
        // trails behind the first.
        p.hip[1] = mix(35 * dip, -10, air);
        both(p.knee, mix(70 * dip, 65, air));
        p.knee[1] = mix(70 * dip, 30, air);
        p.lean = mix(15 * dip, 5, air);
        both(p.shoulder, mix(-25 * dip, 150, air));
        both(p.spread, 15 * air);
        // The feet stay planted through the dip. After that the hips go back to their rest height,
        // and the object's own movement carries the figure up.
        p.grounded = once < 0.15f;
    } else if (s == id("fall")) {
        const float flail = std::sin(kTau * loop * 2);
        both(p.shoulder, 120 + 15 * flail);
        both(p.spread, 45);
        p.hip[0] = 25, p.hip[1] = -10;
        p.knee[0] = 35, p.knee[1] = 20;
        p.lean = -5;
        p.grounded = false;
    } else if (s == id("soft landing") || s == id("hard landing")) {
        const bool hard = s == id("hard landing");
        // k is how much of the landing crouch is left, from 1 down to 0. A hard landing holds the
        // full crouch until 0.3 of the clip and then rises: at 0.65 k is 0.5 and the hips are at
        // 42.5 degrees.
        const float k = hard ? 1 - ease((once - 0.3f) / 0.7f) : 1 - ease(once);
        both(p.hip, (hard ? 85.0f : 45.0f) * k);
        both(p.knee, (hard ? 130.0f : 80.0f) * k);
        p.lean = (hard ? 35.0f : 18.0f) * k;
        both(p.shoulder, 25 * k);
        both(p.spread, (hard ? 25.0f : 10.0f) * k);
    } else if (s == id("hanging") || s == id("hang idle")) {
        both(p.shoulder, 180);
        both(p.elbow, s == id("hanging") ? 25 * once : 10);
        p.hip[0] = 10, p.hip[1] = 4;
        both(p.knee, 14);
        p.head = -10;
        p.grounded = false;
    } else if (s == id("climb") || s == id("climb 1")) {
        // Pull up on the arms with a knee to the ledge, then stand up over it.
        const float up = ease(once / 0.45f), over = ease((once - 0.45f) / 0.55f);
        // Two stages in one expression: over stays 0 until 0.45, so the inner mix takes the
        // shoulders from 180 to 120 first, and the outer one then brings them down to 20.
        both(p.shoulder, mix(mix(180, 120, up), 20, over));
        both(p.elbow, mix(mix(10, 110, up), 20, over));
        p.hip[0] = mix(70 * up, 0, over);
        p.knee[0] = mix(100 * up, 0, over);
        p.hip[1] = mix(20 * up, 0, over);
        p.knee[1] = mix(30 * up, 0, over);
        p.lean = mix(30 * up, 0, over);
        // Planting the feet earlier would shift the body to put the lower foot at its rest height
        // while the figure is still hauling itself up.
        p.grounded = once > 0.8f;
    } else if (s == id("push") || s == id("pushing")) {
        // Bent over the crate, hands low on its face, driving from the back leg.
        if (s == id("pushing")) {
            stride(p, loop, 0.45f, 25);
            // Added after stride, so the legs swing around a hip angle of 20 instead of 0.
            p.hip[0] += 20, p.hip[1] += 20;
        } else {
            p.hip[0] = 50, p.knee[0] = 60, p.hip[1] = -20, p.knee[1] = 20;
        }
        p.lean = 40;
        p.head = -25;
        both(p.shoulder, 80);  // on the spine: 40 down from the level
        both(p.elbow, 20);
    } else if (s == id("pull idle") || s == id("pulling")) {
        if (s == id("pulling")) {
            stride(p, 1 - loop, 0.45f, 10);  // stepping backwards
        } else {
            p.hip[0] = 15, p.hip[1] = -20;
            both(p.knee, 15);
        }
        p.lean = -12;
        both(p.shoulder, 65);
        both(p.elbow, 15);
    } else if (s == id("knocked down")) {
        const float k = ease(once / 0.35f);
        // A negative pitch tips the figure over backwards; bipedFrames turns it about the feet.
        // The fall is over at 0.35 of the clip, and the clamped time keeps the figure lying after
        // that.
        p.pitch = -88 * k;
        both(p.shoulder, 150 * k);
        both(p.spread, 40 * k);
        both(p.knee, 20 * k);
        p.head = -15 * k;
    } else if (s == id("get up")) {
        // k brings the pitch back from -88 to 0 by 0.8 of the clip, while mid rises from 0 to 1 at
        // half time and falls again. The knees thus bend to 100 degrees midway and are straight at
        // both ends.
        const float k = 1 - ease(once / 0.8f), mid = std::sin(3.14159265f * once);
        p.pitch = -88 * k;
        both(p.hip, 70 * mid);
        both(p.knee, 100 * mid);
        p.lean = 35 * mid;
        both(p.shoulder, 40 * mid);
    } else if (s == id("shoot")) {
        // Only the stance is set here. For a figure with a gun, addHuman sets the arm on the gun's
        // side afterwards.
        p.hip[0] = 12, p.hip[1] = -12;
        both(p.knee, 8);
    } else {
        // Idle, and any state without a pose of its own: standing, breathing.
        const float b = std::sin(kTau * loop);
        p.lean = 1.5f * b;
        p.shoulder[0] = 3 * b, p.shoulder[1] = -3 * b;
        both(p.spread, 6);
        both(p.elbow, 10);
    }
    return p;
}

FigurePose cowPose(const FigureState& st) {
    const int s = st.state;
    const float loop = fract(st.time);
    FigurePose p;
    if (s == id("run")) {
        const float w = std::sin(kTau * loop);
        // Diagonal pairs move together: legs 0 and 3 against legs 1 and 2. The numbers follow the
        // order in which addCow meets the leg meshes.
        p.legs = {35 * w, -35 * w, -35 * w, 35 * w};
        p.head = -5;
        // The absolute value lifts the body twice per cycle, once for each diagonal pair, by up to
        // 0.05.
        p.lift = 0.05f * std::abs(w);
    } else if (s == id("attack")) {
        p.head = 40;  // horns down and forward
        p.legs = {20, 20, -20, -20};
    } else if (s == id("dead")) {
        // Takes the unwrapped time, since a fraction would stand the cow up again at each new
        // cycle. The roll reaches 90 at 0.4 and stays there.
        p.roll = 90 * ease(st.time / 0.4f);
        p.legs = {15, 15, -15, -15};
    } else {
        p.head = 25 + 10 * std::sin(kTau * loop);  // grazing
    }
    return p;
}

FigurePose robotPose(const FigureState& st) {
    FigurePose p;
    if (st.state == id("run")) {
        const float w = std::sin(kTau * fract(st.time));
        p.legs = {30 * w, -30 * w, 0, 0};
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// The biped's frames: one per segment, origin at its joint, limbs hanging along -y.

enum Seg {
    // Paired segments take two neighbouring slots, so kThigh + i is the thigh on side i, with 0
    // towards -x and 1 towards +x. The slots run from kHips 0 to the second shin at 10, which
    // makes kSegs 11.
    kHips,
    kSpine,
    kHead,
    kUpperArm,
    kForearm = kUpperArm + 2,
    kThigh = kForearm + 2,
    kShin = kThigh + 2,
    kSegs = kShin + 2
};
using Frames = std::array<Mat4, kSegs>;

// Height of the ankle when standing with straight legs. legLength ends a radius above the sole.
// Callers check first that at least one leg exists, since with neither the value means nothing.
float restFootY(const Biped& b) {
    const int leg = b.hasLeg[0] ? 0 : 1;
    return b.hips.y + b.hipJoint[leg].y - b.legLength;
}

void bipedFrames(const Biped& b, const FigurePose& p, Frames& f) {
    const float lean = p.lean;
    auto build = [&](Vec3 shift) {
        // Parents have to be built before children, as each frame multiplies onto its parent's.
        // The result is in the figure's root space.
        f[kHips] = translate(b.hips + shift);
        // b.spine is the centre of the spine box relative to the hips. The frame starts at the
        // box's lower end, so leaning bends the figure at the waist.
        const Vec3 base = b.spine - Vec3{0, b.spineSize.y * 0.5f, 0};
        f[kSpine] = mul(f[kHips], mul(translate(base), rotX(lean)));
        f[kHead] = mul(f[kSpine], mul(translate({0, b.spineSize.y, 0}), rotX(p.head)));
        const float half = b.armLength * 0.5f, leg = b.legLength * 0.5f;
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            // Shoulders are measured from the spine's centre, but the frame starts at its base;
            // half the height converts between them.
            const Vec3 at = b.shoulder[i] + Vec3{0, b.spineSize.y * 0.5f, 0};
            // The arms hang from the leaning spine, so the lean comes off the shoulder angle:
            // shoulder 65 with lean -12 puts the upper arm 77 degrees forward of straight down,
            // spread aside.
            f[kUpperArm + i] = mul(
                f[kSpine], mul(translate(at), mul(rotZ(side * p.spread[i]), rotX(-p.shoulder[i]))));
            f[kForearm + i] =
                mul(f[kUpperArm + i], mul(translate({0, -half, 0}), rotX(-p.elbow[i])));
            f[kThigh + i] = mul(f[kHips], mul(translate(b.hipJoint[i]), rotX(-p.hip[i])));
            f[kShin + i] = mul(f[kThigh + i], mul(translate({0, -leg, 0}), rotX(p.knee[i])));
        }
    };
    // The first build, without a shift, serves to measure how low the feet reach. The second moves
    // the hips, and everything on them, by the difference: a lower ankle at 0.30 against a rest
    // height of 0.12 drops the figure by 0.18.
    build({});
    if (p.grounded && (b.hasLeg[0] || b.hasLeg[1])) {
        // Stand the lower foot (its sole, a radius under the ankle) where the rest pose stands.
        float low = 1e9f;
        for (int i = 0; i < 2; ++i)
            if (b.hasLeg[i])
                low = std::min(low, placed(f[kShin + i], {0, -b.legLength * 0.5f, 0}).y);
        build({0, restFootY(b) - low, 0});
    }
    if (p.pitch != 0 || p.lift != 0) {
        // Lying down turns the figure about its feet and lifts it by half its depth, so its
        // back rests on the ground rather than in it.
        const Vec3 pivot{0, (b.hasLeg[0] || b.hasLeg[1]) ? restFootY(b) : 0, 0};
        const float depth = std::max(b.hipsSize.z, b.spineSize.z) * 0.5f;
        // At pitch -88 the sine is nearly 1, so a body 0.4 deep rises by about 0.2. At pitch 0
        // nothing but p.lift remains.
        const float up = p.lift + std::abs(std::sin(p.pitch * kDeg)) * depth;
        const Mat4 whole =
            mul(translate(pivot + Vec3{0, up, 0}), mul(rotX(p.pitch), translate(-pivot)));
        // Applied from the left and after the planting step, so the finished figure turns as one
        // piece and its joints stay connected.
        for (Mat4& m : f) m = mul(whole, m);
    }
}

Vec3 limbEnd(const Mat4& frame, float length) {
    return placed(frame, {0, -length, 0});
}

}  // namespace

// Normals need the inverse transpose to stay square to a surface stretched unevenly. Scaling x by
// 2 gives a determinant of 2 and a first column of (0.5, 0, 0). The columns are not brought to
// unit length.
void normalMatrix(const Mat4& m, float out[9]) {
    // Columns of the 3x3 part: a = m[0..2], b = m[4..6], c = m[8..10]. Its inverse transpose
    // has the columns (b x c, c x a, a x b) / det.
    const Vec3 a{m[0], m[1], m[2]}, b{m[4], m[5], m[6]}, c{m[8], m[9], m[10]};
    const Vec3 bc = Vec3::cross(b, c), ca = Vec3::cross(c, a), ab = Vec3::cross(a, b);
    const float det = Vec3::dot(a, bc);
    // A flattened matrix has no inverse. The plain 3x3 part is used then, which avoids dividing by
    // zero.
    if (std::abs(det) < 1e-12f) {
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) out[i * 3 + k] = m[static_cast<std::size_t>(i * 4 + k)];
        return;
    }
    const Vec3 cols[3] = {bc / det, ca / det, ab / det};
    for (int i = 0; i < 3; ++i) {
        out[i * 3 + 0] = cols[i].x;
        out[i * 3 + 1] = cols[i].y;
        out[i * 3 + 2] = cols[i].z;
    }
}

FigurePose poseOf(FigureKind kind, const FigureState& s) {
    switch (kind) {
        case FigureKind::Cow:
            return cowPose(s);
        case FigureKind::Robot:
            return robotPose(s);
        // The player, gunmen and fatmen share the human poses.
        default:
            return humanPose(s);
    }
}

// Joint positions in root space, from the same frames emitBiped draws with. Arms and legs get
// positions whether or not hasArm and hasLeg are set, so a caller has to check those flags itself.
BipedJoints bipedJoints(const Biped& b, const FigurePose& p) {
    Frames f;
    bipedFrames(b, p, f);
    BipedJoints j;
    j.hips = placed(f[kHips], {});
    j.neck = placed(f[kHead], {});
    // b.head is measured from the spine's centre while the head frame starts at the neck, half a
    // spine higher, hence the subtraction. emitBiped does the same.
    j.head = placed(f[kHead], b.head - Vec3{0, b.spineSize.y * 0.5f, 0});
    for (int i = 0; i < 2; ++i) {
        j.shoulder[i] = placed(f[kUpperArm + i], {});
        j.elbow[i] = placed(f[kForearm + i], {});
        j.hand[i] = limbEnd(f[kForearm + i], b.armLength * 0.5f);
        j.hip[i] = placed(f[kThigh + i], {});
        j.knee[i] = placed(f[kShin + i], {});
        j.foot[i] = limbEnd(f[kShin + i], b.legLength * 0.5f);
    }
    return j;
}

// ---------------------------------------------------------------------------------------
// Finding and drawing the figures

Figures::Figures() {
    // Clearing keeps the capacity, so ordinary frames can refill these lists without allocating.
    parts_.reserve(512);
    replaced_.reserve(512);
    memory_.reserve(64);
    walk_.reserve(128);
}

bool Figures::drawnAsFigure(const GameObject& go) const {
    // Compares addresses, so it answers for the objects the last collect went through.
    return std::binary_search(replaced_.begin(), replaced_.end(), &go);
}

// Finds or creates the entry kept for this object and marks it seen, which saves it from the erase
// at the end of collect. Another call may grow memory_ and move its entries, so the reference
// should not be held past the next one.
Figures::Memory& Figures::memoryOf(const GameObject& root) {
    for (Memory& m : memory_)
        if (m.root == &root) {
            m.seen = true;
            return m;
        }
    Memory& m = memory_.emplace_back();
    m.root = &root;
    // Starting from the current position makes a new robot's first movement zero rather than its
    // distance from the origin.
    m.last = root.transform().position();
    m.seen = true;
    return m;
}

namespace {

bool hasType(const GameObject& go, std::string_view name) {
    for (const platform::Component* c : go.components())
        if (c->alive() && c->type().name == name) return true;
    return false;
}

FigureState stateOf(const GameObject& go, std::string_view speedParam, float speedFrom,
                    float speedSpan) {
    FigureState s;
    const auto* a = go.getComponent<platform::Animator>();
    if (!a || a->layerCount() == 0) return s;
    s.state = a->currentStateId(0);
    s.time = a->currentNormalizedTime(0);
    if (!speedParam.empty()) s.speed = clamp01((a->getFloat(speedParam) - speedFrom) / speedSpan);
    return s;
}

// The object's drawn mesh: an enabled renderer on an object that is active, else none.
const platform::MeshRenderer* meshOf(const GameObject& go) {
    if (!go.alive() || !go.activeInHierarchy()) return nullptr;
    for (platform::Component* c : go.components())
        if (auto* r = dynamic_cast<platform::MeshRenderer*>(c); r && r->alive() && r->enabled())
            return r;
    return nullptr;
}

// Looks at direct children only and returns the first match.
const Transform* childNamed(const Transform& t, std::string_view name) {
    for (const Transform* c : t.children())
        if (c->gameObject().name() == name) return c;
    return nullptr;
}

platform::Rgba shade(platform::Rgba c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

void Figures::collect(runtime::World& world, double time) {
    parts_.clear();
    replaced_.clear();
    playerFigure_ = false;
    // Zero on the first call and whenever time runs backwards, so addRobot sees either no elapsed
    // time or a positive one.
    const float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, time - lastTime_));
    lastTime_ = time;
    for (Memory& m : memory_) m.seen = false;
    for (GameObject* go : world.objects()) {
        if (go->isTemplate() || !go->alive() || !go->activeInHierarchy()) continue;
        // The first matching branch wins, so an object is drawn as one kind of figure. addPlayer
        // relies on this test for its Armature child, which it uses without checking again.
        if (go->compareTag("Player") && childNamed(go->transform(), "Armature")) {
            addPlayer(*go, memoryOf(*go));
        } else if (hasType(*go, "EnermyLife")) {
            addHuman(*go, FigureKind::Gunman, memoryOf(*go));
        } else if (hasType(*go, "FatmanLife")) {
            addHuman(*go, FigureKind::Fatman, memoryOf(*go));
        } else if (hasType(*go, "robotController")) {
            addRobot(*go, memoryOf(*go), dt);
        } else if (hasType(*go, "CowLife")) {
            addCow(*go);
        }
    }
    // An entry whose object was not drawn in this pass goes, rig included. An object that is
    // switched off and on again is therefore measured afresh.
    std::erase_if(memory_, [](const Memory& m) { return !m.seen; });
    // drawnAsFigure searches by halves and needs this order; nothing may be added to replaced_
    // after it.
    std::sort(replaced_.begin(), replaced_.end());
}

namespace {

struct Bone {
    const Transform* t = nullptr;
    const platform::Collider* collider = nullptr;
    const platform::RigidBody* body = nullptr;
};

// A missing or dead object gives a Bone of nulls, so callers test t before the collider. A bone
// may also lack a collider or a body.
Bone boneOf(const Transform* t) {
    Bone b;
    if (!t || !t->gameObject().alive()) return b;
    b.t = t;
    b.collider = t->gameObject().getComponent<platform::Collider>();
    b.body = t->gameObject().getComponent<platform::RigidBody>();
    return b;
}

// A solid for a collider in its object's space: mesh number and box.
bool colliderSolid(const platform::Collider& c, int& mesh, Mat4& box) {
    if (auto* b = dynamic_cast<const platform::BoxCollider*>(&c)) {
        mesh = 0, box = mul(translate(b->center), scaled(b->size));
    } else if (auto* s = dynamic_cast<const platform::SphereCollider*>(&c)) {
        mesh = 1, box = mul(translate(s->center), scaled(Vec3{2, 2, 2} * s->radius));
    } else if (auto* k = dynamic_cast<const platform::CapsuleCollider*>(&c)) {
        mesh = 2;
        // The capsule mesh stands along y; direction 0 lays it along x and direction 2 along z.
        const Mat4 turn = k->direction == 0 ? rotZ(90) : k->direction == 2 ? rotX(90) : identity();
        const float across = 2 * k->radius;
        // A capsule cannot be shorter than its own width: radius 0.3 with height 0.4 is drawn 0.6
        // tall, a ball.
        box = mul(translate(k->center),
                  mul(turn, scaled({across, std::max(k->height, across), across})));
    } else {
        return false;
    }
    return true;
}

// Pushes the solids of a posed biped: boxes for hips and spine, a sphere for the head,
// capsules for the upper and lower limbs (their round ends cover the joints).
void emitBiped(std::vector<FigurePart>& out, const Biped& b, const FigurePose& p, const Mat4& world,
               const GameObject& owner, Frames& f) {
    // Leaves the posed frames in f for the caller; addHuman uses them to carry the figure's other
    // meshes along.
    bipedFrames(b, p, f);
    auto put = [&](int mesh, const Mat4& frame, const Mat4& shape, const platform::Rgba& c) {
        out.push_back({mesh, mul(world, mul(frame, shape)), c.r, c.g, c.b, c.a, &owner});
    };
    auto limb = [&](const Mat4& frame, float length, float radius, const platform::Rgba& c) {
        put(2, frame,
            mul(translate({0, -length * 0.5f, 0}),
                scaled({2 * radius, length + 2 * radius, 2 * radius})),
            c);
    };
    if (b.hasHips) put(0, f[kHips], scaled(b.hipsSize), b.body);
    if (b.hasSpine)
        put(0, f[kSpine], mul(translate({0, b.spineSize.y * 0.5f, 0}), scaled(b.spineSize)),
            b.body);
    if (b.hasHead) {
        const float r = b.headRadius;
        const Vec3 c = b.head - Vec3{0, b.spineSize.y * 0.5f, 0};
        put(1, f[kHead], mul(translate(c), scaled(Vec3{2, 2, 2} * r)), b.skin);
        if (b.visor)
            put(0, f[kHead],
                mul(translate(c + Vec3{0, 0.15f * r, 0.72f * r}),
                    scaled({1.4f * r, 0.45f * r, 0.6f * r})),
                {0.1f, 0.1f, 0.1f, 1});
    }
    for (int i = 0; i < 2; ++i) {
        if (b.hasArm[i]) {
            limb(f[kUpperArm + i], b.armLength * 0.5f, b.armRadius, b.limbs);
            limb(f[kForearm + i], b.armLength * 0.5f, b.armRadius * 0.9f, b.limbs);
        }
        if (b.hasLeg[i]) {
            limb(f[kThigh + i], b.legLength * 0.5f, b.legRadius, b.legs);
            limb(f[kShin + i], b.legLength * 0.5f, b.legRadius * 0.9f, b.legs);
        }
    }
}

}  // namespace

// The player's legs a shade darker than the body, so they read apart when they cross.
constexpr float kLegShade = 0.85f;

void Figures::addPlayer(GameObject& root, Memory& m) {
    const Transform& rt = root.transform();
    const Transform* armature = childNamed(rt, "Armature");
    const Transform* bodyT = childNamed(rt, "Body");
    const Transform* hipsT = childNamed(*armature, "Hips");
    const Transform* spineT = hipsT ? childNamed(*hipsT, "Spine") : nullptr;
    const Bone hips = boneOf(hipsT), spine = boneOf(spineT);
    const Bone head = boneOf(spineT ? childNamed(*spineT, "Head") : nullptr);
    const Bone arm[2] = {boneOf(spineT ? childNamed(*spineT, "LeftArm") : nullptr),
                         boneOf(spineT ? childNamed(*spineT, "RightArm") : nullptr)};
    const Bone leg[2] = {boneOf(hipsT ? childNamed(*hipsT, "LeftLeg") : nullptr),
                         boneOf(hipsT ? childNamed(*hipsT, "RightLeg") : nullptr)};
    const Bone* all[] = {&hips, &spine, &head, &arm[0], &arm[1], &leg[0], &leg[1]};
    bool limp = false, any = false;
    for (const Bone* b : all) {
        if (!b->t || !b->collider) continue;
        any = true;
        // One bone with a body driven by physics is enough to treat the whole figure as a ragdoll.
        if (b->body && !b->body->isKinematic) limp = true;
    }
    if (!any) return;  // no bones to draw: the player's own meshes stay

    const platform::MeshRenderer* bodyMesh = bodyT ? meshOf(bodyT->gameObject()) : nullptr;
    // A body the game has hidden (switched off) hides the figure too.
    if (bodyT && !bodyMesh) return;
    // The default colour serves a player that has no Body child.
    const platform::Rgba colour = bodyMesh ? bodyMesh->color : platform::Rgba{0.9f, 0.55f, 0.2f, 1};

    // The rest measures, taken while the bones stand as the template made them: a ragdoll
    // leaves them where they fell, and a revived player is drawn from the kept ones.
    if (!limp && !m.haveRig) {
        Biped& b = m.rig;
        b = {};
        b.body = colour, b.limbs = colour, b.skin = colour;
        b.legs = shade(colour, kLegShade);
        auto boxSize = [](const Bone& bone, Vec3& size) {
            if (auto* c = dynamic_cast<const platform::BoxCollider*>(bone.collider))
                size = c->size;
            else
                size = {0.5f, 0.5f, 0.5f};
        };
        const Vec3 armatureAt = armature->localPosition();
        if (hips.t) {
            // A plain sum of offsets: it gives the hips in root space as long as Armature itself
            // is neither turned nor scaled.
            b.hips = armatureAt + hips.t->localPosition();
            boxSize(hips, b.hipsSize);
            b.hasHips = hips.collider != nullptr;
        }
        if (spine.t) {
            b.spine = spine.t->localPosition();
            boxSize(spine, b.spineSize);
            b.hasSpine = spine.collider != nullptr;
        }
        if (head.t) {
            b.head = head.t->localPosition();
            auto* s = dynamic_cast<const platform::SphereCollider*>(head.collider);
            b.headRadius = s ? s->radius : 0.3f;
            b.hasHead = head.collider != nullptr;
            b.visor = true;
        }
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            if (auto* c = arm[i].t ? dynamic_cast<const platform::CapsuleCollider*>(arm[i].collider)
                                   : nullptr) {
                b.armRadius = c->radius;
                // The distance between the centres of the round ends: height 0.8 with radius 0.1
                // gives 0.6. The floor of 0.1 keeps very short capsules from giving a zero or
                // negative length. Both arms share one length and radius, the last one measured.
                b.armLength = std::max(c->height - 2 * c->radius, 0.1f);
                // Placed against the side of the spine box, just under its top, so the spine has
                // to be measured before the arms.
                b.shoulder[i] = {side * (b.spineSize.x * 0.5f + c->radius),
                                 b.spineSize.y * 0.5f - c->radius, 0};
                b.hasArm[i] = true;
            }
            if (auto* c = leg[i].t ? dynamic_cast<const platform::CapsuleCollider*>(leg[i].collider)
                                   : nullptr) {
                b.legRadius = c->radius;
                b.legLength = std::max(c->height - 2 * c->radius, 0.1f);
                // The centre of the capsule's upper round end, with the capsule centred on its
                // transform: height 1 and radius 0.1 put the joint 0.4 above it.
                b.hipJoint[i] =
                    leg[i].t->localPosition() + Vec3{0, c->height * 0.5f - c->radius, 0};
                b.hasLeg[i] = true;
            }
        }
        m.haveRig = true;
    }

    // The figure replaces the body capsule and everything drawn on it (the face).
    if (bodyT) {
        walk_.clear();
        walk_.push_back(const_cast<Transform*>(bodyT));
        while (!walk_.empty()) {
            Transform* t = walk_.back();
            walk_.pop_back();
            replace(t->gameObject());
            for (Transform* c : t->children()) walk_.push_back(c);
        }
    }
    // Set only once the early returns are past, that is, when the figure really takes the body's
    // place.
    playerFigure_ = true;

    if (limp) {
        // The bones' own physics poses, each its collider's shape.
        for (const Bone* b : all) {
            if (!b->t || !b->collider) continue;
            int mesh = 0;
            Mat4 box;
            if (!colliderSolid(*b->collider, mesh, box)) continue;
            const platform::Rgba c =
                (b == &leg[0] || b == &leg[1]) ? shade(colour, kLegShade) : colour;
            // The bones are in world space already, so neither the rig nor the root's matrix is
            // involved.
            parts_.push_back({mesh, mul(worldOf(*b->t), box), c.r, c.g, c.b, c.a, &root});
        }
        return;
    }
    if (!m.haveRig) return;
    // The "Blend" parameter drives the stride: 0.1 or less is the smallest run, 0.4 or more the
    // full one.
    const FigurePose p = poseOf(FigureKind::Player, stateOf(root, "Blend", 0.1f, 0.3f));
    Frames frames;
    emitBiped(parts_, m.rig, p, worldOf(rt), root, frames);
}

void Figures::addHuman(GameObject& root, FigureKind kind, Memory& m) {
    const Transform& rt = root.transform();
    // The body capsule gives the measures; the head, hat, belly and gun already drawn on
    // it follow the posed spine and head.
    const platform::MeshRenderer* body = nullptr;
    const platform::MeshRenderer* head = nullptr;
    walk_.clear();
    walk_.push_back(const_cast<Transform*>(&rt));
    while (!walk_.empty()) {
        Transform* t = walk_.back();
        walk_.pop_back();
        if (const platform::MeshRenderer* r = meshOf(t->gameObject())) {
            // The first visible capsule met counts as the body, and the first visible mesh with
            // "Head" in its name as the head.
            if (!body && r->mesh == platform::MeshKind::Capsule) body = r;
            if (!head && contains(t->gameObject().name(), "Head")) head = r;
        }
        for (Transform* c : t->children()) walk_.push_back(c);
    }
    // Without a visible capsule there is nothing to measure, so the object keeps its own meshes.
    if (!body) return;
    const Mat4 bodyLocal = localTo(body->transform(), rt);
    const Vec3 centre = placed(bodyLocal, body->center);
    const float h = body->size.y * std::abs(body->transform().localScale().y);
    const float w = body->size.x * std::abs(body->transform().localScale().x);
    const float d = body->size.z * std::abs(body->transform().localScale().z);
    const float bottom = centre.y - h * 0.5f;

    Biped& b = m.rig;
    // Measured once, as fractions of the body's height. With height 2 and bottom 0, the hip joints
    // are at 0.94, the leg radius is 0.12 and the leg length 0.82, so the soles reach exactly the
    // capsule's bottom.
    if (!m.haveRig) {
        b = {};
        b.body = body->color, b.limbs = body->color, b.legs = shade(body->color, 0.6f);
        b.skin = head ? head->color : body->color;
        b.legRadius = 0.06f * h;
        b.armRadius = 0.045f * h;
        const float hipY = bottom + 0.47f * h;
        b.legLength = hipY - bottom - b.legRadius;
        b.hips = {centre.x, bottom + 0.52f * h, centre.z};
        b.hipsSize = {w * 0.8f, 0.1f * h, d * 0.8f};
        b.hasHips = true;
        float top = bottom + 0.95f * h;
        if (head) {
            const Vec3 hc = placed(localTo(head->transform(), rt), head->center);
            const float r = 0.5f * head->size.y * std::abs(head->transform().localScale().y);
            // The spine ends a little inside the head: a head at 1.7 with radius 0.3 lowers the
            // top from 1.9 to 1.52, so the neck bends where the head sits.
            top = std::min(top, hc.y - 0.6f * r);
        }
        const float spineBase = bottom + 0.57f * h;
        // At least a twentieth of the height, so a low head cannot turn the spine inside out.
        b.spineSize = {w, std::max(top - spineBase, 0.05f * h), d};
        b.spine = {0, spineBase + b.spineSize.y * 0.5f - b.hips.y, 0};
        b.hasSpine = true;
        b.armLength = 0.36f * h;
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            b.shoulder[i] = {side * (w * 0.5f + b.armRadius), b.spineSize.y * 0.5f - b.armRadius,
                             0};
            b.hipJoint[i] = {side * w * 0.22f, hipY - b.hips.y, 0};
            b.hasArm[i] = b.hasLeg[i] = true;
        }
        m.haveRig = true;
    }
    FigurePose p = poseOf(kind, stateOf(root, "", 0, 1));
    // The gun stays at the chest; the hand on its side holds it, reaching out to shoot.
    walk_.clear();
    const platform::MeshRenderer* gun = nullptr;
    walk_.push_back(const_cast<Transform*>(&rt));
    while (!walk_.empty()) {
        Transform* t = walk_.back();
        walk_.pop_back();
        // With several matches the last one visited wins, as the walk does not stop at the first.
        if (contains(t->gameObject().name(), "Gun"))
            if (const platform::MeshRenderer* r = meshOf(t->gameObject())) gun = r;
        for (Transform* c : t->children()) walk_.push_back(c);
    }
    if (gun) {
        // Side 0 is -x, matching the arm numbering in bipedFrames. The arm has to be changed
        // before emitBiped builds the frames from the pose.
        const int gunSide = placed(localTo(gun->transform(), rt), gun->center).x < 0 ? 0 : 1;
        const bool shooting = stateOf(root, "", 0, 1).state == id("shoot");
        // When not shooting, 70 at the shoulder and 20 at the elbow add up to 90, which holds the
        // forearm level apart from the body's lean. When shooting, the arm is straight at 85.
        p.shoulder[gunSide] = shooting ? 85.0f : 70.0f;
        p.elbow[gunSide] = shooting ? 0.0f : 20.0f;
        p.spread[gunSide] = 0;
    }
    const Mat4 world = worldOf(rt);
    Frames posed, rest;
    emitBiped(parts_, b, p, world, root, posed);
    // The same rig in its default pose, the reference for how far each segment has moved.
    bipedFrames(b, FigurePose{}, rest);
    replace(body->gameObject());
    // Everything else drawn on the figure rides the segment it sits on.
    walk_.clear();
    walk_.push_back(const_cast<Transform*>(&rt));
    while (!walk_.empty()) {
        Transform* t = walk_.back();
        walk_.pop_back();
        // Children are pushed before the skips below, so meshes under the body or under an object
        // without a mesh are still reached.
        for (Transform* c : t->children()) walk_.push_back(c);
        const GameObject& go = t->gameObject();
        const platform::MeshRenderer* r = meshOf(go);
        if (!r || r == body) continue;
        const std::string_view name = go.name();
        const int seg = contains(name, "Head") || contains(name, "Hat") ? kHead : kSpine;
        // Undoes the segment's rest frame and applies its posed one. If the two are equal this is
        // identity and the mesh stays where the scene has it.
        const Mat4 delta = mul(posed[static_cast<std::size_t>(seg)],
                               rigidInverse(rest[static_cast<std::size_t>(seg)]));
        const Mat4 model = mul(world, mul(delta, mul(localTo(*t, rt), meshBox(*r))));
        parts_.push_back({static_cast<int>(r->mesh), model, r->color.r, r->color.g, r->color.b,
                          r->color.a, &go});
        replace(go);
    }
}

void Figures::addRobot(GameObject& root, Memory& m, float dt) {
    // The robot's legs step while it walks; a leg its body has let go of (a wrecked robot's)
    // is left to the physics.
    const Transform& rt = root.transform();
    const Vec3 at = rt.position();
    // Height is ignored, so falling or riding upwards does not move the legs.
    const float moved = (Vec3{at.x - m.last.x, 0, at.z - m.last.z}).magnitude();
    m.last = at;
    constexpr float kStride = 0.9f;  // metres a full cycle of both legs covers
    // The phase advances with distance, not time, so the steps match the ground covered: 0.225
    // moved is a quarter cycle.
    m.phase = fract(m.phase + moved / kStride);
    const float speed = dt > 0 ? moved / dt : 0.0f;
    FigureState st;
    st.state = speed > 0.15f ? id("run") : id("idle");
    st.time = m.phase;
    const FigurePose p = poseOf(FigureKind::Robot, st);
    const Mat4 world = worldOf(rt);
    int leg = 0;
    walk_.clear();
    walk_.push_back(const_cast<Transform*>(&rt));
    while (!walk_.empty() && leg < 2) {
        Transform* t = walk_.back();
        walk_.pop_back();
        // Pushed in reverse, so that they are popped in sibling order and the legs keep their
        // numbers from frame to frame.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it)
            walk_.push_back(*it);
        const GameObject& go = t->gameObject();
        if (!contains(go.name(), "Leg")) continue;
        const platform::MeshRenderer* r = meshOf(go);
        const auto* rb = go.getComponent<platform::RigidBody>();
        // A skipped leg does not use up a number, so the next one found takes it. It is not
        // replaced either, and goes on being drawn as its own mesh.
        if (!r || (rb && !rb->isKinematic)) continue;
        const Mat4 local = localTo(*t, rt);
        const Vec3 top = placed(local, r->center + Vec3{0, r->size.y * 0.5f, 0});
        // Turns the leg about the top of its mesh in root space, so the swing follows the robot's
        // own x axis however the leg object is turned.
        const Mat4 swing =
            mul(translate(top), mul(rotX(-p.legs[static_cast<std::size_t>(leg)]), translate(-top)));
        parts_.push_back({static_cast<int>(r->mesh),
                          mul(world, mul(swing, mul(local, meshBox(*r)))), r->color.r, r->color.g,
                          r->color.b, r->color.a, &go});
        replace(go);
        ++leg;
    }
}

void Figures::addCow(GameObject& root) {
    const Transform& rt = root.transform();
    const FigurePose p = poseOf(FigureKind::Cow, stateOf(root, "", 0, 1));
    // Pivots: the body's centre, the neck behind the head, each leg's top.
    Vec3 bodyAt{0, 0.75f, 0}, neck{0, 0.95f, 0.6f};
    float halfWidth = 0.35f;
    for (const Transform* c : rt.children()) {
        const platform::MeshRenderer* r = meshOf(c->gameObject());
        if (!r) continue;
        const std::string_view name = c->gameObject().name();
        if (contains(name, "Body")) {
            bodyAt = c->localPosition() + r->center;
            halfWidth = 0.5f * r->size.x;
        } else if (contains(name, "Head")) {
            // The head's rear face, as the cow looks along +z; nodding about it keeps the head
            // joined to the body.
            neck = c->localPosition() + r->center - Vec3{0, 0, 0.5f * r->size.z};
        }
    }
    // Lying on its side: turned about the ground under it and lifted by half its width.
    const Vec3 ground{bodyAt.x, 0, bodyAt.z};
    // At a roll of 90 the sine is 1 and the cow rises by its full half width, 0.35 by default, so
    // its flank rests at ground height.
    const float up = p.lift + std::abs(std::sin(p.roll * kDeg)) * halfWidth;
    const Mat4 whole =
        mul(translate(ground + Vec3{0, up, 0}), mul(rotZ(p.roll), translate(-ground)));
    // With the roll folded into the world matrix, the parts turn over together, and the head and
    // leg swings still work in the standing cow's space.
    const Mat4 world = mul(worldOf(rt), whole);
    const Mat4 headSwing = mul(translate(neck), mul(rotX(p.head), translate(-neck)));
    int leg = 0;
    walk_.clear();
    // Starts at the children, so a mesh on the root itself is neither redrawn nor replaced. The
    // reverse order keeps the leg numbers in sibling order.
    for (auto it = rt.children().rbegin(); it != rt.children().rend(); ++it) walk_.push_back(*it);
    while (!walk_.empty()) {
        Transform* t = walk_.back();
        walk_.pop_back();
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it)
            walk_.push_back(*it);
        const GameObject& go = t->gameObject();
        const platform::MeshRenderer* r = meshOf(go);
        if (!r) continue;
        const std::string_view name = go.name();
        const Mat4 local = mul(localTo(*t, rt), meshBox(*r));
        Mat4 seg = identity();
        if (contains(name, "Head") || contains(name, "Horn") || contains(name, "Eye")) {
            seg = headSwing;
        } else if (contains(name, "Leg") && leg < 4) {
            const Vec3 top = placed(localTo(*t, rt), r->center + Vec3{0, r->size.y * 0.5f, 0});
            seg = mul(translate(top),
                      mul(rotX(-p.legs[static_cast<std::size_t>(leg)]), translate(-top)));
            ++leg;
        }
        parts_.push_back({static_cast<int>(r->mesh), mul(world, mul(seg, local)), r->color.r,
                          r->color.g, r->color.b, r->color.a, &go});
        replace(go);
    }
}

}  // namespace desktop
