// The input script loader and player must reject or play any input, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    runtime::InputScript script;
    std::string error;
    if (!runtime::InputScript::parse(text, "fuzz.json", script, &error)) return 0;
    // Play a few seconds of it into devices of its own.
    static runtime::InputDevices* devices = new runtime::InputDevices();
    devices->reset();
    runtime::ScriptPlayer player(script);
    int handed = 0;
    for (int f = 0; f < 240 && !player.finished(); ++f) {
        player.step(f, f / 60.0, *devices, [&](const runtime::ScriptEvent&) { ++handed; });
        devices->applyQueued();
        devices->updateAxes(1.0f / 60);
    }
    return handed < 0;
}
