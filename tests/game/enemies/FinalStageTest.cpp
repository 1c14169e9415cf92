// The machine room's fight on the small level: the door that starts it, the three hearts,
// a press, the lasers, the funnel and the part that takes the bullets, wired as the finale
// wires them, with the real player and respawn flow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HazardFixture.h"
#include "game/enemies/BossFightTrigger.h"
#include "game/enemies/LaserLife.h"
#include "game/enemies/damageReceptor.h"
#include "game/enemies/finalDoorTrigger.h"
#include "game/enemies/finalStageController.h"
#include "game/enemies/funnelLife.h"
#include "game/enemies/machinePose.h"
#include "game/enemies/stampController.h"
#include "platform/Audio.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "support/FakeAnimator.h"

using namespace hazardtest;
using platform::Animator;
using testing_support::FakeAnimator;

namespace {

// FakeAnimator is asked by hash, so the names are hashed once here. They must match the spelling
// the game code uses, or a lookup would miss without any error.
constexpr int kFall = Animator::hash("fall");
constexpr int kFade = Animator::hash("fade");
constexpr int kMove = Animator::hash("move");
constexpr int kDown = Animator::hash("down");
constexpr int kStampState = Animator::hash("stamp");

// Clips outlive the world, as loaded assets do in a run: this base goes last.
struct FinalClips {
    // Held through unique_ptr so that a growing vector moves only the pointers; the clips stay
    // where they are and the bare pointers kept by the sounds remain valid.
    std::vector<std::unique_ptr<platform::AudioClip>> clips;
};

// Wires one of everything in the fight to shared fake animators, so a test can read what each part
// asked for without clips running. Laser and press get the same Respawn. The door zone, the
// hearts' controller and the funnel are built inactive and woken by begin(); a test must call that
// before it expects anything to react.
struct FinalRig : FinalClips, HazardRig {
    FakeAnimator* doorAnim = nullptr;
    FakeAnimator* laserAnim = nullptr;
    FakeAnimator* pressAnim = nullptr;
    FakeAnimator* blockAnim = nullptr;
    // Index i is heart i + 1. Hearts go from the highest index down, so after a loss the one that
    // fades is the one at index lifeLeft.
    FakeAnimator* heartAnims[3] = {};
    GameObject* hearts[3] = {};
    GameObject* heartUI = nullptr;
    GameObject* door = nullptr;
    GameObject* doorZone = nullptr;
    GameObject* stageObj = nullptr;
    GameObject* funnelObj = nullptr;
    GameObject* glass = nullptr;
    GameObject* bottom = nullptr;
    GameObject* funnelMain = nullptr;
    GameObject* barrier = nullptr;
    GameObject* receptorObj = nullptr;
    game::finalDoorTrigger* doorTrigger = nullptr;
    game::finalStageController* stage = nullptr;
    game::LaserLife* laser = nullptr;
    game::stampController* press = nullptr;
    game::funnelLife* funnel = nullptr;
    platform::ParticleSystem* spark = nullptr;
    platform::ParticleSystem* explosion = nullptr;
    platform::ParticleSystem* glut = nullptr;
    platform::Slider* slider = nullptr;
    platform::Text* text = nullptr;
    platform::AudioSource* music = nullptr;

