#include "game/debug/DebugSettings.h"

#include "game/debug/DebugManager.h"

namespace game {

void DebugSettings::describe(platform::TypeBuilder& t) {
    t.field("enableDebugLogs", &DebugSettings::enableDebugLogs);
}
SL_REGISTER(DebugSettings)

void DebugSettings::EnableDebugLogs(bool value) {
    enableDebugLogs = value;
    DebugManager::EnableDebugLogs(value);
}

void DebugSettings::onEnable() {
    DebugManager::EnableDebugLogs(enableDebugLogs);
}

}  // namespace game
