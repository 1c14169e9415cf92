#include "game/level/camShaker.h"

using namespace platform;

namespace game {

SL_DESCRIBE(camShaker,
            SL_FIELDS(mainCam, my_noiseProfile, my_normal_noiseProfile, my_volt_shake_noiseProfile)
                SL_OPS(cam_shake, VoltShake, cam_normal))
SL_INSTANCE(camShaker, inst)

void camShaker::onCreate() {
    claimInstance(inst, *this);
}

void camShaker::use(const NoiseProfile& profile) {
    // Copying into the camera's own profile reuses its octave storage once it has held the
    // largest profile, so the gun's shake on every shot allocates nothing.
    if (mainCam)
        mainCam->noiseProfile.octaves.assign(profile.octaves.begin(), profile.octaves.end());
}

void camShaker::cam_shake() {
    use(my_noiseProfile);
}

void camShaker::VoltShake() {
    use(my_volt_shake_noiseProfile);
}

void camShaker::cam_normal() {
    use(my_normal_noiseProfile);
}

}  // namespace game