    FinalRig() {
        auto* sounds = r.player->getComponent<game::AudioManager>();
        // These are the names the game code asks for; playing() finds the sound, and the source it
        // was given, by the same name.
        for (const char* name : {"horn", "synth", "laserDie", "lose_life", "explosion"}) {
            clips.push_back(lifetest::silentClip(name));
            game::Sound snd;
            snd.name = name;
            snd.clip.ptr = clips.back().get();
            sounds->sounds.push_back(snd);
        }
        auto& tw = r.tw;

        GameObject* musicObj = tw.object("Music");
        music = tw.add<platform::AudioSource>(musicObj);
        // Silent until the code under test acts; begin() sets only its volume, which is what the
        // door's fade works on.
        music->playOnAwake = false;

        heartUI = tw.object("Hearts");
        heartUI->setActive(false);
        for (int i = 0; i < 3; ++i) {
            hearts[i] = tw.object("Heart" + std::to_string(i + 1));
            heartAnims[i] = tw.add<FakeAnimator>(hearts[i]);
        }

        // The door trigger across the lane 2 m ahead of the player.
        door = tw.object("Door");
        doorAnim = tw.add<FakeAnimator>(door);
        // The zone sits at z = 2, so every walk to the door is short and walkIntoDoor() can use a
        // tight limit.
        doorZone = zone("DoorTrigger", 2.0f);
        // Wired before they are created, as a scene file does.
        doorZone->setActive(false);
        doorTrigger = tw.add<game::finalDoorTrigger>(doorZone);
        doorTrigger->animator = doorAnim;
        doorTrigger->backgroundAudio = musicObj;
        doorTrigger->heartUI = heartUI;

        // The lasers come before the hearts' controller, so that with no heart left its
        // frame has the last word on "move".
        GameObject* laserObj = tw.object("Lasers");
        laserAnim = tw.add<FakeAnimator>(laserObj);
        laser = tw.add<game::LaserLife>(laserObj);
        laser->anim = laserAnim;
        laser->respawn = respawn;

        stageObj = tw.object("Stage");
        stageObj->setActive(false);
        stage = tw.add<game::finalStageController>(stageObj);
        stage->heart1 = hearts[0];
        stage->heart2 = hearts[1];
        stage->heart3 = hearts[2];

        GameObject* pressObj = tw.object("Press");
        pressAnim = tw.add<FakeAnimator>(pressObj);
        spark = tw.add<platform::ParticleSystem>(tw.object("Spark", pressObj));
        press = tw.add<game::stampController>(pressObj);
        press->anim = pressAnim;
        press->foreSpark = spark;
        press->respawn = respawn;
        // Registered with the controller too, so that stage->randomStamp() has a press to reach as
        // well as the direct calls.
        stage->stamps.push_back(pressObj);

        funnelObj = tw.object("Funnel");
        funnelObj->setActive(false);
        // High up and at the far end, away from the player on the lane, so the falling glass
        // cannot disturb the other checks.
        funnelObj->transform().setPosition({0, 10, 20});
        funnelMain = tw.object("FunnelMain", funnelObj);
        glass = tw.object("Glass", funnelObj);
        bottom = tw.object("GlassBottom", funnelObj);
        for (GameObject* g : {glass, bottom}) {
            tw.add<platform::BoxCollider>(g)->size = {0.5f, 0.5f, 0.5f};
            // Kinematic until the explosion, so the glass hangs in place; the explosion test
            // checks that this is lifted.
            tw.add<platform::RigidBody>(g)->isKinematic = true;
        }
        barrier = tw.object("Barrier");
        GameObject* ui = tw.object("FunnelUI");
        slider = tw.add<platform::Slider>(ui);
        // Matches full health, so the slider's value and the health can be compared directly.
        slider->setMaxValue(100);
        text = tw.add<platform::Text>(tw.object("FunnelText"));
        blockAnim = tw.add<FakeAnimator>(tw.object("Block"));
        explosion = tw.add<platform::ParticleSystem>(tw.object("Explosion"));
        glut = tw.add<platform::ParticleSystem>(tw.object("Glut"));
        funnel = tw.add<game::funnelLife>(funnelObj);
        funnel->funnelMain = funnelMain;
        funnel->glassFunnel = glass;
        funnel->glassFunnelBottom = bottom;
        funnel->barrier = barrier;
        funnel->healthSlider = slider;
        funnel->mText = text;
        funnel->finalBlockAnim = blockAnim;
        funnel->explosion = explosion;
        funnel->glut = glut;

        // The part that takes the bullets, off the lane.
        receptorObj = tw.object("Receptor");
        // Six metres to the side of the lane, where the player never touches it; shoot() aims at
        // this spot and has to change with it.
        receptorObj->transform().setPosition({6, 1, 20});
        tw.add<platform::BoxCollider>(receptorObj)->size = {1, 1, 1};
        tw.add<game::damageReceptor>(receptorObj);
    }

    // Runs the fixture's start() first and activates the three parts after it, so each wakes with
    // all its references set and a live player to find. The glut is started here because the
    // explosion test checks that it stops.
    void begin() {
        start();
        for (GameObject* go : {doorZone, stageObj, funnelObj}) go->setActive(true);
        music->volume = 1;
        glut->play();
    }

    // False also for a name that was never registered and for a sound without a source, so a
    // misspelled name fails an EXPECT_TRUE instead of crashing.
    bool playing(std::string_view sound) {
        game::Sound* s = r.player->getComponent<game::AudioManager>()->find(sound);
        return s && s->source && s->source->isPlaying();
    }

