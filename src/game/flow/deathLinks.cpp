/*
 * Defines the four link slots, each null until its piece registers itself.
 */
#include "game/flow/deathLinks.h"

namespace game {

LivesLink* deathLinks::lives = nullptr;
DeathScreenLink* deathLinks::deathScreen = nullptr;
ChapterLink* deathLinks::chapters = nullptr;
GameOverAdLink* deathLinks::ads = nullptr;

}  // namespace game
