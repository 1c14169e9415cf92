// The windowed game end to end, under a virtual X server: what the window shows, what the
// recorder writes, and that a recording replays headless to the same state.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Run.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif

using testing_support::runGame;
using testing_support::testFile;

namespace {

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

#define REQUIRE_VIRTUAL_DISPLAY() \
    if (!onPath("xvfb-run"))      \
    GTEST_SKIP() << "xvfb-run is not installed: no virtual display to open a window on"

std::string temp(const std::string& stem) {
    char buf[] = "/tmp/sidelane-desktop-XXXXXX";
    if (!mkdtemp(buf)) return "/tmp/sidelane-desktop-" + stem;
    return std::string(buf) + "/" + stem;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell script on a fresh virtual display with software GL and no sound card.
int underXvfb(const std::string& script, std::string& err) {
    const std::string errPath = temp("stderr");
    const std::string cmd =
        "SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "
        "'-screen 0 1280x720x24' sh -c " +
        quote(script) + " 2>" + quote(errPath);
    const int st = std::system(cmd.c_str());
    err = slurp(errPath);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

std::string game(const std::vector<std::string>& args) {
    std::string s = quote(SIDELANE_BINARY);
    for (const auto& a : args) s += " " + quote(a);
    return s;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool load(const std::string& path) {
        int n = 0;
        unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!p) return false;
        rgb.assign(p, p + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        stbi_image_free(p);
        return true;
    }
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x)) *
                    3];
    }
    bool singleColour() const {
        for (std::size_t i = 3; i < rgb.size(); i += 3)
            if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) return false;
        return true;
    }
    // Centre of the pixels that pass `match`, and how many there are.
    template <class F>
    int centroid(F match, double& cx, double& cy) const {
        int count = 0;
        cx = cy = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (match(at(x, y))) ++count, cx += x, cy += y;
        if (count) cx /= count, cy /= count;
        return count;
    }
};

// Two windowed runs, one after the other on one virtual display, each saving a screenshot:
// both must be PNGs of the 800x450 window that are not a single colour.
void twoScreenshots(const std::string& firstRun, const std::string& firstShot,
                    const std::string& secondRun, const std::string& secondShot, Picture& a,
                    Picture& b) {
    std::string err;
    ASSERT_EQ(underXvfb(firstRun + " && " + secondRun, err), 0) << err;
    EXPECT_EQ(err.find("running headless"), std::string::npos) << err;
    ASSERT_TRUE(a.load(firstShot)) << "no PNG at " << firstShot << "\n" << err;
    ASSERT_TRUE(b.load(secondShot)) << "no PNG at " << secondShot;
    for (const Picture* p : {&a, &b}) {
        EXPECT_EQ(p->w, 800);
        EXPECT_EQ(p->h, 450);
        EXPECT_FALSE(p->singleColour());
    }
}

// The player is the one strongly red object of the stage; the wall on the culled layer is
// the only magenta.
bool playerRed(const unsigned char* p) {
    return p[0] > 120 && p[1] < 70 && p[2] < 70;
}
bool culledMagenta(const unsigned char* p) {
    return p[0] > 120 && p[1] < 60 && p[2] > 120;
}
// The sparks over the crate are the only bright yellow.
bool sparkYellow(const unsigned char* p) {
    return p[0] > 200 && p[1] > 170 && p[2] < 110;
}

TEST(Window, ScreenshotsShowTheSceneAndThePlayerMoving) {
    REQUIRE_VIRTUAL_DISPLAY();
    const std::string stage = testFile("desktop/scenes/stage.json");
    const std::string early = temp("early.png"), late = temp("late.png");
    Picture a, b;
    ASSERT_NO_FATAL_FAILURE(
        twoScreenshots(game({"--scene", stage, "--frames", "20", "--window", "800x450", "--prefs",
                             ":memory:", "--screenshot", early}),
                       early,
                       game({"--scene", stage, "--frames", "80", "--window", "800x450", "--prefs",
                             ":memory:", "--screenshot", late}),
                       late, a, b));
    double ax, ay, bx, by;
    ASSERT_GT(a.centroid(playerRed, ax, ay), 200) << "the player is not on screen early";
    ASSERT_GT(b.centroid(playerRed, bx, by), 200) << "the player is not on screen late";
    // It walks +x (to the right of the screen) at 3 units a second for one second more.
    EXPECT_GT(bx - ax, 60.0);
    EXPECT_NEAR(by, ay, 10.0);
    // The wall on a layer the camera does not draw stands between camera and stage.
    double mx, my;
    EXPECT_EQ(a.centroid(culledMagenta, mx, my), 0);
    // Particles are drawn as camera-facing discs rising from the crate's emitter.
    double sx, sy;
    EXPECT_GT(b.centroid(sparkYellow, sx, sy), 20);
}

// The player's body in the sandbox is the one orange object.
bool playerOrange(const unsigned char* p) {
    return p[0] > 160 && p[1] > 80 && p[1] < 170 && p[2] < 90 && p[0] - p[1] > 50;
}

