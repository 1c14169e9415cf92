/*
 * Turns off the player's input and hit box and raises the dead pose when a tagged player enters,
 * then brings the hit box back and raises the get-up pose from a delayed call. All of this state
 * lives on Life::inst and its components, so each step looks them up again and skips whatever is
 * absent.
 */
#include "game/player/playerParalyze.h"

#include "game/player/Life.h"
#include "platform/Animation.h"
#include "platform/Input.h"

using namespace platform;

namespace game {

SL_INSTANCE(playerParalyze, inst)

namespace {
constexpr int kDead = Animator::hash("dead");
constexpr int kHighFall = Animator::hash("highFall");
constexpr int kGetUp = Animator::hash("getUp");

// The hit box on the player object.
BoxCollider* playerHitBox() {
    return Life::inst ? Life::inst->gameObject().getComponent<BoxCollider>() : nullptr;
}
}  // namespace

SL_DESCRIBE(playerParalyze, SL_OPS(getUp, paralyzePlayer, DeParalyzePlayer))

void playerParalyze::onCreate() {
    claimInstance(inst, *this);
}

void playerParalyze::onTriggerEnter(Collider& other) {
    // A player who is already dead is left alone: getUp would clear the dead flag eight seconds
    // later and stand the body up.
    if (!other.gameObject().compareTag("Player") || !Life::inst || Life::inst->dead) return;
    paralyzePlayer();
    // The delayed call goes by name, so this string must stay equal to the operation listed in
    // SL_DESCRIBE.
    callLater("getUp", 8.0f);
}

void playerParalyze::paralyzePlayer() {
    Life* life = Life::inst;
    if (!life) return;
    if (life->playerInput) life->playerInput->setEnabled(false);
    if (life->animator) life->animator->setBool(kDead, true);
    if (BoxCollider* box = playerHitBox()) box->setEnabled(false);
}

void playerParalyze::DeParalyzePlayer() {
    if (BoxCollider* box = playerHitBox()) box->setEnabled(true);
}

void playerParalyze::getUp() {
    DeParalyzePlayer();
    if (Life::inst && Life::inst->animator) {
        Animator* anim = Life::inst->animator;
        anim->setBool(kHighFall, false);
        anim->setBool(kDead, false);
        anim->setBool(kGetUp, true);
    }
    // One knock-down per volume; this also drops any later "getUp" still pending.
    destroy(this);
}

}  // namespace game
