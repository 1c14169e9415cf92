// Scripted UI input: the headless driver's `ui` events set or click a widget found by its
// object path ("Canvas/Panel/Slider", names from a root object down).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/Object.h"

namespace runtime::ui {

struct ScriptInput {
    enum class Kind { Click, Number, Text, Bool };
    Kind kind = Kind::Click;
    double number = 0;
    std::string text;
    bool flag = false;

    static ScriptInput click() { return {}; }
    static ScriptInput ofNumber(double v) { return {Kind::Number, v, {}, false}; }
    static ScriptInput ofText(std::string s) { return {Kind::Text, 0, std::move(s), false}; }
    static ScriptInput ofBool(bool b) { return {Kind::Bool, 0, {}, b}; }
};

// The live (non-template) object at `path` in the current world, inactive ones included;
// nullptr when there is none. With several objects of one name the first, in creation order,
// that continues the path wins.
platform::GameObject* findObjectByPath(std::string_view path);

// Applies one input as the player would: a number sets a slider (float) or a dropdown (whole
// index), a text sets a text widget (or picks a dropdown option by its text), a bool sets a
// toggle, a click presses a button or flips a toggle. Hidden or non-interactable widgets take
// no input. Returns an empty string on success, otherwise what went wrong.
std::string applyScriptEvent(std::string_view path, const ScriptInput& input);

// The same from a script event object: {"path": ..., "value": number|string|bool} or
// {"path": ..., "click": true}.
std::string applyScriptEvent(const nlohmann::json& event);

}  // namespace runtime::ui
