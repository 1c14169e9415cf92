// The angry cow: once its trigger is crossed it charges the player on the navigation mesh and
// butts him dead; 2.8 s after a death by its horns or in the pond it is back at its start,
// waiting. Driven into the electric pond it dies for good: colliders off, standing still.
#pragma once

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Navigation.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace game {

class AudioManager;

class CowLife : public platform::Behaviour {
    SL_TYPE(CowLife)
  public:
    static platform::Ref<CowLife> inst;

    float force = 0.0f;  // the butt's impulse on the player's body
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::NavigationAgent> agent;
    platform::Ref<platform::GameObject> player;
    bool isdead = false;
    platform::Vec3 originalPos;
    platform::Ref<platform::GameObject> body;  // optional: the visible body
    platform::Ref<platform::ParticleSystem> spark;
    bool gotbanged = false;  // kept with the scene data; not read
    platform::Ref<platform::AudioSource> runningSource;
    platform::Ref<platform::MeshRenderer> bodyRenderer;
    platform::Ref<AudioManager> playerAudioManager;
    platform::Ref<platform::BoxCollider> boxCollider;
    platform::Ref<platform::CharacterMover> charController;

    // Speeds of the charge: seen by a camera, and catching up while off screen.
    static constexpr float kChargeSpeed = 8.0f;
    static constexpr float kCatchUpSpeed = 20.0f;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;

    void startSpark();
    void stopSpark();
    // Delayed call "cowRespawn".
    void cowRespawn();

  private:
    void setColliders(bool enabled);
    void push(platform::Vec3 impulse);
    void stayPut();
    // The dead cow's sounds are stopped once, when it dies.
    bool deathHandled_ = false;
};

}  // namespace game
