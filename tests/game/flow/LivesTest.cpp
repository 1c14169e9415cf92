// Lives and the in-game screens on the lane with the game's own HUD template: lives lost and
// their icons, the game-over flow with and without its advertisement, the chapter restart one
// checkpoint back with full lives, the death overlay, and the pause screen with its silence.
#include <algorithm>
#include <functional>

#include "FlowFixture.h"
#include "game/flow/GameManager.h"
#include "game/flow/LifeManager.h"
#include "game/settings/mainVolumeControl.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace {

using namespace flowtest;
using game::GameManager;
using game::Life;
using game::LifeManager;
using platform::Key;

// The HUD as the game scene imports it, and the volume control that drives its sliders.
const std::string kHud = R"(,
  {"import": "templates/hud.json"},
  {"id": "volumes", "name": "VolumeControl", "components": [{"type": "mainVolumeControl", "fields": {
     "main_mixer": "sounds/mixers/main.json", "sfx_mixer": "sounds/mixers/sfx.json",
     "volumeSlider": {"ref": "mainVolume", "component": "Slider"},
     "sfxSlider": {"ref": "sfxVolume", "component": "Slider"}}}]})";

// Keeps the completion callback instead of running it, which leaves the game-over flow open until
// the test calls pending() to close the advertisement.
struct FakeAd : game::GameOverAdLink {
    std::function<void()> pending;
    int shown = 0;
    void ShowGameOverAd(std::function<void()> onComplete) override {
        ++shown;
        pending = std::move(onComplete);
    }
};
// Counts the calls and changes nothing else, so lives or icons that are refilled after a restart
// were refilled by the caller.
struct FakeChapters : game::ChapterLink {
    int restarts = 0;
    void RestartChapter() override { ++restarts; }
};

struct Lives : Flow {
    void SetUp() override {
        load("{}", kHud);
        // The first frame belongs to the setup: the test of the first frame reads the store
        // without running another one.
        w.frame();
    }
    // The time scale is global and the Flow destructor leaves it alone. TearDown also runs after a
    // fatal assertion, so a test that stops while paused does not freeze the next one.
    void TearDown() override { platform::Time::setTimeScale(1); }
    LifeManager* lives() { return LifeManager::inst; }
    // Hides Flow::manager(), which returns the checkpoint manager; in this fixture that one is
    // reached through manager_().
    GameManager* manager() { return GameManager::inst; }
    int iconsShown() {
        int n = 0;
        for (const char* id : {"life1", "life2", "life3"}) n += w.byId(id)->activeSelf();
        return n;
    }
    // Reads the animator's target, not what is on screen: the flag flips at once while the image's
    // alpha follows over several frames.
    bool overlayFade() {
        return w.byId("deathOverlay")->getComponent<platform::Animator>()->getBool("fade");
    }
    // A hazard's death: the flag, then its delayed report a second later.
    void die(Vec3 at) {
        place(at);
        Life::inst->dead = true;
        w.seconds(1.0f);
        // This report is what costs the life, so a test that uses die() must not call LoseLife()
        // as well for the same death.
        respawn()->respawn();
    }
    float mixerDb(const char* file) {
        auto* vc = w.byId("volumes")->getComponent<game::mainVolumeControl>();
        const platform::AudioMixer* m =
            std::string(file) == "main" ? vc->main_mixer.ptr : vc->sfx_mixer.ptr;
        // Starts far from any real level, so a parameter that could not be read does not pass for
        // a volume.
        float db = 1000;
        m->getFloat("volume", db);
        return db;
    }
    // Checkpoints 1 and 2 passed on the lane, so the restart has a place one back.
    void passCheckpoints() {
        // The restart goes to index 2 - 1 = 1, at z 4. The ordinary respawn point is at z 8, so
        // the player's position alone tells which of the two happened.
        manager_()->RegisterCheckpoint(1, {0, -0.1f, 4});
        manager_()->RegisterCheckpoint(2, {0, -0.1f, 12});
        slot()->currentCheckpointIndex = 2;
    }
    game::CheckpointManager* manager_() { return game::CheckpointManager::inst.get(); }
};

