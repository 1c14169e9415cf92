// The player character's controller: movement, turning, jumping, crouching and the probes
// that see the ground, the ceiling and the crate ahead. Its flags are the game's shared
// state; components everywhere read and write them through Life::inst.
//
// The climbing and hanging operations live in LifeClimb.cpp, the crate ones in LifePush.cpp.
#pragma once

#include "platform/Animation.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Routine.h"

namespace game {

class AudioManager;

// onPhysicsStep does the continuous work as a fixed sequence of small steps that hand results to
// each other through these fields, while the actions and animation events mostly change flags and
// timers in between. Moving a step changes how old the values it reads are: softLanding, for
// example, runs before preLanding and so acts on the PreGrounded of the step before.
class Life : public platform::Behaviour {
    SL_TYPE(Life)
  public:
    // Fields in the order of the player set-up; "not read" ones are kept for scene data.
    float fallingThresshold{};                        // 1
    float DeadlyfallingThresshold{};                  // 2
    float SemifallingThresshold{};                    // 3
    float SemifallingThresshold2{};                   // 4
    float force{};                                    // 5
    float ChrounchThres{};                            // 6
    platform::Vec3 climbOffset{0.0f, 0.22f, 0.0f};    // 7
    platform::Vec3 moveoffset{0.0f, 0.0f, 0.1f};      // 8
    float ledge_position_offset{};                    // 9
    // preLanding raises PreGrounded when Jdepth is below this.
    float jdepthThreshole{};                          // 10
    // Clamped to 0..1; each physics step of a long jump adds half of it to x and y, so 0.1 moves
    // the body 0.05 per step.
    float jumpLerpVal{};                              // 11
    float groundRemember = 0.0f;                      // 12
    float groundRememberTime = 0.25f;                 // 13
    platform::Ref<platform::ParticleSystem> sparkle;  // 14
    bool interactingWithObj = false;                  // 15
    platform::Ref<platform::RigidBody> rb;            // 16
    bool arwKeyPressed = false;                       // 17
    // 18. The single live player controller.
    static platform::Ref<Life> inst;
    platform::Ref<platform::Animator> animator;             // 19
    platform::Ref<AudioManager> audioManager;               // 20
    platform::Ref<platform::BoxCollider> boxCollider;       // 21
    platform::Vec3 playerVelocity{0.0f, 0.0f, 0.0f};        // 22
    platform::Vec3 moveDir{0.0f, 0.0f, 0.0f};               // 23
    bool canJump = false;                                   // 24
    // A blend value for the animator, not a speed. Walking upright raises it to about 0.4 and
    // lowers it again above 0.5; standing still upright takes it down to 0, from 0.4 in about 0.22
    // s at the default decelaration.
    float velocity = 0.0f;                                  // 25
    float Crounchvelocity = 0.0f;                           // 26
    // Carries Crounchvelocity to the "blend-" parameter; velocityHash carries velocity to "Blend".
    int velocityHash2{};                                    // 27
    int velocityHash{};                                     // 28
    float accelaration = 3.0f;                              // 29
    float decelaration = 1.8f;                              // 30
    // Measured only while crouching, and a miss keeps the old distance, so it means something only
    // together with a hit object in CrHit.
    float distFromPLayertoRof = 0.0f;                       // 31
    // turnAndMove uses the value first; then crouched walking sets 1.0, pulling or pushing sets
    // 0.5, and speedRecovery adds 2.5 a second while it is below 2.8. A slow-down lasts only while
    // it is set again: the 0.7 of slowDownPlayer() is back at 2.8 after about 0.84 s.
    float playerSpeed = 2.8f;                               // 32
    // Lowered once the death sound has played; while it is down, a later death is silent.
    bool playDeadSound = true;                              // 33
    // Only x is used: the lane, taken from the start position. Code that moves the player to
    // another lane must change this too, or laneLock pulls the body back on the next grounded
    // step.
    platform::Vec3 playerXposition;                         // 34
    platform::Ref<platform::GameObject> ass;                // 35
    platform::Ref<platform::GameObject> groundCalculator;   // 36
    platform::Ref<platform::GameObject> groundcalculator2;  // 37
    platform::Ref<platform::GameObject> directionCaster;    // 38
    platform::Ref<platform::GameObject> raycaster1;         // 39
    platform::Ref<platform::GameObject> CrouchCaster;       // 40
    platform::RaycastHit Ghit;                              // 41
    platform::RaycastHit DHit;                              // 42
    platform::RaycastHit Ghit2;                             // 43
    platform::RaycastHit CrHit;                             // 44
    platform::RaycastHit hitobj;                            // 45
    platform::LayerMask Ground;                             // 46
    platform::LayerMask DirectionLayer;                     // 47
    float Jdepth = 0.0f;                                    // 48
    float Jdepth2 = 0.0f;                                   // 49
    platform::Ref<platform::ParticleSystem> blood;          // 50
    platform::Ref<platform::PlayerInput> playerInput;       // 51
    int jumpAnimation{};                                    // 52
    int idleJump{};                                         // 53
    int fallAnimation{};                                    // 54
    int softLandAnimation{};                                // 55
    int climbAnimation{};                                   // 56
    int climb2anim{};                                       // 57
    platform::Ref<platform::FixedJoint> joint;              // 58
    // Running state of the turn smoothing, carried from step to step.
    float turnSmoothVelocity = 0.0f;                        // 59
    float chrounchHeight = 2.0f;                            // 60
    float standHeight = 4.15f;                              // 61
    float turnSmoothTime = 0.1f;                            // 62
    float targetAngle = 0.0f;                               // 63
    float angle = 0.0f;                                     // 64
    platform::Ref<platform::CharacterMover> controller;     // 65
    platform::Ref<platform::Transform> cam;                 // 66
    float jumpSmoothTime{};                                 // 67
    float jumpSmoothTime2{};                                // 68
    // Not the raw contact: groundedDebounce sets it through routines that wait 0.2 s, so it lags
    // behind controller->isGrounded().
    bool groundedPlayer = false;                            // 69
    bool isleft = false;                                    // 70
    bool isRight = false;                                   // 71
    bool isIdle = false;                                    // 72
    bool isLongJump = false;                                // 73
    bool isHanging = false;                                 // 74
    bool isfalling = false;                                 // 75
    bool deadlyFall = false;                                // 76
    // landingEndsJump lowers it on a grounded step and softLanding raises it again later in that
    // step, so the landing pose is held back until the player is in the air.
    bool softFall = false;                                  // 77
    // Checked in every physics step, so input switched on while this is up goes off again.
    // Clearing it brings back the hit box but not the input; that takes enablePlayerInput().
    bool dead = false;                                      // 78
    bool isCLimbing = false;                                // 79
    bool isIdleJumping = false;                             // 80
    float jumpCoolDown = 0.5f;                              // 81
    float coolDownTimer = 0.0f;                             // 82
    float groundedBufferTime = 0.2f;                        // 83
    // Time left in which jump() still accepts a press after groundedPlayer drops. If contact is
    // lost right at the press, the 0.2 s debounce and this 0.2 s end after 0.4 s, within the 0.5 s
    // jumpCoolDown; longer grace could allow a second jump in the air.
    float groundedBufferCounter = 0.0f;                     // 84
    bool LedgeDetected{};                                   // 85
    bool isCrounching = false;                              // 86
    bool isPushing = false;                                 // 87
    bool isMoving = false;                                  // 88
    // Updated only when both ground probes have hit objects of the same name; otherwise it keeps
    // its value.
    bool PreGrounded = false;                               // 89
    bool isJumping = false;                                 // 90
    bool climbfunc{};                                       // 91
    bool climbDetected = false;                             // 92
    bool isStairClimb = false;                              // 93
    bool ismovingForward = false;                           // 94
    bool ismovingBackward = false;                          // 95
    bool isPulling = false;                                 // 96
    // Needs a "box" closer than 0.3 to raycaster1 and no climb in progress: a crate at 0.25
    // counts, one at 0.5 does not.
    bool ispullable = false;                                // 97
    bool stillCrounching = false;                           // 98
    bool isLedgeClimbing = false;                           // 99
    bool chaos_Jump = false;                                // 100
    bool rightDirection = false;                            // 101
    platform::Ref<platform::ParticleSystem> smoke;          // 102
    // Applied in every physics step, so the cursor must be freed through this flag; unlocking it
    // directly is undone by the next step.
    bool canHideCursor = true;                              // 103
    // These three flags keep groundedDebounce, which runs in every step, from starting a second
    // wait while one is pending.
    bool isGroundedCoroutineRunning = false;                // 104
    bool isNotGroundedCoroutineRunning = false;             // 105
    bool isStopSmokeCoroutineRunning = false;               // 106

