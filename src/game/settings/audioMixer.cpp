#include "game/settings/audioMixer.h"

namespace game {

void audioMixer::describe(platform::TypeBuilder& t) {
    t.field("sources", &audioMixer::sources).field("volume", &audioMixer::volume);
}
SL_REGISTER(audioMixer)

}  // namespace game
