// The building site and the cage puzzle played headless on the game scene: the button, the
// bridge and the door worked with E and with touch taps, each level from its chapter trigger
// to the next level's; the voltage panel solved by slider events to the targets the seeded
// random drew, closing by itself, and staying open when the player leaves the terminal.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;
using testing_support::RunResult;

struct Play {
    std::string script;  // a path
    int frames = 0;
    std::string dumpAt;
    float continueAt = 0;
    bool touch = false;
    int seed = 7;
};

GameLines play(const Play& p) {
    char dir[] = "/tmp/sidelane-interact-XXXXXX";
    const std::string folder = mkdtemp(dir);
    const std::string path = folder + "/dump.jsonl";
    // A game continued in the gun man's level, before the cage puzzle: the gunman has
    // already walked off (as he does once the player has hidden from him), or he would shoot
    // the player standing within 4 m of his post.
    std::string script = p.script;
    if (p.continueAt > 196 && p.continueAt < 216) {
        std::ifstream in(p.script);
        json events = json::parse(in);
        events["events"].insert(
            events["events"].begin(),
            json{{"frame", 0}, {"path", "GunmanLevel/L2-3 Gunman"}, {"op", "DestroyEne"}});
        script = folder + "/script.json";
        std::ofstream(script) << events.dump();
    }
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     "game.json",
                                     "--frames",
                                     std::to_string(p.frames),
                                     "--prefs",
                                     ":memory:",
                                     "--debug-logs",
                                     "--input-profile",
                                     p.touch ? "touch" : "desktop",
                                     "--input",
                                     script,
                                     "--set",
                                     "ChapterUI.displayDuration=0",
                                     "--seed",
                                     std::to_string(p.seed),
                                     "--dump-at",
                                     p.dumpAt,
                                     "--dump",
                                     path,
                                     "--pref",
                                     "alreadyPlayed=int:1",
                                     "--pref",
                                     "playerY=float:-0.1",
                                     "--pref",
                                     "playerZ=float:" + std::to_string(p.continueAt)};
    GameLines r{testing_support::runGame(args, false), {}};
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        r.states.push_back(json::parse(line, nullptr, false));
    std::system(("rm -rf '" + folder + "'").c_str());
    return r;
}

std::string levelScript(const std::string& name) {
    return testing_support::testFile("e2e/levels/" + name);
}

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& fields(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type)["fields"];
}
float coord(const json& state, const std::string& path, int axis) {
    return obj(state, path)["position"][axis].get<float>();
}

const std::string kSite = "BuildingSite/";
const std::string kCage = "CagePuzzle/";

// ---------------------------------------------------------------------------------------
// Building site: the button sinks the fence, the switch slides the bridge over the pit, the
// door opens; by E and by taps.

TEST(BuildingSite, IsPlayedFromItsTriggerToTheNextByKeyboardAndByTouch) {
    struct Case {
        const char* what;
        const char* script;
        bool touch;
        int frames;
        const char* dumpAt;  // before the button, past the fence, at the bridge's switch
    };
    const Case cases[] = {{"keyboard", "building_site.json", false, 760, "150,300,519"},
                          {"touch", "building_site_touch.json", true, 820, "150,300,544"}};
    for (const Case& c : cases) {
        auto r = play({levelScript(c.script), c.frames, c.dumpAt, 112, c.touch});
        ASSERT_EQ(r.run.status, 0) << c.what << r.run.err;
        ASSERT_EQ(r.states.size(), 4u) << c.what;
        const json& before = r.states[0];
        EXPECT_EQ(fields(before, "HintIcons/InteractIcon", "iconFader")["alpha"], 0.0f) << c.what;
        EXPECT_NEAR(coord(before, kSite + "L1-5 Fence", 1), 1.0f, 0.01f) << c.what;
        EXPECT_NEAR(coord(before, kSite + "L1-5 Bridge", 0), -2.7f, 0.01f) << c.what;
        // The fence is down in the ground and the player is past it.
        EXPECT_LT(coord(r.states[1], kSite + "L1-5 Fence", 1), -1.0f) << c.what;
        EXPECT_GT(coord(r.states[1], "Player", 2), 123.4f) << c.what;
        // The bridge is across the pit, and stopped there by its last event.
        const json& bridge = r.states[2];
        EXPECT_NEAR(coord(bridge, kSite + "L1-5 Bridge", 0), 0.0f, 0.05f) << c.what;
        EXPECT_EQ(fields(bridge, kSite + "L1-5 BridgeVolume", "firstPl")["playerIsin"], true);
        EXPECT_EQ(fields(bridge, "HintIcons/InteractIcon", "iconFader")["alpha"], 1.0f)
            << c.what << ": the prompt shown in the volume";
        const json& end = r.states[3];
        EXPECT_GT(coord(end, "Player", 2), 136.5f) << c.what;
        EXPECT_EQ(fields(end, "Player", "Life")["dead"], false) << c.what;
        EXPECT_GT(coord(end, kSite + "L1-5 Door", 1), 3.0f) << c.what << ": lifted";
        EXPECT_EQ(fields(end, kSite + "L1-5 DoorVolume", "firstControlDoor")["doorOpened"], true);
        EXPECT_EQ(logCount(r.run, "INFO OK par"), 1) << c.what;
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 4"), 1);
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 5"), 1)
            << c.what << r.run.err;
        EXPECT_EQ(logCount(r.run, "respawn called"), 0) << c.what << ": no death on the way";
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << c.what << r.run.err;
    }
}

