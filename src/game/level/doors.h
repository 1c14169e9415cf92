// Buttons, doors, falling planes and folding pieces. The interact-operated ones sit on a
// trigger volume and act while the player stands in it; the motion itself is the animator's
// (the stop operations are called by animation events at the end of the authored motion).
#pragma once

#include <string>

#include "game/audio/attachSound.h"
#include "platform/Animation.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class interactiveWin;

// A button that works a fence: "shut" on the fence's animator, with the "tick" sound.
class buttonFunc : public platform::Behaviour {
    SL_TYPE(buttonFunc)
  public:
    bool playerIsin = false;
    platform::Asset<platform::InputActionAsset> inputs;
    platform::Ref<platform::Animator> fenceAnimator;
    platform::Ref<interactiveWin> intWin;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void returnToFalse();
};

// A door the player opens and closes again with interact ("open" on the door's animator).
class firstControlDoor : public platform::Behaviour {
    SL_TYPE(firstControlDoor)
  public:
    bool playerIsin = false;
    platform::Asset<platform::InputActionAsset> inputs;
    platform::Ref<platform::GameObject> door;
    bool doorOpened = false;
    platform::Ref<platform::Animator> doorAnimator;
    platform::InputAction* interactAction = nullptr;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

// On a fence or door with its own animator: the end of its motion stops the tick and clears
// "shut".
class doorBoolChange : public platform::Behaviour {
    SL_TYPE(doorBoolChange)
  public:
    platform::Ref<platform::Animator> anim;

    void onFirstFrame() override;
    void stopDoor();
};

// The warehouse door the voltage panel opens.
class doorCloseChangeBool : public platform::Behaviour {
    SL_TYPE(doorCloseChangeBool)
  public:
    platform::Ref<platform::GameObject> wareHouse_door;

    void doorOpen();
    void doorClose();
};

// A door held still until the player first walks in: then it falls or swings under physics,
// and is held still again five seconds later.
class fixedDoorSc : public platform::Behaviour {
    SL_TYPE(fixedDoorSc)
  public:
    platform::Ref<attachSound> atcS;
    platform::Ref<platform::GameObject> door;
    bool playerEntered = false;

    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void freezeYPos();
};

// A plane held still until the player walks in; then it drops, for good.
class dynamicPlane : public platform::Behaviour {
    SL_TYPE(dynamicPlane)
  public:
    platform::Ref<platform::GameObject> thePlane;

    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
};

// Folds a piece ("fold" on its animator) when the player walks in.
class FoldTrigger : public platform::Behaviour {
    SL_TYPE(FoldTrigger)
  public:
    platform::Ref<platform::GameObject> folder;

    void onTriggerEnter(platform::Collider& other) override;
};

// On a folding piece: a death unfolds it again.
class folderSC : public platform::Behaviour {
    SL_TYPE(folderSC)
  public:
    void onFrame() override;
};

namespace levelparts {
bool isPlayer(const platform::Collider& other);
// The animator on an object, or nullptr.
platform::Animator* animatorOf(const platform::GameObject* object);
// Makes the object's rigid body kinematic (held) or not (moved by physics); false when it
// has none.
bool setKinematic(platform::GameObject* object, bool kinematic);
// Plays or stops a sound on the sound registry of the object tagged "Player".
void playerSound(std::string_view sound, bool play, const platform::Object* who);
}  // namespace levelparts

}  // namespace game