TEST(Window, SandboxScreenshotsShowThePlayerWalking) {
    REQUIRE_VIRTUAL_DISPLAY();
    const std::string sandbox = std::string(SIDELANE_ASSETS_DIR) + "/scenes/sandbox.json";
    const std::string script = temp("walk.json");
    std::ofstream(script)
        << R"({"version": 1, "events": [{"frame": 5, "key": "d", "down": true}]})";
    const std::string early = temp("early.png"), late = temp("late.png");
    auto run = [&](const char* frames, const std::string& shot) {
        // A returning player's store: the first launch's controls overlay would cover the
        // player in so small a window.
        return game({"--scene", sandbox, "--frames", frames, "--window", "800x450", "--prefs",
                     ":memory:", "--pref", "desktop.controlsShown=int:1", "--input", script,
                     "--set", "MobileInputAdapter.autoDetectMobile=false", "--set",
                     "MobileInputAdapter.useMobileInput=false", "--screenshot", shot});
    };
    Picture a, b;
    ASSERT_NO_FATAL_FAILURE(twoScreenshots(run("20", early), early, run("140", late), late, a, b));
    double ax, ay, bx, by;
    // The posed figure's limbs cover about 200 to 250 pixels of this small window, shaded
    // by the sun's shadows in places; a hundred is well clear of the sky and the floor's 0.
    ASSERT_GT(a.centroid(playerOrange, ax, ay), 100) << "the player is not on screen early";
    ASSERT_GT(b.centroid(playerOrange, bx, by), 100) << "the player is not on screen late";
    // The follow camera keeps the player near the middle, lagging a little behind it...
    EXPECT_GT(std::abs(bx - ax), 5.0) << ax << " -> " << bx;
    // ...while the level scrolls past: two seconds of walking at 2.8 units a second change
    // a good part of the picture.
    std::size_t changed = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        changed += std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                       std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
                   60;
    EXPECT_GT(changed, a.rgb.size() / 3 / 20) << "less than 5% of the picture changed";
}

// SDL's "disk" driver writes what the device plays to a file of 32-bit float samples.
float loudestSample(const std::string& path) {
    const std::string raw = slurp(path);
    float loudest = 0;
    for (std::size_t i = 0; i + sizeof(float) <= raw.size(); i += sizeof(float)) {
        float f;
        std::memcpy(&f, raw.data() + i, sizeof f);
        loudest = std::max(loudest, std::abs(f));
    }
    return loudest;
}

TEST(Window, SoundOutPlaysTheMixerAndNothingWhenMuted) {
    REQUIRE_VIRTUAL_DISPLAY();
    const std::string scene = testFile("desktop/scenes/horn.json");
    const std::string heard = temp("heard.raw"), muted = temp("muted.raw");
    auto run = [&](const std::string& file, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--scene", scene, "--frames", "40", "--prefs", ":memory:"};
        args.insert(args.end(), extra.begin(), extra.end());
        return "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quote(file) + " " + game(args);
    };
    std::string err;
    ASSERT_EQ(
        underXvfb(run(heard, {}) + " && " + run(muted, {"--set", "AudioSource.mute=true"}), err), 0)
        << err;
    EXPECT_EQ(err.find("no sound"), std::string::npos) << err;
    ASSERT_FALSE(slurp(heard).empty()) << "the device played nothing\n" << err;
    EXPECT_GT(loudestSample(heard), 0.05f);
    ASSERT_FALSE(slurp(muted).empty());
    EXPECT_LT(loudestSample(muted), 1e-6f);
}

// A player walking right whom space turns round and a left click stops.
std::string writeWalkScene() {
    const nlohmann::json scene = {
        {"version", 1},
        {"name", "Desktop walk"},
        {"objects",
         {{{"id", "camera"},
           {"name", "Main Camera"},
           {"tag", "MainCamera"},
           {"transform", {{"position", {0, 2, -10}}}},
           {"components", {{{"type", "Camera"}}}}},
          {{"id", "player"},
           {"name", "Player"},
           {"transform", {{"position", {0, 1, 0}}}},
           {"components",
            {{{"type", "MeshRenderer"}, {"fields", {{"mesh", 2}, {"size", {1, 2, 1}}}}},
             {{"type", "Mover"}, {"fields", {{"velocity", {2, 0, 0}}}}},
             {{"type", "PlayerInput"},
              {"fields",
               {{"actions", testFile("desktop/input/reverse.json")},
                {"forwards",
                 {{{"action", "Reverse"}, {"phase", "performed"}, {"op", "reverse"}},
                  {{"action", "Stop"}, {"phase", "performed"}, {"op", "stop"}}}}}}}}}}}}};
    const std::string path = temp("walk.json");
    std::ofstream(path) << scene.dump(1);
    return path;
}

TEST(Window, RecordedRunReplaysHeadlessToTheSameState) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X input events";
    const std::string scene = writeWalkScene();
    const std::string recording = temp("recording.json"), liveDump = temp("live.json");
    // Real X input through the window system: space held a moment, then a left click in
    // the middle of the 800x450 window, which sits centred on the 1280x720 screen.
    const std::string script =
        game({"--scene", scene, "--window", "800x450", "--prefs", ":memory:", "--record", recording,
              "--dump", liveDump}) +
        " & pid=$!; python3 " + quote(testFile("desktop/xinput.py")) +
        " key:space:0.15 wait:0.3 click:640:360 wait:0.3; kill -TERM $pid; wait $pid";
    std::string err;
    ASSERT_EQ(underXvfb(script, err), 0) << err;

    const auto rec = nlohmann::json::parse(slurp(recording), nullptr, false);
    ASSERT_TRUE(rec.is_object()) << "no recording\n" << err;
    EXPECT_EQ(rec["version"], 1);
    int keysDown = 0, clicksDown = 0;
    int lastFrame = -1;
    for (const auto& e : rec["events"]) {
        ASSERT_TRUE(e["frame"].is_number_integer());
        EXPECT_GE(e["frame"].get<int>(), lastFrame) << "events out of frame order";
        lastFrame = e["frame"].get<int>();
        if (e["kind"] == "key" && e["key"] == "space" && e["down"] == true) ++keysDown;
        if (e["kind"] == "mouse" && e["button"] == 0 && e["down"] == true) {
            ++clicksDown;
            // Window centre, in pixels from the bottom-left.
            EXPECT_NEAR(e["pos"][0].get<double>(), 400, 2);
            EXPECT_NEAR(e["pos"][1].get<double>(), 225, 2);
        }
    }
    EXPECT_EQ(keysDown, 1) << rec.dump(1);
    EXPECT_EQ(clicksDown, 1) << rec.dump(1);

    const auto live = nlohmann::json::parse(slurp(liveDump), nullptr, false);
    ASSERT_TRUE(live.is_object()) << err;
    const auto& livePlayer = testing_support::dumpObject(live, "Player");
    const auto& liveMover = testing_support::dumpComponent(livePlayer, "Mover");
    // The input reached the game: turned round, then stopped.
    EXPECT_EQ(liveMover["fields"]["velocity"][0], -2.0);
    EXPECT_EQ(liveMover["fields"]["moving"], false);

    auto replay = runGame({"--headless", "--scene", scene, "--input", recording, "--frames",
                           std::to_string(live["frame"].get<int>()), "--prefs", ":memory:"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.dump["frame"], live["frame"]);
    EXPECT_EQ(replay.dump["time"], live["time"]);
    EXPECT_EQ(replay.dump["objects"], live["objects"]);
}