    // A bullet body thrown from the side into the receptor; steps until it has had time
    // to arrive.
    void shoot(std::string_view tag = "bullet") {
        GameObject* b = r.tw.object("Bullet");
        b->setTag(std::string(tag));
        b->transform().setPosition({3.5f, 1, 20});
        r.tw.add<platform::SphereCollider>(b)->radius = 0.1f;
        auto* body = r.tw.add<platform::RigidBody>(b);
        // Without gravity the bullet flies level at y = 1, the height of the receptor's centre.
        body->useGravity = false;
        // A velocity change ignores mass, so the speed is exactly 30 m/s. From x = 3.5 to the
        // receptor's face at x = 5.5, less the 0.1 m radius, is 1.9 m or about 0.06 s, well inside
        // the twelve steps.
        body->addForce({30, 0, 0}, platform::ForceMode::VelocityChange);
        r.steps(12);
        // Removed so that it cannot hit again or block the next one. With the step after it a shot
        // takes 13 steps, which counts in tests that time the door.
        platform::destroy(b);
        r.steps(1);
    }

    void walkIntoDoor() {
        r.key(Key::D, true);
        // Gives up after three seconds without failing; a caller that depends on the door checks
        // triggered itself. The two extra steps let the other parts see the flag.
        for (int i = 0; i < 180 && !doorTrigger->triggered; ++i) r.steps(1);
        r.key(Key::D, false);
        r.steps(2);
    }

    // Hands the press a collision built by hand, so the test needs neither a moving press nor the
    // player standing under it. The collider is the player's capsule, as in a real contact.
    void hitPress() {
        platform::Collision c;
        c.gameObject = r.player;
        c.transform = &r.player->transform();
        c.collider = r.mover;
        press->onCollisionEnter(c);
    }
    // Reads the heart's own flag, which is what the controller switches, whatever the state of
    // heartUI.
    bool heartShown(int i) const { return hearts[i]->activeSelf(); }
};

TEST(FinalStage, TheDoorStartsTheFightAndOnlyThenDoesTheFunnelTakeBullets) {
    FinalRig h;
    h.begin();
    h.shoot();
    EXPECT_FLOAT_EQ(h.funnel->health, 100) << "a bullet before the door did damage";
    EXPECT_FALSE(h.heartUI->activeSelf());

    h.walkIntoDoor();
    ASSERT_TRUE(h.doorTrigger->triggered);
    EXPECT_TRUE(h.doorAnim->getBool(kFall));
    EXPECT_TRUE(h.playing("horn"));
    EXPECT_TRUE(h.playing("synth"));
    EXPECT_TRUE(h.heartUI->activeSelf());
    EXPECT_FALSE(h.stage->canStartProcess);

    // Two bullets take 100 to 98, one point each; the untagged body after them hits the same
    // collider and takes nothing.
    h.shoot();
    h.shoot();
    EXPECT_FLOAT_EQ(h.funnel->health, 98);
    h.shoot("Untagged");
    EXPECT_FLOAT_EQ(h.funnel->health, 98) << "only bullets hurt the funnel";

    // The music fades out in a second; the machinery starts 3 s after the door.
    h.r.secondsOf(2.6f);
    EXPECT_FLOAT_EQ(h.music->volume, 0);
    EXPECT_TRUE(h.stage->canStartProcess);
    // One step for the lasers to notice the running machinery, and one more before the funnel's
    // text and slider are read.
    h.r.steps(1);
    EXPECT_TRUE(h.laserAnim->getBool(kMove));
    h.r.steps(1);
    EXPECT_EQ(h.text->text, "98");
    EXPECT_FLOAT_EQ(h.slider->value(), 98);

    // A death from anything re-arms the door, refills the funnel and brings the music back.
    h.life().dead = true;
    // Half a second after the death the volume has come only to between 0.2 and 0.25, so it climbs
    // back gradually and does not jump to full.
    h.r.steps(30);
    EXPECT_FALSE(h.doorTrigger->triggered);
    EXPECT_FLOAT_EQ(h.funnel->health, 100);
    EXPECT_GE(h.music->volume, 0.2f);
    EXPECT_LT(h.music->volume, 0.25f);
    h.shoot();
    EXPECT_FLOAT_EQ(h.funnel->health, 100) << "bullets after a death count before the door";
}

TEST(FinalStage, StampStartsOnlyOnDrawsOneFiveAndEight) {
    FinalRig h;
    h.begin();
    // decide() takes the draw as an argument, so every value from 0 to 9 can be tried without the
    // random generator.
    for (int draw = 0; draw <= 9; ++draw) {
        SCOPED_TRACE(draw);
        const bool stamps = draw == 1 || draw == 5 || draw == 8;
        // Clears what the previous draw left, as cancelCalls() does at the end of the pass;
        // otherwise the sparks of draw 1 would still show at draw 2.
        h.spark->stop();
        EXPECT_EQ(h.press->decide(draw), stamps);
        EXPECT_EQ(h.press->randomDecision, draw);
        EXPECT_EQ(h.spark->isPlaying(), stamps);
        EXPECT_EQ(h.press->isCallPending("delayStamp"), stamps);
        h.press->cancelCalls();
    }
}

TEST(FinalStage, PressWarnsThenStampsAndOnlyWhileTheMachineryRuns) {
    FinalRig h;
    h.begin();
    // Not before the machinery runs: no draw at all.
    h.press->randomDecision = -1;
    h.stage->randomStamp();
    h.press->stampPlayer();
    EXPECT_EQ(h.press->randomDecision, -1);

    // Set directly, without the door, so that stampPlayer() is past its first condition from here
    // on.
    h.stage->canStartProcess = true;
    // Seeded draws: every stampPlayer draws within 0..9 and starts a stamp exactly on 1, 5, 8.
    int started = 0;
    // Three draws in ten start a stamp, so sixty give about eighteen. The two bounds after the
    // loop only demand that both outcomes occur.
    for (int i = 0; i < 60; ++i) {
        h.press->stampPlayer();
        const int d = h.press->randomDecision;
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 9);
        const bool pending = h.press->isCallPending("delayStamp");
        EXPECT_EQ(pending, d == 1 || d == 5 || d == 8) << d;
        if (pending) ++started;
        h.press->cancelCalls();
        h.spark->stop();
    }
    EXPECT_GT(started, 0);
    EXPECT_LT(started, 60);

