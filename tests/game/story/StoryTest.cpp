// The story pieces met by a real player walking the lane: the friend's run-away, the rain
// switch, the raft and the carriers, the carts, the chaos jump zone, the slow-motion switch.
#include <gtest/gtest.h>

#include <string_view>

#include "game/enemies/Botlife.h"
#include "game/flow/menuLinks.h"
#include "game/player/Life.h"
#include "game/player/LifeFixture.h"
#include "game/story/FriendLevel.h"
#include "game/story/carriers.h"
#include "game/story/carts.h"
#include "game/story/rain.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Navigation.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "support/FakeAnimator.h"

using platform::GameObject;
using platform::Key;
using platform::Vec3;

namespace {

// Tests add their objects and components to the rig that SetUp() has built, then call start(), and
// only after that walk the player.
class StoryTest : public ::testing::Test {
  protected:
    lifetest::LifeRig r;

    void SetUp() override {
        // Cleared before the rig is built, so that nothing in it can pick up a value left by
        // another test.
        platform::Prefs::deleteAll();
        r.build();
    }
    // The time scale is static and outlives the rig, so a test that ends in slow motion would
    // otherwise slow the next one.
    void TearDown() override { platform::Time::setTimeScale(1.0f); }

    // A trigger volume across the lane from z to z + depth.
    GameObject* zone(std::string_view name, float z, float depth = 1.0f) {
        GameObject* go = r.tw.object(name);
        // z is the near edge, not the centre: zone("Carrier", 2, 2) is centred at 3 and reaches
        // from 2 to 4. The box is 3 wide and 3 high, from the ground up.
        go->transform().setPosition({0, 1.5f, z + depth * 0.5f});
        auto* box = r.tw.add<platform::BoxCollider>(go);
        box->size = {3, 3, depth};
        // As a trigger it reports the player entering and leaving without blocking the way.
        box->isTrigger = true;
        return go;
    }
    // Components have to be added before this, so that they start together with the rig.
    void start() {
        r.start();
        r.settle();
    }
    // Walks along +z (or back) until `until` holds or `seconds` have passed.
    template <class F>
    bool walk(Key key, F until, float seconds = 4.0f) {
        // The condition is tested before the first step, so one that already holds moves the
        // player only by what the key release allows.
        r.key(key, true);
        float t = 0;
        while (!until() && t < seconds) {
            r.steps(1);
            t += lifetest::kStep;
        }
        r.key(key, false);
        r.steps(2);
        // Asked again after the key is released and two more steps have run. A condition that held
        // for just a moment therefore counts as a failure.
        return until();
    }
    bool inputOn() const { return r.input->enabled(); }
};

TEST_F(StoryTest, TheFriendSitsRunsAtSevenSecondsAndIsGoneAtTwelveOnce) {
    // The agent needs walkable ground under its whole route. This covers x from -2 to 2 and z from
    // -20 to 20, which takes in the friend at z 5 and the target at z 12.
    auto* walkable = r.tw.add<platform::NavWalkable>(r.ground);
    walkable->center = {0, 0, 0};
    walkable->size = {4, 1, 40};
    GameObject* target = r.tw.object("RunTarget");
    target->transform().setPosition({0, 0, 12});
    GameObject* friendGo = r.tw.object("Friend");
    // The sequence destroys the friend, after which friendGo dangles. This reference turns false
    // instead and can still be tested.
    const platform::Ref<GameObject> friendRef = friendGo;
    friendGo->transform().setPosition({1, 0, 5});
    auto* anim = r.tw.add<testing_support::FakeAnimator>(friendGo);
    auto* agent = r.tw.add<platform::NavigationAgent>(friendGo);
    // Run once the walkable area and the agent exist, so that the navigation data includes the new
    // ground.
    platform::Navigation::rebuild();
    GameObject* levelGo = r.tw.object("FriendLevel");
    auto* level = r.tw.add<game::FriendLevel>(levelGo);
    level->agent = agent;
    level->animator = anim;
    level->friendObject = friendGo;
    level->agentRunTarget = &target->transform();
    EXPECT_EQ(game::FriendLevel::instance.get(), level);
    r.tw.add<game::FriendTrigger>(zone("FriendTrigger", 1.5f));
    start();

    ASSERT_TRUE(walk(Key::D, [&] { return level->isTriggered; }));
    r.steps(1);
    const float t0 = platform::Time::time();
    // Advances to s seconds after t0, working out the rest from the current clock so that rounding
    // does not add up between calls. The times must be given in rising order.
    auto at = [&](float s) { r.secondsOf(t0 + s - platform::Time::time()); };
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(anim->getBool(platform::Animator::hash("sit")));
    EXPECT_FALSE(anim->has("run"));
    // t0 is read a few steps after the trigger fired, so the checks keep 0.2 seconds clear of the
    // marks at 7 and 12 seconds.
    at(6.8f);
    EXPECT_FALSE(anim->has("run"));
    EXPECT_FALSE(inputOn());
    at(7.2f);
    EXPECT_TRUE(anim->getBool(platform::Animator::hash("run")));
    // The destination is the run target's z, which shows that the agent was sent there and not
    // merely animated.
    EXPECT_NEAR(agent->destination().z, 12.0f, 0.05f);
    at(11.8f);
    EXPECT_TRUE(friendRef);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(level->isFinished);
    at(12.2f);
    EXPECT_FALSE(friendRef);
    EXPECT_TRUE(level->isFinished);
    EXPECT_TRUE(inputOn());

    // Back out of the trigger and in again: the sequence does not come back.
    ASSERT_TRUE(walk(Key::A, [&] { return r.pos().z < 0.5f; }));
    // The trigger reaches from 1.5 to 2.5, so walking from below 0.5 to beyond 3.5 crosses all of
    // it again.
    ASSERT_TRUE(walk(Key::D, [&] { return r.pos().z > 3.5f; }));
    // A sequence that started again would have switched the input off by now.
    r.secondsOf(1.0f);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(level->isFinished);
    EXPECT_FALSE(r.tw.logged("FriendTrigger:"));
}

TEST_F(StoryTest, TheRainStopsForGoodAndStaysSilentOnLaterVisits) {
    struct Case {
        int stored;  // "rainStopped" before the scene starts; -1: no key
        bool soundOn;
    };
    for (const Case c : {Case{-1, true}, Case{0, true}, Case{1, false}}) {
        // Each case has a rig of its own, because the stored value has to be in place before the
        // scene starts. The fixture's rig is left unused.
        lifetest::LifeRig rig;
        platform::Prefs::deleteAll();
        if (c.stored >= 0) platform::Prefs::setInt("rainStopped", c.stored);
        rig.build();
        GameObject* rain = rig.tw.object("Rain");
        auto* anim = rig.tw.add<testing_support::FakeAnimator>(rain);
        GameObject* soundGo = rig.tw.object("RainSound");
        auto* sound = rig.tw.add<platform::AudioSource>(soundGo);
        // Switched off by hand first, so that a sound found enabled after the start was enabled by
        // the control.
        sound->setEnabled(false);
        GameObject* zoneGo = rig.tw.object("RainControl");
        zoneGo->transform().setPosition({0, 1.5f, 2.5f});
        auto* box = rig.tw.add<platform::BoxCollider>(zoneGo);
        box->size = {3, 3, 1};
        box->isTrigger = true;
        auto* control = rig.tw.add<game::RainControl>(zoneGo);
        control->rain = rain;
        control->rainSound = soundGo;
        rig.start();
        rig.settle();
        EXPECT_EQ(sound->enabled(), c.soundOn) << c.stored;
        EXPECT_EQ(control->rainStopped, c.stored == 1 ? 1 : 0);
        // A rain stopped before is faded out again, not left falling silently.
        EXPECT_EQ(anim->state == platform::Animator::hash("FadeRain"), c.stored == 1);
        // Clears the fade seen at start-up, so that the one expected in the zone must be a new
        // one.
        anim->state = 0;

        // Through the zone, back, and through again.
        for (int pass = 0; pass < 2; ++pass) {
            // The zone spans 2 to 3, and 1.2 seconds of walking takes the player past 3.2, clear
            // of its far edge.
            rig.key(Key::D, true);
            rig.secondsOf(1.2f);
            rig.key(Key::D, false);
            EXPECT_GT(rig.pos().z, 3.2f);
            EXPECT_EQ(platform::Prefs::getInt("rainStopped", 0), 1);
            EXPECT_EQ(anim->state, platform::Animator::hash("FadeRain"));
            EXPECT_EQ(sound->volume, 0.0f);
            rig.key(Key::A, true);
            rig.secondsOf(1.2f);
            rig.key(Key::A, false);
            // The way back crosses the zone too, so the state is cleared only afterwards. The
            // second pass then has to start the fade itself.
            anim->state = 0;
        }
    }
}

TEST_F(StoryTest, TheRainSwitchesBoundInTheScene) {
    GameObject* go = r.tw.object("Rain");
    auto* ps = r.tw.add<platform::ParticleSystem>(go);
    r.tw.add<game::RainScript>(go);
    auto* sc = r.tw.add<game::RainSc>(go);
    start();
    ps->play();
    // The test never sets this field, so the component must have found the particle system on its
    // own object.
    EXPECT_EQ(sc->rain.get(), ps);
    // The result counts the components that answered. RainScript and RainSc both do, so one call
    // reaches the two of them.
    EXPECT_EQ(platform::callOperation(*go, "stopRain"), 2);
    EXPECT_EQ(platform::Prefs::getInt("rainInt", 0), 1);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(StoryTest, OnceAboardTheRaftThePlayerRidesItAndTheEndingCanSeeIt) {
    GameObject* parent = r.tw.object("RaftBody");
    parent->transform().setPosition({0, 0, 5});
    GameObject* raftGo = zone("RaftPick", 2.0f);
    auto* raft = r.tw.add<game::raftPick>(raftGo);
    raft->PickParent = parent;
    // The link is already set when the component is added, before the scene starts. The cast
    // compares it as the RaftLink part of the object.
    EXPECT_EQ(game::menuLinks::raft, static_cast<game::RaftLink*>(raft));
    start();
    EXPECT_FALSE(game::menuLinks::raft->playerIsInRaft());
    ASSERT_TRUE(walk(Key::D, [&] { return raft->playerIsInRaft(); }));
    // The player hangs under PickParent, not under the trigger he walked into.
    EXPECT_EQ(r.player->transform().parent(), &parent->transform());
    // Walking off does not put the player ashore.
    ASSERT_TRUE(walk(Key::D, [&] { return r.pos().z > 4.5f; }));
    EXPECT_TRUE(game::menuLinks::raft->playerIsInRaft());
    const Vec3 before = r.pos();
    // Only the parent moves. The player's world position shifting by the same 1 shows that he is
    // really carried.
    parent->transform().translate({0, 0, 1});
    EXPECT_NEAR(r.pos().z, before.z + 1, 1e-4f);
    // The link must be cleared within this call, or the ending would hold a pointer to a destroyed
    // raft. The player is attached to the other object and is not destroyed with it.
    platform::destroy(raftGo);
    EXPECT_EQ(game::menuLinks::raft, nullptr);
}

TEST_F(StoryTest, ACarrierHoldsThePlayerWhileInsideAndAlwaysLetsGo) {
    GameObject* carrierGo = zone("Carrier", 2.0f, 2.0f);
    auto* picker = r.tw.add<game::PickerSC>(carrierGo);
    start();
    ASSERT_TRUE(walk(Key::D, [&] { return r.player->transform().parent() != nullptr; }));
    // Here the trigger object itself becomes the parent, unlike the raft with its separate one.
    EXPECT_EQ(r.player->transform().parent(), &carrierGo->transform());
    ASSERT_TRUE(walk(Key::D, [&] { return r.player->transform().parent() == nullptr; }));
    EXPECT_GT(r.pos().z, 3.5f);

    // Inside it after boarding something else: leaving still lets go.
    GameObject* other = r.tw.object("OtherCarrier");
    r.player->transform().setParent(&other->transform(), true);
    // Called directly, with the player under another parent. Leaving clears whatever parent he
    // has, without checking that it is this carrier.
    picker->onTriggerExit(*r.hitBox);
    EXPECT_EQ(r.player->transform().parent(), nullptr);
}

TEST_F(StoryTest, TheHidingCartCoversThePlayerOnlyWhileInside) {
    auto* bot = r.tw.add<game::Botlife>(r.tw.object("Eye"));
    auto* cart = r.tw.add<game::CartSc>(zone("Cart", 2.0f));
    // The cart sets the flag on the Botlife it is given, so this link must be in place before the
    // player enters.
    cart->bt_life = bot;
    start();
    ASSERT_TRUE(walk(Key::D, [&] { return bot->player_is_covered; }));
    ASSERT_TRUE(walk(Key::D, [&] { return !bot->player_is_covered; }));
    EXPECT_GT(r.pos().z, 3.0f);
}

TEST_F(StoryTest, TheFarmCartGoesBackASecondAfterTheLastDeadFrame) {
    GameObject* cartGo = r.tw.object("FarmCart");
    cartGo->transform().setPosition({1, 0, 8});
    auto* cart = r.tw.add<game::farmCartRest>(cartGo);
    start();
    // The place to return to is taken at the start, so moving the cart afterwards does not change
    // it.
    EXPECT_EQ(cart->originalPlace, Vec3(1, 0, 8));
    cartGo->transform().setPosition({1, 0, 10});
    r.life->dead = true;
    // Each dead frame asks for a reset one second later. After half a second none is due yet, so
    // the cart is still at 10.
    r.steps(30);  // half a second dead: thirty resets on their way
    r.life->dead = false;
    EXPECT_EQ(cartGo->transform().position(), Vec3(1, 0, 10));
    // Now 1.1 seconds after death began, the earliest resets have fired. The last was asked for at
    // 0.5 seconds and is due at about 1.5.
    r.secondsOf(0.6f);
    EXPECT_EQ(cartGo->transform().position(), Vec3(1, 0, 8));
    // Pushed again while the last resets are pending: they bring it back.
    cartGo->transform().setPosition({1, 0, 9});
    // Reaches 1.6 seconds, past the last pending reset, so the cart is back and no call is left
    // waiting.
    r.secondsOf(0.5f);
    EXPECT_EQ(cartGo->transform().position(), Vec3(1, 0, 8));
    EXPECT_FALSE(cart->isCallPending("resetToOriginal"));
    // Alive, nothing pulls it back any more.
    cartGo->transform().setPosition({1, 0, 9});
    // Longer than the one-second delay, so a reset asked for while alive would have fired within
    // it.
    r.secondsOf(1.5f);
    EXPECT_EQ(cartGo->transform().position(), Vec3(1, 0, 9));
}

// Entering sets the flag on the player's Life and leaving clears it, so the effect lasts no longer
// than the stay in the zone.
TEST_F(StoryTest, TheChaosZoneSwitchesTheJumpWhileInside) {
    r.tw.add<game::chaosTrigger>(zone("Chaos", 2.0f));
    start();
    EXPECT_FALSE(r.life->chaos_Jump);
    ASSERT_TRUE(walk(Key::D, [&] { return r.life->chaos_Jump; }));
    ASSERT_TRUE(walk(Key::D, [&] { return !r.life->chaos_Jump; }));
    EXPECT_GT(r.pos().z, 3.0f);
}

TEST_F(StoryTest, SlowMotionIsAQuarterOfTheSpeedAndBack) {
    GameObject* go = r.tw.object("Slowmo");
    r.tw.add<game::SlowmoToggler>(go);
    platform::OpArg on;
    on.kind = platform::ArgKind::Bool;
    on.b = true;
    // Copied from the other argument to keep its kind as Bool; only the value differs.
    platform::OpArg off = on;
    off.b = false;
    EXPECT_EQ(platform::callOperation(*go, "Slowmo", on), 1);
    EXPECT_FLOAT_EQ(platform::Time::timeScale(), 0.25f);
    const float t0 = platform::Time::time();
    // Sixty frames of 1/60 second make one real second, which at a scale of 0.25 moves the game
    // clock by 0.25 seconds.
    r.tw.frames(60, 1.0f / 60.0f);
    EXPECT_NEAR(platform::Time::time() - t0, 0.25f, 1e-3f);
    EXPECT_EQ(platform::callOperation(*go, "Slowmo", off), 1);
    EXPECT_FLOAT_EQ(platform::Time::timeScale(), 1.0f);
}

}  // namespace
