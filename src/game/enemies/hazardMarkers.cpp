/*
 * Registers the marker types; the only behaviour is LmineField claiming its shared instance on
 * creation.
 */
#include "game/enemies/hazardMarkers.h"

using namespace platform;

namespace game {

SL_INSTANCE(LmineField, inst)

SL_DESCRIBE(LmineField, SL_FIELDS(startProcess))

void LmineField::onCreate() {
    platform::claimInstance(inst, *this);
}

SL_DESCRIBE(LmineFieldTrigger, )
SL_DESCRIBE(SmallBotLife, )
SL_DESCRIBE(Lightning, )

}  // namespace game
