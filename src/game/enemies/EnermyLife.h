// The gunman: he stands at his post, runs after the player once the chase volume starts the
// chase, gives up at the drain, and shoots a player he gets within 4 m of unless the player
// is in the drain or hiding in its trash can. After the player's respawn he is put back.
#pragma once

#include "game/audio/AudioManager.h"
#include "platform/Animation.h"
#include "platform/Math.h"
#include "platform/Navigation.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace game {

class EnermyLife : public platform::Behaviour {
    SL_TYPE(EnermyLife)
  public:
    static platform::Ref<EnermyLife> inst;

    // His post: where he stands when the scene starts.
    platform::Vec3 originalPOs{};
    // The gun's muzzle; its forward axis is the line of fire.
    platform::Ref<platform::Transform> gundir;
    platform::Ref<platform::ParticleSystem> muzzleFlash;
    platform::Ref<platform::Animator> animator;
    // Where he waits while the player is in the drain.
    platform::Ref<platform::Transform> eneStopPos;
    platform::Ref<platform::NavigationAgent> agent;
    platform::Ref<platform::GameObject> player;
    float distance = 0;
    platform::Vec3 returnPos{};
    platform::Vec3 destination{};
    // True while he has given up and walks away.
    bool returning = false;
    platform::Ref<platform::GameObject> body;
    float KilldistanceThreshole = 0;
    // Off screen he closes in fast.
    platform::Ref<platform::MeshRenderer> bodyRenderer;
    platform::Ref<AudioManager> playerAudioManager;

    // Shot within this distance, metres.
    static constexpr float kShotDistance = 4.0f;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void reload();
    void muzzleflashPlay();
    void deadDelay();
    void returntoIdle();
    void ReturnPosFunc();
    void DestroyEne();

  private:
    void goTo(platform::Vec3 p);
    void giveUp();
    void shoot();
};

}  // namespace game
