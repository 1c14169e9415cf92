// The asset loaders (animator controllers, sound descriptors, WAV files, mixers) must
// reject any input with a message, never crash. The first byte picks the loader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/animation/Controller.h"
#include "runtime/audio/AudioAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    switch (data[0] % 4) {
        case 0:
            runtime::AnimatorController::parse("fuzz.json", text, error);
            break;
        case 1:
            runtime::audio::synthesizeClip("fuzz.json", text, error);
            break;
        case 2:
            runtime::audio::decodeWav("fuzz.wav", data + 1, size - 1, error);
            break;
        default:
            runtime::audio::parseMixer("fuzz.json", text, error);
            break;
    }
    return 0;
}
