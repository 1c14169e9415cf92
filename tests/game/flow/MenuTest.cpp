// The main menu and the scene loaders: which scene each action loads and when, what a new
// game does to the store, the Continue button, the music fade, the panels, the skip keys and
// the ending trigger.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/flow/EndingTrigger.h"
#include "game/flow/MainmenuControl.h"
#include "game/flow/backTomain.h"
#include "game/flow/level_loader.h"
#include "game/flow/mainmenuSc.h"
#include "game/flow/menuLinks.h"
#include "game/flow/sceneSwitch.h"
#include "game/flow/skipSc.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "runtime/core/Assets.h"
#include "runtime/core/World.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Prefs;

// Every menu piece on one object, a fade animator, the buttons and panels they drive, and
// the menu music.
const char* kMenu = R"({"version": 1, "name": "Menu", "objects": [
  {"id": "fade", "name": "Fade", "components": [
     {"type": "Animator", "fields": {"controller": "animators/fade.json"}}]},
  {"id": "continue", "name": "Continue"},
  {"id": "about", "name": "About", "active": false},
  {"id": "help", "name": "Help", "active": false},
  {"id": "loading", "name": "Loading", "active": false},
  {"id": "music", "name": "Music", "components": [
     {"type": "AudioSource", "fields": {"volume": 0.8, "playOnAwake": false}}]},
  {"id": "menu", "name": "Menu", "components": [
     {"type": "mainmenuSc", "fields": {"anim": {"ref": "fade", "component": "Animator"},
        "startPos": [0, -0.1, 1.5], "continueBtn": {"ref": "continue"},
        "aboutPanel": {"ref": "about"}, "background": {"ref": "music", "component": "AudioSource"}}},
     {"type": "MainmenuControl", "fields": {"tuto": {"ref": "help"}}},
     {"type": "level_loader", "fields": {"loadUI": {"ref": "loading"}}},
     {"type": "skipSc", "fields": {"anim": {"ref": "fade", "component": "Animator"}}},
     {"type": "sceneSwitch"},
     {"type": "backTomain"}]}
]})";

struct Menu : ::testing::Test {
    testing_support::TestWorld w;

    Menu() {
        Prefs::deleteAll();
        runtime::inputDevices().reset();
        // Scenes are loaded by their index in this list, so it must be in place before any action
        // runs. EXPECT is used because a fatal assertion cannot return from a constructor.
        EXPECT_EQ(w.world().scenes().loadBuildList(runtime::Assets::resolve("scenes/build.json")),
                  "");
    }
    ~Menu() override {
        Prefs::deleteAll();
        runtime::inputDevices().reset();
        // A test may have pointed this at a local fake, which is gone by now.
        game::menuLinks::gameManager = nullptr;
    }
    // The menu pieces as the scene with that build index.
    void load(int asIndex = 0) {
        // Posing as a given build index matters to actions that load the scene after the current
        // one: the same skip() leads to 2 from index 1 and to 1 from index 0.
        ASSERT_EQ(w.world().scenes().loadTextNow(kMenu, "menu.json", asIndex), "");
        w.frame();
    }
    platform::GameObject* menu() { return w.byId("menu"); }
    // The component belongs to the loaded scene, so fetch it again after each load instead of
    // keeping the pointer.
    template <class T>
    T* get() {
        return menu()->getComponent<T>();
    }
    int active() { return w.world().scenes().activeIndex(); }
    int loads() { return w.world().scenes().loadCount(); }
    bool fading() { return w.byId("fade")->getComponent<platform::Animator>()->getBool("fade"); }
};

struct MenuAction {
    const char* name;
    int sceneIndex;  // the build index the menu pieces stand in
    std::function<void(Menu&)> act;
    // 59 means the load comes in the 60th frame, after 1 s; 119 means the 120th, after 2 s; 0
    // means the very next frame.
    int framesBefore;  // frames after the action in which the scene stays
    int loads;         // the build index that loads after them
    // The expected state of the fade flag straight after the action, before any frame has run.
    bool fades;
};

