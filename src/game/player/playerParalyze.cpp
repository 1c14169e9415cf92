#include "game/player/playerParalyze.h"

#include "game/player/Life.h"
#include "platform/Animation.h"
#include "platform/Input.h"

using namespace platform;

namespace game {

Ref<playerParalyze> playerParalyze::inst;

namespace {
constexpr int kDead = Animator::hash("dead");
constexpr int kHighFall = Animator::hash("highFall");
constexpr int kGetUp = Animator::hash("getUp");

// The hit box on the player object.
BoxCollider* playerHitBox() {
    return Life::inst ? Life::inst->gameObject().getComponent<BoxCollider>() : nullptr;
}
}  // namespace

void playerParalyze::describe(TypeBuilder& t) {
    t.op("getUp", &playerParalyze::getUp)
        .op("paralyzePlayer", &playerParalyze::paralyzePlayer)
        .op("DeParalyzePlayer", &playerParalyze::DeParalyzePlayer);
}
SL_REGISTER(playerParalyze)
static const bool g_paralyzeInst = registerStatic("playerParalyze.inst", &playerParalyze::inst);

void playerParalyze::onCreate() {
    inst = this;
}

void playerParalyze::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player") || !Life::inst || Life::inst->dead) return;
    paralyzePlayer();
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