    // One started: sparks for a second, then the fade into "stamp" over a fifth of a state.
    while (!h.press->decide(5)) {
    }
    // Checked on either side of one second: at 0.9 s sparks and no fade, at 1.1 s one fade and the
    // sparks stopped.
    h.r.secondsOf(0.9f);
    EXPECT_TRUE(h.spark->isPlaying());
    EXPECT_TRUE(h.pressAnim->fades.empty());
    h.r.secondsOf(0.2f);
    ASSERT_EQ(h.pressAnim->fades.size(), 1u);
    // Each recorded fade is a pair, the hash of the target state and the length of the blend.
    EXPECT_EQ(h.pressAnim->fades[0].first, kStampState);
    EXPECT_FLOAT_EQ(h.pressAnim->fades[0].second, 0.2f);
    EXPECT_FALSE(h.spark->isPlaying());

    // Once the funnel is down the presses stay still.
    h.funnel->isExploded = true;
    h.press->randomDecision = -1;
    h.press->stampPlayer();
    EXPECT_EQ(h.press->randomDecision, -1);
}

TEST(FinalStage, HeartsGoOneByOneThenThePlayerDiesAndTheFightResets) {
    FinalRig h;
    h.begin();
    h.walkIntoDoor();
    // Just past the 3 s between the door and the machinery.
    h.r.secondsOf(3.1f);
    ASSERT_TRUE(h.stage->canStartProcess);

    struct Loss {
        int left;
        bool shown[3];
    };
    // With two left the heart at index 2 is gone, with one left also the one at index 1. The index
    // that fades is the number left, which is why l.left serves for both checks.
    const Loss losses[] = {{2, {true, true, false}}, {1, {true, false, false}}};
    for (const Loss& l : losses) {
        SCOPED_TRACE(l.left);
        h.stage->minusLife();
        EXPECT_EQ(h.stage->lifeLeft, l.left);
        EXPECT_TRUE(h.heartAnims[l.left]->getBool(kFade));
        EXPECT_TRUE(h.playing("lose_life"));
        // Still shown while it fades; hidden half a second after.
        h.r.secondsOf(0.4f);
        EXPECT_TRUE(h.heartShown(l.left));
        h.r.secondsOf(0.15f);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(h.heartShown(i), l.shown[i]) << "heart " << i + 1;
        EXPECT_FALSE(h.life().dead);
    }

    // The last heart does not wait for its fade: one step later the player is dead, all three
    // hearts are hidden and the lasers have stopped.
    h.stage->minusLife();
    EXPECT_TRUE(h.heartAnims[0]->getBool(kFade));
    h.r.steps(1);
    EXPECT_TRUE(h.life().dead);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(h.heartShown(i));
    EXPECT_FALSE(h.laserAnim->getBool(kMove));

    // By now the fight has reset itself, and the fade flags must be cleared too, or a heart shown
    // again would fade at once.
    h.r.secondsOf(1.2f);
    EXPECT_EQ(h.stage->lifeLeft, 3);
    EXPECT_FALSE(h.stage->canStartProcess);
    EXPECT_FALSE(h.doorAnim->getBool(kFall));
    EXPECT_FALSE(h.laserAnim->getBool(kMove));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(h.heartShown(i));
        EXPECT_FALSE(h.heartAnims[i]->getBool(kFade));
    }
    h.r.secondsOf(2.0f);
    EXPECT_FALSE(h.life().dead);
    EXPECT_LT(h.distanceToRespawnPoint(), 0.1f);
    // Door, lasers, presses and hearts all react to the same death, yet only one respawn may be
    // accepted.
    EXPECT_EQ(h.respawnsAccepted(), 1);
    // A reset call still waiting here would fire later, in the middle of the next fight.
    EXPECT_FALSE(h.laser->isCallPending("subRespawn"));
    EXPECT_FALSE(h.doorTrigger->triggered);

    // Walking in again restarts the fight with three hearts.
    h.walkIntoDoor();
    EXPECT_TRUE(h.doorTrigger->triggered);
    EXPECT_TRUE(h.doorAnim->getBool(kFall));
    h.r.secondsOf(3.1f);
    EXPECT_TRUE(h.stage->canStartProcess);
    EXPECT_EQ(h.stage->lifeLeft, 3);
}

