/*
 * Walks a many-legged body without recorded animation. Each Leg casts a ray from the body to the
 * ground and moves its TipPos there in an arc once the two are too far apart. LegController lets
 * alternate legs step by setting Movable, and after each physics step fits the body's height and
 * tilt to the feet. walkerPatrol or PlayerController moves the body, which carries the ray origins
 * along and so brings on the next steps. legBones poses the visible bones from TipPos in the late
 * frame.
 */
#include "game/enemies/Leg.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(Leg, SL_FIELDS(legController, bodyTransform, rayOrigin, ikTarget, speedCurve,
                           heightCurve, tipMaxHeight, tipAnimationTime, tipAnimationFrameTime,
                           ikOffset, tipMoveDist, maxRayDist, tipPassOver, TipPos, TipUpDir,
                           RaycastTipPos, RaycastTipNormal, Animating, Movable, TipDistance))
SL_DESCRIBE(LegController, SL_FIELDS(bodyTransform, legs, maxTipWait, readySwitchOrder, stepOrder,
                                     bodyHeightBase, bodyPos, bodyUp, bodyForward, bodyRight,
                                     bodyRotation, PosAdjustRatio, RotAdjustRatio))
SL_DESCRIBE(PlayerController, SL_FIELDS(MoveSpeed, RotSpeed))
SL_DESCRIBE(walkerPatrol, SL_FIELDS(speed, span, turnSpeed, travelled, turned, pauseUnseen, paused))
SL_DESCRIBE(legBones, SL_FIELDS(leg, hip, thigh, shin, foot, boneLength))

float evaluateCurve(const std::vector<Vec2>& keys, float x) {
    // Keys must be in ascending x. No keys gives a straight line, and x outside the keys takes the
    // nearest end: with (0,0) and (1,2), 0.25 gives 0.5 and 3 gives 2.
    if (keys.empty()) return x;
    if (x <= keys.front().x) return keys.front().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Vec2 a = keys[i - 1];
        const Vec2 b = keys[i];
        if (x <= b.x) {
            const float span = b.x - a.x;
            return span > 0 ? a.y + (b.y - a.y) * (x - a.x) / span : b.y;
        }
    }
    return keys.back().y;
}

Vec3 safeNormalize(Vec3 v) {
    const float m = v.magnitude();
    // Too short a vector comes back as zero instead of being divided by almost nothing; callers
    // test for that with isEmpty().
    return m > 0.00001f ? v / m : Vec3::zero();
}

// ---------------------------------------------------------------------------------------
// Leg

void Leg::onCreate() {
    if (!legController) legController = getComponentInParent<LegController>();
    if (!bodyTransform || !rayOrigin || !ikTarget) {
        logError("Leg: body, ray origin or IK target not set on " + gameObject().name());
        return;
    }
    // Set only with all three references present; without it the leg never steps.
    ready_ = true;
    // From here on the leg and its ray origin move with the body.
    transform().setParent(bodyTransform.get(), true);
    rayOrigin->setParent(bodyTransform.get(), true);
    TipPos = ikTarget->transform().position();
}

void Leg::onFirstFrame() {
    if (ready_) UpdateIKTargetTransform();
}

void Leg::UpdateIKTargetTransform() {
    if (!bodyTransform || !ikTarget) return;
    const Vec3 up = safeNormalize(bodyTransform->up());
    // The IK target sits ikOffset above the foot along the body's up and is turned to face it,
    // while TipPos itself stays the contact point.
    const Vec3 target = TipPos + up * ikOffset;
    const Quat look = Quat::lookRotation(TipPos - target, Vec3::up());
    ikTarget->transform().setPositionAndRotation(target,
                                                 look * Quat::angleAxis(90.0f, Vec3::right()));
}

void Leg::onFrame() {
    if (!ready_ || !bodyTransform || !rayOrigin) return;
    RaycastHit hit;
    // The ray follows the body's own down, so a tilted body probes along its tilt. On a miss the
    // last ground point is kept.
    if (Physics::raycast(rayOrigin->position(), -safeNormalize(bodyTransform->up()), hit,
                         maxRayDist)) {
        RaycastTipPos = hit.point;
        RaycastTipNormal = hit.normal;
        seenGround_ = true;
    }
    // Until the ray has met the ground once there is no ground point: stepping toward the
    // zero position would send the foot to the world's origin.
    if (!seenGround_) return;
    TipDistance = (RaycastTipPos - TipPos).magnitude();
    // Animating keeps a second step from starting while one is still moving TipPos.
    if (!Animating && TipDistance > tipMoveDist && Movable) startRoutine(AnimateLeg());
}

