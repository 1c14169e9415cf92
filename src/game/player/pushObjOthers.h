// On a crate: once the crate has tipped over, its push triggers go away for good.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class pushObjOthers : public platform::Behaviour {
    SL_TYPE(pushObjOthers)
  public:
    platform::Ref<platform::GameObject> trigger1;
    platform::Ref<platform::GameObject> trigger2;

    // Above this x component of the crate's rotation the crate counts as tipped.
    static constexpr float kTippedX = 0.4f;

    void onFrame() override;
};

}  // namespace game
