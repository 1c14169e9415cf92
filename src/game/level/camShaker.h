// Shakes the view by swapping the noise profile of the main virtual camera: the shake, the
// strong shake of the gun and the presses, and the calm profile that ends either.
#pragma once

#include "platform/CameraRig.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class camShaker : public platform::Behaviour {
    SL_TYPE(camShaker)
  public:
    static platform::Ref<camShaker> inst;

    // The camera whose noise changes; the boss room swaps in its own camera.
    platform::Ref<platform::VirtualCamera> mainCam;
    platform::NoiseProfile my_noiseProfile;
    platform::NoiseProfile my_normal_noiseProfile;
    platform::NoiseProfile my_volt_shake_noiseProfile;

    void onCreate() override;

    void cam_shake();
    void VoltShake();
    void cam_normal();

  private:
    void use(const platform::NoiseProfile& profile);
};

}  // namespace game