// utime + stime of a process in clock ticks, from a copy of its /proc/PID/stat line.
long cpuTicks(const std::string& statLine) {
    // The command name (field 2) is in parentheses and may hold spaces: count after it.
    const std::size_t close = statLine.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream in(statLine.substr(close + 2));
    std::string field;
    long utime = -1, stime = -1;
    for (int i = 3; in >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

TEST(Window, FreeRunKeepsToTheDisplayRateWithoutVsync) {
    REQUIRE_VIRTUAL_DISPLAY();
    // A free run (no frame limit, no script): the pace is the window's own. Xvfb has no
    // vertical blank to wait for and says 60 Hz or nothing, so the cap is 60.
    // The stage at the lowest graphics quality (a graphics setting added to a copy of it):
    // the pace is what is measured, and software GL's threads drawing the sun's shadows at
    // the best quality would take most of the CPU bound below on their own.
    auto staged = nlohmann::json::parse(slurp(testFile("desktop/scenes/stage.json")));
    staged["objects"].push_back({{"id", "graphics"},
                                 {"name", "Graphics"},
                                 {"components", {{{"type", "GraphicsHandler"}}}}});
    const std::string stage = temp("stage.json");
    std::ofstream(stage) << staged.dump();
    const std::string dump = temp("dump.json"), s1 = temp("stat1"), s2 = temp("stat2"),
                      t1 = temp("t1"), t2 = temp("t2");
    const std::string script =
        game({"--scene", stage, "--window", "640x360", "--prefs", ":memory:", "--pref",
              "GraphicsQuality=int:0", "--dump", dump}) +
        " & pid=$!; sleep 1.5; cat /proc/$pid/stat > " + quote(s1) + "; date +%s.%N > " +
        quote(t1) + "; sleep 3; cat /proc/$pid/stat > " + quote(s2) + "; date +%s.%N > " +
        quote(t2) + "; kill -TERM $pid; wait $pid";
    std::string err;
    ASSERT_EQ(underXvfb(script, err), 0) << err;
    const auto state = nlohmann::json::parse(slurp(dump), nullptr, false);
    ASSERT_TRUE(state.is_object()) << err;
    ASSERT_EQ(state["quality"]["name"], "Low") << state["quality"];
    // Game time of a free run is the real time its frames took.
    const double frames = state["frame"].get<double>(), seconds = state["time"].get<double>();
    ASSERT_GT(seconds, 3.0) << state["frame"];
    const double rate = frames / seconds;
    EXPECT_NEAR(rate, 60.0, 6.0) << frames << " frames in " << seconds << " s";

    const long ticks = cpuTicks(slurp(s2)) - cpuTicks(slurp(s1));
    const double wall = std::stod(slurp(t2)) - std::stod(slurp(t1));
    ASSERT_GT(wall, 2.5);
    const double cpuPerFrame =
        static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / (rate * wall);
    std::printf("free run: %.1f frames a second, %.2f ms of CPU a frame (%.0f %% of a core)\n",
                rate, cpuPerFrame * 1000.0, cpuPerFrame * rate * 100.0);
    // Uncapped, software GL spends the whole frame drawing the next one (several cores'
    // worth); capped, the loop sleeps for part of each frame.
    EXPECT_LT(cpuPerFrame, 1.0 / 60.0 * 3.0);
}

TEST(Window, ClosingTheWindowSavesTheLastFrameAndFlushesTheStore) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X events";
    const std::string stage = testFile("desktop/scenes/stage.json");
    struct Case {
        const char* name;
        const char* ending;  // shell that ends the run of $pid
    } cases[] = {
        // What a window manager's close button sends.
        {"close button", "python3 XINPUT wait:0.5 close"},
        // A desktop session ending the program.
        {"quit signal", "sleep 1.5; kill -TERM $pid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shot = temp("closed.png"), dump = temp("dump.json"),
                          store = temp("prefs.sqlite3");
        std::string ending = c.ending;
        if (auto at = ending.find("XINPUT"); at != std::string::npos)
            ending.replace(at, 6, quote(testFile("desktop/xinput.py")));
        // A value changed during the run: the quit path must flush it to the store.
        const std::string script = game({"--scene", stage, "--window", "800x450", "--prefs", store,
                                         "--pref", "closedWith=string:" + std::string(c.name),
                                         "--screenshot", shot, "--dump", dump}) +
                                   " & pid=$!; " + ending + "; wait $pid";
        std::string err;
        ASSERT_EQ(underXvfb(script, err), 0) << err;
        // The run ended through the normal quit path (its dump is written)...
        const auto state = nlohmann::json::parse(slurp(dump), nullptr, false);
        ASSERT_TRUE(state.is_object()) << err;
        EXPECT_GT(state["frame"].get<int>(), 10);
        // ...and the picture is the frame that was on screen: the player in it.
        Picture p;
        ASSERT_TRUE(p.load(shot)) << "no screenshot\n" << err;
        EXPECT_EQ(p.w, 800);
        EXPECT_EQ(p.h, 450);
        double x, y;
        EXPECT_GT(p.centroid(playerRed, x, y), 200);
        // The store on disk holds what the run set: the next launch reads it back.
        auto next = runGame({"--headless", "--scene", stage, "--frames", "1", "--prefs", store});
        ASSERT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(next.dump["prefs"]["closedWith"]["value"], c.name);
    }
}

TEST(Window, EnterCommitsAnInspectorField) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X input events";
    // The inspector opens on the object tagged Player; the keyboard is put in its mesh
    // renderer's "mesh" box (shown as JSON), which is emptied and given 1 (a sphere).
    const std::string stage = testFile("desktop/scenes/stage.json");
    const std::string dump = temp("dump.json");
    const std::string xin = "python3 " + quote(testFile("desktop/xinput.py"));
    auto script = [&](const char* enter) {
        return "SIDELANE_INSPECTOR=1 SIDELANE_INSPECTOR_FIELD=MeshRenderer.mesh " +
               game({"--scene", stage, "--window", "800x450", "--prefs", ":memory:", "--dump",
                     dump}) +
               " & pid=$!; " + xin + " key:End:0.05 key:BackSpace:0.05 key:BackSpace:0.05 type:1 " +
               enter + " wait:0.3; kill -TERM $pid; wait $pid";
    };
    struct Case {
        const char* enter;
        int mesh;
    } cases[] = {{"key:Return:0.1", 1}, {"wait:0.1", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enter);
        std::string err;
        ASSERT_EQ(underXvfb(script(c.enter), err), 0) << err;
        const auto state = nlohmann::json::parse(slurp(dump), nullptr, false);
        ASSERT_TRUE(state.is_object()) << err;
        const auto& player = testing_support::dumpObject(state, "Player");
        // Typed but not entered, the field keeps its value.
        EXPECT_EQ(testing_support::dumpComponent(player, "MeshRenderer")["fields"]["mesh"], c.mesh);
    }
}

// With the inspector open (its panel over the left of the window), a mouse drag over the
// game view still walks the sandbox's player (touch movement, the mouse standing in for a
// finger); the
// same drag on the inspector's panel is the inspector's and moves nobody.
TEST(Window, MouseDragsOverTheGameViewReachTheGameWhileTheInspectorIsOpen) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X input events";
    const std::string dump = temp("dump.json");
    const std::string xin = "python3 " + quote(testFile("desktop/xinput.py"));
    struct Case {
        const char* where;
        const char* drag;
        bool walks;
    } cases[] = {{"over the game view", "drag:900:360:1150:360:0.6", true},
                 {"on the inspector's panel", "drag:150:400:400:400:0.6", false},
                 {"no drag", "wait:1.3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string script =
            "SIDELANE_INSPECTOR=1 " +
            game({"--scene", std::string(SIDELANE_ASSETS_DIR) + "/scenes/sandbox.json", "--window",
                  "1280x720", "--prefs", ":memory:", "--pref", "desktop.controlsShown=int:1",
                  "--input-profile", "touch", "--dump", dump}) +
            " & pid=$!; " + xin + " wait:0.3 " + c.drag + " wait:0.2; kill -TERM $pid; wait $pid";
        std::string err;
        ASSERT_EQ(underXvfb(script, err), 0) << err;
        const auto state = nlohmann::json::parse(slurp(dump), nullptr, false);
        ASSERT_TRUE(state.is_object()) << err;
        const float z = testing_support::dumpObject(state, "Player")["position"][2].get<float>();
        // The player starts at z 0 and a drag of the length above walks well over a metre.
        if (c.walks)
            EXPECT_GT(z, 1.0f);
        else
            EXPECT_LT(std::abs(z), 0.05f);
    }
}

// A free run of the lane scene in an 800x450 window: the X input steps are played at it,
// then it is closed and its last frame loaded into `shot`.
void laneRun(const std::vector<std::string>& extra, const std::string& steps, Picture& shot) {
    const std::string png = temp("lane.png");
    std::vector<std::string> args = {"--scene",      testFile("desktop/scenes/lane.json"),
                                     "--window",     "800x450",
                                     "--screenshot", png};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string script = game(args) + " & pid=$!; python3 " +
                               quote(testFile("desktop/xinput.py")) + " wait:0.5 " + steps +
                               " wait:0.5 close; wait $pid";
    std::string err;
    ASSERT_EQ(underXvfb(script, err), 0) << err;
    ASSERT_TRUE(shot.load(png)) << "no screenshot\n" << err;
    ASSERT_EQ(shot.w, 800);
    ASSERT_EQ(shot.h, 450);
}

int colourDistance(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The overlay is the only near-black panel: the lane is sky, grey and red.
int darkPixelsTopRight(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.h / 2; ++y)
        for (int x = p.w / 2; x < p.w; ++x) {
            const unsigned char* c = p.at(x, y);
            n += c[0] < 45 && c[1] < 45 && c[2] < 60;
        }
    return n;
}

TEST(Window, WallBetweenCameraAndPlayerShowsThePlayerThrough) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X events";
    Picture p;
    ASSERT_NO_FATAL_FAILURE(
        laneRun({"--prefs", ":memory:", "--pref", "desktop.controlsShown=int:1"}, "", p));
    // The player stands at the centre of the view, behind the middle of a grey wall that
    // covers the centre 240x240 pixels.
    const unsigned char* player = p.at(400, 225);
    EXPECT_GT(player[0], player[1] + 40) << int(player[0]) << "," << int(player[1]);
    EXPECT_GT(player[0], player[2] + 40);
    // The wall is still there beside the player, tinting the sky behind it.
    EXPECT_GT(colourDistance(p.at(300, 225), p.at(20, 20)), 20);
    EXPECT_LT(std::abs(p.at(300, 225)[0] - p.at(300, 225)[1]), 40) << "the wall is not grey";
}

