/*
 * Publishes the player component to the registry and prepares the state its operations share. The
 * describe method ties fields and operations to the string names by which scene data, such as a
 * UiBinding on a button, reaches them. Setup comes in two steps: onCreate publishes the instance
 * through inst and fills the animation hashes, then onFirstFrame looks up the components beside it
 * and records the starting x. climbDetection depends on the first step, since it writes
 * climbDetected through inst. The climbing and crate operations registered here have their bodies
 * in LifeClimb.cpp and LifePush.cpp.
 */
#include "player/Life.h"

#include "settings/AudioManager.h"

using namespace platform;

namespace game {

// Here it is filled only by onCreate, so climbDetection tests it before each write. The registry
// is given the address of this same variable under the name "Life.inst", not a separate reference.
Ref<Life> Life::inst;

// Each entry pairs a string with a member pointer. The compiler checks the pointer but not the
// string, so a changed string still builds while scene data using the old name no longer matches.
// For example, a button binding whose op is "jump" reaches Life::jump through its entry below.
// Keep the spellings exactly, odd ones included: "groundCalculator" and "groundcalculator2" differ
// in the case of one letter.
void Life::describe(TypeBuilder& t) {
    // Of the operations in this chain only adjustHeight takes a parameter, a float, so a slider
    // binding with an empty argument passes it the slider's value. The four coroutines at the end
    // of the file have no entry, so a binding cannot call them by name.
    t
        .field("fallingThresshold", &Life::fallingThresshold)
        .field("DeadlyfallingThresshold", &Life::DeadlyfallingThresshold)
        .field("SemifallingThresshold", &Life::SemifallingThresshold)
        .field("SemifallingThresshold2", &Life::SemifallingThresshold2)
        .field("force", &Life::force)
        .field("ChrounchThres", &Life::ChrounchThres)
        .field("climbOffset", &Life::climbOffset)
        .field("moveoffset", &Life::moveoffset)
        .field("ledge_position_offset", &Life::ledge_position_offset)
        .field("jdepthThreshole", &Life::jdepthThreshole)
        .field("jumpLerpVal", &Life::jumpLerpVal)
        .field("groundRemember", &Life::groundRemember)
        .field("groundRememberTime", &Life::groundRememberTime)
        .field("sparkle", &Life::sparkle)
        .field("interactingWithObj", &Life::interactingWithObj)
        .field("rb", &Life::rb)
        .field("arwKeyPressed", &Life::arwKeyPressed)
        .field("animator", &Life::animator)
        .field("audioManager", &Life::audioManager)
        .field("boxCollider", &Life::boxCollider)
        .field("playerVelocity", &Life::playerVelocity)
        .field("moveDir", &Life::moveDir)
        .field("canJump", &Life::canJump)
        .field("velocity", &Life::velocity)
        .field("Crounchvelocity", &Life::Crounchvelocity)
        .field("velocityHash2", &Life::velocityHash2)
        .field("velocityHash", &Life::velocityHash)
        .field("accelaration", &Life::accelaration)
        .field("decelaration", &Life::decelaration)
        .field("distFromPLayertoRof", &Life::distFromPLayertoRof)
        .field("playerSpeed", &Life::playerSpeed)
        .field("playDeadSound", &Life::playDeadSound)
        .field("playerXposition", &Life::playerXposition)
        .field("ass", &Life::ass)
        .field("groundCalculator", &Life::groundCalculator)
        .field("groundcalculator2", &Life::groundcalculator2)
        .field("directionCaster", &Life::directionCaster)
        .field("raycaster1", &Life::raycaster1)
        .field("CrouchCaster", &Life::CrouchCaster)
        .field("Ghit", &Life::Ghit)
        .field("DHit", &Life::DHit)
        .field("Ghit2", &Life::Ghit2)
        .field("CrHit", &Life::CrHit)
        .field("hitobj", &Life::hitobj)
        .field("Ground", &Life::Ground)
        .field("DirectionLayer", &Life::DirectionLayer)
        .field("Jdepth", &Life::Jdepth)
        .field("Jdepth2", &Life::Jdepth2)
        .field("blood", &Life::blood)
        .field("playerInput", &Life::playerInput)
        .field("jumpAnimation", &Life::jumpAnimation)
        .field("idleJump", &Life::idleJump)
        .field("fallAnimation", &Life::fallAnimation)
        .field("softLandAnimation", &Life::softLandAnimation)
        .field("climbAnimation", &Life::climbAnimation)
        .field("climb2anim", &Life::climb2anim)
        .field("joint", &Life::joint)
        .field("turnSmoothVelocity", &Life::turnSmoothVelocity)
        .field("chrounchHeight", &Life::chrounchHeight)
        .field("standHeight", &Life::standHeight)
        .field("turnSmoothTime", &Life::turnSmoothTime)
        .field("targetAngle", &Life::targetAngle)
        .field("angle", &Life::angle)
        .field("controller", &Life::controller)
        .field("cam", &Life::cam)
        .field("jumpSmoothTime", &Life::jumpSmoothTime)
        .field("jumpSmoothTime2", &Life::jumpSmoothTime2)
        .field("groundedPlayer", &Life::groundedPlayer)
        .field("isleft", &Life::isleft)
        .field("isRight", &Life::isRight)
        .field("isIdle", &Life::isIdle)
        .field("isLongJump", &Life::isLongJump)
        .field("isHanging", &Life::isHanging)
        .field("isfalling", &Life::isfalling)
        .field("deadlyFall", &Life::deadlyFall)
        .field("softFall", &Life::softFall)
        .field("dead", &Life::dead)
        .field("isCLimbing", &Life::isCLimbing)
        .field("isIdleJumping", &Life::isIdleJumping)
        .field("jumpCoolDown", &Life::jumpCoolDown)
        .field("coolDownTimer", &Life::coolDownTimer)
        .field("groundedBufferTime", &Life::groundedBufferTime)
        .field("groundedBufferCounter", &Life::groundedBufferCounter)
        .field("LedgeDetected", &Life::LedgeDetected)
        .field("isCrounching", &Life::isCrounching)
        .field("isPushing", &Life::isPushing)
        .field("isMoving", &Life::isMoving)
        .field("PreGrounded", &Life::PreGrounded)
        .field("isJumping", &Life::isJumping)
        .field("climbfunc", &Life::climbfunc)
        .field("climbDetected", &Life::climbDetected)
        .field("isStairClimb", &Life::isStairClimb)
        .field("ismovingForward", &Life::ismovingForward)
        .field("ismovingBackward", &Life::ismovingBackward)
        .field("isPulling", &Life::isPulling)
        .field("ispullable", &Life::ispullable)
        .field("stillCrounching", &Life::stillCrounching)
        .field("isLedgeClimbing", &Life::isLedgeClimbing)
        .field("chaos_Jump", &Life::chaos_Jump)
        .field("rightDirection", &Life::rightDirection)
        .field("smoke", &Life::smoke)
        .field("canHideCursor", &Life::canHideCursor)
        .field("isGroundedCoroutineRunning", &Life::isGroundedCoroutineRunning)
        .field("isNotGroundedCoroutineRunning", &Life::isNotGroundedCoroutineRunning)
        .field("isStopSmokeCoroutineRunning", &Life::isStopSmokeCoroutineRunning)
        .op("jump", &Life::jump)
        .op("onChrounch", &Life::onChrounch)
        .op("offChrounch", &Life::offChrounch)
        .op("checkifstillCrounch", &Life::checkifstillCrounch)
        .op("startJump", &Life::startJump)
        .op("endJump", &Life::endJump)
        .op("disable_idle_jump", &Life::disable_idle_jump)
        .op("disable_idle_jump_bool", &Life::disable_idle_jump_bool)
        .op("slowDownPlayer", &Life::slowDownPlayer)
        .op("enablePlayerInput", &Life::enablePlayerInput)
        .op("delayGrounded", &Life::delayGrounded)
        .op("delayGroundedNot", &Life::delayGroundedNot)
        .op("playSmoke", &Life::playSmoke)
        .op("stopSmoke", &Life::stopSmoke)
        .op("bloodSpread", &Life::bloodSpread)
        .op("StopbloodSpread", &Life::StopbloodSpread)
        .op("sparkplay", &Life::sparkplay)
        .op("sparkStop", &Life::sparkStop)
        .op("hang", &Life::hang)
        .op("Climb", &Life::Climb)
        .op("climbtwo", &Life::climbtwo)
        .op("OffHanging", &Life::OffHanging)
        .op("climbOffObj", &Life::climbOffObj)
        .op("renableController", &Life::renableController)
        .op("untriggerClimb", &Life::untriggerClimb)
        .op("LedgeClimb", &Life::LedgeClimb)
        .op("objClimb", &Life::objClimb)
        .op("pull", &Life::pull)
        .op("pulloff", &Life::pulloff)
        .op("unparentPushObj", &Life::unparentPushObj)
        .op("adjustHeight", &Life::adjustHeight);
}
// The constant after this line matters for its initializer, which calls registerStatic while the
// program's static objects are being set up.
SL_REGISTER(Life)
static const bool g_lifeInst = registerStatic("Life.inst", &Life::inst);

// After this call inst and six animation hashes are ready. The component references and the two
// blend hashes are not set until onFirstFrame, so code running in between must not rely on them.
void Life::onCreate() {
    canHideCursor = true;
    // The latest Life created wins: with two in a scene, climbDetection's writes go to the second
    // one, whichever player its trigger sits on.
    inst = this;
    // Hashing the names once here saves repeating it at each use. The strings must match the
    // animator's own names, spaces included, as in "jump in place".
    jumpAnimation = Animator::hash("jump");
    idleJump = Animator::hash("jump in place");
    fallAnimation = Animator::hash("fall");
    softLandAnimation = Animator::hash("soft landing");
    climbAnimation = Animator::hash("climb");
    // "climb" and "climb 1" are separate names, so the two fields are not interchangeable.
    climb2anim = Animator::hash("climb 1");
    // Like canHideCursor above, this is also a registered field; whatever it held before creation
    // is overwritten.
    isCrounching = false;
}

// Every lookup asks the player's own game object, so these components belong beside Life. The
// references are registered fields too, and a value stored in one earlier is replaced here.
void Life::onFirstFrame() {
    // A snapshot of x alone: a player starting at x = 3 stores 3, and the rest of playerXposition
    // is left as it was.
    playerXposition.x = transform().position().x;
    animator = gameObject().getComponent<Animator>();
    rb = gameObject().getComponent<Rigidbody>();
    controller = gameObject().getComponent<CharacterMover>();
    joint = gameObject().getComponent<FixedJoint>();
    boxCollider = gameObject().getComponent<BoxCollider>();
    audioManager = gameObject().getComponent<AudioManager>();
    playerInput = gameObject().getComponent<PlayerInput>();
    // The two names differ in the capital letter as well as the dash, so neither can be derived
    // from the other.
    velocityHash = Animator::hash("Blend");
    velocityHash2 = Animator::hash("blend-");
}

// TODO(player): the physics step and the jump decision.
void Life::onPhysicsStep() {}
void Life::jump() {}
void Life::onChrounch() {}
void Life::offChrounch() {}
void Life::checkifstillCrounch() {}
void Life::adjustHeight(float) {}
void Life::startJump() {}
void Life::endJump() {}
void Life::disable_idle_jump() {}
void Life::disable_idle_jump_bool() {}
void Life::slowDownPlayer() {}
void Life::enablePlayerInput() {}
void Life::delayGrounded() {}
void Life::delayGroundedNot() {}
void Life::playSmoke() {}
void Life::stopSmoke() {}
void Life::bloodSpread() {}
void Life::StopbloodSpread() {}
void Life::sparkplay() {}
void Life::sparkStop() {}
// The co_return makes each of these bodies a coroutine; a body with no co_ keyword would have to
// return a Routine itself. The float is taken by value, so the coroutine keeps its own copy across
// suspensions.
Routine Life::DelayGroundedCoroutine(float) { co_return; }
Routine Life::DelayGroundedNotCoroutine(float) { co_return; }
Routine Life::StopSmokeCoroutine(float) { co_return; }
Routine Life::enableController(float) { co_return; }

}  // namespace game