    // Hooks.
    void onCreate() override;
    void onFirstFrame() override;
    void onDisable() override;
    void onPhysicsStep() override;

    // Actions and animation events.
    void jump();
    void onChrounch();
    void offChrounch();
    // Stricter than offChrounch(): the last ceiling probe, 5.0 long, must have hit nothing. Under
    // a ceiling 3.0 away offChrounch() stands the player up, but this does not.
    void checkifstillCrounch();
    // The centre moves with the height so that the bottom stays 0.3 above the origin: height 2.0
    // puts it at 1.3, height 4.15 at 2.375.
    void adjustHeight(float height);
    void startJump();
    void endJump();
    void disable_idle_jump();
    void disable_idle_jump_bool();
    void slowDownPlayer();
    void enablePlayerInput();
    void delayGrounded();
    void delayGroundedNot();
    void playSmoke();
    void stopSmoke();
    void bloodSpread();
    void StopbloodSpread();
    void sparkplay();
    void sparkStop();

    // Climbing, hanging and ledges (LifeClimb.cpp).
    void hang();
    void Climb();
    void climbtwo();
    void OffHanging();
    void climbOffObj();
    void renableController();
    void untriggerClimb();
    void LedgeClimb();
    void objClimb();

    // Crates (LifePush.cpp).
    void pull();
    void pulloff();
    void unparentPushObj();

