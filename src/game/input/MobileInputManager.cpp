/*
 * Reads the fingers once a frame, judges each one's gesture by how far it is from its landing
 * point and how long it has been down, and announces the result through events. Landing gives a
 * finger a record and, for the first two, a role; updates produce movement, grabs and some
 * vertical swipes; the lift produces stops, quick swipes and taps. Taps then wait in pendingTaps
 * until the two-finger window closes. The steps share currentMovement, the roles and the
 * per-finger maps, so a finger's end has to take back what it put into them.
 */
#include "game/input/MobileInputManager.h"

#include <cmath>

#include "game/debug/DebugManager.h"
#include "game/player/Life.h"
#include "game/player/climbsys.h"
#include "game/weapons/weaponSwap.h"
#include "platform/Engine.h"
#include "platform/Input.h"

using namespace platform;

namespace game {

SL_INSTANCE(MobileInputManager, inst)

SL_DESCRIBE(MobileInputManager,
            SL_FIELDS(swipeThreshold, swipeTime, tapTime, interactRange, interactableLayer,
                      currentMovement, isGrabbing, isMobile, mainCamera, twoFingerTapWindow,
                      lastJumpTime, jumpCooldown) SL_OPS(EnableMobileInput, ClearMovementInput))

namespace {
constexpr Vec2 kZero(0, 0);
constexpr Vec2 kRight(1, 0);
constexpr Vec2 kLeft(-1, 0);
}  // namespace

MobileInputManager::MobileInputManager() {
    activeTouches.reserve(10);
    touchesToRemove.reserve(10);
    tapsToRemove.reserve(10);
    pendingTaps.reserve(10);
    pool_.reserve(10);
    free_.reserve(10);
    // Records for ten fingers made up front, so not even the first landings allocate.
    for (int i = 0; i < 10; ++i) {
        // pool_ owns the records through unique_ptr, so the raw pointers in activeTouches, free_
        // and the two roles stay valid when pool_ itself grows for an eleventh finger.
        pool_.push_back(std::make_unique<TouchData>());
        free_.push_back(pool_.back().get());
    }
}

void MobileInputManager::onCreate() {
    // A duplicate that loses the claim leaves here, before it would be kept across scene loads or
    // have isMobile raised.
    if (!claimInstance(inst, *this, InstancePolicy::FirstStays)) return;
    keepOnLoad(gameObject());
    isMobile = true;
}

void MobileInputManager::onFirstFrame() {
    mainCamera = Camera::main();
}

void MobileInputManager::onFrame() {
    if (!isMobile) return;
    readFingers();
    ResolvePendingTaps();
}

void MobileInputManager::SetMovementInput(Vec2 v) {
    currentMovement = v;
    OnMovementInput.invoke(v);
}

void MobileInputManager::ClearMovementInput() {
    currentMovement = kZero;
    OnMovementInput.invoke(kZero);
}

void MobileInputManager::EnableMobileInput(bool enable) {
    setEnabled(enable);
}

MobileInputManager::TouchData* MobileInputManager::findTouch(int fingerId) const {
    for (TouchData* t : activeTouches)
        if (t->fingerId == fingerId) return t;
    return nullptr;
}

void MobileInputManager::sendMovement(Vec2 v) {
    currentMovement = v;
    OnMovementInput.invoke(currentMovement);
}

// ---------------------------------------------------------------------------------------

void MobileInputManager::readFingers() {
    if (Input::touchCount() > 0) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch t = Input::getTouch(i);
            switch (t.phase) {
                case TouchPhase::Began:
                    HandleTouchBegin(t.fingerId, t.position);
                    break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    HandleTouchUpdate(t.fingerId, t.position);
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Canceled:
                    HandleTouchEnd(t.fingerId, t.position);
                    break;
            }
        }
        CleanupVanishedTouches();
        return;
    }

    // No finger: the left mouse button stands in as finger 0.
    const Vec2 mouse = Input::mousePosition();
    if (Input::getMouseButtonDown(kMouseLeft)) {
        if (!findTouch(0)) {
            HandleTouchBegin(0, mouse);
            // A click whose press and release fall in one frame is a whole tap, not lost.
            if (Input::getMouseButtonUp(kMouseLeft) && !Input::getMouseButton(kMouseLeft))
                HandleTouchEnd(0, mouse);
        }
    } else if (Input::getMouseButton(kMouseLeft)) {
        if (findTouch(0)) HandleTouchUpdate(0, mouse);
    } else if (Input::getMouseButtonUp(kMouseLeft)) {
        if (findTouch(0)) HandleTouchEnd(0, mouse);
    } else if (!activeTouches.empty()) {
        // No touch and no mouse button, yet fingers are still tracked: their ends were never
        // reported. They are dropped together, with no tap or swipe read from them.
        ClearAllTouches();
    }
}

