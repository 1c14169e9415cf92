// Shows what the logging gate does: a run of messages on the first frame, Space and F12 in
// play, and trigger contacts.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class DebugManagerExample : public platform::Behaviour {
    SL_TYPE(DebugManagerExample)
  public:
    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;

    void DoSomething(int value);
};

}  // namespace game