TEST(Window, ControlsOverlayShowsOnTheFirstLaunchOnlyAndOnH) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X events";
    const std::string store = temp("prefs.sqlite3");
    struct Case {
        const char* name;
        const char* steps;
        bool shown;
    } cases[] = {
        {"first launch", "", true},
        {"second launch, same store", "", false},
        {"H pressed", "key:h:0.05", true},
        {"H pressed twice", "key:h:0.05 wait:0.2 key:h:0.05", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        ASSERT_NO_FATAL_FAILURE(laneRun({"--prefs", store}, c.steps, p));
        if (c.shown)
            EXPECT_GT(darkPixelsTopRight(p), 5000);
        else
            EXPECT_EQ(darkPixelsTopRight(p), 0);
    }
}

TEST(Window, F2DrawsTheTriggerVolumes) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X events";
    const std::vector<std::string> prefs = {"--prefs", ":memory:", "--pref",
                                            "desktop.controlsShown=int:1"};
    Picture plain, shown;
    ASSERT_NO_FATAL_FAILURE(laneRun(prefs, "", plain));
    ASSERT_NO_FATAL_FAILURE(laneRun(prefs, "key:F2:0.05", shown));
    // The zone, an invisible trigger box right of the wall, is outlined with F2 and nowhere
    // else: around it pixels change, the rest of the picture stays as it was.
    int inZone = 0, elsewhere = 0;
    for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) {
            const bool changed = colourDistance(plain.at(x, y), shown.at(x, y)) > 60;
            (x >= 520 && x <= 680 && y >= 210 && y <= 290 ? inZone : elsewhere) += changed;
        }
    EXPECT_GT(inZone, 500);
    EXPECT_EQ(elsewhere, 0);
}

