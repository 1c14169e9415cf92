#include "game/player/pushableObj.h"

#include "game/player/Life.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

void pushableObj::describe(TypeBuilder& t) {
    t.op("offpushing", &pushableObj::offpushing);
}
SL_REGISTER(pushableObj)

void pushableObj::onTriggerEnter(Collider& other) {
    Life* life = Life::inst.get();
    if (life && other.compareTag("Player") && life->isMoving) life->isPushing = true;
}

void pushableObj::offpushing() {
    if (Life* life = Life::inst.get()) life->isPushing = false;
}

}  // namespace game
