// The input-actions loader must reject any input with a message, never crash; whatever it
// accepts must survive being enabled, masked and driven, and find its own first binding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/input/Actions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto asset = platform::InputActionAsset::parse(text, "fuzz.json", &error);
    if (!asset) return 0;
    runtime::InputDevices& d = runtime::inputDevices();
    d.reset();
    asset->enable();
    int calls = 0;
    for (int m = 0; m < asset->mapCount(); ++m)
        for (int i = 0; i < asset->map(m).actionCount(); ++i)
            asset->map(m).action(i).performed().subscribe(
                [&](const platform::InputActionContext&) { ++calls; });
    // A little of everything: keys, both control keys, mouse buttons and moves, a finger.
    const platform::Key keys[] = {platform::Key::A,         platform::Key::D,
                                  platform::Key::W,         platform::Key::LeftCtrl,
                                  platform::Key::RightCtrl, platform::Key::E};
    // Masks and device lists change mid-run: by a scheme, by one of the bindings, then none.
    const auto schemes = asset->controlSchemes();
    const auto bindings = asset->bindings();
    platform::InputAction* found = nullptr;
    if (!bindings.empty() && asset->findBinding(bindings.front(), found) != 0) std::abort();
    double now = 0;
    for (int f = 0; f < 60; ++f) {
        if (f == 15 && !schemes.empty()) {
            asset->setBindingMask(schemes.front().mask());
            asset->setDevices(schemes.front().deviceList());
        } else if (f == 30 && !bindings.empty()) {
            asset->setBindingMask(bindings[static_cast<std::size_t>(f) % bindings.size()]);
            asset->setDevices(platform::InputDeviceList{platform::InputDeviceKind::Keyboard});
        } else if (f == 45) {
            asset->setBindingMask(std::nullopt);
            asset->setDevices(std::nullopt);
            if (asset->mapCount() > 0) asset->map(0).setDevices(platform::InputDeviceList{});
        }
        const platform::Key k = keys[f % 6];
        d.queueKey(k, (f / 6) % 2 == 0);
        d.queueMouseButton(f % 3, f % 2 == 0);
        d.queueMouseMove({static_cast<float>(f * 7), static_cast<float>(f * 3)});
        d.queueTouch(1, f % 10 == 0 ? platform::TouchPhase::Began : platform::TouchPhase::Moved,
                     {static_cast<float>(f), 0});
        now += 1.0 / 60;
        runtime::ActionSystem::get().beginFrame(now, d);
        for (int m = 0; m < asset->mapCount(); ++m)
            for (int i = 0; i < asset->map(m).actionCount(); ++i)
                (void)asset->map(m).action(i).readVec2();
    }
    asset->disable();
    return calls < 0;
}
