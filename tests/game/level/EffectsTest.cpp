// The shaker's profiles on the main virtual camera, the screen flash and its fade, the
// health bar against a stand-in robot controller, and the fog zone's density bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/debug/DebugManager.h"
#include "game/level/FlashController.h"
#include "game/level/bloodUIScript.h"
#include "game/level/camShaker.h"
#include "game/level/volmodifier.h"
#include "platform/Camera.h"
#include "platform/CameraRig.h"
#include "platform/Fog.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "support/FakeAnimator.h"
#include "support/TestWorld.h"

using platform::GameObject;
using platform::NoiseProfile;
using platform::Vec3;

namespace {

// Stands in for the robot controller, which comes with the robots: what the health bar
// reads of it is its registered field "blood".
class standInRobot : public platform::Behaviour {
    // The macro declares describe(), which is defined below and lists the fields that can be read
    // by name.
    SL_TYPE(standInRobot)
  public:
    float blood = 10;
};
void standInRobot::describe(platform::TypeBuilder& t) {
    // The health bar finds the value through this string, so it must stay "blood" even if the
    // member is renamed.
    t.field("blood", &standInRobot::blood);
}
// The initialiser runs during static initialisation, before the tests start, and registers the
// type as a side effect. The bool only gives the call a place to stand.
const bool kStandInRobot = platform::registerComponentType<standInRobot>();

// One whose health is counted in whole hits.
class standInIntRobot : public platform::Behaviour {
    SL_TYPE(standInIntRobot)
  public:
    // An int under the same field name as the float above, so the bar has to convert the number
    // and cannot assume one type.
    int blood = 10;
};
void standInIntRobot::describe(platform::TypeBuilder& t) {
    t.field("blood", &standInIntRobot::blood);
}
const bool kStandInIntRobot = platform::registerComponentType<standInIntRobot>();

// One octave with the same amplitude on x and y and none on z, so the largest offset along an axis
// can be compared directly with the amplitude.
NoiseProfile profile(float amplitude) {
    NoiseProfile p;
    platform::NoiseOctave o;
    o.frequency = 5;
    o.position = {amplitude, amplitude, 0};
    p.octaves.push_back(o);
    return p;
}

// Holds a main camera with its brain, one virtual camera and a shaker wired to it. The pointers
// belong to the world and are valid as long as the rig is.
struct ShakeRig {
    testing_support::TestWorld tw;
    platform::VirtualCamera* cam = nullptr;
    game::camShaker* shaker = nullptr;
    ShakeRig() {
        GameObject* main = tw.object("Main Camera");
        main->setTag("MainCamera");
        tw.add<platform::Camera>(main);
        tw.add<platform::CameraBrain>(main);
        cam = tw.add<platform::VirtualCamera>(tw.object("WideCam"));
        shaker = tw.add<game::camShaker>(tw.object("Shaker"));
        // The references are set before the first frame, so the shaker already has them when it
        // first runs. The two amplitudes, 0.1 and 0.5, are far enough apart to tell which profile
        // is in use.
        shaker->mainCam = cam;
        shaker->my_noiseProfile = profile(0.1f);
        shaker->my_volt_shake_noiseProfile = profile(0.5f);
        tw.frame();
    }
    // Largest distance of the camera's view from its transform over a second of frames.
    float shakeOverASecond() {
        float most = 0;
        for (int i = 0; i < 60; ++i) {
            tw.frame();
            // The noise shows in the pose and not in the transform, so the difference of the two
            // is the shake alone.
            const Vec3 d = cam->pose().position - cam->transform().position();
            // Takes the largest single axis and not the vector's length. With equal noise on x and
            // y the length could reach about 1.41 times the amplitude and break the upper limit in
            // the test.
            most = std::max({most, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
        }
        return most;
    }
};

TEST(CamShaker, EachOperationPutsItsProfileOnTheMainCamera) {
    struct Case {
        void (game::camShaker::*op)();
        float amplitude;  // 0: the calm, empty profile
    };
    for (const Case c :
         {Case{&game::camShaker::cam_shake, 0.1f}, Case{&game::camShaker::VoltShake, 0.5f},
          Case{&game::camShaker::cam_normal, 0}}) {
        ShakeRig r;
        // The strong shake goes on first, so each operation has to replace a profile that is
        // already there. The calm one in particular must really remove it.
        r.shaker->VoltShake();
        (r.shaker->*c.op)();
        const float shake = r.shakeOverASecond();
        if (c.amplitude == 0) {
            EXPECT_EQ(shake, 0.0f);
        } else {
            // The peak may fall between two sampled frames, so the lower limit is loose: for 0.5
            // the largest offset must lie above 0.1 and at most at 0.50005. For 0.1 the range is
            // 0.02 to 0.10001, which a full-strength volt shake would exceed.
            EXPECT_GT(shake, c.amplitude * 0.2f) << c.amplitude;
            EXPECT_LE(shake, c.amplitude * 1.0001f) << c.amplitude;
        }
    }
}

TEST(CamShaker, StartsAndStopsTheShakeAndSkipsWithoutACamera) {
    ShakeRig r;
    EXPECT_EQ(game::camShaker::inst.get(), r.shaker);
    // Before any call the camera is calm, so the shake measured next comes from VoltShake alone.
    EXPECT_EQ(r.shakeOverASecond(), 0.0f);
    r.shaker->VoltShake();
    EXPECT_GT(r.shakeOverASecond(), 0.05f);
    r.shaker->cam_normal();
    EXPECT_EQ(r.shakeOverASecond(), 0.0f);
    // The camera still carries the calm profile from the step before. With the reference cleared,
    // VoltShake must not reach it, so the shake stays at exactly zero.
    r.shaker->mainCam = {};
    r.shaker->VoltShake();  // nothing to shake
    EXPECT_EQ(r.shakeOverASecond(), 0.0f);
}

struct FlashRig {
    testing_support::TestWorld tw;
    testing_support::FakeAnimator* fake = nullptr;
    game::FlashController* flash = nullptr;
    FlashRig() {
        GameObject* go = tw.object("Flash");
        fake = tw.add<testing_support::FakeAnimator>(go);
        flash = tw.add<game::FlashController>(go);
        // Wired before the first frame, and to a fake whose bools the test can read back, so no
        // animator asset is needed.
        flash->anim = fake;
        tw.frame();
    }
    bool flashing() const { return fake->getBool(platform::Animator::hash("flash")); }
};

// A flash lasts 0.5 s, and a second one at 0.3 s does not extend it to 0.8 s: the checks at 0.55 s
// and 0.75 s both expect it to be over.
TEST(ScreenFlash, HalfASecondAndOverlapsEndWithTheFirst) {
    struct Case {
        float second;   // when the second flash comes (0: none)
        float checkAt;  // seconds after the first
        bool flashing;
    };
    const float dt = 1.0f / 60.0f;
    for (const Case c : {Case{0, 0.45f, true}, Case{0, 0.55f, false}, Case{0.3f, 0.55f, false},
                         Case{0.3f, 0.75f, false}, Case{0.3f, 0.45f, true}}) {
        FlashRig r;
        EXPECT_EQ(game::FlashController::instance.get(), r.flash);
        r.flash->playFlash();
        EXPECT_TRUE(r.flashing());
        float t = 0;
        // A start time of 0 means that the row has no second flash, so it counts as done from the
        // beginning.
        bool secondDone = c.second == 0;
        // Time moves in whole frames, so the check comes up to one frame late. The check times
        // keep 0.05 s away from the half second, which is three frames, so this cannot change the
        // result.
        while (t < c.checkAt) {
            r.tw.frame(dt);
            t += dt;
            if (!secondDone && t >= c.second) {
                r.flash->playFlash();
                secondDone = true;
            }
        }
        EXPECT_EQ(r.flashing(), c.flashing) << c.second << " " << c.checkAt;
    }
}

TEST(ScreenFlash, ImageShowsWhileFlashingAndFadesAfter) {
    testing_support::TestWorld tw;
    // The image starts fully transparent, and controller, fader and flash sit on one object, so
    // the chain from playFlash() to the image's alpha is run with the real parts and no fake.
    ASSERT_EQ(tw.load(R"({"version": 1, "objects": [{"id": "f", "name": "ScreenFlash",
      "components": [{"type": "Image", "fields": {"size": [1920, 1080],
        "colour": {"r": 1, "g": 1, "b": 1, "a": 0}}},
       {"type": "Animator", "fields": {"controller": "animators/screen_flash.json"}},
       {"type": "flashFader", "fields": {"peakAlpha": 0.8, "fadeSeconds": 0.2}},
       {"type": "FlashController", "fields": {"anim": {"ref": "f", "component": "Animator"}}}]}]})"),
              "");
    auto* image = tw.byId("f")->getComponent<platform::Image>();
    auto* flash = tw.byId("f")->getComponent<game::FlashController>();
    tw.frames(2);
    // Two idle frames must not light the image; only playFlash() may.
    EXPECT_EQ(image->colour.a, 0.0f);
    flash->playFlash();
    struct Step {
        float seconds;  // run this long, then
        float alpha;    // expect this alpha
    };
    // Up at once, held for the half second, then down over 0.2 s.
    for (const Step s : {Step{0.05f, 0.8f}, Step{0.4f, 0.8f}, Step{0.15f, 0.4f}, Step{0.15f, 0}}) {
        tw.seconds(s.seconds);
        // The steps add up to 0.05, 0.45, 0.6 and 0.75 s. At 0.6 s the fade has run for 0.1 of its
        // 0.2 s, so 0.8 has halved to 0.4. The alpha falls by about 0.067 in a sixtieth of a
        // second, so the tolerance of 0.11 allows a slip of one such frame but not of two.
        EXPECT_NEAR(image->colour.a, s.alpha, 0.11f) << s.seconds;
    }
    // The loop would accept a faint remainder of up to 0.11, so the end is checked again for
    // exactly zero.
    EXPECT_EQ(image->colour.a, 0.0f);
}

