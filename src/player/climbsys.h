// The player's climbing system: knows whether a climbable object or a ledge is ahead.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class climbsys : public platform::Behaviour {
    SL_TYPE(climbsys)
public:
    static platform::Ref<climbsys> inst;

    bool climable = false;
    bool ledgeDetected = false;

    void climb();
};

}  // namespace game