TEST_F(Lives, ThreeDeathsSpendTheLivesThenTheChapterRestartsOneCheckpointBackWithFullLives) {
    passCheckpoints();
    EXPECT_EQ(lives()->currentLives, 3);
    EXPECT_EQ(iconsShown(), 3);
    struct Step {
        int livesAfter, icons;
        bool gameOver;
        float zAfter;  // where the player stands after the report
    };
    // Starting from 3 lives, the first two deaths leave 2 and 1 and return the player to z 8. The
    // third reaches 0, and the restart has already refilled the lives to 3 and moved the player to
    // z 4 by the time they are read.
    const Step steps[] = {{2, 2, false, 8.0f}, {1, 1, false, 8.0f}, {3, 3, true, 4.0f}};
    int death = 0;
    for (const Step& s : steps) {
        ++death;
        // z 14 is neither of the two places the player can return to, so the position check cannot
        // pass without a move.
        die({0, -0.1f, 14});
        EXPECT_EQ(lives()->currentLives, s.livesAfter) << "death " << death;
        EXPECT_EQ(iconsShown(), s.icons) << "death " << death;
        EXPECT_NEAR(playerAt().z, s.zAfter, 1e-3f) << "death " << death;
        EXPECT_FALSE(Life::inst->dead) << "death " << death;
        // Holds after the third death too: with no advertisement to wait for, the flow starts and
        // finishes inside the respawn call.
        EXPECT_FALSE(lives()->isGameOverInProgress());
        w.seconds(3.6f);
    }
    EXPECT_EQ(logCount("INFO LifeManager: Lost a life. Lives remaining: 2"), 1);
    EXPECT_EQ(logCount("INFO LifeManager: Lost a life. Lives remaining: 1"), 1);
    // The count does reach 0 before the refill; only the log shows it, since currentLives already
    // reads 3 after the call.
    EXPECT_EQ(logCount("INFO LifeManager: Lost a life. Lives remaining: 0"), 1);
    // The flow's lines, in order, from the game over to the restart at checkpoint 1.
    const std::vector<std::string> flow = {
        "INFO LifeManager: All lives lost - Game Over",
        "INFO [LifeManager] OnGameOver triggered. AdsManager.inst=NULL",
        "INFO [LifeManager] AdsManager not found — skipping ad, restarting chapter.",
        "INFO [LifeManager] RestartChapterAfterGameOver — delegating to Respawn.RestartChapter "
        "(checkpoint-1).",
        "INFO All lives lost - respawning at checkpoint-1",
        "INFO Current checkpoint: 2",
        "INFO Respawning at checkpoint: 1",
        "INFO LifeManager: Lives reset to 3",
        "INFO [LifeManager] Game-over flow complete. Lives: 3"};
    const std::vector<std::string> log = game_log::messages(w);
    auto at = log.begin();
    for (const std::string& line : flow) {
        // Each search starts at the previous match, so other lines may come between but the order
        // must hold. After a miss, at stays at the end and every later line fails as well, so the
        // first message is the one to read.
        at = std::find(at, log.end(), line);
        EXPECT_NE(at, log.end()) << "missing or out of order: " << line;
    }
    EXPECT_FALSE(respawn()->isRespawning);
}

TEST_F(Lives, TheFlowWaitsForTheAdvertisementAndRefusesDeathsMeanwhile) {
    FakeAd ad;
    game::deathLinks::ads = &ad;
    passCheckpoints();
    // One life left makes a single death enough to start the game over.
    lives()->currentLives = 1;
    die({0, -0.1f, 14});
    // Fatal, because pending is filled only when the advertisement is shown, and calling an empty
    // std::function throws.
    ASSERT_EQ(ad.shown, 1);
    EXPECT_TRUE(lives()->isGameOverInProgress());
    EXPECT_TRUE(Life::inst->dead) << "stays dead while the ad shows";
    EXPECT_EQ(logCount("INFO [LifeManager] OnGameOver triggered. AdsManager.inst=exists"), 1);
    EXPECT_EQ(logCount("INFO [LifeManager] Calling ShowGameOverAd..."), 1);

    // Meanwhile: a second game over, a life taken and a respawn are all refused.
    lives()->OnGameOver();
    EXPECT_EQ(logCount("INFO [LifeManager] OnGameOver blocked — already in progress."), 1);
    EXPECT_EQ(ad.shown, 1) << "no second ad";
    // A blocked call still answers true, and currentLives stays at 0. With no lives and no flow
    // running the answer is false, as LivesStayBetweenNoneAndTheMaximum checks.
    EXPECT_TRUE(lives()->LoseLife());
    EXPECT_EQ(logCount("INFO [LifeManager] LoseLife blocked — game-over flow in progress."), 1);
    // Cleared by hand so that the refusal comes from the game-over check and not from a respawn
    // still under way.
    respawn()->isRespawning = false;
    respawn()->respawn();
    EXPECT_EQ(logCount("INFO Game-over in progress — respawn blocked"), 1);
    EXPECT_EQ(lives()->currentLives, 0);

    // No frame runs between the callback and the checks, so the refill, the move and the end of
    // the flow must all happen inside it.
    ad.pending();
    EXPECT_EQ(logCount("INFO [LifeManager] Ad completed callback fired — restarting chapter."), 1);
    EXPECT_FALSE(lives()->isGameOverInProgress());
    EXPECT_EQ(lives()->currentLives, 3);
    EXPECT_NEAR(playerAt().z, 4.0f, 1e-3f);
    EXPECT_FALSE(Life::inst->dead);
    game::deathLinks::ads = nullptr;
}