TEST(HealthBar, FollowsTheControllersBloodFloatOrInt) {
    testing_support::TestWorld tw;
    game::DebugManager::EnableDebugLogs(false);
    auto* slider = tw.add<platform::Slider>(tw.object("Bar"));
    // The maximum is raised first, so that 10 and the health values used below lie within the
    // bar's range.
    slider->setMaxValue(10);
    slider->setValue(10);
    auto* robot = tw.add<standInRobot>(tw.object("Robot"));
    auto* intRobot = tw.add<standInIntRobot>(tw.object("Robot2"));
    auto* bar = tw.add<game::bloodUIScript>(tw.object("BarScript"));
    bar->Blood = slider;
    bar->cont = robot;
    robot->blood = 7.5f;
    tw.frame();
    EXPECT_EQ(slider->value(), 7.5f);
    robot->blood = 3;
    tw.frame();
    EXPECT_EQ(slider->value(), 3.0f);
    // The controller is swapped while the bar is running, and the new one has another type. The
    // bar must read the field from the new type and not go on with what it found on the old one.
    bar->cont = intRobot;
    intRobot->blood = 6;
    tw.frame();
    EXPECT_EQ(slider->value(), 6.0f);
    bar->cont = {};
    tw.frame();
    EXPECT_EQ(slider->value(), 6.0f) << "no robot: the bar stays";
}

