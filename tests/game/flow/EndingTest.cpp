// The ending: the player walks into the end volume on foot or aboard the raft.
#include <gtest/gtest.h>

#include "game/audio/AudioManager.h"
#include "game/flow/menuLinks.h"
#include "game/player/Life.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

// The set entry gives the player's AudioManager a single looping sound named synth, the name that
// synth() looks up below.
const char* kEnding = R"({"version": 1, "name": "Ending",
 "layers": ["Default", "TransparentFX", "Ignore Raycast", "Ground", "Water", "UI", "Player", "Ragdoll"],
 "objects": [
  {"id": "cameraRig", "name": "CameraRig"},
  {"id": "mainCamera", "name": "Main Camera", "tag": "MainCamera",
   "transform": {"position": [9, 2.5, 0], "rotation": [5, -90, 0]},
   "components": [{"type": "Camera", "fields": {"cullingMask": 1}}]},
  {"id": "ground", "name": "Ground", "layer": "Ground", "transform": {"position": [0, -0.5, 5]},
   "components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 20]}}]},
  {"id": "rock", "name": "Rock", "transform": {"position": [0, 1, 8]},
   "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
                  {"type": "RigidBody", "fields": {"isKinematic": true}}]},
  {"import": "templates/ending.json", "transform": {"position": [0, 0, 6]}},
  {"import": "templates/player.json", "transform": {"position": [0, -0.1, 0]},
   "set": {"AudioManager.sounds": [{"name": "synth", "clip": "sounds/synth.json", "loop": true}]}}
 ]})";

// Game code asks for the raft through menuLinks::raft, so a case puts the player aboard by setting
// this flag, with no real raft in the scene.
struct Raft : game::RaftLink {
    bool aboard = false;
    bool playerIsInRaft() const override { return aboard; }
};

struct Ending : ::testing::Test {
    testing_support::TestWorld w;
    Raft raft;

    Ending() {
        // Prefs, input devices and the raft link are global and outlive a test, so they are put in
        // a known state before any scene loads.
        platform::Prefs::deleteAll();
        runtime::inputDevices().reset();
        game::menuLinks::raft = &raft;
    }
    ~Ending() override {
        // Members are destroyed after this body, raft before w, so the link must be null by then
        // or the world would be torn down with a pointer to a dead raft.
        game::menuLinks::raft = nullptr;
        platform::Prefs::deleteAll();
    }

    bool param(const char* id, const char* name) {
        return w.byId(id)->getComponent<platform::Animator>()->getBool(name);
    }
    bool playing(const char* id) {
        return w.byId(id)->getComponent<platform::AudioSource>()->isPlaying();
    }
    platform::AudioSource* synth() {
        return w.byId("player")->getComponent<game::AudioManager>()->find("synth")->source.get();
    }
};

TEST_F(Ending, OnlyThePlayerAboardTheRaftStartsTheEnd) {
    struct Case {
        const char* name;
        bool aboard;
        const char* enters;  // the object moved into the volume
        bool ends;
    };
    for (const Case& c :
         {Case{"on foot", false, "player", false}, Case{"aboard", true, "player", true},
          Case{"something else aboard", true, "rock", false}}) {
        SCOPED_TRACE(c.name);
        // Reloading undoes an ending played by the case before; raft belongs to the fixture and
        // survives the load, so aboard is set each time.
        ASSERT_EQ(w.load(kEnding), "");
        raft.aboard = c.aboard;
        w.frames(5);
        // Started by hand, so that the check that the ending stops it has a playing sound to work
        // on.
        synth()->play();
        ASSERT_TRUE(playing("endLevelMusic"));
        // The first letter picks the height: the rock goes in at 1.5, the player at the -0.1 it
        // started from.
        w.byId(c.enters)->transform().setPosition({0, c.enters[0] == 'r' ? 1.5f : -0.1f, 6});
        w.frames(5);

        EXPECT_EQ(param("endRaft", "moveRaft"), c.ends);
        EXPECT_EQ(param("endScreen", "EndFadeIn"), c.ends);
        EXPECT_EQ(playing("endLevelMusic"), !c.ends);
        EXPECT_EQ(playing("endFinalSound"), c.ends);
        EXPECT_EQ(synth()->isPlaying(), !c.ends);
        EXPECT_EQ(game::Life::inst->playerInput->enabled(), !c.ends);
        // The end screen fades in over 2 s, then its words and buttons show.
        w.seconds(2.5f);
        // The wait is the same when nothing should end, so a panel that came up late would be
        // caught too.
        EXPECT_EQ(w.byId("endPanel")->activeSelf(), c.ends);
    }
}

}  // namespace
