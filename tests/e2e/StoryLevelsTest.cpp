// The story moments and the levels built around them, played headless on the game scene:
// the friend who runs away at the end of the first level, the rain that stops for good at
// the barn, the big eye's sweeping gaze and its carts, the fans' carrier and wind, the raft
// the ending plays on, and the legged walker pacing its yard beside the timing jump.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

GameLines playLevel(const std::string& script, int frames, const std::string& dumpAt,
                    float continueAt, std::vector<std::string> extra = {}) {
    return playGameScene({.script = testing_support::testFile("e2e/levels/" + script),
                          .frames = frames,
                          .dump = {"--dump-at", dumpAt},
                          .continueAt = continueAt,
                          .extra = std::move(extra)});
}

// The scene's movement source: the keyboard, or touch drags and taps.
std::vector<std::string> profile(bool touch) {
    return {"--input-profile", touch ? "touch" : "desktop"};
}

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& fieldsOf(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type)["fields"];
}
// The player, wherever a carrier has put it in the tree.
const json& player(const json& state) {
    for (const json& o : state["objects"])
        if (o["tag"] == "Player" && o["name"] == "Player") return o;
    static const json none = json::object();
    ADD_FAILURE() << "no player in frame " << state["frame"];
    return none;
}
float playerZ(const json& state) {
    return player(state)["position"][2].get<float>();
}
bool playerDead(const json& state) {
    return testing_support::dumpComponent(player(state), "Life")["fields"]["dead"].get<bool>();
}
bool hasObject(const json& state, const std::string& path) {
    for (const json& o : state["objects"])
        if (o["path"] == path) return true;
    return false;
}
bool inputOn(const json& state) {
    return testing_support::dumpComponent(player(state), "PlayerInput")["enabled"].get<bool>();
}
std::string animParams(const json& state, const std::string& path) {
    return testing_support::dumpComponent(obj(state, path), "Animator")["fields"]["parameters"]
        .get<std::string>();
}

// ---------------------------------------------------------------------------------------
// The friend: continued after the hurdle, a running jump over the spikes into the friend's
// trigger. The frames of the dumps are 0.2 s either side of 7 s and 12 s after it.