TEST(HealthBar, AControllerWithoutBloodIsReportedOnceAndLeavesTheBar) {
    testing_support::TestWorld tw;
    auto* slider = tw.add<platform::Slider>(tw.object("Bar"));
    slider->setValue(0.5f);
    auto* bar = tw.add<game::bloodUIScript>(tw.object("BarScript"));
    bar->Blood = slider;
    // Any component can be put in as controller, because the field is looked up by name. The fader
    // serves here as one that has no blood field.
    bar->cont = tw.add<game::flashFader>(tw.object("NotARobot"));
    tw.frames(3);
    EXPECT_EQ(slider->value(), 0.5f);
    const auto lines = tw.logLines();
    // Three frames have run, so a report on each frame would count three. The search looks for the
    // text anywhere in a line, so a level prefix does not matter.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find(
                                           "bloodUIScript: flashFader has no number field "
                                           "blood") != std::string::npos;
                            }),
              1);
}

// The colliders are handed to the zone's hooks by the tests. Player and crate differ in their
// tags, which is what the zone goes by.
struct FogRig {
    testing_support::TestWorld tw;
    platform::FogVolume* fog = nullptr;
    game::volmodifier* zone = nullptr;
    platform::Collider* player = nullptr;
    platform::Collider* crate = nullptr;
    FogRig() {
        fog = tw.add<platform::FogVolume>(tw.object("Fog"));
        zone = tw.add<game::volmodifier>(tw.object("Zone"));
        zone->vol = fog;
        GameObject* p = tw.object("Player");
        p->setTag("Player");
        player = tw.add<platform::BoxCollider>(p);
        GameObject* c = tw.object("Crate");
        c->setTag("box");
        crate = tw.add<platform::BoxCollider>(c);
    }
};