// Myanmar hints are shaped as they are drawn. tests/desktop/scenes/myanmar.json writes four
// texts on white, left-aligned at one x, in four bands: "က" alone, "ကေ" (the vowel sign E
// follows its consonant in the text), "ကြ" (the medial RA follows it too) and "က္က" (a
// stacked pair). In the picture the consonant of the second and third bands must be found to
// the right of where it stands alone (its sign was drawn before it, on its left), and the
// stacked pair must be one cluster: about one letter wide, the second letter drawn below.
namespace {

struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

bool dark(const unsigned char* p) {
    return p[0] < 180 && p[1] < 180 && p[2] < 180;
}

Ink inkIn(const Picture& pic, int top, int bottom) {
    Ink ink;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < pic.w; ++x)
            if (dark(pic.at(x, y))) {
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
                ++ink.count;
            }
    return ink;
}

// The shift along x at which the lone consonant's pixels best match the band's: the
// consonant's place in that band, relative to its place alone.
int consonantShift(const Picture& pic, const Ink& alone, int aloneTop, int bandTop) {
    int best = 0, fewest = 1 << 30;
    for (int s = -20; s <= 120; ++s) {
        int mismatches = 0;
        for (int y = alone.y0; y <= alone.y1; ++y)
            for (int x = alone.x0; x <= alone.x1; ++x) {
                const int bx = x + s, by = y - aloneTop + bandTop;
                const bool there = bx >= 0 && bx < pic.w && dark(pic.at(bx, by));
                if (dark(pic.at(x, y)) != there) ++mismatches;
            }
        if (mismatches < fewest) fewest = mismatches, best = s;
    }
    return best;
}

}  // namespace

TEST(Window, MyanmarTextIsShapedWhereItIsDrawn) {
    REQUIRE_VIRTUAL_DISPLAY();
    const std::string shot = temp("myanmar.png");
    std::string err;
    ASSERT_EQ(underXvfb(game({"--scene", testFile("desktop/scenes/myanmar.json"), "--window",
                              "1280x720", "--frames", "5", "--prefs", ":memory:", "--pref",
                              "desktop.controlsShown=int:1", "--screenshot", shot}),
                        err),
              0)
        << err;
    Picture pic;
    ASSERT_TRUE(pic.load(shot)) << err;
    // The bands' tops and bottoms in window pixels (each text is 240 of 1080 high).
    const int top[] = {20, 193, 367, 540}, bottom[] = {180, 353, 527, 700};
    Ink ink[4];
    for (int i = 0; i < 4; ++i) {
        ink[i] = inkIn(pic, top[i], bottom[i]);
        ASSERT_GT(ink[i].count, 100) << "band " << i << " holds no text\n" << err;
    }
    const Ink& ka = ink[0];
    // Every band starts at the same x: the text is left-aligned there.
    for (int i = 1; i < 3; ++i) EXPECT_NEAR(ink[i].x0, ka.x0, 8) << "band " << i;
    // "ကေ": the sign E is drawn first, left of the consonant, which sits a sign's width right.
    const int afterE = consonantShift(pic, ka, top[0], top[1]);
    EXPECT_GE(afterE, 15) << "the consonant of ကေ was drawn where it starts alone";
    EXPECT_GT(ink[1].width(), ka.width() + 15);
    // "ကြ": the medial RA opens on the left and wraps the consonant, which sits inside it.
    const int insideRa = consonantShift(pic, ka, top[0], top[2]);
    EXPECT_GE(insideRa, 4) << "the consonant of ကြ was drawn where it starts alone";
    EXPECT_LT(ink[2].x0, ka.x0 + insideRa);
    EXPECT_GT(ink[2].height(), ka.height() * 3 / 2);
    // "က္က": one cluster, not two letters and a sign side by side.
    EXPECT_LT(ink[3].width(), ka.width() * 13 / 10);
    EXPECT_GT(ink[3].height(), ka.height() * 3 / 2);
    std::printf("shaped: E shifts the consonant %d px, RA %d px; stack %dx%d against %dx%d\n",
                afterE, insideRa, ink[3].width(), ink[3].height(), ka.width(), ka.height());
}

