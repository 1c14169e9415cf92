// Hang volume on a ledge: the player entering it hangs from the ledge.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class ledgeGrabbing : public platform::Behaviour {
    SL_TYPE(ledgeGrabbing)
  public:
    // How much of the way to the hang position the snap covers (0..1).
    float lerpspeed = 1.0f;
    // The last created ledge volume.
    static platform::Ref<ledgeGrabbing> inst;
    platform::Vec3 moveoffset{0.0f, 0.0f, 0.08f};  // kept for scene data

    // The mover comes back this long after anything leaves the volume.
    static constexpr float kMoverBackAfter = 2.0f;

    void onCreate() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void reenablecont();

  private:
    bool warned_ = false;
};

}  // namespace game