void MobileInputManager::HandleTouchBegin(int fingerId, Vec2 pos) {
    TouchData* record;
    if (!free_.empty()) {
        record = free_.back();
        free_.pop_back();
    } else {
        pool_.push_back(std::make_unique<TouchData>());
        record = pool_.back().get();
    }
    *record = TouchData{};
    record->startPos = pos;
    record->currentPos = pos;
    record->startTime = Time::time();
    record->fingerId = fingerId;

    if (TouchData* old = findTouch(fingerId)) {
        // A finger landing again while still tracked (its end was never seen): the new record
        // takes the old one's place and role, so no role is left on a record nobody tracks.
        // The old record's drag ends as its lift would have ended it: the new record is no
        // movement swipe, so nothing else would ever stop that movement.
        if (old == primaryTouch && old->isMovementSwipe) sendMovement(kZero);
        for (TouchData*& t : activeTouches)
            if (t == old) t = record;
        if (primaryTouch == old) primaryTouch = record;
        if (secondaryTouch == old) secondaryTouch = record;
        free_.push_back(old);
        return;
    }
    activeTouches.push_back(record);
    // Third and later fingers are tracked without a role: they start no movement swipe or grab,
    // but they can still tap, flick, and push once another finger has grabbed.
    if (!primaryTouch)
        primaryTouch = record;
    else if (!secondaryTouch)
        secondaryTouch = record;
}

void MobileInputManager::gestureVertical(TouchData& t, Vec2 dir) {
    // One vertical action per landing. HandleTouchEnd checks the same flag, so a swipe answered
    // during the drag is not answered again at the lift.
    if (t.hasTriggeredVerticalAction) return;
    VerticalSwipeAction(dir);
    // A swipe that fell inside the jump cool-down is used up all the same.
    t.hasTriggeredVerticalAction = true;
}

void MobileInputManager::grabDrag(int fingerId, Vec2 dir) {
    sendMovement(dir.x > 0 ? kRight : kLeft);
    touchIsProvidingMovement.set(fingerId, true);
}

void MobileInputManager::HandleTouchUpdate(int fingerId, Vec2 pos) {
    TouchData* t = findTouch(fingerId);
    if (!t) return;
    t->currentPos = pos;

    const float elapsed = Time::time() - t->startTime;
    // Measured from the landing point, not from the last frame. With the threshold at 50, a
    // primary drag from (100, 100) to (160, 120) is 63.2 long with direction (0.95, 0.32), so the
    // player goes right. Pulled back to (140, 100) it is only 40 long: outside a grab nothing new
    // is sent, and the movement lasts until the lift.
    const Vec2 delta = pos - t->startPos;
    const float dist = delta.magnitude();
    // Taken before the hold test below, so a grab that begins in this update does not push until
    // the next one.
    const bool anyGrab = !touchIsGrabbing.empty();
    const bool isPrimary = t == primaryTouch;
    const bool isSecondary = t == secondaryTouch;

    if (dist > swipeThreshold && (isPrimary || isSecondary)) {
        const Vec2 dir = delta / dist;
        const float ax = std::fabs(dir.x), ay = std::fabs(dir.y);
        if (isPrimary && ax > ay) {
            if (anyGrab) {
                grabDrag(fingerId, dir);
            } else {
                t->isMovementSwipe = true;
                sendMovement(dir.x > 0 ? kRight : kLeft);
            }
        } else if (isPrimary && ay > ax) {
            // A primary finger's vertical swipe acts during the drag only if the player is already
            // moving. From a standstill it waits for HandleTouchEnd, which accepts it only with
            // currentMovement zero and within swipeTime.
            if (t->isMovementSwipe || currentMovement != kZero) gestureVertical(*t, dir);
        } else if (isSecondary && ax > ay && anyGrab) {
            grabDrag(fingerId, dir);
        } else if (isSecondary && ay > ax) {
            gestureVertical(*t, dir);
        }
    }

    if (isPrimary || isSecondary) {
        // A grab needs a finger held for more than 0.2 s within 35 of its landing point (0.7 of
        // the default 50). The test repeats on each update, so a finger already resting grabs as
        // soon as the player is grounded with something pullable.
        if (touchIsGrabbing.contains(fingerId)) {
            isGrabbing = true;
        } else if (!t->isMovementSwipe && elapsed > 0.2f && dist < swipeThreshold * 0.7f) {
            Life* life = Life::inst.get();
            if (life && life->ispullable && life->groundedPlayer) {
                touchIsGrabbing.set(fingerId, true);
                isGrabbing = true;
                OnGrabInput.invoke();
            }
        }
    }

    // While a grab is held, a much shorter drag is enough to push, and slanted ones count too. A
    // delta of (12, 20) is 23.3 long with direction (0.51, 0.86): mostly vertical, but above 0.2
    // sideways and under the threshold, so it pushes right.
    if (anyGrab && dist > 10) {
        const Vec2 dir = delta / dist;
        const float ax = std::fabs(dir.x), ay = std::fabs(dir.y);
        if (ax > ay || (ax > 0.2f && dist < swipeThreshold)) {
            if (dir.x > 0.1f) {
                sendMovement(kRight);
                touchIsProvidingMovement.set(fingerId, true);
            } else if (dir.x < -0.1f) {
                sendMovement(kLeft);
                touchIsProvidingMovement.set(fingerId, true);
            }
        }
    } else if (anyGrab) {
        // The finger is back within 10 of its landing point and stops pushing. Its mark is
        // lowered, and movement stops only when no other finger's mark is still up.
        bool* mark = touchIsProvidingMovement.find(fingerId);
        if (mark && *mark) {
            *mark = false;
            if (!touchIsProvidingMovement.any(true)) sendMovement(kZero);
        }
    }
}

