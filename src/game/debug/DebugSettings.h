// Sets the logging gate from scene data when it is loaded or switched back on.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class DebugSettings : public platform::Behaviour {
    SL_TYPE(DebugSettings)
  public:
    bool enableDebugLogs = false;

    bool EnableDebugLogs() const { return enableDebugLogs; }
    // Stores the value and sets the gate at once.
    void EnableDebugLogs(bool value);

    // Copies enableDebugLogs into the gate, silently.
    void onEnable() override;
};

}  // namespace game