// ---------------------------------------------------------------------------------------
// The cage puzzle: the targets are read from a first run, the level's script is given them
// (its checked-in values are for seed 7) and played.

struct CageCase {
    const char* what;
    const char* script;
    bool touch;
    int panelUp;  // a frame with the panel up and its rows' targets drawn
};

std::vector<int> seededTargets(const CageCase& c, int seed) {
    auto probe =
        play({levelScript(c.script), c.panelUp + 1, std::to_string(c.panelUp), 212, c.touch, seed});
    EXPECT_EQ(probe.run.status, 0) << probe.run.err;
    std::vector<int> out;
    if (probe.states.empty()) return out;
    for (int i = 1; i <= 4; ++i)
        out.push_back(fields(probe.states[0], kCage + "VoltagePanel/Row" + std::to_string(i),
                             "slider_sc")["target"]
                          .get<int>());
    return out;
}

// The level's script with each row's slider event set to that row's target; written to a
// file of its own.
std::string scriptWithTargets(const CageCase& c, const std::vector<int>& targets,
                              const std::string& file) {
    std::ifstream in(levelScript(c.script));
    json script = json::parse(in);
    int set = 0;
    for (json& e : script["events"]) {
        const std::string path = e.value("path", "");
        if (path.rfind(kCage + "VoltagePanel/Row", 0) != 0) continue;
        const int row = path.back() - '0';
        e["value"] = targets.at(row - 1);
        ++set;
    }
    EXPECT_EQ(set, 4);
    std::ofstream(file) << script.dump();
    return file;
}

