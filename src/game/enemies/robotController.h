// A walking robot of a fight: it chases the player on the navigation mesh, stops to swing
// its weapon when close, and loses 10 of its "blood" to every wrench or bullet hit. At 0 it
// explodes, falls apart and is hidden; the fight's spawner brings the next one.
#pragma once

#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/UI.h"

namespace game {

class robotDestroyer;
class robotLegRagDoll;

class robotController : public platform::Behaviour {
    SL_TYPE(robotController)
  public:
    // The most recently created robot.
    static platform::Ref<robotController> inst;

    // Speeds on the mesh: a robot the camera sees walks, one off screen catches up.
    static constexpr float kOnScreenSpeed = 10.0f;
    static constexpr float kOffScreenSpeed = 15.0f;
    // How long a swing of the weapon holds the robot still.
    static constexpr float kAttackPause = 3.0f;

    // The health bar (drawn by bloodUIScript; the logic does not read it).
    platform::Ref<platform::Slider> bloodSlider;
    // Played where the robot dies.
    platform::Ref<platform::ParticleSystem> explo;
    // This robot's destroyer, told when the robot dies.
    platform::Ref<robotDestroyer> rbd;
    // Hidden by delayDestroy.
    platform::Ref<platform::GameObject> mainLegs;
    // Straight-line distance to the player, in metres, updated every hunting frame.
    float dist_bet_player = 0;
    // Health: the wrench and each bullet take 10.
    float blood = 100;
    platform::Ref<platform::GameObject> Player;
    platform::Ref<platform::NavigationAgent> agent;
    // Closer than this the robot stops to swing its weapon.
    float dist_threshold = 3.0f;
    // Put away when the robot wakes.
    platform::Ref<platform::GameObject> weapon;
    // The robot hunts only while this is true.
    bool startRobot = false;
    bool FollowPlayer = false;
    bool IsCombat = false;
    bool duringCombat = false;
    platform::Ref<robotLegRagDoll> rag;
    bool isDead = false;
    // True during the attack pause.
    bool isStopped = false;
    int robotKillCount = 0;
    // The weapon's animator: its bool "attack" plays the swing.
    platform::Ref<platform::Animator> finalBotWeapon;
    float playerEffectiveThres = 0;
    platform::Vec3 combatPosition{};

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    // Destroys the whole robot: the parent of this object.
    void DestroySelf();
    // Back to the chase after a swing (scene bindings and animation events).
    void backTo_Follow();
    void delayDestroy();
    // Delayed call after a death: the robot's own object is hidden.
    void delayHide();

  private:
    platform::Routine StopAndResumeMovement();
    // The body's renderer, which decides the speed (found on the first frame).
    platform::Ref<platform::MeshRenderer> body_;
    void die();
};

}  // namespace game
