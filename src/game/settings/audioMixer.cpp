/*
 * Registers the two scene fields and adds no behaviour of its own.
 */
#include "game/settings/audioMixer.h"

namespace game {

SL_DESCRIBE(audioMixer, SL_FIELDS(sources, volume))

}  // namespace game