TEST_F(Lives, AnAdClosingAfterTheSceneWentRestartsNothing) {
    FakeAd ad;
    game::deathLinks::ads = &ad;
    lives()->currentLives = 1;
    die({0, -0.1f, 14});
    platform::destroy(w.byId("hud"));
    // Lets the destruction finish before the advertisement closes; the callback still held in
    // pending then outlives the manager that handed it over.
    w.frame();
    ad.pending();  // must not reach the destroyed manager
    EXPECT_EQ(logCount("INFO [LifeManager] Ad completed callback fired — restarting chapter."), 0);
    EXPECT_EQ(game::deathLinks::lives, nullptr);
    // The Flow destructor does not clear this link, and ad is a local, so the pointer has to go
    // before the test returns.
    game::deathLinks::ads = nullptr;
}

TEST_F(Lives, WithoutARespawnTheChapterManagerRestartsWithFullLives) {
    FakeChapters chapters;
    game::deathLinks::chapters = &chapters;
    platform::destroy(w.byId("respawn"));
    // Lives are set and OnGameOver() is called directly because die() reports through the Respawn
    // that has just been destroyed.
    lives()->currentLives = 0;
    lives()->OnGameOver();
    EXPECT_EQ(logCount("INFO [LifeManager] No Respawn found — falling back to "
                       "ChapterManager.RestartChapter."),
              1);
    EXPECT_EQ(chapters.restarts, 1);
    EXPECT_EQ(lives()->currentLives, 3);
    EXPECT_EQ(iconsShown(), 3);
    EXPECT_FALSE(lives()->isGameOverInProgress());
}

TEST_F(Lives, LivesStayBetweenNoneAndTheMaximum) {
    lives()->currentLives = 0;
    // Comparing the whole log's size catches a line of any wording, which a count of one known
    // line would not.
    const std::size_t before = game_log::messages(w).size();
    EXPECT_FALSE(lives()->LoseLife());
    EXPECT_EQ(lives()->currentLives, 0);
    EXPECT_EQ(game_log::messages(w).size(), before) << "no line for a life that is not there";
    lives()->AddLife();
    EXPECT_EQ(lives()->currentLives, 1);
    // No frame has run since AddLife(), so the icons must be updated within the call itself.
    EXPECT_EQ(iconsShown(), 1);
    EXPECT_EQ(logCount("INFO LifeManager: Gained a life. Lives: 1"), 1);
    lives()->ResetLives();
    lives()->AddLife();
    EXPECT_EQ(lives()->currentLives, 3) << "no life past the maximum";
}

TEST_F(Lives, TheDeathOverlayStaysInWhileDeadAndFadesOutAfterTheRespawn) {
    auto alpha = [&] { return w.byId("deathOverlay")->getComponent<platform::Image>()->colour.a; };
    Life::inst->dead = true;
    // 18 frames at 60 a second are 0.3 s, half of the 0.6 s fade, so alpha should be near 0.85 / 2
    // = 0.425. The tolerance is a little over one frame's step of about 0.024.
    w.frames(18);
    EXPECT_TRUE(overlayFade());
    EXPECT_NEAR(alpha(), 0.425f, 0.03f) << "half way in after 0.3 s";
    w.frames(22);
    EXPECT_NEAR(alpha(), 0.85f, 1e-4f) << "all in after 0.6 s, and no further";
    // Switching the overlay off does not last while the player is dead: the next frame sees the
    // flag and sets the fade again.
    manager()->offDeathUi();
    w.frame();
    EXPECT_TRUE(overlayFade()) << "still dead: faded in again";
    respawn()->respawn();
    // 0.7 s and then 0.9 s lie on either side of the 0.8 s delay, so both an early and a late
    // fade-out fail.
    w.seconds(0.7f);
    EXPECT_TRUE(overlayFade()) << "out only 0.8 s after the respawn";
    w.seconds(0.2f);
    EXPECT_FALSE(overlayFade());
    w.seconds(0.7f);
    EXPECT_EQ(alpha(), 0.0f);
}

