// Falls (the fall watch and the end of a long jump), the one-shot paralysis volume, and the
// ragdoll that takes over a dead player's body.
#include "LifeFixture.h"
#include "game/player/playerFallSc.h"
#include "game/player/playerParalyze.h"
#include "game/player/ragdollController.h"

namespace lifetest {
namespace {

using platform::Animator;

TEST(Fall, WatchTable) {
    struct Case {
        const char* name;
        float height;  // of the player's origin above the ground
        bool ledgeClimbing;
        bool fallAnimation, longJumpEnds;
    };
    const Case cases[] = {
        {"high above the ground", 5.0f, false, true, true},
        {"ground within 1.0 below", 0.2f, false, false, true},
        {"climbing a ledge", 5.0f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LifeRig r;
        r.build({0, c.height, 0});
        auto* fall = r.tw.add<game::playerFallSc>(r.player);
        fall->jumpSmoothTime = 0.05f;
        r.life->isLedgeClimbing = c.ledgeClimbing;
        r.start();
        r.steps(1);  // the controller finds its animator
        r.life->startJump();
        r.steps(4);
        EXPECT_EQ(fall->controller.get(), r.mover);
        EXPECT_LT(r.mover->velocity().y, 0.0f);
        EXPECT_FALSE(r.mover->isGrounded());
        EXPECT_EQ(r.anim->currentStateId(0) == Animator::hash("fall"), c.fallAnimation);
        EXPECT_EQ(r.life->isLongJump, !c.longJumpEnds);
        EXPECT_EQ(r.life->isJumping, !c.longJumpEnds);
        EXPECT_EQ(r.animBool("mjump"), !c.longJumpEnds);
        EXPECT_FLOAT_EQ(r.life->playerSpeed, c.longJumpEnds ? 2.8f : 4.0f);
    }
}

TEST(Fall, OnTheGroundTheFallFlagIsClearedAndRisingIsNoFall) {
    LifeRig r;
    r.build();
    auto* fall = r.tw.add<game::playerFallSc>(r.player);
    r.start();
    r.steps(2);
    EXPECT_FALSE(r.animBool("fall"));

    // Carried upwards (a climb's root motion, say) with ground far below: no fall.
    r.mover->gravity = {0, 0, 0};
    r.player->transform().setPosition({0, 5, 0});
    auto rise = [&](int n) {
        for (int i = 0; i < n; ++i) {
            r.mover->move({0, 0.05f, 0});
            r.steps(1);
        }
    };
    rise(40);  // long enough for the controller's debounce to believe it airborne
    ASSERT_FALSE(r.life->groundedPlayer);
    r.anim->setBool("fall", true);
    r.life->startJump();
    rise(5);
    EXPECT_GT(r.life->Jdepth, 1.0f);
    EXPECT_GT(r.mover->velocity().y, 0.0f);
    EXPECT_TRUE(r.life->isLongJump);
    EXPECT_NE(r.anim->currentStateId(0), Animator::hash("fall"));
    EXPECT_TRUE(r.animBool("fall"));

    fall->falseToIdle();
    EXPECT_FALSE(r.animBool("toIdle"));
}

// A volume around the player's start that knocks it down.
struct ParalyzeRig : LifeRig {
    GameObject* volume = nullptr;
    platform::Ref<game::playerParalyze> paralyze;
    platform::BoxCollider* volumeBox = nullptr;

    void buildVolume() {
        volume = tw.object("Paralyzer");
        volume->transform().setPosition({0, 1, 3});
        volumeBox = tw.add<platform::BoxCollider>(volume);
        volumeBox->isTrigger = true;
        volumeBox->size = {4, 4, 1};
        paralyze = tw.add<game::playerParalyze>(volume);
    }
    // Walks the player into the volume (which sits 3 ahead).
    void walkIn() {
        Vec3 p = pos();
        player->transform().setPosition({p.x, p.y, 3});
        steps(1);
    }
};

TEST(Paralyze, KnocksThePlayerDownForEightSecondsThenGetsUpOnce) {
    ParalyzeRig r;
    r.build();
    r.buildVolume();
    r.start();
    r.settle();
    ASSERT_EQ(game::playerParalyze::inst.get(), r.paralyze.get());
    r.walkIn();
    EXPECT_FALSE(r.input->enabled());
    EXPECT_TRUE(r.animBool("dead"));
    EXPECT_TRUE(r.paralyze->isCallPending("getUp"));

    // Out and back in after four seconds: the knock-down is not extended.
    r.secondsOf(4.0f);
    r.volumeBox->setEnabled(false);
    r.steps(1);
    r.volumeBox->setEnabled(true);
    r.steps(1);
    r.secondsOf(3.9f);
    EXPECT_TRUE(r.animBool("dead"));
    EXPECT_TRUE(r.paralyze);

    r.anim->setBool("highFall", true);
    r.secondsOf(0.2f);
    EXPECT_FALSE(r.animBool("dead"));
    EXPECT_FALSE(r.animBool("highFall"));
    EXPECT_TRUE(r.animBool("getUp"));
    EXPECT_TRUE(r.hitBox->enabled());
    EXPECT_FALSE(game::playerParalyze::inst) << "the volume removed itself";
    EXPECT_FALSE(r.paralyze);
    EXPECT_EQ(r.volume->getComponent<game::playerParalyze>(), nullptr);

    // Input waits for the get-up animation to hand it back.
    EXPECT_FALSE(r.input->enabled());
    r.life->enablePlayerInput();
    EXPECT_TRUE(r.input->enabled());

    // Nothing else is pending: the second entry's call went with the component.
    r.anim->setBool("getUp", false);
    r.secondsOf(5.0f);
    EXPECT_FALSE(r.animBool("getUp"));
}

TEST(Paralyze, TheHitBoxGoesOffOnEntry) {
    ParalyzeRig r;
    r.build();
    r.buildVolume();
    r.start();
    r.settle();
    // Entering is reported after the controller's step in that frame, so the hit box is
    // off until the controller's next step, which turns it on for any player not dead.
    r.walkIn();
    EXPECT_FALSE(r.hitBox->enabled());
    r.paralyze->DeParalyzePlayer();
    EXPECT_TRUE(r.hitBox->enabled());
}

TEST(Paralyze, IgnoresOtherObjectsAndADeadPlayer) {
    {
        ParalyzeRig r;
        r.build();
        r.buildVolume();
        r.start();
        r.settle();
        // A crate on a body drops through the volume.
        GameObject* crate = r.box("crate", {0, 1, 3}, {0.5f, 0.5f, 0.5f}, 0);
        crate->setTag("box");
        r.tw.add<platform::RigidBody>(crate)->useGravity = false;
        r.steps(3);
        EXPECT_TRUE(r.input->enabled());
        EXPECT_FALSE(r.animBool("dead"));
        EXPECT_FALSE(r.paralyze->isCallPending());
    }
    {
        ParalyzeRig r;
        r.build();
        r.buildVolume();
        r.start();
        r.settle();
        r.life->dead = true;
        r.walkIn();
        EXPECT_FALSE(r.animBool("dead"));
        EXPECT_FALSE(r.paralyze->isCallPending());
        EXPECT_TRUE(r.paralyze);
    }
}

// A two-bone skeleton under the player, each bone a body with a collider.
struct RagdollRig : LifeRig {
    GameObject* skeleton = nullptr;
    GameObject* bones[2] = {};
    game::ragdollController* ragdoll = nullptr;
    platform::RigidBody* playerRb = nullptr;

    void buildRagdoll() {
        playerRb = player->getComponent<platform::RigidBody>();
        playerRb->isKinematic = false;
        playerRb->constraints = platform::kFreezeAll;
        skeleton = tw.object("Armature", player);
        for (int i = 0; i < 2; ++i) {
            bones[i] = tw.object(i == 0 ? "Hips" : "Spine", i == 0 ? skeleton : bones[0]);
            bones[i]->setLayer(kPlayerLayer);
            bones[i]->transform().setLocalPosition({0, i == 0 ? 1.5f : 0.6f, 0});
            tw.add<platform::BoxCollider>(bones[i])->size = {0.4f, 0.5f, 0.3f};
            tw.add<platform::RigidBody>(bones[i]);
        }
        ragdoll = tw.add<game::ragdollController>(skeleton);
        ragdoll->playerRb = playerRb;
    }
    bool bonesLive() const {
        bool all = true;
        for (const auto& c : ragdoll->colliders) all = all && c->enabled();
        for (const auto& b : ragdoll->rigidbodies) all = all && !b->isKinematic;
        return all;
    }
    bool bonesInert() const {
        bool all = true;
        for (const auto& c : ragdoll->colliders) all = all && !c->enabled();
        for (const auto& b : ragdoll->rigidbodies) all = all && b->isKinematic;
        return all;
    }
};

TEST(Ragdoll, StartsInertWithOnlyTheBonesInItsLists) {
    RagdollRig r;
    r.build();
    r.buildRagdoll();
    r.start();
    ASSERT_EQ(game::ragdollController::inst.get(), r.ragdoll);
    ASSERT_EQ(r.ragdoll->colliders.size(), 2u);
    ASSERT_EQ(r.ragdoll->rigidbodies.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(&r.ragdoll->colliders[i]->gameObject(), r.bones[i]);
        EXPECT_EQ(&r.ragdoll->rigidbodies[i]->gameObject(), r.bones[i]);
    }
    EXPECT_TRUE(r.bonesInert());
    r.settle();
    EXPECT_TRUE(r.mover->enabled());
    EXPECT_TRUE(r.anim->enabled());
    EXPECT_FALSE(r.playerRb->isKinematic);
}

TEST(Ragdoll, TakesOverWhileDeadAndStaysUntilHandedBack) {
    RagdollRig r;
    r.build();
    r.buildRagdoll();
    r.start();
    r.settle();
    const float hipsY = r.bones[0]->transform().position().y;

    r.life->dead = true;
    r.steps(1);
    EXPECT_FALSE(r.mover->enabled());
    EXPECT_TRUE(r.playerRb->isKinematic);
    EXPECT_FALSE(r.anim->enabled());
    EXPECT_TRUE(r.bonesLive());
    r.secondsOf(0.5f);
    EXPECT_LT(r.bones[0]->transform().position().y, hipsY - 0.3f) << "the bones fall";

    // Something turns the mover back on while dead: the ragdoll takes it again.
    r.mover->setEnabled(true);
    r.steps(1);
    EXPECT_FALSE(r.mover->enabled());

    // Revived without handing the body back: still a ragdoll.
    r.life->dead = false;
    r.steps(5);
    EXPECT_FALSE(r.mover->enabled());
    EXPECT_FALSE(r.anim->enabled());
    EXPECT_TRUE(r.bonesLive());

    for (int twice = 0; twice < 2; ++twice) {
        r.ragdoll->DeactivateRagdoll();
        EXPECT_TRUE(r.mover->enabled());
        EXPECT_FALSE(r.playerRb->isKinematic);
        EXPECT_TRUE(r.anim->enabled());
        EXPECT_TRUE(r.bonesInert());
    }
    r.steps(5);
    EXPECT_TRUE(r.mover->enabled());
    EXPECT_TRUE(r.bonesInert());
}

// The player's body is handed back as the scene made it: a kinematic body stays kinematic
// after the ragdoll (a dynamic one is what left a revived player hanging after a jump), and
// a dynamic one stays dynamic.
TEST(Ragdoll, GivesThePlayersBodyBackAsTheSceneMadeIt) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        RagdollRig r;
        r.build();
        r.buildRagdoll();
        r.playerRb->isKinematic = kinematic;
        r.start();
        r.settle();
        r.life->dead = true;
        r.steps(3);
        EXPECT_TRUE(r.playerRb->isKinematic) << "held still while the bones fall";
        r.life->dead = false;
        r.ragdoll->DeactivateRagdoll();
        EXPECT_EQ(r.playerRb->isKinematic, kinematic);
        r.ragdoll->DeactivateRagdoll();
        EXPECT_EQ(r.playerRb->isKinematic, kinematic) << "a second call changes nothing";
    }
}

}  // namespace
}  // namespace lifetest
