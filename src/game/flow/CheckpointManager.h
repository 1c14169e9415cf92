// The registry of checkpoint positions reached since the scene loaded, and the debugging
// keys that save, load, clear and reset the saved position (F5, F9, F10, F11).
#pragma once

#include <map>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class saveAndLoad;

class CheckpointManager : public platform::Behaviour {
    SL_TYPE(CheckpointManager)
  public:
    // The live instance; a second manager in a scene removes its own object.
    static platform::Ref<CheckpointManager> inst;

    // Positions by checkpoint index; not persisted, empty on every scene load.
    std::map<int, platform::Vec3> checkpointRegistry;
    bool disableCheckpointLoading = false;
    bool clearOnStart = false;
    platform::Key saveCheckpointKey = platform::Key::F5;
    platform::Key loadCheckpointKey = platform::Key::F9;
    platform::Key clearCheckpointKey = platform::Key::F10;
    platform::Key resetToStartKey = platform::Key::F11;
    platform::Ref<saveAndLoad> saveLoadSystem;
    platform::Ref<platform::GameObject> player;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void RegisterCheckpoint(int index, platform::Vec3 position);
    // The zero position, after a warning, for an index never registered.
    platform::Vec3 GetCheckpointPosition(int index);
    bool HasCheckpoint(int index) const;
    void ClearRegistry();

    platform::Vec3 GetLastCheckpointPosition() const;
    void SetCheckpointPosition(platform::Vec3 position);
    void SetCheckpointLoadingEnabled(bool enabled);

    // Debugging operations behind the four keys.
    void SaveCurrentPosition();
    void LoadLastCheckpoint();
    void ClearAllCheckpoints();
    void ResetToStartingPosition();
};

}  // namespace game