void MobileInputManager::HandleTouchEnd(int fingerId, Vec2 pos) {
    TouchData* t = findTouch(fingerId);
    if (!t) return;
    const bool wasPrimary = t == primaryTouch;
    const bool wasSecondary = t == secondaryTouch;

    // The lift of a movement swipe only stops the player; however short the drag was, it is never
    // read as a flick or tap as well.
    if (wasPrimary && t->isMovementSwipe) {
        sendMovement(kZero);
    } else {
        const Vec2 delta = pos - t->startPos;
        const float dist = delta.magnitude();
        const float duration = Time::time() - t->startTime;
        if (dist > swipeThreshold && duration < swipeTime) {
            const Vec2 dir = delta / dist;
            if (std::fabs(dir.y) > std::fabs(dir.x)) {
                // A primary finger's vertical swipe while the player moves does nothing.
                if (!t->hasTriggeredVerticalAction && (!wasPrimary || currentMovement == kZero)) {
                    VerticalSwipeAction(dir);
                    t->hasTriggeredVerticalAction = true;
                }
            } else if (!t->isMovementSwipe) {
                Flick(delta);
            }
        } else if (duration < tapTime && !touchIsGrabbing.contains(fingerId)) {
            RegisterTap(pos, fingerId);
        }
    }

    // This follows the tap test above, which needs the entry to tell a released grab from a tap.
    // With two fingers grabbing, the release event waits for the second lift.
    if (touchIsGrabbing.contains(fingerId)) {
        touchIsGrabbing.erase(fingerId);
        if (touchIsGrabbing.empty()) {
            isGrabbing = false;
            OnGrabReleaseInput.invoke();
        }
    }
    if (bool* mark = touchIsProvidingMovement.find(fingerId)) {
        const bool wasProviding = *mark;
        touchIsProvidingMovement.erase(fingerId);
        if (wasProviding && !touchIsProvidingMovement.any(true)) sendMovement(kZero);
    }

    // A subscriber may have cleared the tracking meanwhile; only a still-tracked record goes.
    if (findTouch(fingerId) == t) stopTracking(t);

    if (wasPrimary) {
        primaryTouch = nullptr;
        // The remaining finger inherits the primary role but keeps its landing point, so if it is
        // already dragged sideways past the threshold, it drives the movement from its next
        // update. The lookup rejects a record that a subscriber's call has stopped tracking.
        if (secondaryTouch && findTouch(secondaryTouch->fingerId) == secondaryTouch) {
            primaryTouch = secondaryTouch;
            secondaryTouch = nullptr;
        }
    }
    if (wasSecondary) secondaryTouch = nullptr;

    if (activeTouches.empty()) currentMovement = kZero;
}

void MobileInputManager::stopTracking(TouchData* t) {
    // The record is only handed back for reuse, not destroyed; HandleTouchBegin resets it at the
    // next landing.
    std::erase(activeTouches, t);
    free_.push_back(t);
}

bool MobileInputManager::InClimbArea() const {
    if (Life* life = Life::inst.get(); life && life->climbDetected) return true;
    if (climbsys* cs = climbsys::inst.get(); cs && cs->climable) return true;
    return false;
}

