// The marker under a hang volume: where the player hangs.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class ledge : public platform::Behaviour {
    SL_TYPE(ledge)
  public:
    // Where the player hangs; follows positionObj every frame.
    platform::Vec3 PLayerPosition;
    platform::Vec3 climbPosition;  // kept for scene data
    platform::Ref<platform::Transform> positionObj;

    void onFrame() override;

    // The marker of a hang volume: the one on the volume's first child, if any.
    static ledge* of(const platform::GameObject& volume);
};

// What the hang volumes share: puts the player that entered `volume` into a hang at the
// volume's marker. The mover goes off and the player is moved `lerpspeed` (0..1) of the way
// to the marker. Returns false, and changes nothing, when the volume has no marker or there
// is no player controller; a volume without a marker is reported once through `warned`.
bool hangAtLedge(const platform::Behaviour& volume, platform::Transform& player, float lerpspeed,
                 bool& warned);

// The yaw the climbable-object volumes test, in degrees on [0, 360). A body that turned back
// to face forward settles just under 360 (359.9999...), which is the same facing as 0; such a
// reading counts as 0 so that the player is not taken for one turned the other way.
float entryYaw(float yaw);
// How close to 360 a reading must be to count as 0.
constexpr float kYawWrapTolerance = 0.01f;

}  // namespace game
