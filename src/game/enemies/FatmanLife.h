// The fat man: he waits at his post until the chase trigger or a watch zone sets him off,
// runs the player down on the navigation mesh and shoots him within 4 m, and after the
// player goes over the cliff walks to its edge, waits, walks off and is gone.
#pragma once

#include "platform/Animation.h"
#include "platform/Math.h"
#include "platform/Navigation.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace game {

class AudioManager;

class FatmanLife : public platform::Behaviour {
    SL_TYPE(FatmanLife)
  public:
    static platform::Ref<FatmanLife> inst;

    platform::Vec3 originalPos{};
    platform::Quat originalRot{};
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::NavigationAgent> agent;
    platform::Ref<platform::GameObject> body;
    platform::Ref<platform::GameObject> player;
    bool playerCaught = false;
    platform::Ref<platform::ParticleSystem> gunspark;
    bool followPlayer = false;
    float distance = 0.0f;
    platform::Ref<platform::Transform> cliffposition;
    bool playerFall = false;
    platform::Ref<platform::Transform> returnPosition;
    bool isReturning = false;
    bool isScream = false;
    platform::Ref<platform::MeshRenderer> bodyRenderer;
    platform::Ref<AudioManager> playerAudioManager;

    // Chase speed on screen and off it, the walk-off's speed, and the shooting range.
    static constexpr float kChaseSpeed = 7.0f;
    static constexpr float kUnseenSpeed = 20.0f;
    static constexpr float kWalkSpeed = 2.4f;
    static constexpr float kShootRange = 4.0f;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    // Called by the manager.
    void enableAgent();
    void changeStopDist();
    void teleportToOriPos();
    // Animation events and scene bindings.
    void shootFunc();
    void playgunspark();
    void stopgunspark();
    void resetCurrnetDest();
    // Delayed calls.
    void playerdie();
    void returnToposition();
    void fatmanDestroy();

  private:
    void shoot();
    void setRun(bool on);
    // "returnToposition" and "fatmanDestroy" are each asked for on every frame of their
    // wait; one pending call of each stands for all of them.
    bool returnScheduled_ = false;
    bool destroyScheduled_ = false;
};

}  // namespace game
