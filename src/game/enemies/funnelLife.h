// The glass funnel at the heart of the machine: 100 points of health shown on a slider and
// a text. At 0 it explodes once, for good: the glass flies off, the way-on block goes down,
// the barrier goes and the presses and lasers stop.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class funnelLife : public platform::Behaviour {
    SL_TYPE(funnelLife)
  public:
    static platform::Ref<funnelLife> inst;

    platform::Ref<platform::GameObject> funnelLifeSlider;
    platform::Ref<platform::GameObject> funnelMain;
    float health = 100;
    platform::Ref<platform::ParticleSystem> explosion;
    // The two glass parts, each with a rigid body.
    platform::Ref<platform::GameObject> glassFunnel;
    platform::Ref<platform::GameObject> glassFunnelBottom;
    platform::Ref<platform::ParticleSystem> glut;
    bool isExploded = false;
    platform::Ref<platform::GameObject> barrier;
    platform::Ref<platform::Slider> healthSlider;
    platform::Ref<platform::Text> mText;
    // Bool "down": the block that opens the way on.
    platform::Ref<platform::Animator> finalBlockAnim;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void stopExplosion();

  private:
    void explode();
};

}  // namespace game
