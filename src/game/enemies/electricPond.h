// The electrified pond: whatever walks into it dies. The cow dies in it for good; the player
// sparks, dies and is brought back through the Respawn component on the pond's own object,
// and the gate is put back where it stood.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class AudioManager;

class electricPond : public platform::Behaviour {
    SL_TYPE(electricPond)
  public:
    static platform::Ref<electricPond> inst;

    bool playergotelecfyed = false;  // the player died in the water; the cow consumes it
    platform::Ref<platform::GameObject> gate;
    platform::Vec3 gateOriPos;
    platform::Quat gateOriRotation;
    bool touchwater = false;  // kept with the scene data; not read
    platform::Ref<AudioManager> playerAudioManager;

    void onCreate() override;
    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;

    // Called by the cow after it killed, or saw the player die in the water.
    void forcowRespawn();
    void resetGate();
    // Delayed calls.
    void getRespawn();
    void stopSprkle();
    void cowstopsparkle();

  private:
    void play(const char* sound);
};

}  // namespace game
