#include "game/player/ignoreCollision.h"

#include "game/debug/DebugManager.h"

using namespace platform;

namespace game {

void ignoreCollision::describe(TypeBuilder&) {}
SL_REGISTER(ignoreCollision)

void ignoreCollision::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    DebugManager::Log(other->tag());
    if (!other->compareTag("box")) return;
    // Only the two box colliders are told apart; a crate without one is left alone.
    auto* mine = gameObject().getComponent<BoxCollider>();
    auto* theirs = other->getComponent<BoxCollider>();
    if (mine && theirs) Physics::ignoreCollision(*mine, *theirs);
}

}  // namespace game
