/*
 * Gives the hazards one way to recognise the player, kill, play a sound and start a respawn.
 * killPlayer only raises Life's dead flag; bringing the player back is a separate respawnOn call,
 * which finds the "respawn" operation by name at run time. When something these calls need is
 * missing, they log an error naming the hazard `who` and return.
 */
#include "game/enemies/hazardCalls.h"

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/player/Life.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

using namespace platform;

namespace game::hazards {

namespace {
constexpr Name kRespawn = "respawn";

// "Type on Object": which hazard a complaint is about.
std::string_view nameOf(const Object* who) {
    // A dynamic_cast of a null pointer gives null, so a null `who` is reported as "hazard" too.
    if (const auto* c = dynamic_cast<const Component*>(who)) return c->type().name;
    return "hazard";
}
}  // namespace

bool isPlayer(const Collider& other) {
    return other.transform().compareTag("Player");
}

bool isPlayer(const Collision& collision) {
    return collision.transform && collision.transform->compareTag("Player");
}

bool killPlayer(const Object* who) {
    Life* life = Life::inst;
    if (!life) {
        DebugManager::LogError(format("{0}: no player controller to kill", nameOf(who)), who);
        return false;
    }
    // Also returns true for a player already dead, so a caller that wants one reaction per death
    // tests the flag first or relies on the respawn's own guard.
    life->dead = true;
    return true;
}

bool playerJumpsInPlace() {
    static constexpr int kJumpInPlace = Animator::hash("jump in place");
    Life* life = Life::inst;
    if (!life) return false;
    if (life->isIdleJumping) return true;
    Animator* a = life->animator.get();
    return a && a->isInState(kJumpInPlace, 0);
}

void playOnPlayer(std::string_view sound, const Object* who) {
    GameObject* player = findWithTag("Player");
    AudioManager* sounds = player ? player->getComponent<AudioManager>() : nullptr;
    if (!sounds) {
        DebugManager::LogError(
            format("{0}: no sound registry on the player for \"{1}\"", nameOf(who), sound), who);
        return;
    }
    sounds->Play(sound);
}

void respawnOn(GameObject* holder, const Object* who) {
    if (!holder) {
        DebugManager::LogError(format("{0}: no respawn object set", nameOf(who)), who);
        return;
    }
    // A result of 0 is taken to mean that nothing on the object answered to the name.
    if (callOperation(*holder, kRespawn) == 0)
        DebugManager::LogError(
            format("{0}: {1} has no Respawn component", nameOf(who), holder->name()), who);
}

void respawnOn(Behaviour* respawn, const Object* who) {
    // Looks only at this component's own type; other components on its object are not tried.
    const OpInfo* op = respawn ? respawn->type().findOp(kRespawn) : nullptr;
    if (!op) {
        DebugManager::LogError(format("{0}: no Respawn component set", nameOf(who)), who);
        return;
    }
    op->invoke(*respawn, OpArg{});
}

}  // namespace game::hazards