// A game in play pauses when the window loses the keyboard focus, through the game's own
// pause, and resumes when the focus comes back. The focus moves by the X server's own focus
// request (what a window manager does when the player switches away).
TEST(Window, LosingTheFocusPausesTheGameAndRegainingItResumes) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to move the X focus";
    struct Case {
        const char* steps;
        bool pausedAtEnd;
        int escapeTaps;
    };
    const Case cases[] = {{"wait:1.0 unfocus wait:1.0", true, 1},
                          {"wait:1.0 unfocus wait:1.0 focus wait:1.0", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string rec = temp("focus.json"), dump = temp("state.json");
        const std::string run = game(
            {"--scene", "2", "--window", "1280x720", "--prefs", ":memory:", "--pref",
             "desktop.controlsShown=int:1", "--input-profile", "desktop", "--set",
             "ChapterUI.displayDuration=0", "--seconds", "4", "--record", rec, "--dump", dump});
        std::string err;
        ASSERT_EQ(underXvfb(run + " & pid=$!; python3 " + quote(testFile("desktop/xinput.py")) +
                                " " + c.steps + "; wait $pid",
                            err),
                  0)
            << err;
        const auto state = nlohmann::json::parse(slurp(dump), nullptr, false);
        ASSERT_TRUE(state.is_object()) << err;
        bool paused = false;
        for (const auto& o : state["objects"])
            for (const auto& comp : o["components"])
                if (comp["type"] == "GameManager") paused = comp["fields"]["pauseUIActive"];
        EXPECT_EQ(paused, c.pausedAtEnd);
        // The recording holds the pause key's taps, so a replay pauses where the window did.
        const auto script = nlohmann::json::parse(slurp(rec), nullptr, false);
        int taps = 0;
        for (const auto& e : script["events"])
            if (e.value("key", "") == "escape" && e.value("down", false)) ++taps;
        EXPECT_EQ(taps, c.escapeTaps);
    }
}

TEST(Window, AClickOnAVoltageSliderSnapsItToWholeVolts) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X input events";
    // The game continues in the gun man's level with him already gone (the script's first
    // event), as he is once the player has hidden from him.
    // Continued before the cage puzzle: the script walks to the terminal and opens the panel
    // (frame 212); the real pointer then clicks the first wire's slider at about
    // 72 % of its width (it spans x 279 to 470 at y 175 of the 800x450 window, which stands
    // centred on the 1280x720 display, at 240, 135).
    const std::string dump = temp("dump.json");
    const std::string run = game({"--scene",         "2",
                                  "--window",        "800x450",
                                  "--prefs",         ":memory:",
                                  "--input-profile", "desktop",
                                  "--set",           "ChapterUI.displayDuration=0",
                                  "--input",         testFile("desktop/input/voltage_open.json"),
                                  "--pref",          "alreadyPlayed=int:1",
                                  "--pref",          "playerY=float:-0.1",
                                  "--pref",          "playerZ=float:212",
                                  "--pref",          "desktop.controlsShown=int:1",
                                  "--seed",          "7",
                                  "--dump",          dump}) +
                            " & pid=$!; python3 " + quote(testFile("desktop/xinput.py")) +
                            " wait:5 click:657:310 wait:0.5 close; wait $pid";
    std::string err;
    ASSERT_EQ(underXvfb(run, err), 0) << err;
    const auto state = nlohmann::json::parse(slurp(dump), nullptr, false);
    ASSERT_TRUE(state.is_object()) << err;
    const auto& row = testing_support::dumpObject(state, "CagePuzzle/VoltagePanel/Row1");
    ASSERT_TRUE(row.is_object()) << err;
    EXPECT_EQ(row["active"], true) << "the panel is up";
    const float value = testing_support::dumpComponent(row, "Slider")["fields"]["value"];
    const int volts = testing_support::dumpComponent(row, "slider_sc")["fields"]["current_val"];
    EXPECT_EQ(value, static_cast<float>(volts)) << "snapped to whole volts";
    EXPECT_GE(volts, 6);
    EXPECT_LE(volts, 8);
}

// The game scene continued just before the first level's spikes with one life: D walks the
// player onto them, and the game over shows the simulated ad's full-screen card, which
// waits for the player: a click or a key closes it and the chapter restarts. The steps wait
// for the card's line in the log, however slowly the frames come.
TEST(Window, TheGameOverAdCardWaitsForThePlayerAndClosesOnAClickOrAKey) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X events";
    struct Case {
        const char* name;
        const char* closeStep;
        bool closed;
    } cases[] = {
        {"left alone", "", false},
        {"clicked", "click:400:300", true},
        {"a key pressed", "key:x:0.05", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = temp("ad.png");
        const std::string log = temp("ad.log");
        const std::string script =
            game({"--scene",         "game.json",
                  "--window",        "800x450",
                  "--prefs",         ":memory:",
                  "--pref",          "desktop.controlsShown=int:1",
                  "--pref",          "alreadyPlayed=int:1",
                  "--pref",          "playerY=float:-0.1",
                  "--pref",          "playerZ=float:47",
                  "--set",           "LifeManager.maxLives=1",
                  "--set",           "ChapterUI.displayDuration=0",
                  "--input-profile", "desktop",
                  "--screenshot",    png}) +
            " 2>" + quote(log) + " & pid=$!; python3 " + quote(testFile("desktop/xinput.py")) +
            " wait:0.5 key:d:2; n=0; until grep -q 'Showing interstitial' " + quote(log) +
            " || [ $n -ge 300 ]; do sleep 0.1; n=$((n+1)); done; python3 " +
            quote(testFile("desktop/xinput.py")) + " wait:0.3 " + c.closeStep +
            " wait:0.7 close; wait $pid; st=$?; cat " + quote(log) + " >&2; exit $st";
        std::string err;
        ASSERT_EQ(underXvfb(script, err), 0) << err;
        ASSERT_NE(err.find("INFO [AdsManager] Showing interstitial ad (game over)."),
                  std::string::npos)
            << err;
        const bool closed =
            err.find("INFO [AdsManager] Ad closed. Pre-loading next ad.") != std::string::npos;
        EXPECT_EQ(closed, c.closed) << err;
        EXPECT_EQ(err.find("INFO [LifeManager] Game-over flow complete.") != std::string::npos,
                  c.closed)
            << err;
        // The card is the near-black picture; the lane under the sky is not.
        Picture p;
        ASSERT_TRUE(p.load(png)) << err;
        int dark = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const unsigned char* px = p.at(x, y);
                dark += px[0] < 40 && px[1] < 40 && px[2] < 50;
            }
        if (c.closed)
            EXPECT_LT(dark, p.w * p.h / 4);
        else
            EXPECT_GT(dark, p.w * p.h * 9 / 10);
    }
}

