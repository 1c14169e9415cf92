// The scene loader must reject any input with a message, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/core/World.h"
#include "runtime/scene/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static runtime::World* world = new runtime::World();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string e = world->scenes().loadTextNow(text, "fuzz.json");
    world->frame(1.0f / 60.0f);
    (void)e;
    return 0;
}
