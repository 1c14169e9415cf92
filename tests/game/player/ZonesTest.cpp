// The volumes that set the player's speed and posture, and the footsteps the run plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LifeFixture.h"
#include "game/player/FootStep.h"
#include "game/player/crounchArea.h"
#include "game/player/speedChanger.h"

using namespace lifetest;
using platform::Key;

namespace {

// A trigger across the lane from z0 to z1, 3 m high.
GameObject* volume(LifeRig& r, std::string_view name, float z0, float z1) {
    GameObject* go = r.tw.object(name);
    go->transform().setPosition({0, 1.5f, (z0 + z1) * 0.5f});
    auto* box = r.tw.add<platform::BoxCollider>(go);
    box->size = {3, 3, z1 - z0};
    box->isTrigger = true;
    return go;
}

// Walks along +z until the player has passed z or `seconds` have passed.
void walkTo(LifeRig& r, float z, float seconds = 6.0f) {
    r.key(Key::D, true);
    for (float t = 0; t < seconds && r.pos().z < z; t += kStep) r.steps(1);
    r.key(Key::D, false);
}

struct SpeedCase {
    float changeSpeed;
    float afterOneSecond;  // the controller brings a low speed back up to 2.8
};

class SpeedZone : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedZone, SetsThePlayersSpeedOnEntryAndOnlyALowOneRecovers) {
    const SpeedCase c = GetParam();
    LifeRig r;
    r.build();
    r.tw.add<game::speedChanger>(volume(r, "SpeedZone", 1.0f, 1.5f))->changeSpeed = c.changeSpeed;
    r.start();
    r.settle();
    EXPECT_FLOAT_EQ(r.life->playerSpeed, 2.8f);
    r.key(Key::D, true);
    for (int i = 0; i < 240 && r.life->playerSpeed == 2.8f; ++i) r.steps(1);
    EXPECT_NEAR(r.life->playerSpeed, c.changeSpeed, 2.5f * kStep + 1e-4f);
    r.secondsOf(1.0f);
    r.key(Key::D, false);
    r.steps(1);
    // The recovery stops at the first step past 2.8.
    EXPECT_NEAR(r.life->playerSpeed, c.afterOneSecond, 2.5f * kStep + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedZone,
                         ::testing::Values(SpeedCase{1.2f, 2.8f}, SpeedCase{4.5f, 4.5f}));

struct CrouchRig {
    LifeRig r;
    // The zone runs from z = 1 to z = 4 under a ceiling 2.6 m up from z = 1.5 to z = 3.5.
    explicit CrouchRig(bool ceiling = true) {
        r.build();
        if (ceiling) r.box("Ceiling", {0, 2.6f + 0.25f, 2.5f}, {4, 0.5f, 2});
        r.tw.add<game::crounchArea>(volume(r, "CrouchZone", 1.0f, 4.0f));
        r.start();
        r.settle();
    }
};

TEST(CrouchZone, CrouchesThePlayerInsideAndStandsHimUpOnLeaving) {
    CrouchRig h;
    EXPECT_FALSE(h.r.life->isCrounching);
    walkTo(h.r, 1.2f);
    h.r.steps(2);
    EXPECT_TRUE(h.r.life->isCrounching);
    // Crouched, the player fits under the low ceiling and walks through.
    walkTo(h.r, 4.6f, 12.0f);
    EXPECT_GT(h.r.pos().z, 4.6f) << "stuck under the ceiling";
    h.r.steps(2);
    EXPECT_FALSE(h.r.life->isCrounching);
    h.r.secondsOf(0.5f);
    EXPECT_NEAR(h.r.mover->height, h.r.life->standHeight, 1e-3f);
}

TEST(CrouchZone, TheCrouchToggleStillStandsThePlayerUpWhereNothingIsAbove) {
    CrouchRig h(/*ceiling=*/false);
    walkTo(h.r, 1.4f);
    h.r.steps(2);
    ASSERT_TRUE(h.r.life->isCrounching);
    h.r.key(Key::S, true);
    h.r.steps(1);
    h.r.key(Key::S, false);
    h.r.steps(1);
    EXPECT_FALSE(h.r.life->isCrounching);
}

// The footstep clip lives in the player's sound registry; the real run clip calls Step().
struct StepRig {
    std::unique_ptr<platform::AudioClip> stepClip = silentClip("footstep");
    LifeRig r;
    game::FootStep* steps = nullptr;

    explicit StepRig(bool withEntry = true) {
        r.build();
        if (withEntry) {
            game::Sound snd;
            snd.name = "footstep";
            snd.clip.ptr = stepClip.get();
            r.player->getComponent<game::AudioManager>()->sounds.push_back(snd);
        }
        std::string err;
        auto* anim = static_cast<runtime::AnimatorComponent*>(r.anim);
        anim->controller.ptr =
            runtime::Assets::load<runtime::AnimatorController>("animators/player.json", err);
        EXPECT_NE(anim->controller.ptr, nullptr) << err;
        steps = r.tw.add<game::FootStep>(r.player);
        r.start();
        r.settle();
    }
    int oneShots() const {
        const runtime::AudioHistory& h = runtime::AudioSystem::current()->history();
        int n = 0;
        for (std::size_t i = 0; i < h.size(); ++i)
            n += h.at(i).kind == runtime::AudioRecord::Kind::OneShot &&
                 std::string_view("footstep") == h.at(i).clip;
        return n;
    }
};

TEST(FootStep, RunningPlaysAFootstepAtEachFootFallOverlappingTheLast) {
    StepRig h;
    EXPECT_EQ(h.oneShots(), 0) << "no steps standing still";
    EXPECT_EQ(h.steps->clip2.ptr, h.stepClip.get());
    // The run clip is 0.8 s with a foot fall at 0.2 and 0.6: about five in two seconds.
    h.r.key(Key::D, true);
    h.r.secondsOf(2.0f);
    h.r.key(Key::D, false);
    EXPECT_GE(h.oneShots(), 4);
    EXPECT_LE(h.oneShots(), 6);
    // Two steps close together both sound: one-shots, not a restart.
    const int before = h.oneShots();
    h.steps->Step();
    h.steps->Step();
    EXPECT_EQ(h.oneShots(), before + 2);
}

TEST(FootStep, WithoutAClipItComplainsOnceAndStaysSilent) {
    StepRig h(/*withEntry=*/false);
    for (int i = 0; i < 5; ++i) h.steps->Step();
    EXPECT_EQ(h.oneShots(), 0);
    int complaints = 0;
    for (const std::string& l : h.r.tw.logLines())
        complaints += l.find("FootStep: no footstep clip") != std::string::npos;
    EXPECT_EQ(complaints, 1);
}

}  // namespace