// The window as the last run left it: its size, and fullscreen after Alt+Enter; a --window
// flag still wins. Each screenshot is the size of what the window drew.
TEST(Window, RemembersItsSizeAndAltEnterTogglesFullscreen) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X key presses";
    const std::string stage = testFile("desktop/scenes/stage.json");
    const std::string store = temp("prefs.sqlite3");
    const std::string xin = "python3 " + quote(testFile("desktop/xinput.py"));
    struct Run {
        const char* what;
        std::vector<std::string> flags;
        const char* keys;  // xinput steps while the window is up, then it is closed; "" none
        int w, h;
    };
    const Run runs[] = {
        {"a size asked for", {"--window", "900x500"}, "", 900, 500},
        {"the next launch keeps it", {}, "", 900, 500},
        {"Alt+Enter goes fullscreen", {}, "wait:0.5 chord:Alt_L+Return wait:1.0 close", 1280, 720},
        {"and the next launch starts so", {}, "", 1280, 720},
        {"Alt+Enter again comes back to the size before",
         {},
         "wait:0.5 chord:Alt_L+Return wait:1.0 close",
         900,
         500},
        {"the flag wins", {"--window", "800x450"}, "", 800, 450},
        {"and is kept in turn", {}, "", 800, 450},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        const std::string shot = temp("window.png");
        std::vector<std::string> args = {"--scene", stage, "--prefs", store, "--screenshot", shot};
        if (*r.keys) {
            args.insert(args.end(), {"--seconds", "20"});
        } else {
            args.insert(args.end(), {"--frames", "30"});
        }
        args.insert(args.end(), r.flags.begin(), r.flags.end());
        const std::string script =
            *r.keys ? game(args) + " & pid=$!; " + xin + " " + r.keys + "; wait $pid" : game(args);
        std::string err;
        ASSERT_EQ(underXvfb(script, err), 0) << err;
        Picture p;
        ASSERT_TRUE(p.load(shot)) << "no screenshot\n" << err;
        EXPECT_EQ(p.w, r.w);
        EXPECT_EQ(p.h, r.h);
    }
}

// The cursor hides when the game is played from the keyboard and comes back for the mouse
// and on the pause screen (--debug-logs tells each change).
TEST(Window, TheCursorHidesForTheKeysAndShowsForTheMouseAndThePause) {
    REQUIRE_VIRTUAL_DISPLAY();
    if (!onPath("python3")) GTEST_SKIP() << "python3 is needed to send X events";
    const std::string run =
        game({"--scene", "2", "--window", "1280x720", "--prefs", ":memory:", "--pref",
              "desktop.controlsShown=int:1", "--input-profile", "desktop", "--set",
              "ChapterUI.displayDuration=0", "--debug-logs"});
    std::string err;
    ASSERT_EQ(underXvfb(run + " & pid=$!; python3 " + quote(testFile("desktop/xinput.py")) +
                            " move:600:300 wait:1.5 key:d:0.3 wait:0.3 move:650:320 wait:0.3"
                            " key:d:0.3 wait:0.3 key:Escape:0.1 wait:0.5 key:Escape:0.1"
                            " wait:0.5 close; wait $pid",
                        err),
              0)
        << err;
    std::vector<std::string> changes;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("sidelane: cursor ", 0) == 0) changes.push_back(line.substr(17));
    EXPECT_EQ(changes, (std::vector<std::string>{"hidden",    // walking with D
                                                 "shown",     // the mouse moved
                                                 "hidden",    // D again
                                                 "shown",     // Escape: the pause screen
                                                 "hidden"}))  // Escape again: playing
        << err.substr(0, 2000);
}