// At 60 frames a second: a 1 s delayed call is due in the 60th frame after the action, and
// the load happens at the end of that frame.
const MenuAction kActions[] = {
    {"new game", 0, [](Menu& m) { m.get<game::mainmenuSc>()->startNewGame(); }, 59, 1, true},
    {"continue", 0, [](Menu& m) { m.get<game::mainmenuSc>()->toRunaway(); }, 59, 2, true},
    {"play (no fade)", 0, [](Menu& m) { m.get<game::MainmenuControl>()->PlayGame(); }, 119, 1,
     false},
    {"end of the opening", 1, [](Menu& m) { m.get<game::sceneSwitch>()->toRunaway(); }, 0, 2,
     false},
    {"loading screen", 1, [](Menu& m) { m.get<game::level_loader>()->load_level(2); }, 0, 2, false},
    {"skip the opening", 1, [](Menu& m) { m.get<game::skipSc>()->skip(); }, 59, 2, true},
    {"skip from the menu goes one on", 0, [](Menu& m) { m.get<game::skipSc>()->skip(); }, 59, 1,
     true},
    {"back to the menu without a game manager", 2,
     [](Menu& m) { m.get<game::backTomain>()->tomenu(); }, 0, 0, false},
};

TEST_F(Menu, EachActionLoadsItsSceneWhenItsDelayIsUp) {
    for (const MenuAction& a : kActions) {
        SCOPED_TRACE(a.name);
        load(a.sceneIndex);
        // Taken after load(), which puts a scene in place itself, so only loads caused by the
        // action are counted.
        const int before = loads();
        a.act(*this);
        EXPECT_EQ(fading(), a.fades);
        for (int i = 0; i < a.framesBefore; ++i) {
            w.frame();
            // Fatal, since after an early load the rest of the countdown would run in another
            // scene and say nothing useful.
            ASSERT_EQ(loads(), before) << "loaded early, " << i + 1 << " frames after";
        }
        w.frame();
        EXPECT_EQ(loads(), before + 1);
        EXPECT_EQ(active(), a.loads);
    }
}

TEST_F(Menu, LoadingScreenIsUpForAFrameBeforeTheSceneGoes) {
    load(1);
    get<game::level_loader>()->load_level(2);
    // No frame runs after load_level(), so this looks at the old scene while it still stands; the
    // load itself comes in the next frame, as the table above has it.
    EXPECT_TRUE(w.byId("loading")->activeSelf());
    EXPECT_EQ(game::level_loader::inst.get(), get<game::level_loader>());
}

// Records the request without loading anything, so any load seen in the test would have come from
// backTomain itself.
struct FakeGameManager : game::MainMenuLink {
    int calls = 0;
    void toMainMenu() override { ++calls; }
};

TEST_F(Menu, BackToMainGoesThroughTheGameManagerWhenThereIsOne) {
    load(2);
    FakeGameManager manager;
    game::menuLinks::gameManager = &manager;
    const int before = loads();
    get<game::backTomain>()->tomenu();
    // Without a manager the menu loads in the first frame, so three frames are enough to show that
    // no direct load was made.
    w.frames(3);
    EXPECT_EQ(manager.calls, 1);
    EXPECT_EQ(loads(), before);  // the manager's own fade decides when
}

TEST_F(Menu, ContinueButtonShowsOnlyWhenTheStoreSaysOne) {
    struct Case {
        const char* name;
        // Tells a key that was never stored from a stored 0; both must read as 0 and hide the
        // button.
        bool seed;
        int value;
        bool shown;
    };
    for (const Case& c : {Case{"missing", false, 0, false}, Case{"zero", true, 0, false},
                          Case{"one", true, 1, true}, Case{"two", true, 2, false}}) {
        SCOPED_TRACE(c.name);
        Prefs::deleteAll();
        // Must come before load(), because the menu reads the key while it starts up.
        if (c.seed) Prefs::setInt("continue", c.value);
        load();
        // Only exactly 1 shows the button: a stored 2 is read into contInt as 2 and still leaves
        // it hidden.
        EXPECT_EQ(w.byId("continue")->activeSelf(), c.shown);
        EXPECT_EQ(get<game::mainmenuSc>()->contInt, c.value);
    }
}

