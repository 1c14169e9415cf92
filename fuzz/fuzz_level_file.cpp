// A level file (a template a scene imports) must be rejected with a message or built, never
// crash, with the game's components registered. The fuzzed bytes are written as
// levels/fuzz.json in a scratch assets folder and imported by a one-line scene, once at the
// origin and once moved along the lane, as the game scene places its levels.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/Assets.h"
#include "runtime/core/World.h"
#include "runtime/scene/SceneManager.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root = [] {
        fs::path dir =
            fs::temp_directory_path() / ("sidelane-fuzz-level-" + std::to_string(getpid()));
        fs::create_directories(dir / "levels");
        runtime::Assets::setRoot(dir.string());
        return dir;
    }();
    static runtime::World* world = new runtime::World();
    {
        std::ofstream out(root / "levels" / "fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const char* const scenes[] = {R"({"version": 1, "objects": [{"import": "levels/fuzz.json"}]})",
                                  R"({"version": 1, "objects": [{"import": "levels/fuzz.json",
            "transform": {"position": [0, 0, 236]}}]})"};
    for (const char* scene : scenes) {
        (void)world->scenes().loadTextNow(scene, "fuzz_scene.json");
        world->frame(1.0f / 60.0f);
    }
    return 0;
}