TEST(Story, TheFriendSitsRunsAtSevenSecondsAndIsGoneAtTwelveOnce) {
    const std::string kFriend = "StoryRunaway/Friend";
    const std::string kLevel = "StoryRunaway/FriendLevel";
    // Entered at frame 69 or so: read the frame from the run itself.
    auto probe = playLevel("friend.json", 120, "60,62,64,66,68,70,72,74,76,78,80", 47.0f);
    ASSERT_EQ(probe.run.status, 0) << probe.run.err;
    int entered = -1;
    for (const json& s : probe.states)
        if (entered < 0 && fieldsOf(s, kLevel, "FriendLevel")["isTriggered"] == true)
            entered = s["frame"].get<int>();
    ASSERT_GT(entered, 0) << "the jump over the spikes lands in the friend's trigger";

    const int at7 = entered + 7 * 60, at12 = entered + 12 * 60;
    auto r = playLevel("friend.json", at12 + 300,
                       std::to_string(entered + 5) + "," + std::to_string(at7 - 12) + "," +
                           std::to_string(at7 + 12) + "," + std::to_string(at12 - 12) + "," +
                           std::to_string(at12 + 12),
                       47.0f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 6u);
    const json& sitting = r.states[0];
    EXPECT_FALSE(inputOn(sitting)) << "the player watches";
    EXPECT_NE(animParams(sitting, kFriend).find("sit=True"), std::string::npos);
    EXPECT_NE(animParams(sitting, kFriend).find("run=False"), std::string::npos);
    EXPECT_NE(animParams(r.states[1], kFriend).find("run=False"), std::string::npos);

    const json& running = r.states[2];
    EXPECT_NE(animParams(running, kFriend).find("run=True"), std::string::npos);
    EXPECT_NEAR(
        testing_support::dumpComponent(obj(running, kFriend), "NavigationAgent")["destination"][0]
            .get<float>(),
        -3.6f, 0.1f);
    EXPECT_FALSE(inputOn(running));

    const json& before = r.states[3];
    EXPECT_TRUE(hasObject(before, kFriend));
    EXPECT_LT(obj(before, kFriend)["position"][0].get<float>(), -3.0f) << "ran off the lane";
    EXPECT_NEAR(playerZ(before), playerZ(r.states[1]), 0.01f) << "held while the friend runs";

    const json& gone = r.states[4];
    EXPECT_FALSE(hasObject(gone, kFriend));
    EXPECT_TRUE(inputOn(gone));
    EXPECT_EQ(fieldsOf(gone, kLevel, "FriendLevel")["isFinished"], true);
    // The key still held, the player walks on into the barn; nothing holds it again.
    const json& end = r.states[5];
    EXPECT_GT(playerZ(end), 56.5f);
    EXPECT_TRUE(inputOn(end));
    EXPECT_FALSE(playerDead(end));
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 1"), 1);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

// ---------------------------------------------------------------------------------------
// The rain: walked under the barn's roof edge it fades out and is stored as stopped; a run
// that starts with it stored stopped has neither the rain nor its sound.

TEST(Story, TheRainStopsForGood) {
    const std::string kRain = "StoryRain/Rain";
    const std::string kSound = "StoryRain/RainSound";
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        bool fallsAtFirst;
    };
    const Case cases[] = {{"first visit", {}, true},
                          {"stopped before", {"--pref", "rainStopped=int:1"}, false}};
    for (const Case& c : cases) {
        auto r = playLevel("rain.json", 420, "60", 52.0f, c.extra);
        ASSERT_EQ(r.run.status, 0) << c.what << r.run.err;
        ASSERT_EQ(r.states.size(), 2u);
        const json& first = r.states[0];
        EXPECT_EQ(testing_support::dumpComponent(obj(first, kSound), "AudioSource")["enabled"],
                  c.fallsAtFirst)
            << c.what;
        const json& end = r.states[1];
        EXPECT_GT(playerZ(end), 61.0f) << c.what;
        EXPECT_EQ(end["prefs"]["rainStopped"]["value"], 1) << c.what;
        const json& ps = testing_support::dumpComponent(obj(end, kRain), "ParticleSystem");
        EXPECT_EQ(ps["playing"], false) << c.what;
        EXPECT_EQ(ps["particles"], 0) << c.what << ": the last drops have fallen";
        EXPECT_EQ(fieldsOf(end, kSound, "AudioSource")["volume"], 0.0f) << c.what;
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << c.what << r.run.err;
    }
}

// ---------------------------------------------------------------------------------------
// The big eye (chapter 1, level 6): its gaze sweeps the lane; the carts' shadows hide the
// player from it. Walked straight through, the gaze comes back over the player in the open;
// waiting behind the first cart for it to pass, then walking on, gets through (by keyboard,
// by touch and by the mouse as a finger).

TEST(StoryLevels, TheBigEyeIsPlayedFromItsTriggerToTheNextAndShootsTheUncovered) {
    struct Case {
        const char* script;
        bool touch;
        bool shot;
    };
    for (const Case& c :
         {Case{"big_eye.json", false, false}, Case{"big_eye_touch.json", true, false},
          // The mouse standing in for the finger: the button held and moved to walk.
          Case{"big_eye_mouse.json", true, false}, Case{"big_eye_seen.json", false, true}}) {
        auto r = playLevel(c.script, 760, "250,300,340", 135.5f, profile(c.touch));
        ASSERT_EQ(r.run.status, 0) << c.script << r.run.err;
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 5"), 1);
        EXPECT_EQ(logCount(r.run, "respawn called") > 0, c.shot) << c.script;
        if (!c.shot) {
            EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 0"), 1);
            // Behind the first cart while the gaze sweeps over it on its way back.
            const json& hiding = r.states[1];
            EXPECT_NEAR(playerZ(hiding), 143.5f, 0.7f);
            EXPECT_EQ(fieldsOf(hiding, "BigEye/L1-6 Gaze", "Botlife")["player_is_covered"], true);
            EXPECT_GT(playerZ(r.states.back()), 156.5f);
            EXPECT_FALSE(playerDead(r.states.back()));
        }
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << c.script << r.run.err;
    }
}