TEST_F(Menu, NewGameReplacesTheSavedPositionAndKeepsTheRest) {
    Prefs::setFloat("playerX", 3);
    Prefs::setFloat("playerY", 4);
    Prefs::setFloat("playerZ", 55);
    Prefs::setInt("alreadyPlayed", 1);
    Prefs::setInt("checkpointIndex", 4);
    Prefs::setFloat("mainVol", 12);
    Prefs::setString("SelectedLanguage", "Myanmar");
    load();
    get<game::mainmenuSc>()->startNewGame();
    // The fallback of -1 matches none of the expected coordinates, so a missing key cannot pass
    // for a stored 0. The three values are the startPos given in kMenu.
    EXPECT_EQ(Prefs::getFloat("playerX", -1), 0.0f);
    EXPECT_EQ(Prefs::getFloat("playerY", -1), -0.1f);
    EXPECT_EQ(Prefs::getFloat("playerZ", -1), 1.5f);
    EXPECT_EQ(Prefs::getInt("continue"), 1);
    // This key is removed rather than overwritten, while the checkpoint index, volume and language
    // set above stay as they were.
    EXPECT_FALSE(Prefs::hasKey("alreadyPlayed"));
    EXPECT_EQ(Prefs::getInt("checkpointIndex"), 4);
    EXPECT_EQ(Prefs::getFloat("mainVol"), 12.0f);
    EXPECT_EQ(Prefs::getString("SelectedLanguage"), "Myanmar");
    EXPECT_TRUE(get<game::mainmenuSc>()->switchScene);
}

TEST_F(Menu, MusicIsSilentTwoFramesAfterAChoiceAndNeverBelowZero) {
    load();
    auto* music = w.byId("music")->getComponent<platform::AudioSource>();
    w.frames(3);
    EXPECT_FLOAT_EQ(music->volume, 0.8f);  // nothing chosen, nothing fades
    get<game::mainmenuSc>()->toRunaway();
    w.frame();
    // Each frame takes off 0.5: 0.8 falls to 0.3, and the next step would give -0.2 but stops at
    // 0. The seven frames run here end well before the scene load in the 60th, so music still
    // points at a live component.
    EXPECT_NEAR(music->volume, 0.3f, 1e-6);
    w.frame();
    EXPECT_EQ(music->volume, 0.0f);
    w.frames(5);
    EXPECT_EQ(music->volume, 0.0f);
}

TEST_F(Menu, MenuUnlocksTheCursorTheGameSceneLocked) {
    // The lock is global and outlives a scene, so it is set before the load to stand for what the
    // game scene leaves behind.
    platform::Application::setCursorLocked(true);
    load();
    EXPECT_FALSE(platform::Application::cursorLocked());
}

TEST_F(Menu, PanelsOpenAndCloseOnEachPress) {
    load();
    auto* menuSc = get<game::mainmenuSc>();
    auto* control = get<game::MainmenuControl>();
    // The third press shows that a panel opens again after it was closed; each flag must follow
    // its own panel at every press.
    for (bool open : {true, false, true}) {
        menuSc->aboutControl();
        control->tutoOpen();
        EXPECT_EQ(w.byId("about")->activeSelf(), open);
        EXPECT_EQ(menuSc->aboutOpened, open);
        EXPECT_EQ(w.byId("help")->activeSelf(), open);
        EXPECT_EQ(control->isOpened, open);
    }
}

TEST_F(Menu, QuitFromTheMenuEndsTheRun) {
    load();
    // Checked first, so the request seen afterwards can only come from exitGame().
    EXPECT_FALSE(w.world().quitRequested());
    get<game::mainmenuSc>()->exitGame();
    EXPECT_TRUE(w.world().quitRequested());
}

TEST_F(Menu, QuitFromThePlainMenuEndsTheRun) {
    load();
    get<game::MainmenuControl>()->GameQuit();
    EXPECT_TRUE(w.world().quitRequested());
}

TEST_F(Menu, HoldingReturnLoadsTheNextSceneOnceAboutASecondAfterTheKeyWentDown) {
    // Both keys must behave alike. Each round reloads the pieces as index 1, so the next scene is
    // 2 both times.
    for (platform::Key key : {platform::Key::Return, platform::Key::Space}) {
        SCOPED_TRACE(std::string(platform::keyName(key)));
        load(1);
        const int before = loads();
        runtime::inputDevices().queueKey(key, true);
        int loadedAt = -1;
        // Allows twice the expected wait and stops at the first load, so loadedAt holds the frame
        // in which it came, or -1 if none did.
        for (int i = 1; i <= 120 && loadedAt < 0; ++i) {
            w.frame();
            if (loads() != before) loadedAt = i;
        }
        runtime::inputDevices().queueKey(key, false);
        // 90 frames are longer than the one-second delay, so a leftover call would have fired by
        // now and raised the count checked below.
        w.frames(90);             // the calls scheduled while held went with the old scene
        EXPECT_EQ(loadedAt, 61);  // held from the first frame, due a second later
        EXPECT_EQ(loads(), before + 1);
        EXPECT_EQ(active(), 2);
    }
}

}  // namespace