TEST(FinalStage, APressCostsOneHeartUntilItIsClearedAndTheLastHeartKills) {
    FinalRig h;
    h.begin();
    h.hitPress();
    // Contact can be reported more than once in a single stamp; isHitted blocks repeats until
    // stopShake() clears it, so two hits leave two hearts, not one.
    h.hitPress();
    EXPECT_EQ(h.stage->lifeLeft, 2) << "a press that hit once hit again";
    EXPECT_TRUE(h.press->isHitted);
    h.press->stopShake();
    EXPECT_FALSE(h.press->isHitted);
    h.hitPress();
    h.press->stopShake();
    EXPECT_EQ(h.stage->lifeLeft, 1);
    EXPECT_FALSE(h.life().dead);
    h.hitPress();
    // No step is run in between: the third hit that counts takes the last heart and kills within
    // the same call, and leaves the lasers' reset pending.
    EXPECT_EQ(h.stage->lifeLeft, 0);
    EXPECT_TRUE(h.life().dead);
    EXPECT_TRUE(h.laser->isCallPending("subRespawn"));

    // The press's own reset refills the funnel and the hearts and clears it.
    h.funnel->health = 40;
    h.press->subRespawn();
    EXPECT_FALSE(h.press->isHitted);
    EXPECT_FLOAT_EQ(h.funnel->health, 100);
    EXPECT_EQ(h.stage->lifeLeft, 3);
    EXPECT_FALSE(h.stage->canStartProcess);
}