    // Timed routines.
    platform::Routine DelayGroundedCoroutine(float delay);
    platform::Routine DelayGroundedNotCoroutine(float delay);
    platform::Routine StopSmokeCoroutine(float delay);
    platform::Routine enableController(float delay);

  private:
    // The steps of onPhysicsStep, in the order it runs them.
    void jumpTimers(float dt);
    void groundGrace(float dt);
    void laneLock();
    void landingEndsJump();
    void animateCrouchBlend();
    void lockCursor();
    void groundedDebounce();
    void ceilingProbe();
    void readArrowKeys();
    void hanging();
    void death();
    void animateWalkBlend();
    // Normalizing drops the strength of the input: (0.3, 0.4) becomes (0.8, 0, 0.6), so a
    // half-pushed stick walks at full pace.
    platform::Vec3 movementDirection();
    void walk(platform::Vec3 direction, float dt);
    // Movement follows targetAngle at once while the body turns smoothly. From yaw 350 to a target
    // of 10 the difference of -340 wraps to 20, so the body turns 20 degrees, not 340 back.
    void turnAndMove(platform::Vec3 direction, float dt);
    void walkBlends(float dt);
    void standStill(float dt);
    void fitHeightToPosture();
    void crouchWalkBlend(float dt);
    void pullingPace();
    void pushPose();
    void speedRecovery(float dt);
    void softLanding();
    void grabProbe();
    // Must follow ceilingProbe; jump() and the crouch actions then use this answer until the next
    // step.
    void stillCrouchingUnderCeiling();
    void groundProbes();
    void longJumpNudge();
    void preLanding();
    void facing();

    // The "movement" action, looked up once per player-input component rather than by name
    // in every physics step.
    const platform::InputAction* movementAction();
    // The component movementAction_ came from; a different playerInput triggers a new lookup.
    platform::Ref<platform::PlayerInput> movementSource_;
    // Read it through movementAction(), which checks that it still belongs to the current
    // component.
    const platform::InputAction* movementAction_ = nullptr;
};

}  // namespace game
