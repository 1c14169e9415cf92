/*
 * Walks through the logging gate's behaviour: the first frame logs at each level, then opens,
 * closes and flips the gate, which leaves it open for the frame, trigger and DoSomething messages
 * that follow.
 */
#include "game/debug/DebugManagerExample.h"

#include <string>

#include "game/debug/DebugManager.h"
#include "platform/Input.h"
#include "platform/Physics.h"

namespace game {

SL_DESCRIBE(DebugManagerExample, SL_OPS(DoSomething))

void DebugManagerExample::onFirstFrame() {
    DebugManager::Log("Game started!");
    DebugManager::Log("This object started", &gameObject());
    DebugManager::LogWarning("This is a warning message");
    DebugManager::LogError("This is an error and will always show");
    DebugManager::LogFormat("Player health: {0}, Position: {1}", 100, transform().position());
    // Enable, Disable and Toggle announce themselves whatever the gate, so their notices show even
    // where the messages around them do not.
    DebugManager::Enable();
    DebugManager::Log("This will show because we just enabled logs");
    DebugManager::Disable();
    DebugManager::Log("This won't show because we just disabled logs");
    // Disable has just closed the gate, so this flip opens it and the next line picks the
    // "enabled" text.
    DebugManager::Toggle();
    DebugManager::Log(DebugManager::EnableDebugLogs() ? "Debug logs are currently enabled"
                                                      : "Debug logs are currently disabled");
}

void DebugManagerExample::onFrame() {
    using platform::Input;
    using platform::Key;
    if (Input::getKeyDown(Key::Space)) DebugManager::Log("Space key pressed!");
    if (Input::getKeyDown(Key::F12)) DebugManager::Toggle();
}

void DebugManagerExample::onTriggerEnter(platform::Collider& other) {
    DebugManager::Log("Collided with " + other.gameObject().name());
}

void DebugManagerExample::DoSomething(int value) {
    DebugManager::Log(platform::format("DoSomething called with value: {0}", value));
    // With the gate closed, -5 logs nothing, while 1500 still logs its error; 0 to 1000 inclusive
    // add no second message.
    if (value < 0)
        DebugManager::LogWarning(platform::format("Negative value received: {0}", value));
    else if (value > 1000)
        DebugManager::LogError(platform::format("Value too high: {0}", value));
}

}  // namespace game