TEST(FinalStage, LaserCostsAHeartUnlessThePlayerJumpsInPlaceOrTheFunnelIsDown) {
    struct Case {
        const char* what;
        bool idleJumping;
        bool exploded;
        int lifeLeft;
    };
    const Case cases[] = {
        {"standing", false, false, 2},
        {"in a jump in place", true, false, 3},
        {"after the funnel is down", false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FinalRig h;
        h.begin();
        h.r.steps(1);  // past the funnel's first frame
        h.life().isIdleJumping = c.idleJumping;
        h.funnel->isExploded = c.exploded;
        // The capsule and the hit box enter the beam in the same step: one hit.
        h.laser->onTriggerEnter(*h.r.mover);
        h.laser->onTriggerEnter(*h.r.hitBox);
        EXPECT_EQ(h.stage->lifeLeft, c.lifeLeft);
        EXPECT_EQ(h.playing("laserDie"), c.lifeLeft < 3);
        // The next pass costs another.
        h.r.secondsOf(1.0f);
        h.life().isIdleJumping = c.idleJumping;
        h.laser->onTriggerEnter(*h.r.mover);
        EXPECT_EQ(h.stage->lifeLeft, c.lifeLeft < 3 ? 1 : 3);
    }
}

TEST(FinalStage, FunnelShowsItsHealthAndExplodesOnceForGood) {
    FinalRig h;
    h.begin();
    // Rounded to the nearest whole number with the half going up: 42.5 reads 43, where rounding to
    // even would give 42. At 0.4 the text already reads 0 although the funnel has not exploded.
    const struct {
        float health;
        const char* shown;
    } readouts[] = {{100, "100"}, {57, "57"}, {42.5f, "43"}, {0.4f, "0"}};
    for (const auto& r : readouts) {
        h.funnel->health = r.health;
        h.r.steps(1);
        EXPECT_EQ(h.text->text, r.shown) << r.health;
    }

    const platform::Vec3 glassWas = h.glass->transform().position();
    // Below zero on purpose: the health must be held at 0, so neither the text nor the slider can
    // show a negative value.
    h.funnel->health = -3;
    h.r.steps(1);
    EXPECT_TRUE(h.funnel->isExploded);
    EXPECT_FLOAT_EQ(h.funnel->health, 0);
    EXPECT_EQ(h.text->text, "System Down!...");
    EXPECT_TRUE(h.blockAnim->getBool(kDown));
    EXPECT_FALSE(h.glut->isPlaying());
    EXPECT_TRUE(h.explosion->isPlaying());
    EXPECT_TRUE(h.playing("explosion"));
    // Both glass parts leave the funnel's hierarchy, so the thrown glass moves by itself and no
    // longer follows the funnel.
    EXPECT_EQ(h.glass->transform().parent(), nullptr);
    EXPECT_EQ(h.bottom->transform().parent(), nullptr);
    EXPECT_FALSE(h.glass->getComponent<platform::RigidBody>()->isKinematic);
    EXPECT_FALSE(h.barrier->activeSelf());
    EXPECT_FALSE(h.bottom->activeSelf());
    EXPECT_FALSE(h.funnelMain->activeSelf());
    EXPECT_EQ(h.logCount("Funnel dead sir"), 1);

    h.r.secondsOf(0.6f);
    EXPECT_FALSE(h.explosion->isPlaying());
    // Thrown along +x from where it stood.
    EXPECT_GT(h.glass->transform().position().x, glassWas.x + 1.0f);

    // Further hits and a death change nothing: health stays 0, the text stays.
    h.doorTrigger->triggered = true;
    h.shoot();
    h.life().dead = true;
    h.r.steps(5);
    EXPECT_FLOAT_EQ(h.funnel->health, 0);
    EXPECT_EQ(h.text->text, "System Down!...");
    EXPECT_FLOAT_EQ(h.slider->value(), 0);
    EXPECT_FALSE(h.funnelMain->activeSelf());
    // The log line is still there once, so the explosion did not run again on the later frames
    // with health at 0.
    EXPECT_EQ(h.logCount("Funnel dead sir"), 1);
    EXPECT_FALSE(h.laserAnim->enabled()) << "the lasers stop where they are";
}

TEST(FinalStage, ArenaHoldsTheRoomCameraOnceThePlayerIsIn) {
    FinalRig h;
    // At the same z as the door zone, so the one walk enters both. It is added before begin() and
    // is active from the start, unlike the door zone.
    auto* arena = h.r.tw.add<game::BossFightTrigger>(h.zone("Arena", 2.0f));
    h.begin();
    EXPECT_FALSE(arena->playerIn);
    h.walkIntoDoor();
    EXPECT_TRUE(arena->playerIn);
}

TEST(MachinePose, CurveIsLinearBetweenKeysAndHeldOutside) {
    // Only the rig's world is used, to hold the component; begin() is not called, since amountAt()
    // works from its two lists alone.
    FinalRig h;
    GameObject* piece = h.r.tw.object("Piece");
    auto* pose = h.r.tw.add<game::statePose>(piece);
    // times[i] belongs to amounts[i], with the times rising. At 0.6, halfway between 0.4 and 0.8,
    // the amount is halfway between 1 and 0.5, so 0.75; before 0.2 it stays 0 and after 0.8 it
    // stays 0.5.
    pose->times = {0.2f, 0.4f, 0.8f};
    pose->amounts = {0, 1, 0.5f};
    const struct {
        float t, amount;
    } cases[] = {{0, 0},        {0.2f, 0},    {0.3f, 0.5f}, {0.4f, 1},
                 {0.6f, 0.75f}, {0.8f, 0.5f}, {1, 0.5f}};
    for (const auto& c : cases) EXPECT_NEAR(pose->amountAt(c.t), c.amount, 1e-5f) << c.t;
}

}  // namespace
