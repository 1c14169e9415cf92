#include "game/player/Life.h"
