/*
 * Copies a component's flag into the one gate shared by the whole run, so the last writer decides.
 */
#include "game/debug/DebugSettings.h"

#include "game/debug/DebugManager.h"

namespace game {

SL_DESCRIBE(DebugSettings, SL_FIELDS(enableDebugLogs))

void DebugSettings::EnableDebugLogs(bool value) {
    enableDebugLogs = value;
    DebugManager::EnableDebugLogs(value);
}

void DebugSettings::onEnable() {
    DebugManager::EnableDebugLogs(enableDebugLogs);
}

}  // namespace game