// ---------------------------------------------------------------------------------------
// The fans (chapter 3, level 1): no jump at the edge of the fans' wind; the carrier docks,
// takes the player over the pit and lets go on the far side. By keyboard and by touch.

void checkFansRun(const GameLines& r);

TEST(StoryLevels, TheFansArePlayedOnTheCarrierAndThePitKills) {
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "keyboard");
        checkFansRun(playLevel(touch ? "fans_touch.json" : "fans.json", 1000, "140,600,760", 275.5f,
                               profile(touch)));
    }

    // Walking on while the carrier is away: down into the fans and back at the respawn.
    auto fall = playLevel("fans_fall.json", 500, "300", 275.5f);
    ASSERT_EQ(fall.run.status, 0) << fall.run.err;
    EXPECT_EQ(logCount(fall.run, "respawn called"), 1);
    EXPECT_LT(playerZ(fall.states.back()), 283.0f);
    EXPECT_FALSE(playerDead(fall.states.back()));
}

void checkFansRun(const GameLines& r) {
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    EXPECT_EQ(fieldsOf(r.states[0], "Player", "Life")["chaos_Jump"], true) << "in the wind";
    // Aboard: the carrier holds the player while it crosses.
    EXPECT_EQ(player(r.states[1])["path"], "Fans/L3-1 Carrier/Hold/Player");
    const json& crossing = r.states[2];
    EXPECT_EQ(player(crossing)["path"], "Fans/L3-1 Carrier/Hold/Player");
    EXPECT_GT(playerZ(crossing), 285.0f);
    EXPECT_EQ(testing_support::dumpComponent(player(crossing), "Life")["fields"]["chaos_Jump"],
              false);
    const json& end = r.states[3];
    EXPECT_EQ(player(end)["path"], "Player") << "let go on the far side";
    EXPECT_GT(playerZ(end), 296.5f);
    EXPECT_FALSE(playerDead(end));
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 0"), 1);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 1"), 1);
    EXPECT_EQ(logCount(r.run, "respawn called"), 0);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

// ---------------------------------------------------------------------------------------
// The ending plays on the raft: boarding it is what the ending trigger waits for.

TEST(Story, TheEndingStartsWithThePlayerAboardTheRaft) {
    auto r = playLevel("raft.json", 300, "40", 362.0f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_EQ(fieldsOf(r.states[0], "StoryRaft/RaftPick", "raftPick")["playerIsInRaft"], false);
    const json& end = r.states.back();
    EXPECT_EQ(fieldsOf(end, "StoryRaft/RaftPick", "raftPick")["playerIsInRaft"], true);
    EXPECT_EQ(player(end)["path"], "Ending/Raft/Player");
    EXPECT_NE(animParams(end, "Ending/Raft").find("moveRaft=True"), std::string::npos);
    EXPECT_FALSE(inputOn(end));
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

// ---------------------------------------------------------------------------------------
// The legged walker paces its yard beside the timing jump, stepping as it goes.

TEST(Story, TheWalkerPacesItsYardOnItsLegs) {
    auto r = playLevel("raft.json", 400, "100,150,200,250,300,350", 300.0f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 7u);
    const std::string kBody = "WalkerYard/Walker";
    const json& a = obj(r.states[0], kBody);
    const json& b = obj(r.states[1], kBody);
    EXPECT_NEAR(a["position"][0].get<float>(), -4.5f, 0.3f) << "off the lane";
    EXPECT_GT(std::abs(b["position"][2].get<float>() - a["position"][2].get<float>()), 1.0f);
    for (int i = 0; i < 4; ++i) {
        const std::string leg = kBody + "/Leg" + std::to_string(i);
        int steps = 0;  // dumps between which the foot moved on
        for (std::size_t k = 1; k < r.states.size(); ++k) {
            const float z0 = fieldsOf(r.states[k - 1], leg, "Leg")["TipPos"][2].get<float>();
            const float z1 = fieldsOf(r.states[k], leg, "Leg")["TipPos"][2].get<float>();
            if (std::abs(z1 - z0) > 0.3f) ++steps;
        }
        EXPECT_GE(steps, 3) << leg;
    }
    const float height = b["position"][1].get<float>();
    EXPECT_GT(height, 1.0f);
    EXPECT_LT(height, 2.0f);
}

}  // namespace
