// A low folder reaching up into the player (the include check must refuse it).
#include "game/player/Life.h"