Routine Leg::AnimateLeg() {
    Animating = true;
    float timer = 0;
    const Vec3 start = TipPos;
    Vec3 d = RaycastTipPos - TipPos;
    // The foot aims past the ground point: one 1.0 away with tipPassOver 0.2 gives a step of 1.2.
    d = d + safeNormalize(d) * tipPassOver;
    const Vec3 right = safeNormalize(Vec3::cross(bodyTransform->up(), safeNormalize(d)));
    // At right angles to the step and on the body's upper side. It lifts the foot here and feeds
    // the body's tilt in adjustBodyOnce().
    TipUpDir = Vec3::cross(safeNormalize(d), right);
    const float planned = d.magnitude();
    // Runs up to one sample past the end so the curve reaches its last key: with 0.15 s and
    // samples of 0.02 s, the last is taken at 0.16 s.
    while (timer < tipAnimationTime + tipAnimationFrameTime) {
        const float p = evaluateCurve(speedCurve, timer / tipAnimationTime);
        // Stretched when the ground point has moved further away, never shortened.
        const float k =
            planned > 0 ? std::max((RaycastTipPos - start).magnitude() / planned, 1.0f) : 1.0f;
        // Only the length grows, not the direction: a planned 1.2 with the ground point now 1.5
        // from the start gives k = 1.25 and a step of 1.5.
        TipPos = start + d * k * p;
        // Height follows the eased progress p, not raw time, so the arc stays tied to the ground
        // covered.
        TipPos = TipPos + TipUpDir * evaluateCurve(heightCurve, p) * tipMaxHeight;
        UpdateIKTargetTransform();
        timer += tipAnimationFrameTime;
        co_await seconds(tipAnimationFrameTime);
    }
    Animating = false;
}

// ---------------------------------------------------------------------------------------
// LegController

void LegController::onFirstFrame() {
    startRoutine(AdjustBodyTransform());
}

void LegController::onFrame() {
    // Legs 0 and 1 are both indexed below.
    if (legs.size() < 2) return;
    for (std::size_t i = 0; i < legs.size(); ++i) {
        if (legs[i] && legs[i]->TipDistance > maxTipWait) {
            // Gives the turn to the overdue leg's group: for leg 3 it becomes false, so the loop
            // below bars legs 0 and 2 and frees 1 and 3.
            stepOrder = i % 2 == 0;
            break;
        }
    }
    for (const Ref<Leg>& leg : legs) {
        if (leg) leg->Movable = stepOrder;
        // Flips for empty slots too, so turns go by index. With an even number of slots it ends as
        // it began, and the leading leg below belongs to the group free to step.
        stepOrder = !stepOrder;
    }
    Leg* leading = legs[stepOrder ? 0 : 1].get();
    if (!leading) return;
    // The turn passes in two stages: the leading leg is first seen stepping, which sets
    // readySwitchOrder, and the groups swap once it has landed.
    if (readySwitchOrder) {
        if (leading->Animating) return;
        stepOrder = !stepOrder;
        readySwitchOrder = false;
    }
    if (leading->Animating) readySwitchOrder = true;
}

void LegController::adjustBodyOnce() {
    if (!bodyTransform) return;
    Transform& body = *bodyTransform;
    Vec3 up{};
    Vec3 tipSum{};
    int count = 0;
    for (const Ref<Leg>& leg : legs) {
        if (!leg) continue;
        up += leg->TipUpDir + leg->RaycastTipNormal;
        tipSum += leg->TipPos;
        ++count;
    }
    // With no foot to stand on there is nothing to average: the body stays as it is.
    if (count == 0) return;
    RaycastHit hit;
    if (Physics::raycast(body.position(), -body.up(), hit, 10.0f)) up += hit.normal;
    bodyUp = safeNormalize(up);
    // The body aims for bodyHeightBase above the average foot: feet at 0.2 and a base of 1.0 on
    // level ground give 1.2.
    bodyPos = tipSum / static_cast<float>(count) + bodyUp * bodyHeightBase;
    const Vec3 now = body.position();
    // Closes a share of the gap per physics step: at 0.1, a gap of 1 m shrinks to 0.9, then 0.81.
    // The clamp keeps it from overshooting.
    body.setPosition(now + (bodyPos - now) * std::clamp(PosAdjustRatio, 0.0f, 1.0f));
    bodyRight = Vec3::cross(bodyUp, body.forward());
    // The two cross products remove the part of forward that lies along the new up, so the heading
    // is kept while the tilt changes.
    bodyForward = Vec3::cross(bodyRight, bodyUp);
    // A forward along the up (or no up at all) has no rotation to settle on.
    if (bodyForward.isEmpty() || bodyUp.isEmpty()) return;
    bodyRotation = Quat::lookRotation(bodyForward, bodyUp);
    body.setRotation(
        Quat::slerp(body.rotation(), bodyRotation, std::clamp(RotAdjustRatio, 0.0f, 1.0f)));
}