void MobileInputManager::VerticalSwipeAction(Vec2 dir) {
    if (dir.y > 0 && !InClimbArea()) {
        const float now = Time::time();
        // After a jump at 10.0 s, a swipe at 10.2 is ignored and one at 10.4 jumps. Ignored swipes
        // leave lastJumpTime alone, so they do not prolong the wait. Climbing and crouching have
        // no such wait.
        if (now - lastJumpTime > jumpCooldown) {
            OnJumpInput.invoke();
            lastJumpTime = now;
        }
    } else if (dir.y > 0) {
        OnClimbInput.invoke();
    } else {
        OnCrouchInput.invoke();
    }
}

void MobileInputManager::Flick(Vec2 delta) {
    const float len = delta.magnitude();
    const Vec2 dir = len > 1e-5f ? delta / len : kZero;
    if (std::fabs(dir.x) > std::fabs(dir.y))
        sendMovement(dir.x > 0 ? kRight : kLeft);
    else
        VerticalSwipeAction(dir);
}

void MobileInputManager::RegisterTap(Vec2 pos, int fingerId) {
    const float now = Time::time();
    pendingTaps.push_back(PendingTap{pos, fingerId, now});

    // Times are kept per finger id, so one id tapping twice quickly is not a pair. Finger 0 at
    // 2.00 and finger 1 at 2.10 are within 0.15 s and swap the weapon; had finger 1 come at 2.20,
    // finger 0's entry would be dropped and both taps would stay single.
    recentTapTimes.set(fingerId, now);
    recentTapTimes.eraseIf([&](float time) { return now - time > twoFingerTapWindow; });
    if (recentTapTimes.size() > 1) {
        DebugManager::Log("TWO-FINGER TAP CONFIRMED! Triggering weapon swap.");
        recentTapTimes.clear();
        OnWeaponSwapInput.invoke();
        // Without this, the taps that made the pair would also fire or interact once their window
        // ran out.
        pendingTaps.clear();
    }
}

void MobileInputManager::ResolvePendingTaps() {
    tapsToRemove.clear();
    const float now = Time::time();
    for (std::size_t i = 0; i < pendingTaps.size(); ++i) {
        // Copied, so no reference into pendingTaps is held while subscribers run. The price of
        // telling one finger from two is that a single tap acts only after twoFingerTapWindow has
        // passed since its lift.
        const PendingTap tap = pendingTaps[i];
        if (now - tap.time > twoFingerTapWindow) {
            SingleTapAction();
            tapsToRemove.push_back(tap);
        }
    }
    if (tapsToRemove.empty()) return;
    std::erase_if(pendingTaps, [this](const PendingTap& p) {
        for (const PendingTap& r : tapsToRemove)
            if (r == p) return true;
        return false;
    });
}

void MobileInputManager::SingleTapAction() {
    weaponSwap* ws = weaponSwap::inst.get();
    // The weapon state is read when the tap resolves, not when the finger lifted, so a weapon
    // change during the wait decides between firing and interacting.
    if (ws && (ws->isGunActive || ws->isWernchActive))
        OnFireInput.invoke();
    else
        OnInteractInput.invoke();
}

void MobileInputManager::CleanupVanishedTouches() {
    // Ids are gathered first because HandleTouchEnd removes records from activeTouches, which
    // would break a loop over it. A vanished finger ends at its last known position and may still
    // count as a tap or swipe.
    touchesToRemove.clear();
    const int count = Input::touchCount();
    for (TouchData* t : activeTouches) {
        bool reported = false;
        for (int i = 0; i < count && !reported; ++i)
            reported = Input::getTouch(i).fingerId == t->fingerId;
        if (!reported) touchesToRemove.push_back(t->fingerId);
    }
    for (int id : touchesToRemove)
        if (TouchData* t = findTouch(id)) HandleTouchEnd(id, t->currentPos);
}

void MobileInputManager::ClearAllTouches() {
    // A finger pushing or pulling a grabbed crate drives the movement as much as a movement
    // swipe does: forgetting it without a stop would leave the player walking on alone.
    if ((primaryTouch && primaryTouch->isMovementSwipe) || touchIsProvidingMovement.any(true))
        sendMovement(kZero);
    // One release event covers all grabbing fingers. Like the stop above, it has to be decided
    // before the state it is judged by is cleared.
    if (isGrabbing) {
        isGrabbing = false;
        OnGrabReleaseInput.invoke();
    }
    for (TouchData* t : activeTouches) free_.push_back(t);
    activeTouches.clear();
    touchIsGrabbing.clear();
    touchIsProvidingMovement.clear();
    primaryTouch = nullptr;
    secondaryTouch = nullptr;
    currentMovement = kZero;
}

}  // namespace game
