// Markers the level data carries, with no behaviour of their own.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class LmineField : public platform::Behaviour {
    SL_TYPE(LmineField)
  public:
    static platform::Ref<LmineField> inst;
    bool startProcess = false;

    void onCreate() override;
};

class LmineFieldTrigger : public platform::Behaviour {
    SL_TYPE(LmineFieldTrigger)
};

class SmallBotLife : public platform::Behaviour {
    SL_TYPE(SmallBotLife)
};

class Lightning : public platform::Behaviour {
    SL_TYPE(Lightning)
};

}  // namespace game
