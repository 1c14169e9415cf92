// The widgets' part in a run: scripted `ui` events reach the widget at their path, as the
// player's click or drag would.
#include "platform/Log.h"
#include "runtime/driver/Runner.h"
#include "runtime/input/PlayerInput.h"
#include "runtime/ui/UiScript.h"

namespace runtime::ui {
namespace {

ScriptInput inputOf(const ScriptEvent& e) {
    using platform::ArgKind;
    if (e.click) return ScriptInput::click();
    switch (e.value.kind) {
        case ArgKind::Bool:
            return ScriptInput::ofBool(e.value.b);
        case ArgKind::Int:
            return ScriptInput::ofNumber(e.value.i);
        case ArgKind::Float:
            return ScriptInput::ofNumber(e.value.f);
        case ArgKind::String:
            return ScriptInput::ofText(e.value.s);
        case ArgKind::None:
            break;
    }
    return ScriptInput::click();
}

void onScriptedUi(const ScriptEvent& e) {
    // "click": false asks for nothing.
    if (e.value.kind == platform::ArgKind::None && !e.click) return;
    const std::string error = applyScriptEvent(e.path, inputOf(e));
    if (!error.empty())
        platform::logWarning(platform::format("input script: ui event {0}: {1}", e.index, error));
}

// Before the input hook (100), which plays the script.
const bool g_uiHook = registerRunHook("ui", 90,
                                      RunHook{[](const RunOptions&, World&) -> std::string {
                                                  setScriptUiHandler(onScriptedUi);
                                                  return {};
                                              },
                                              [](World&) { setScriptUiHandler(nullptr); }});

}  // namespace
}  // namespace runtime::ui
