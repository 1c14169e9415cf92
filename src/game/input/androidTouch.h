// A marker component that scenes may carry; it does nothing.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class androidTouch : public platform::Behaviour {
    SL_TYPE(androidTouch)
};

}  // namespace game