TEST(FogZone, DensityMovesBetweenItsBoundsPassingEachByAtMostOneStep) {
    struct Case {
        float start;
        bool enter;  // the player enters (true) or leaves (false)
        float dt;
        float bound;  // where it heads and stops
    };
    // Entering thins the fog towards 0.2 and leaving thickens it towards 0.4. The last two rows
    // start beyond those limits, at 0.1 and 0.5, and give the start itself as bound, which marks
    // them as rows that must not move.
    for (const Case c : {Case{0.4f, true, 1 / 60.0f, 0.2f}, Case{0.2f, false, 1 / 60.0f, 0.4f},
                         Case{0.4f, true, 0.1f, 0.2f}, Case{0.2f, false, 0.1f, 0.4f},
                         Case{0.3f, true, 0.05f, 0.2f}, Case{0.9f, true, 0.05f, 0.2f},
                         Case{0.1f, true, 0.05f, 0.1f}, Case{0.5f, false, 0.05f, 0.5f}}) {
        FogRig r;
        r.fog->densityStrength = c.start;
        if (c.enter)
            r.zone->onTriggerEnter(*r.player);
        else
            r.zone->onTriggerExit(*r.player);
        // The distance covered in one frame: 0.02 at 0.1 s a frame, about 0.0033 at a sixtieth.
        // The density may pass its bound by less than this.
        const float step = 0.2f * c.dt;
        // Half a second in: the density moves at 0.2 a second (unless it is past its bound).
        r.tw.seconds(0.5f, c.dt);
        const bool moving = c.enter ? c.start > c.bound : c.start < c.bound;
        // Half a second covers 0.1, so the speed is only checked where there is more than that
        // left to go. The row from 0.3 to 0.2 is left out, since it may already have arrived.
        if (moving && std::abs(c.start - c.bound) > 0.1f + step) {
            EXPECT_NEAR(std::abs(r.fog->densityStrength - c.start), 0.1f, step + 1e-4f)
                << c.start << " " << c.dt;
        }
        // Together with the first half second this allows a travel of 1.3, more than the 0.7 that
        // the longest row, from 0.9 to 0.2, needs. Every moving row has therefore stopped by now.
        r.tw.seconds(6.0f, c.dt);
        const float s = r.fog->densityStrength;
        if (!moving) {
            EXPECT_EQ(s, c.start) << "past its bound already: left as it is";
        } else if (c.enter) {
            EXPECT_LE(s, c.bound + 1e-5f);
            // The density is not clamped to the bound, it just stops moving once it gets there. At
            // 0.1 s a frame it may end anywhere above 0.18 and up to 0.2.
            EXPECT_GT(s, c.bound - step - 1e-5f) << c.dt;
        } else {
            EXPECT_GE(s, c.bound - 1e-5f);
            EXPECT_LT(s, c.bound + step + 1e-5f) << c.dt;
        }
    }
}

TEST(FogZone, OnlyThePlayerMovesItAndAZoneWithoutFogIsHarmless) {
    FogRig r;
    r.fog->densityStrength = 0.4f;
    r.zone->onTriggerEnter(*r.crate);
    r.tw.seconds(1.0f);
    EXPECT_EQ(r.fog->densityStrength, 0.4f);
    EXPECT_FALSE(r.zone->increase);
    r.zone->onTriggerEnter(*r.player);
    // The flag increase stands for the player being inside, although the density goes down during
    // that time. The two flags swap when the player leaves.
    EXPECT_TRUE(r.zone->increase);
    EXPECT_FALSE(r.zone->decrease);
    r.tw.seconds(0.5f);
    r.zone->onTriggerExit(*r.crate);
    EXPECT_TRUE(r.zone->increase) << "a crate leaving does not end the player's stay";
    r.zone->onTriggerExit(*r.player);
    EXPECT_FALSE(r.zone->increase);
    EXPECT_TRUE(r.zone->decrease);
    // The zone still has its decrease flag set, so the frames below make it try to move a density
    // that is no longer there.
    r.zone->vol = {};
    r.tw.seconds(0.5f);
}

}  // namespace
