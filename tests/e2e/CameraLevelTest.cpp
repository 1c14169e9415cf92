// The first level of the game scene, headless: walking right through its camera volumes
// changes the rig's view, and the main camera stands where the live virtual camera is.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;
using testing_support::dumpComponent;
using testing_support::dumpObject;

const std::string kRig = "CamerasChapter1/StateDrivenCamera";

std::vector<json> walkRight(const std::string& frames) {
    const std::string path = "/tmp/sidelane-camera-level-" + std::to_string(::getpid()) + ".jsonl";
    auto r = testing_support::runGame(
        {"--headless", "--scene", "game.json", "--frames", "900", "--prefs", ":memory:", "--set",
         "ChapterUI.displayDuration=0", "--set", "MobileInputAdapter.autoDetectMobile=false",
         "--set", "MobileInputAdapter.useMobileInput=false", "--input",
         testing_support::testFile("e2e/level/walk_to_first_checkpoint.json"), "--dump-at", frames,
         "--dump", path},
        false);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<json> states;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) states.push_back(json::parse(line));
    std::remove(path.c_str());
    return states;
}

json::array_t positionOf(const json& state, const std::string& path) {
    const json& o = dumpObject(state, path);
    return o.is_null() ? json::array_t{} : o["position"].get<json::array_t>();
}

// The rig's virtual camera the main camera stands on (its blend done), or "".
std::string liveCamera(const json& state) {
    const auto main = positionOf(state, "Main Camera");
    for (const char* cam : {"WideCam", "MidCam", "CloseCam", "RightCam", "RoomWideCam"}) {
        const auto at = positionOf(state, kRig + "/" + cam);
        if (at.size() != 3 || main.size() != 3) continue;
        float d = 0;
        for (int i = 0; i < 3; ++i)
            d = std::max(d, std::abs(at[i].get<float>() - main[i].get<float>()));
        if (d < 1e-3f) return cam;
    }
    return "";
}

TEST(CameraLevel, WalkingThroughTheVolumesChangesTheLiveCamera) {
    struct Stop {
        int frame;
        float zFrom, zTo;  // where the player is by then
        const char* state;
        const char* live;
    };
    // Volumes: middle view at z 5, main at 13, close-up at 18.5, main at 26, right at 33.
    const Stop stops[] = {{60, 0.5f, 5, "main", "WideCam"},
                          {250, 8, 13, "mid", "MidCam"},
                          {500, 20.5f, 26, "close", "CloseCam"},
                          {850, 36, 42, "right", "RightCam"}};
    std::string frames;
    for (const Stop& s : stops) frames += (frames.empty() ? "" : ",") + std::to_string(s.frame);
    const auto states = walkRight(frames);
    ASSERT_EQ(states.size(), std::size(stops) + 1);  // and the last frame
    for (std::size_t i = 0; i < std::size(stops); ++i) {
        const Stop& s = stops[i];
        const json& st = states[i];
        ASSERT_EQ(st["frame"], s.frame);
        const auto player = positionOf(st, "Player");
        ASSERT_EQ(player.size(), 3u);
        const float pz = player[2].get<float>();
        EXPECT_GT(pz, s.zFrom) << s.frame;
        EXPECT_LT(pz, s.zTo) << s.frame;
        const json& anim = dumpComponent(dumpObject(st, kRig), "Animator");
        ASSERT_FALSE(anim.is_null());
        EXPECT_EQ(anim["fields"]["state"], s.state) << s.frame;
        EXPECT_EQ(liveCamera(st), s.live) << s.frame;
    }
}

}  // namespace