Routine LegController::AdjustBodyTransform() {
    for (;;) {
        // Without this wait the endless loop would never hand control back.
        co_await nextPhysicsStep();
        adjustBodyOnce();
    }
}

// ---------------------------------------------------------------------------------------
// PlayerController

void PlayerController::onFrame() {
    Transform& t = transform();
    const float dt = Time::deltaTime();
    t.translate(t.forward() * (Input::getAxis("Vertical") * MoveSpeed * dt));
    t.translate(t.right() * (Input::getAxis("Horizontal") * MoveSpeed * dt));
    if (Input::getKey(Key::Q)) t.rotate({0, -RotSpeed * dt, 0});
    if (Input::getKey(Key::E)) t.rotate({0, RotSpeed * dt, 0});
}

// ---------------------------------------------------------------------------------------
// walkerPatrol

bool walkerPatrol::seen() {
    // Gathered on the first call only, so a mesh added later is not counted. With no meshes the
    // walker counts as unseen.
    if (!looked_) {
        gameObject().getComponentsInChildren<MeshRenderer>(meshes_, false);
        looked_ = true;
    }
    for (MeshRenderer* m : meshes_)
        if (m && m->isVisible()) return true;
    return false;
}

void walkerPatrol::pause(bool on) {
    // onFrame() calls this every frame; the children are searched only when the state changes.
    if (on == paused) return;
    paused = on;
    if (auto* c = getComponent<LegController>()) c->setEnabled(!on);
    std::vector<Leg*> legs;
    gameObject().getComponentsInChildren<Leg>(legs, true);
    for (Leg* l : legs) l->setEnabled(!on);
}

void walkerPatrol::onFrame() {
    if (pauseUnseen) {
        pause(!seen());
        if (paused) return;
    }
    if (speed <= 0 || span <= 0) return;
    Transform& t = transform();
    const float dt = Time::deltaTime();
    if (travelled < span) {
        // Cuts the last step so he covers span exactly. At span 10 and speed 2 he walks for 5 s,
        // then turns on the spot and walks back.
        const float d = std::min(speed * dt, span - travelled);
        t.translate(t.forward() * d);
        travelled += d;
        return;
    }
    // Cut in the same way to end at 180 degrees, so the legs of the patrol stay on one line.
    // turnSpeed must be above 0 for the turn to finish.
    const float a = std::min(turnSpeed * dt, 180.0f - turned);
    t.rotate({0, a, 0});
    turned += a;
    if (turned >= 180.0f) travelled = turned = 0;
}

// ---------------------------------------------------------------------------------------
// legBones

void legBones::onLateFrame() {
    if (!leg || !hip || !thigh || !shin) return;
    const Vec3 a = hip->position();
    const Vec3 tip = leg->TipPos;
    Vec3 along = tip - a;
    // Held just under full stretch, 1.998 for bones of length 1, so the knee keeps a slight bend
    // even when the tip is out of reach.
    const float reach = std::min(along.magnitude(), boneLength * 2.0f * 0.999f);
    along = safeNormalize(along);
    if (along.isEmpty()) return;
    // The knee bends outwards from the body's centre and upwards.
    Vec3 out = leg->bodyTransform ? a - leg->bodyTransform->position() : Vec3::right();
    out = safeNormalize(Vec3::projectOnPlane(out + Vec3::up(), along));
    if (out.isEmpty()) out = Vec3::up();
    // Height of the knee off the hip-to-foot line, by Pythagoras: bones of 1 and a reach of 1.6
    // give 0.6. The max keeps the root from a negative number.
    const float rise = std::sqrt(std::max(boneLength * boneLength - reach * reach * 0.25f, 0.0f));
    const Vec3 end = a + along * reach;
    const Vec3 knee = a + along * (reach * 0.5f) + out * rise;
    auto place = [this](Transform& bone, Vec3 from, Vec3 to) {
        const Vec3 dir = to - from;
        bone.setPosition((from + to) * 0.5f);
        // The bone mesh runs along its local y.
        bone.setRotation(Quat::lookRotation(safeNormalize(dir), Vec3::up()) *
                         Quat::angleAxis(90.0f, Vec3::right()));
        const Vec3 s = bone.localScale();
        bone.setLocalScale({s.x, boneLength, s.z});
    };
    place(*thigh, a, knee);
    place(*shin, knee, end);
    // Placed at the capped end rather than at TipPos, so the foot stays joined to the shin when
    // the leg cannot reach.
    if (foot) foot->setPosition(end);
}

}  // namespace game
