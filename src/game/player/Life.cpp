#include "game/player/Life.h"

#include <cmath>

#include "game/audio/AudioManager.h"
#include "game/input/MobileInputAdapter.h"
#include "game/player/climbsys.h"
#include "platform/Engine.h"

using namespace platform;

namespace game {

SL_INSTANCE(Life, inst)

SL_DESCRIBE(Life,
            SL_FIELDS(fallingThresshold, DeadlyfallingThresshold, SemifallingThresshold,
                      SemifallingThresshold2, force, ChrounchThres, climbOffset, moveoffset,
                      ledge_position_offset, jdepthThreshole, jumpLerpVal, groundRemember,
                      groundRememberTime, sparkle, interactingWithObj, rb, arwKeyPressed, animator,
                      audioManager, boxCollider, playerVelocity, moveDir, canJump, velocity,
                      Crounchvelocity, velocityHash2, velocityHash, accelaration, decelaration,
                      distFromPLayertoRof, playerSpeed, playDeadSound, playerXposition, ass,
                      groundCalculator, groundcalculator2, directionCaster, raycaster1,
                      CrouchCaster, Ghit, DHit, Ghit2, CrHit, hitobj, Ground, DirectionLayer,
                      Jdepth, Jdepth2, blood, playerInput, jumpAnimation, idleJump, fallAnimation,
                      softLandAnimation, climbAnimation, climb2anim, joint, turnSmoothVelocity,
                      chrounchHeight, standHeight, turnSmoothTime, targetAngle, angle, controller,
                      cam, jumpSmoothTime, jumpSmoothTime2, groundedPlayer, isleft, isRight, isIdle,
                      isLongJump, isHanging, isfalling, deadlyFall, softFall, dead, isCLimbing,
                      isIdleJumping, jumpCoolDown, coolDownTimer, groundedBufferTime,
                      groundedBufferCounter, LedgeDetected, isCrounching, isPushing, isMoving,
                      PreGrounded, isJumping, climbfunc, climbDetected, isStairClimb,
                      ismovingForward, ismovingBackward, isPulling, ispullable, stillCrounching,
                      isLedgeClimbing, chaos_Jump, rightDirection, smoke, canHideCursor,
                      isGroundedCoroutineRunning, isNotGroundedCoroutineRunning,
                      isStopSmokeCoroutineRunning)
                SL_OPS(jump, onChrounch, offChrounch, checkifstillCrounch, startJump, endJump,
                       disable_idle_jump, disable_idle_jump_bool, slowDownPlayer, enablePlayerInput,
                       delayGrounded, delayGroundedNot, playSmoke, stopSmoke, bloodSpread,
                       StopbloodSpread, sparkplay, sparkStop, hang, Climb, climbtwo, OffHanging,
                       climbOffObj, renableController, untriggerClimb, LedgeClimb, objClimb, pull,
                       pulloff, unparentPushObj, adjustHeight))

void Life::onCreate() {
    canHideCursor = true;
    claimInstance(inst, *this);
    jumpAnimation = Animator::hash("jump");
    idleJump = Animator::hash("jump in place");
    fallAnimation = Animator::hash("fall");
    softLandAnimation = Animator::hash("soft landing");
    climbAnimation = Animator::hash("climb");
    climb2anim = Animator::hash("climb 1");
    isCrounching = false;
}

void Life::onFirstFrame() {
    playerXposition.x = transform().position().x;
    animator = gameObject().getComponent<Animator>();
    rb = gameObject().getComponent<RigidBody>();
    controller = gameObject().getComponent<CharacterMover>();
    joint = gameObject().getComponent<FixedJoint>();
    boxCollider = gameObject().getComponent<BoxCollider>();
    audioManager = gameObject().getComponent<AudioManager>();
    playerInput = gameObject().getComponent<PlayerInput>();
    velocityHash = Animator::hash("Blend");
    velocityHash2 = Animator::hash("blend-");
}

// Animator ids of the parameters set by name below; hashed at compile time.
namespace {
constexpr int kLjump = Animator::hash("ljump");
constexpr int kMjump = Animator::hash("mjump");
constexpr int kIjump = Animator::hash("ijump");
constexpr int kHang = Animator::hash("hang");
constexpr int kPush = Animator::hash("push");
constexpr int kSoftLand = Animator::hash("softLand");
constexpr int kSoftFall2 = Animator::hash("softFall2");

// Yaw about +y in degrees, 0..360.
float yawOf(const Transform& t) {
    return t.eulerAngles().y;
}
}  // namespace

void Life::onDisable() {
    // Deactivating the player stops its routines; without this their pending flags would
    // stay up and the grounded state and dust would never update again.
    if (!gameObject().activeInHierarchy()) {
        isGroundedCoroutineRunning = false;
        isNotGroundedCoroutineRunning = false;
        isStopSmokeCoroutineRunning = false;
    }
}

const InputAction* Life::movementAction() {
    if (!playerInput) return nullptr;
    if (movementSource_.get() != playerInput.get() || !movementAction_) {
        // Remembered only once found: a component whose actions are not there yet is asked
        // again next step.
        movementAction_ = playerInput->findAction("movement");
        movementSource_ = movementAction_ ? playerInput : nullptr;
    }
    return movementAction_;
}

// The physics step, in the order its effects must happen; every step runs whatever the
// state (dead, hanging or held still by a title card included).
void Life::onPhysicsStep() {
    const float dt = Time::deltaTime();
    jumpTimers(dt);
    groundGrace(dt);
    laneLock();
    landingEndsJump();
    animateCrouchBlend();
    lockCursor();
    groundedDebounce();
    ceilingProbe();
    readArrowKeys();
    hanging();
    death();
    animateWalkBlend();
    const Vec3 direction = movementDirection();
    if (direction.magnitude() >= 0.1f)
        walk(direction, dt);
    else
        standStill(dt);
    fitHeightToPosture();
    crouchWalkBlend(dt);
    pullingPace();
    pushPose();
    speedRecovery(dt);
    softLanding();
    grabProbe();
    stillCrouchingUnderCeiling();
    groundProbes();
    longJumpNudge();
    preLanding();
    facing();
}

namespace {
// Casts from a probe marker along its forward axis; on a hit, `distance` becomes the
// distance from the marker to the hit point, on a miss it keeps the last one.
void probeDistance(const GameObject& marker, RaycastHit& hit, float length, LayerMask layers,
                   float& distance) {
    const Transform& m = marker.transform();
    const Vec3 origin = m.position();
    if (Physics::raycast(origin, m.forward(), hit, length, layers))
        distance = Vec3::distance(origin, hit.point);
}
}  // namespace

void Life::jumpTimers(float dt) {
    if (isIdleJumping && groundedPlayer) isIdleJumping = false;
    if (coolDownTimer > 0) coolDownTimer -= dt;
}

// On the ground the jump grace time is full again; in the air it runs out.
void Life::groundGrace(float dt) {
    if (groundedPlayer) {
        groundedBufferCounter = groundedBufferTime;
        groundRememberTime = 0.25f;
        isIdleJumping = false;
    } else {
        groundedBufferCounter -= dt;
        groundRememberTime -= dt;
    }
}

// Hold the body on its lane while it stands on the ground.
void Life::laneLock() {
    if (!groundedPlayer) return;
    Transform& body = transform();
    const Vec3 p = body.position();
    if (p.x != playerXposition.x) body.setPosition({playerXposition.x, p.y, p.z});
}

// Touching the ground closes a running or long jump, unless a ledge or a climb holds the body.
void Life::landingEndsJump() {
    if (!groundedPlayer) return;
    softFall = false;
    if ((isJumping || isLongJump) && !isHanging && !isCLimbing && !isLedgeClimbing) {
        isJumping = false;
        isLongJump = false;
        if (animator) {
            animator->setBool(kLjump, false);
            animator->setBool(kMjump, false);
        }
    }
}

void Life::animateCrouchBlend() {
    if (animator) animator->setFloat(velocityHash2, Crounchvelocity);
}

void Life::lockCursor() {
    Application::setCursorLocked(canHideCursor);
}

// Each direction of the ground contact waits 0.2 s before it is believed.
void Life::groundedDebounce() {
    if (controller && controller->isGrounded()) {
        isfalling = false;
        if (!isGroundedCoroutineRunning) startRoutine(DelayGroundedCoroutine(0.2f));
        if (smoke) smoke->play();
        if (!isStopSmokeCoroutineRunning) startRoutine(StopSmokeCoroutine(0.1f));
    } else if (!isNotGroundedCoroutineRunning) {
        startRoutine(DelayGroundedNotCoroutine(0.2f));
    }
}

// Only needed to know whether a crouching player may stand.
void Life::ceilingProbe() {
    if (isCrounching && CrouchCaster)
        probeDistance(*CrouchCaster, CrHit, 5.0f, Ground, distFromPLayertoRof);
}

void Life::readArrowKeys() {
    arwKeyPressed = Input::getKeyDown(Key::UpArrow) && Input::getKeyDown(Key::W);
}

void Life::hanging() {
    if (isHanging)
        hang();
    else if (animator)
        animator->setBool(kHang, false);
}

// Runs every step of a death: input stays off and the hit box too; the sound plays once.
void Life::death() {
    if (dead) {
        if (playerInput) playerInput->setEnabled(false);
        if (playDeadSound && audioManager) {
            audioManager->Play("dead");
            playDeadSound = false;
        }
        if (boxCollider) boxCollider->setEnabled(false);
    } else if (boxCollider) {
        boxCollider->setEnabled(true);
    }
}

void Life::animateWalkBlend() {
    if (animator) animator->setFloat(velocityHash, velocity);
}

// The movement input as a world direction of length 1, or zero for no input.
Vec3 Life::movementDirection() {
    Vec2 m;
    if (MobileInputAdapter::IsMobileInputActive()) {
        // Taking the keyboard away from the player (knock-down, death, the respawn delay,
        // title cards) switches the player-input component off; touch movement obeys the
        // same switch, so a finger held on the screen does not walk a player who cannot move.
        if (!playerInput || playerInput->enabled())
            m = MobileInputAdapter::GetStaticMovementInput();
    } else if (playerInput) {
        if (const InputAction* a = movementAction()) m = a->readValue<Vec2>();
    }
    // The lane runs along z: input x walks along z.
    return Vec3(m.y, 0.0f, m.x).normalized();
}

void Life::walk(Vec3 direction, float dt) {
    if (audioManager) audioManager->Play("run");
    isMoving = true;
    if (!isHanging) turnAndMove(direction, dt);
    isIdle = false;
    walkBlends(dt);
}

// Turns towards the input (relative to the camera's yaw) the short way round, and moves.
void Life::turnAndMove(Vec3 direction, float dt) {
    Transform& body = transform();
    const float camYaw = cam ? yawOf(*cam) : 0.0f;
    targetAngle = std::atan2(direction.x, direction.z) * 57.29578f + camYaw;
    const float c = yawOf(body);
    const float d = targetAngle - c;
    float r = math::clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    angle = math::smoothDamp(c, c + r, turnSmoothVelocity, turnSmoothTime, dt);
    // A player holding a crate keeps facing it.
    if (!isPulling) body.setRotation(Quat::euler(0.0f, angle, 0.0f));
    moveDir = Quat::euler(0.0f, targetAngle, 0.0f) * Vec3::forward();
    if (controller) controller->move(moveDir.normalized() * playerSpeed * dt);
}

// The walk/run and crouch-walk blend values while moving.
void Life::walkBlends(float dt) {
    if (velocity < 0.4f) velocity += accelaration * dt;
    if (velocity < 1.0f && isCrounching) velocity += accelaration * dt;
    if (isCrounching) {
        if (Crounchvelocity < 0.5f) Crounchvelocity += 0.6f * dt;
        playerSpeed = 1.0f;
    } else {
        if (velocity > 0.5f) velocity -= 0.8f * dt;
        if (Crounchvelocity <= 0.0f) Crounchvelocity = 0.0f;
    }
}

void Life::standStill(float dt) {
    if (audioManager) audioManager->Stop("run");
    isPushing = false;
    isMoving = false;
    isIdle = true;
    if (!isCrounching) {
        velocity -= decelaration * dt;
        if (velocity <= 0.0f) velocity = 0.0f;
    } else {
        Crounchvelocity -= decelaration * dt;
        if (Crounchvelocity <= 0.0f) Crounchvelocity = 0.0f;
    }
}

void Life::fitHeightToPosture() {
    const float wantedHeight = isCrounching ? chrounchHeight : standHeight;
    if (controller && controller->height != wantedHeight) adjustHeight(wantedHeight);
}

void Life::crouchWalkBlend(float dt) {
    if (isCrounching && velocity < 1.0f) velocity += (accelaration - 0.3f) * dt;
}

void Life::pullingPace() {
    if (isPulling && isMoving) {
        playerSpeed = 0.5f;
        isCrounching = false;
    }
}

// Pushing while jumping changes nothing.
void Life::pushPose() {
    if (!isPushing && animator) animator->setBool(kPush, false);
    if (isPushing && !isJumping) {
        if (animator) animator->setBool(kPush, true);
        playerSpeed = 0.5f;
        isCrounching = false;
    }
}

// Whatever slowed the player down wears off.
void Life::speedRecovery(float dt) {
    if (playerSpeed < 2.8f) playerSpeed += 2.5f * dt;
}

void Life::softLanding() {
    if (softFall && PreGrounded && !isLedgeClimbing) {
        if (animator) {
            animator->setBool(kSoftFall2, false);
            animator->setBool(kSoftLand, true);
        }
    } else {
        if (animator) animator->setBool(kSoftLand, false);
        softFall = true;
    }
}

// A crate right in front can be held.
void Life::grabProbe() {
    if (!raycaster1) return;
    const Transform& g = raycaster1->transform();
    const Vec3 origin = g.position();
    if (!Physics::raycast(origin, g.forward(), hitobj, 3.0f)) {
        isPushing = false;
    } else {
        ispullable = Vec3::distance(origin, hitobj.point) < 0.3f &&
                     hitobj.gameObject()->compareTag("box") && !isCLimbing;
    }
}

// A ceiling within 1.0 keeps a crouching player down.
void Life::stillCrouchingUnderCeiling() {
    stillCrounching = CrHit.gameObject() != nullptr && distFromPLayertoRof <= 1.0f && isCrounching;
}

// A miss keeps the last distance.
void Life::groundProbes() {
    if (groundCalculator)
        probeDistance(*groundCalculator, Ghit, Physics::kInfinity, Ground, Jdepth);
    if (groundcalculator2)
        probeDistance(*groundcalculator2, Ghit2, Physics::kInfinity, Ground, Jdepth2);
}

// The long jump carries the body up and along x a little every step.
void Life::longJumpNudge() {
    if (!isLongJump) return;
    Transform& body = transform();
    const float t = math::clamp01(jumpLerpVal);
    const Vec3 p = body.position();
    body.setPosition({p.x + 0.5f * t, p.y + 0.5f * t, p.z});
}

// About to land: both ground probes see the same object, close below.
void Life::preLanding() {
    const GameObject* g1 = Ghit.gameObject();
    const GameObject* g2 = Ghit2.gameObject();
    if (g1 && g2 && g1->name() == g2->name()) PreGrounded = Jdepth < jdepthThreshole && softFall;
}

// Between 3 and 173 degrees of yaw both flags keep their values.
void Life::facing() {
    const float yaw = yawOf(transform());
    if (yaw > 173.0f) {
        isleft = true;
        isRight = false;
    }
    if (yaw < 3.0f) {
        isleft = false;
        isRight = true;
    }
}

void Life::jump() {
    if (arwKeyPressed) {
        if (isCrounching) {
            isCrounching = stillCrounching;
            return;
        }
    } else {
        if (chaos_Jump) return;
        // A jump press stands a crouching player up instead.
        if (isCrounching) {
            isCrounching = stillCrounching;
            return;
        }
        if (!groundedPlayer && !(Jdepth < 0.1f) && !(groundedBufferCounter > 0.0f)) return;
        if (climbsys::inst && climbsys::inst->ledgeDetected) return;
    }
    if (coolDownTimer > 0.0f) return;
    groundedBufferCounter = 0.0f;
    coolDownTimer = jumpCoolDown;
    // Busy: the press is used up all the same.
    if (isHanging || isPushing || isCLimbing || isPulling) return;
    if (!isIdle) {
        if (animator) {
            animator->crossFade(jumpAnimation, jumpSmoothTime2);
            animator->setBool(kLjump, true);
        }
    } else {
        if (animator) animator->setBool(kIjump, true);
        isIdleJumping = true;
    }
}

void Life::onChrounch() {
    isCrounching = isCrounching ? stillCrounching : true;
}

void Life::offChrounch() {
    isCrounching = stillCrounching;
}

void Life::checkifstillCrounch() {
    if (!CrHit.gameObject()) isCrounching = false;
}

void Life::adjustHeight(float height) {
    if (!controller) return;
    controller->height = height;
    controller->center = Vec3(0.0f, height * 0.5f + 0.3f, 0.0f);
}

void Life::startJump() {
    isLongJump = true;
    playerSpeed = 4.0f;
    isJumping = true;
    if (animator) animator->setBool(kMjump, true);
}

void Life::endJump() {
    isLongJump = false;
    playerSpeed = 2.8f;
    isJumping = false;
    if (animator) {
        animator->setBool(kMjump, false);
        animator->setBool(kLjump, false);
    }
}

void Life::disable_idle_jump() {
    if (animator) animator->setBool(kIjump, false);
}

void Life::disable_idle_jump_bool() {
    isIdleJumping = false;
}

void Life::slowDownPlayer() {
    playerSpeed = 0.7f;
}

void Life::enablePlayerInput() {
    if (playerInput) playerInput->setEnabled(true);
}

void Life::delayGrounded() {
    groundedPlayer = true;
}

void Life::delayGroundedNot() {
    groundedPlayer = false;
}

void Life::playSmoke() {
    if (smoke) smoke->play();
}

void Life::stopSmoke() {
    if (smoke) smoke->stop();
}

void Life::bloodSpread() {
    if (blood) blood->play();
}

void Life::StopbloodSpread() {
    if (blood) blood->stop();
}

void Life::sparkplay() {
    if (sparkle) sparkle->play();
}

void Life::sparkStop() {
    if (sparkle) sparkle->stop();
}

Routine Life::DelayGroundedCoroutine(float delay) {
    isGroundedCoroutineRunning = true;
    co_await seconds(delay);
    groundedPlayer = true;
    isGroundedCoroutineRunning = false;
}

Routine Life::DelayGroundedNotCoroutine(float delay) {
    isNotGroundedCoroutineRunning = true;
    co_await seconds(delay);
    groundedPlayer = false;
    isNotGroundedCoroutineRunning = false;
}

Routine Life::StopSmokeCoroutine(float delay) {
    isStopSmokeCoroutineRunning = true;
    co_await seconds(delay);
    stopSmoke();
    isStopSmokeCoroutineRunning = false;
}

Routine Life::enableController(float delay) {
    co_await seconds(delay);
    if (controller) controller->setEnabled(true);
}

}  // namespace game