// A controller plugged in at the window (one made up inside the process through SDL's
// virtual joysticks) drives the game's pad: its buttons by position, its stick with y turned
// upward, its trigger; unplugging it lets go. The recording holds it all as script events
// and plays back headless.
TEST(Window, AControllerPluggedInDrivesThePadAndIsRecorded) {
    REQUIRE_VIRTUAL_DISPLAY();
    const std::string stage = testFile("desktop/scenes/stage.json");
    const std::string rec = temp("pad.json");
    // SDL's buttons: 0 is the bottom face button, 6 start; axes: 1 the left stick's y
    // (down positive), 5 the right trigger.
    const std::string pad =
        "10:plug,20:b0+,25:b0-,30:a1=-32767,40:a1=0,45:a5=32767,48:b6+,50:unplug";
    std::string err;
    ASSERT_EQ(underXvfb("SIDELANE_VIRTUAL_PAD=" + quote(pad) + " " +
                            game({"--scene", stage, "--prefs", ":memory:", "--frames", "60",
                                  "--window", "800x450", "--record", rec}),
                        err),
              0)
        << err;
    const auto script = nlohmann::json::parse(slurp(rec), nullptr, false);
    ASSERT_TRUE(script.is_object()) << err;
    std::vector<std::string> seen;
    for (auto e : script["events"]) {
        if (e["kind"] == "mouseMove") continue;
        const int frame = e["frame"];
        e.erase("frame");
        seen.push_back(std::to_string(frame) + " " + e.dump());
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{R"(10 {"kind":"padConnected","padConnected":true})",
                                        R"(20 {"down":true,"kind":"pad","pad":"buttonSouth"})",
                                        R"(25 {"down":false,"kind":"pad","pad":"buttonSouth"})",
                                        R"(30 {"kind":"stick","stick":"left","value":[0.0,1.0]})",
                                        R"(40 {"kind":"stick","stick":"left","value":[0.0,0.0]})",
                                        R"(45 {"kind":"trigger","trigger":"right","value":1.0})",
                                        R"(48 {"down":true,"kind":"pad","pad":"start"})",
                                        // Unplugged, SDL lets go of what was held first.
                                        R"(50 {"kind":"trigger","trigger":"right","value":0.0})",
                                        R"(50 {"down":false,"kind":"pad","pad":"start"})",
                                        R"(50 {"kind":"padConnected","padConnected":false})"}));
    auto replay = runGame(
        {"--headless", "--scene", stage, "--frames", "60", "--prefs", ":memory:", "--input", rec});
    EXPECT_EQ(replay.status, 0) << replay.err;
}

namespace {

// tests/desktop/scenes/shadow.json: a grey floor under a blue box held 2 m above its middle,
// the sun straight overhead (a sky zone's), the camera looking down at the floor's middle.
// One run at a graphics quality ("GraphicsQuality" read by the scene's handler) in one
// shader dialect; false when the window did not open.
void shadowRun(int quality, bool es, Picture& shot, std::string& err) {
    const std::string png = temp("shadow.png");
    const std::string env = es ? "SIDELANE_GLSL=es " : "";
    ASSERT_EQ(underXvfb(env + game({"--scene", testFile("desktop/scenes/shadow.json"), "--window",
                                    "800x450", "--frames", "4", "--prefs", ":memory:", "--pref",
                                    "desktop.controlsShown=int:1", "--pref",
                                    "GraphicsQuality=int:" + std::to_string(quality),
                                    "--screenshot", png}),
                        err),
              0)
        << err;
    EXPECT_EQ(err.find("cannot open a window"), std::string::npos) << err;
    ASSERT_TRUE(shot.load(png)) << "no screenshot\n" << err;
    ASSERT_EQ(shot.w, 800);
    ASSERT_EQ(shot.h, 450);
}

int brightness(const unsigned char* p) {
    return p[0] + p[1] + p[2];
}

}  // namespace

TEST(Window, EveryQualityLevelsShadersBuildAndTheSunsShadowFallsUnderTheBox) {
    REQUIRE_VIRTUAL_DISPLAY();
    struct Case {
        const char* name;
        int quality;
        bool es;
        bool shadowed;  // Low draws no shadows
    } cases[] = {
        {"low", 0, false, false},
        {"medium", 1, false, true},
        {"high", 2, false, true},
        {"low, phone dialect", 0, true, false},
        {"medium, phone dialect", 1, true, true},
        {"high, phone dialect", 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        std::string err;
        ASSERT_NO_FATAL_FAILURE(shadowRun(c.quality, c.es, p, err));
        // The floor right under the box against the floor either side of it on the same row.
        const int under = brightness(p.at(400, 225));
        const int beside = std::min(brightness(p.at(250, 225)), brightness(p.at(550, 225)));
        if (c.shadowed) {
            EXPECT_LT(under * 10, beside * 7) << under << " against " << beside;
        } else {
            EXPECT_NEAR(under, beside, 12) << "shadows at low quality";
        }
        // Behind the floor the zone's sky is drawn, not the camera's magenta background:
        // near its horizon colour at the top of the view.
        const unsigned char* sky = p.at(20, 5);
        EXPECT_LT(colourDistance(sky, std::array<unsigned char, 3>{230, 204, 128}.data()), 90)
            << int(sky[0]) << "," << int(sky[1]) << "," << int(sky[2]);
    }
}

TEST(Window, FallsBackToHeadlessWhenNoWindowOpens) {
    // A display that does not exist: the window cannot open, the run still happens.
    const std::string stage = testFile("desktop/scenes/stage.json");
    const std::string shot = temp("none.png");
    std::string cmd = "DISPLAY=:987654 SDL_AUDIODRIVER=dummy " +
                      game({"--scene", stage, "--frames", "5", "--prefs",
                            ":memory:", "--screenshot", shot, "--dump", "-"}) +
                      " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), 0) << out;
    EXPECT_NE(out.find("running headless"), std::string::npos) << out;
    EXPECT_NE(out.find("\"frame\": 5"), std::string::npos) << out;
}

// Cold start: the first frame on screen is logged once, with a time from the program's start
// that fits inside the run as the test saw it from outside.
TEST(Window, TheFirstFrameShownIsLoggedOnceWithItsTimeFromStart) {
    REQUIRE_VIRTUAL_DISPLAY();
    std::string err;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(underXvfb(game({"--frames", "3", "--prefs", ":memory:"}), err), 0) << err;
    const double outside =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const std::string line = "First frame shown ";
    const auto at = err.find(line);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "logged twice: " << err;
    const double ms = std::strtod(err.c_str() + at + line.size(), nullptr);
    EXPECT_GT(ms, 0.0) << err;
    EXPECT_LT(ms, outside) << err;
    EXPECT_NE(err.find(" ms after the program started", at), std::string::npos) << err;
}

}  // namespace