// Opening and closing the pause screen by each way the player has.
struct PauseCase {
    const char* name;
    // The cases are built before any test object exists, so each function is handed the running
    // fixture instead of capturing one.
    std::function<void(Lives&)> open, close;
};
// key() runs one frame with the key down and one with it up, so two presses in a row count as two
// separate ones.
void press(Lives& t, Key k) {
    t.key(k);
}
void click(Lives& t, const char* id) {
    ASSERT_TRUE(t.w.byId(id)->getComponent<platform::Button>()->click()) << id;
    t.w.frame();
}
// Lives stays a plain fixture for the TEST_F cases; the parameter is added only here.
class Pause : public Lives, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(Pause, StopsTimeAndSoundAndResumesWithTheVolumesKept) {
    const PauseCase& c = GetParam();
    auto* mainSlider = w.byId("mainVolume")->getComponent<platform::Slider>();
    const float zBefore = playerAt().z;
    c.open(*this);
    EXPECT_TRUE(manager()->pauseUIActive);
    EXPECT_TRUE(w.byId("pauseScreen")->activeInHierarchy());
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    EXPECT_FALSE(platform::Application::cursorLocked());
    // The volume control re-derives its mixers every frame; the pause silence must hold.
    mainSlider->setValue(20);
    w.frames(5);
    // Moving the slider to 20 would bring sound back if the volume control still wrote its mixers
    // during the pause.
    EXPECT_EQ(mixerDb("main"), platform::AudioMixer::kSilentDb);
    EXPECT_EQ(mixerDb("sfx"), platform::AudioMixer::kSilentDb);
    EXPECT_NEAR(playerAt().z, zBefore, 1e-4f);

    c.close(*this);
    EXPECT_FALSE(manager()->pauseUIActive);
    EXPECT_FALSE(w.byId("pauseScreen")->activeSelf());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    EXPECT_TRUE(platform::Application::cursorLocked());
    // The value set during the pause is kept, while the untouched effects slider stores its 45.
    EXPECT_FLOAT_EQ(Prefs::getFloat("mainVol"), 20.0f) << "the slider's value is stored";
    EXPECT_FLOAT_EQ(Prefs::getFloat("sfxVol"), 45.0f);
    w.frame();
    // The level in dB is the slider value less 40, so 20 gives -20. The frame before this lets the
    // volume control write it again.
    EXPECT_FLOAT_EQ(mixerDb("main"), 20.0f - 40.0f) << "the player's volume, not 0 dB";
}

// The lambda turns the case names into test names, which GoogleTest requires to be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    , Pause,
    ::testing::Values(PauseCase{"EscapeTwice", [](Lives& t) { press(t, Key::Escape); },
                                [](Lives& t) { press(t, Key::Escape); }},
                      PauseCase{"PTwice", [](Lives& t) { press(t, Key::P); },
                                [](Lives& t) { press(t, Key::P); }},
                      PauseCase{"ButtonThenResume", [](Lives& t) { click(t, "pauseButton"); },
                                [](Lives& t) { click(t, "resume"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lives, ReplayFromThePauseScreenWithNoLivesRestartsTheChapterUnpaused) {
    FakeChapters chapters;
    game::deathLinks::chapters = &chapters;
    key(Key::Escape);
    // With no lives left, replay() has to take the chapter restart, which the fake can count.
    lives()->currentLives = 0;
    manager()->replay();
    EXPECT_FALSE(manager()->pauseUIActive);
    EXPECT_FALSE(w.byId("pauseScreen")->activeSelf());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    EXPECT_TRUE(w.byId("screenFade")->getComponent<platform::Animator>()->getBool("fade"));
    // The pause is undone and the fade begun as soon as replay() returns; the restart gets 0.4 s
    // to arrive, and must arrive once.
    w.seconds(0.4f);
    EXPECT_EQ(chapters.restarts, 1);
}

TEST_F(Lives, TheFirstFrameMarksThePlayAndRestoresOwnedWeapons) {
    EXPECT_EQ(Prefs::getInt("alreadyPlayed"), 1);
    EXPECT_FALSE(manager()->camUseGun);
    // Stored before the reload because the weapon is restored in the new scene's first frame; the
    // instance is then read afresh, as the old one went with its scene.
    Prefs::setInt("weapon", 1);
    ASSERT_EQ(w.load(scene("{}", kHud)), "");
    w.frame();
    EXPECT_EQ(GameManager::inst->weaponDecision, 1);
    EXPECT_TRUE(GameManager::inst->camUseGun);
}

}  // namespace
