// The player-input component and the input system that runs the input step of a frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Registry.h"
#include "runtime/core/System.h"
#include "runtime/input/Actions.h"
#include "runtime/input/InputScript.h"

namespace runtime {

// One forward of the scene data: a phase of an action calls an operation (no argument) on
// every behaviour of the component's object that registers it.
struct ActionForward {
    SL_RECORD(ActionForward)
    std::string action;
    std::string phase = "performed";  // "started", "performed" or "canceled"
    std::string op;
};

class PlayerInput final : public platform::PlayerInput {
    SL_TYPE(PlayerInput)

  public:
    platform::Asset<platform::InputActionAsset> actionsAsset;  // field "actions"
    std::string defaultMap = "Player";
    std::vector<ActionForward> forwards;

    ~PlayerInput() override;
    platform::InputActionAsset* actions() const override;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Calls the operations of the phases reported since the last delivery.
    void deliver();
    // Every enabled player-input component, in the order they were enabled.
    static void deliverAll();

  private:
    struct Subscription {
        platform::ActionEvent* event = nullptr;
        platform::ActionEvent::Id id = 0;
        platform::Name op;
    };
    void makeInstance();
    void release();

    ActionAsset* instance_ = nullptr;
    ActionAsset* claimed_ = nullptr;  // the shared instance, when this component uses it
    std::unique_ptr<ActionAsset> own_;
    std::vector<Subscription> subs_;
    std::vector<std::uint16_t> pending_, delivering_;
    bool live_ = false;
};

// Frame step 1: the script player (if any) queues its due events, the devices apply the
// queued events while the actions follow every change, then the player-input components
// forward the phases.
class InputSystem final : public System {
  public:
    InputSystem();
    void beginFrame(World& w) override;
    void shutdown(World& w) override;

    // Plays a script from the next frame on; ui and call events go to `handler`.
    void setScript(std::shared_ptr<const InputScript> script, ScriptPlayer::Handler handler);
    const ScriptPlayer* scriptPlayer() const { return player_.get(); }

  private:
    std::shared_ptr<const InputScript> script_;
    std::unique_ptr<ScriptPlayer> player_;
    ScriptPlayer::Handler handler_;
};

// Scripted "call" events: the operation on every behaviour of the active object at `path`
// that registers it. Returns false (and logs a warning) when nothing took the call.
// A list "value" gives one argument per parameter; "Path#n" names the n-th object of a path as
// the state dump does.
bool callByPath(World& w, const ScriptEvent& e);
// Scripted "set" and "enable" events: a registered field of, or the enabled flag of, the
// first component of the type on the object at `path` (inactive objects too). False, with a
// warning, when there is no such object or component.
bool setFieldByPath(World& w, const ScriptEvent& e);
bool enableByPath(World& w, const ScriptEvent& e);
// Scripted "ui" events go to this handler, which the UI service installs.
void setScriptUiHandler(ScriptPlayer::Handler handler);

}  // namespace runtime
