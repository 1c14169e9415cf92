// Calls the operations a widget's scene data binds to its notifications.
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/UI.h"

namespace runtime::ui {

// The widget's own value, handed to bound operations that take an argument.
struct DynamicArg {
    platform::ArgKind kind = platform::ArgKind::None;
    float f = 0;
    int i = 0;
    bool b = false;
    static DynamicArg none() { return {}; }
    static DynamicArg ofFloat(float v) { return {platform::ArgKind::Float, v, 0, false}; }
    static DynamicArg ofInt(int v) { return {platform::ArgKind::Int, 0, v, false}; }
    static DynamicArg ofBool(bool v) { return {platform::ArgKind::Bool, 0, 0, v}; }
};

// Builds the argument an operation of kind `want` receives: the binding's fixed argument when
// it has one, else the dynamic value. False (with `error` set) when the fixed text does not
// read as that kind.
bool makeArg(const platform::UiBinding& b, const DynamicArg& value, platform::ArgKind want,
             platform::OpArg& out, std::string& error);

// Runs every binding in order. A binding whose target is gone, or which names an operation no
// component of the target has, is skipped with a warning.
void invokeBindings(const std::vector<platform::UiBinding>& bindings, const DynamicArg& value);

}  // namespace runtime::ui