TEST(CagePuzzle, IsSolvedWithTheSeededTargetsAndPlayedToTheNextTrigger) {
    // E at the terminal, or a tap with a finger walking; the last slider set at frame 260.
    const CageCase cases[] = {{"keyboard", "cage_puzzle.json", false, 220},
                              {"touch", "cage_puzzle_touch.json", true, 228}};
    for (const CageCase& c : cases)
        for (int seed : {7, 123}) {
            const std::string what = std::string(c.what) + ", seed " + std::to_string(seed);
            const std::vector<int> targets = seededTargets(c, seed);
            ASSERT_EQ(targets.size(), 4u) << what;
            for (int t : targets) {
                EXPECT_GE(t, 1) << what;
                EXPECT_LE(t, 9) << what;
            }
            EXPECT_EQ(seededTargets(c, seed), targets) << what << ": the same seed, the same draws";
            char dir[] = "/tmp/sidelane-cage-XXXXXX";
            const std::string folder = mkdtemp(dir);
            const std::string script = scriptWithTargets(c, targets, folder + "/cage.json");
            // Open, solved, waiting at the fold, the end.
            auto r = play({script, 800, "258,262,480", 212, c.touch, seed});
            std::system(("rm -rf '" + folder + "'").c_str());
            ASSERT_EQ(r.run.status, 0) << what << r.run.err;
            ASSERT_EQ(r.states.size(), 4u) << what;

            const json& open = r.states[0];
            EXPECT_EQ(obj(open, kCage + "VoltagePanel")["active"], true) << what;
            const json& mover =
                testing_support::dumpComponent(obj(open, "Player"), "CharacterMover");
            EXPECT_EQ(mover["enabled"], false) << what << ": the player is held";
            EXPECT_EQ(fields(open, "Player", "Life")["canHideCursor"], false) << what;
            EXPECT_EQ(fields(open, kCage + "VoltagePanel/Row1", "slider_sc")["current_val"],
                      targets[0])
                << what;
            EXPECT_EQ(fields(open, kCage + "L2-4 VoltageLogic", "Voltage_main")["allEqual"], false);
            EXPECT_EQ(obj(open, kCage + "L2-4 Lamp")["active"], false) << what;

            const json& solved = r.states[1];
            EXPECT_EQ(obj(solved, kCage + "VoltagePanel")["active"], false)
                << what << ": closed by itself";
            EXPECT_EQ(fields(solved, kCage + "L2-4 VoltageLogic", "Voltage_main")["allEqual"], true)
                << what;
            EXPECT_EQ(obj(solved, kCage + "L2-4 Lamp")["active"], true) << what;
            EXPECT_EQ(fields(solved, "Player", "Life")["canHideCursor"], true) << what;
            EXPECT_EQ(
                testing_support::dumpComponent(obj(solved, "Player"), "CharacterMover")["enabled"],
                true)
                << what;

            // Waiting at the fold for the bridge; the cage door is up.
            EXPECT_GT(coord(r.states[2], kCage + "L2-4 CageDoor", 1), 3.0f) << what;
            EXPECT_GT(coord(r.states[2], "Player", 2), 227.0f) << what;

            const json& end = r.states[3];
            EXPECT_GT(coord(end, "Player", 2), 236.5f) << what;
            EXPECT_NEAR(coord(end, kCage + "L2-4 FoldBridge", 0), 0.0f, 0.05f) << what;
            EXPECT_EQ(fields(end, "Player", "Life")["dead"], false) << what;
            EXPECT_EQ(logCount(r.run, "INFO Opened Panel!!"), 1) << what;
            EXPECT_GT(logCount(r.run, "INFO fuck All done"), 500) << what << ": every frame";
            EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 4"), 1)
                << what << r.run.err;
            EXPECT_EQ(logCount(r.run, "respawn called"), 0) << what;
            EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << what << r.run.err;
        }
}

TEST(CagePuzzle, LeavingTheTerminalDoesNotCloseThePanel) {
    // Opened, then the mover switched back on by the script so the player can walk out of
    // the terminal's volume; E out there leaves the panel up, E back inside closes it.
    char dir[] = "/tmp/sidelane-leave-XXXXXX";
    const std::string folder = mkdtemp(dir);
    const std::string script = folder + "/leave.json";
    std::ofstream(script) << R"({"version": 1, "events": [
      {"frame": 5, "key": "d", "down": true}, {"frame": 204, "key": "d", "down": false},
      {"frame": 212, "key": "e", "down": true}, {"frame": 214, "key": "e", "down": false},
      {"frame": 230, "path": "Player", "enable": "CharacterMover", "value": true},
      {"frame": 231, "key": "a", "down": true}, {"frame": 290, "key": "a", "down": false},
      {"frame": 300, "key": "e", "down": true}, {"frame": 302, "key": "e", "down": false},
      {"frame": 320, "key": "d", "down": true}, {"frame": 360, "key": "d", "down": false},
      {"frame": 380, "key": "e", "down": true}, {"frame": 382, "key": "e", "down": false}]})";
    auto r = play({script, 400, "295,310,370", 212});
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    const std::string terminal = kCage + "L2-4 TerminalVolume";
    EXPECT_EQ(fields(r.states[0], terminal, "Voltage_trigger")["canPressButton"], false);
    EXPECT_LT(coord(r.states[0], "Player", 2), 220.0f) << "walked out of the volume";
    EXPECT_EQ(obj(r.states[0], kCage + "VoltagePanel")["active"], true) << "left: still open";
    EXPECT_EQ(obj(r.states[1], kCage + "VoltagePanel")["active"], true) << "E outside";
    EXPECT_EQ(fields(r.states[2], terminal, "Voltage_trigger")["canPressButton"], true);
    EXPECT_EQ(obj(r.states[3], kCage + "VoltagePanel")["active"], false) << "E inside closes";
    EXPECT_EQ(logCount(r.run, "INFO Opened Panel!!"), 1);
}

}  // namespace
