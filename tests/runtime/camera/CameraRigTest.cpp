/*
 * Checks how a brain turns virtual cameras into the main camera's view. It takes the camera that a
 * state driven rig names for the animator's state, or else the one with the highest priority, and
 * cuts or blends when that choice changes. The first tests build their objects in code and step a
 * world by fixed frames, the scene tests load the same components from JSON, and the math helpers
 * are also called directly. The frame that notices a change still shows the old view, so blend
 * timings count one frame more than the duration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Camera.h"
#include "platform/CameraRig.h"
#include "runtime/camera/RigMath.h"
#include "runtime/core/World.h"
#include "support/FakeAnimator.h"

namespace {

using namespace platform;

using testing_support::FakeAnimator;

// The frame counts below rely on this step: 30 frames are half a second and 60 a whole one.
constexpr float kDt = 1.0f / 60.0f;

class CameraRigTest : public ::testing::Test {
  protected:
    runtime::World world;

    template <class T>
    T* add(GameObject* go) {
        // The cast holds because the type is looked up by T's own name. The lookup is dereferenced
        // directly, so T has to be registered.
        return static_cast<T*>(world.addComponent(*go, *findType(T::kTypeName)));
    }
    VirtualCamera* vcam(const char* name, Vec3 at, float fov = 60, int priority = 10) {
        GameObject* go = world.createObject(name, nullptr);
        go->transform().setPosition(at);
        auto* v = add<VirtualCamera>(go);
        v->fieldOfView = fov;
        v->priority = priority;
        return v;
    }
    CameraBrain* brain() {
        // The brain is created on first use and shared for the rest of the test. Tests that step
        // frames before reading anything call brain() on its own line first, since no frame can
        // place a main camera that does not exist yet.
        if (!brain_) brain_ = add<CameraBrain>(world.createObject("Main Camera", nullptr));
        return brain_;
    }
    Vec3 cameraAt() { return brain()->transform().position(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    CameraBrain* brain_ = nullptr;
};

TEST_F(CameraRigTest, HighestPriorityEnabledCameraIsLiveAndTheFirstIsACut) {
    VirtualCamera* a = vcam("A", {0, 0, -10}, 40, 10);
    VirtualCamera* b = vcam("B", {5, 0, -10}, 50, 20);
    // With no blend time a change of camera shows its final view within the same frame, so
    // positions can be compared exactly.
    brain()->defaultBlend = 0;
    frames(1);
    EXPECT_EQ(brain()->liveCamera(), b);
    EXPECT_EQ(cameraAt(), (Vec3{5, 0, -10}));
    EXPECT_FLOAT_EQ(brain()->output().fieldOfView, 50);

    b->setEnabled(false);
    frames(1);
    EXPECT_EQ(brain()->liveCamera(), a);
    EXPECT_EQ(cameraAt(), (Vec3{0, 0, -10}));

    // A tie goes to the camera enabled last.
    b->priority = 10;
    // Both cameras now have priority 10. B was created second but also enabled last, and it is the
    // enabling that decides.
    b->setEnabled(true);
    frames(1);
    EXPECT_EQ(brain()->liveCamera(), b);
}

TEST_F(CameraRigTest, StateDrivenRigSwitchesWithTheAnimatorStateAndBlendsOverTheSetTime) {
    VirtualCamera* main = vcam("MainCam", {0, 2, -10}, 40);
    VirtualCamera* mid = vcam("MidCam", {6, 2, -10}, 60);
    VirtualCamera* wide =
        vcam("WideCam", {0, 8, -20}, 80, 99);  // not in the rig: ignored while the rig answers
    GameObject* rigObject = world.createObject("StateDrivenCamera", nullptr);
    auto* anim = add<FakeAnimator>(rigObject);
    auto* rig = add<StateDrivenCamera>(rigObject);
    // The rig matches states by the hash of their names, so the animator is given Animator::hash
    // of the same strings.
    rig->instructions = {{"Main", main}, {"Mid", mid}};
    rig->defaultBlend = 1.0f;
    // This time applies only from MidCam to MainCam. The opposite direction has no entry and uses
    // the default of 1 s.
    rig->customBlends = {{"MidCam", "MainCam", 0.5f}};
    anim->state = Animator::hash("Main");
    brain();

    frames(1);
    EXPECT_EQ(brain()->liveCamera(), main);
    EXPECT_EQ(cameraAt(), (Vec3{0, 2, -10}));  // the first view is a cut

    anim->state = Animator::hash("Mid");
    frames(1);  // the change is seen: the blend starts from the old view
    // The live camera is the one being blended to, from the first frame of the blend, even though
    // the picture is still the old one.
    EXPECT_EQ(brain()->liveCamera(), mid);
    EXPECT_TRUE(brain()->isBlending());
    EXPECT_EQ(cameraAt(), (Vec3{0, 2, -10}));
    frames(30);  // half of the 1 s default blend: smoothstep(0.5) is the midpoint
    // Halfway, x is the middle of 0 and 6 and the field of view the middle of 40 and 60, so lens
    // and position move with the same weight.
    EXPECT_NEAR(cameraAt().x, 3, 1e-3);
    EXPECT_NEAR(brain()->output().fieldOfView, 50, 1e-3);
    frames(29);
    EXPECT_TRUE(brain()->isBlending());
    // After 59 of 60 frames the smoothstep weight is about 0.9992, which puts x near 5.995: almost
    // there, but still blending.
    EXPECT_GT(cameraAt().x, 5.99f);
    frames(1);
    EXPECT_FALSE(brain()->isBlending());
    EXPECT_EQ(cameraAt(), (Vec3{6, 2, -10}));

    // Back again uses the custom 0.5 s blend.
    anim->state = Animator::hash("Main");
    // One frame to notice the change and 30 for the 0.5 s. With the default of 1 s the blend would
    // still be running here.
    frames(1 + 30);
    EXPECT_FALSE(brain()->isBlending());
    EXPECT_EQ(cameraAt(), (Vec3{0, 2, -10}));

    // A state the rig does not know falls back to priorities.
    anim->state = Animator::hash("roomWide");
    frames(1);
    // WideCam wins with its priority of 99 as soon as the rig has no answer.
    EXPECT_EQ(brain()->liveCamera(), wide);
}

TEST_F(CameraRigTest, InterruptedBlendStartsFromTheViewOnScreen) {
    VirtualCamera* a = vcam("A", {0, 0, -10});
    VirtualCamera* b = vcam("B", {10, 0, -10});
    VirtualCamera* c = vcam("C", {-10, 0, -10});
    a->priority = 30;
    brain()->defaultBlend = 1;
    // A linear curve makes the expected positions plain fractions of the distance.
    brain()->blendCurve = BlendCurve::Linear;
    frames(1);
    b->priority = 40;
    frames(1 + 30);  // halfway to B
    // The view on screen is at x = 5 here, a place where no virtual camera stands.
    const Vec3 mid = cameraAt();
    EXPECT_NEAR(mid.x, 5, 1e-3);
    c->priority = 50;
    frames(1);  // no jump when C takes over mid-blend
    EXPECT_NEAR(cameraAt().x, mid.x, 1e-3);
    frames(30);
    // Half of the new blend lies between 5 and -10, at -2.5. A blend that started from B's own
    // position at 10 would be at 0 instead.
    EXPECT_NEAR(cameraAt().x, (5 + -10) / 2.0f, 1e-3);
}

TEST_F(CameraRigTest, FollowKeepsTheOffsetDampsAndAClearedTargetStaysPut) {
    GameObject* player = world.createObject("Player", nullptr);
    VirtualCamera* v = vcam("Follow", {0, 0, 0});
    v->follow = &player->transform();
    v->followOffset = {0, 1, -8};
    brain();
    frames(1);
    // Without damping the camera reaches the target plus its offset in a single frame.
    EXPECT_EQ(cameraAt(), (Vec3{0, 1, -8}));

    // The damping value is the time in which 95% of the remaining distance is covered. After 0.5 s
    // the camera is at 3.8 of 4, and another second leaves about 0.0005.
    v->damping = 0.5f;
    player->transform().setPosition({4, 0, 0});
    frames(30);  // 0.5 s: 95% of the way
    EXPECT_NEAR(cameraAt().x, 4 * 0.95f, 0.01f);
    frames(60);
    EXPECT_NEAR(cameraAt().x, 4, 0.01f);

    v->follow = nullptr;
    // The player moves away to show that nothing is followed any more: without a target the camera
    // keeps its last position and does not go back to where it was created.
    player->transform().setPosition({20, 0, 0});
    frames(5);
    EXPECT_NEAR(cameraAt().x, 4, 0.01f);

    // Look-at turns the camera to the target.
    v->lookAt = &player->transform();
    frames(1);
    const Vec3 fwd = brain()->transform().forward();
    // The wanted direction starts from the virtual camera's own position. Two unit vectors have a
    // dot product of 1 only when they point the same way.
    const Vec3 want = (Vec3{20, 0, 0} - v->transform().position()).normalized();
    EXPECT_NEAR(Vec3::dot(fwd, want), 1, 1e-4);
}

TEST_F(CameraRigTest, NoiseStaysWithinItsAmplitudeAndRepeatsForTheSameTime) {
    NoiseProfile p;
    // Each octave has a frequency, a position amplitude and a rotation amplitude per axis. Axes
    // left at 0 must not move at all, which the exact comparisons in the loop check.
    p.octaves = {{2.0f, {0.3f, 0.2f, 0}, {1, 0, 0.5f}}, {7.5f, {0.1f, 0.1f, 0}, {0.5f, 0, 0}}};
    struct Case {
        float gain;
        Vec3 posBound, rotBound;
    };
    // The bound of an axis is the sum of its amplitudes over the octaves times the gain: x can
    // reach 0.3 + 0.1 = 0.4, and 1.0 at gain 2.5.
    const Case cases[] = {{1, {0.4f, 0.3f, 0}, {1.5f, 0, 0.5f}},
                          {2.5f, {1.0f, 0.75f, 0}, {3.75f, 0, 1.25f}}};
    for (const Case& c : cases) {
        Vec3 peak{};
        // The samples cover about 274 s in steps of 0.0137 s, enough for the two octaves to meet
        // at many different phases.
        for (int i = 0; i < 20000; ++i) {
            const auto n = runtime::camera::sampleNoise(p, i * 0.0137, c.gain);
            EXPECT_LE(std::fabs(n.position.x), c.posBound.x + 1e-5f);
            EXPECT_LE(std::fabs(n.position.y), c.posBound.y + 1e-5f);
            EXPECT_EQ(n.position.z, 0);
            EXPECT_LE(std::fabs(n.rotation.x), c.rotBound.x + 1e-5f);
            EXPECT_EQ(n.rotation.y, 0);
            EXPECT_LE(std::fabs(n.rotation.z), c.rotBound.z + 1e-5f);
            peak.x = std::fmax(peak.x, std::fabs(n.position.x));
        }
        // It does shake, and uses a good part of its range.
        EXPECT_GT(peak.x, c.posBound.x * 0.4f);
    }
    // The noise depends only on profile, time and gain and keeps no state between calls, so the
    // same time gives the same shake.
    const auto a = runtime::camera::sampleNoise(p, 3.21, 1);
    const auto b = runtime::camera::sampleNoise(p, 3.21, 1);
    EXPECT_EQ(a.position, b.position);
    // A profile without octaves gives no offset, however high the gain.
    EXPECT_EQ(runtime::camera::sampleNoise(NoiseProfile{}, 3.21, 5).position, Vec3{});
}

TEST_F(CameraRigTest, NoiseShakesTheMainCameraAroundTheLiveView) {
    VirtualCamera* v = vcam("Shaky", {0, 0, -10});
    v->noiseProfile.octaves = {{3.0f, {0.5f, 0.5f, 0}, {}}};
    brain();
    Vec3 far{};
    // Five seconds at a frequency of 3 are many swings, so the largest offset seen is a fair sign
    // that the view does move.
    for (int i = 0; i < 300; ++i) {
        frames(1);
        const Vec3 d = cameraAt() - Vec3{0, 0, -10};
        EXPECT_LE(std::fabs(d.x), 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(d.y), 0.5f + 1e-4f);
        far.x = std::fmax(far.x, std::fabs(d.x));
    }
    EXPECT_GT(far.x, 0.1f);
    // The virtual camera itself stays put: only the view shakes.
    EXPECT_EQ(v->transform().position(), (Vec3{0, 0, -10}));
    // Swapping to a calm profile stops it.
    v->noiseProfile = NoiseProfile{};
    // One frame is enough: the offset is worked out afresh from the profile and does not fade out.
    frames(1);
    EXPECT_EQ(cameraAt(), (Vec3{0, 0, -10}));
}

TEST(RigMath, BlendWeightsAndDamping) {
    using runtime::camera::blendWeight;
    struct Case {
        float elapsed, duration;
        BlendCurve curve;
        float expected;
    };
    // Smoothstep is 3t^2 - 2t^3, so a quarter of the way gives 0.1875 - 0.03125 = 0.15625. Time
    // past the end stays at weight 1, and a duration of zero or less counts as finished at once,
    // which is what makes it a cut.
    const Case cases[] = {
        {0, 1, BlendCurve::Smoothstep, 0},       {0.25f, 1, BlendCurve::Smoothstep, 0.15625f},
        {0.5f, 1, BlendCurve::Smoothstep, 0.5f}, {1, 1, BlendCurve::Smoothstep, 1},
        {3, 1, BlendCurve::Smoothstep, 1},       {0.25f, 1, BlendCurve::Linear, 0.25f},
        {0, 0, BlendCurve::Linear, 1},           {0, -2, BlendCurve::Smoothstep, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(blendWeight(c.elapsed, c.duration, c.curve), c.expected);
    // Damping closes the same share of the way per second whatever the frame rate.
    const float at30 = 1 - std::pow(1 - runtime::camera::dampFactor(0.5f, 1 / 30.0f), 30.0f);
    // Raising what one step leaves over to the number of steps gives what is left after a second.
    // 30 long steps and 120 short ones must agree, at about 0.0025 for a damping of 0.5.
    const float at120 = 1 - std::pow(1 - runtime::camera::dampFactor(0.5f, 1 / 120.0f), 120.0f);
    EXPECT_NEAR(at30, at120, 1e-4);
    // No damping means a factor of 1, so the whole distance is covered in one step.
    EXPECT_FLOAT_EQ(runtime::camera::dampFactor(0, kDt), 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------
#include "support/TestWorld.h"

namespace {

TEST(CameraRigScene, RigLoadsFromSceneDataAndPlacesTheMainCamera) {
    testing_support::TestWorld tw;
    const std::string error = tw.load(R"({
      "version": 1, "name": "Level",
      "objects": [
        {"id": "player", "name": "Player", "transform": {"position": [2, 0, 0]}},
        {"id": "main", "name": "MainCam", "components": [{"type": "VirtualCamera", "fields": {
           "follow": {"ref": "player"}, "followOffset": [0, 1.5, -9], "fieldOfView": 45,
           "noiseProfile": {"octaves": [{"frequency": 2, "position": [0.2, 0.1, 0], "rotation": [0, 0, 0]}]},
           "amplitudeGain": 0}}]},
        {"id": "room", "name": "RoomCam", "transform": {"position": [0, 10, -30]},
         "components": [{"type": "VirtualCamera", "fields": {"fieldOfView": 70}}]},
        {"id": "rig", "name": "StateDrivenCamera", "components": [
           {"type": "FakeAnimator"},
           {"type": "StateDrivenCamera", "fields": {
              "instructions": [{"state": "Main", "camera": {"ref": "main", "component": "VirtualCamera"}},
                               {"state": "roomWide", "camera": {"ref": "room"}}],
              "defaultBlend": 0,
              "customBlends": [{"from": "*", "to": "RoomCam", "seconds": 2}]}}]},
        {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "components": [
           {"type": "CameraBrain", "fields": {"defaultBlend": 0, "blendCurve": 1}}]}
      ]})");
    // load() returns an empty string on success, so a failure prints the loader's message.
    ASSERT_EQ(error, "");
    auto* anim = tw.byId("rig")->getComponent<FakeAnimator>();
    auto* rig = tw.byId("rig")->getComponent<StateDrivenCamera>();
    auto* brain = tw.byId("cam")->getComponent<CameraBrain>();
    ASSERT_TRUE(anim && rig && brain);
    ASSERT_EQ(rig->instructions.size(), 2u);
    // The reference to the room names only the object and still resolves to its VirtualCamera,
    // although the other instruction spells out the component.
    EXPECT_EQ(rig->instructions[1].camera.get(), tw.byId("room")->getComponent<VirtualCamera>());
    ASSERT_EQ(tw.byId("main")->getComponent<VirtualCamera>()->noiseProfile.octaves.size(), 1u);

    anim->state = Animator::hash("Main");
    tw.frame();
    // The player's (2, 0, 0) plus the offset (0, 1.5, -9). The profile has an octave, but the
    // amplitude gain of 0 removes the shake, so the match is exact.
    EXPECT_EQ(brain->transform().position(), (Vec3{2, 1.5f, -9}));
    EXPECT_FLOAT_EQ(brain->output().fieldOfView, 45);

    anim->state = Animator::hash("roomWide");  // the boss room: a 2 s blend to the wide view
    // This frame notices the new state and starts the blend. The "*" entry matches any camera on
    // the way to RoomCam, so its 2 s replace the default of 0.
    tw.frame();
    tw.seconds(1);
    // One of the two seconds has passed. Smoothstep and linear both give 0.5 at half time, so y is
    // 5.75 and the field of view 57.5 with either curve.
    EXPECT_NEAR(brain->transform().position().y, (1.5f + 10) / 2, 1e-3);
    EXPECT_NEAR(brain->output().fieldOfView, (45 + 70) / 2.0f, 1e-3);
    tw.seconds(1);
    EXPECT_EQ(brain->transform().position(), (Vec3{0, 10, -30}));
}

}  // namespace

namespace {

// With the engine's animator: the rig's bools drive its state machine, and a state played
// directly (the boss room's wide view) switches the live camera as well.
TEST(CameraRigScene, EngineAnimatorStatesPickTheLiveCamera) {
    testing_support::TestWorld tw;
    // The scene text is put together from pieces because the controller's path depends on the
    // tests directory given at build time.
    const std::string scene = std::string(R"({
      "version": 1, "name": "Level",
      "objects": [
        {"id": "main", "name": "MainCam", "transform": {"position": [0, 2, -10]}, "components": [{"type": "VirtualCamera"}]},
        {"id": "mid", "name": "MidCam", "transform": {"position": [4, 3, -14]}, "components": [{"type": "VirtualCamera"}]},
        {"id": "room", "name": "RoomCam", "transform": {"position": [0, 10, -30]}, "components": [{"type": "VirtualCamera"}]},
        {"id": "rig", "name": "StateDrivenCamera", "components": [
           {"type": "Animator", "fields": {"controller": ")") +
                              SIDELANE_TESTS_DIR + R"(/runtime/camera/rig_controller.json"}},
           {"type": "StateDrivenCamera", "fields": {"defaultBlend": 0, "instructions": [
              {"state": "mainCam", "camera": {"ref": "main"}}, {"state": "midCam", "camera": {"ref": "mid"}},
              {"state": "roomWide", "camera": {"ref": "room"}}]}}]},
        {"id": "cam", "name": "Main Camera", "components": [{"type": "CameraBrain"}]}
      ]})";
    ASSERT_EQ(tw.load(scene), "");
    auto* anim = tw.byId("rig")->getComponent<Animator>();
    auto* brain = tw.byId("cam")->getComponent<CameraBrain>();
    ASSERT_TRUE(anim && brain);
    auto live = [&] {
        // Without a live camera this gives "none", so a failing check reads as a name instead of
        // ending in a null dereference.
        return brain->liveCamera() ? brain->liveCamera()->gameObject().name() : std::string("none");
    };

    tw.frame();
    EXPECT_EQ(live(), "MainCam");
    anim->setBool("mcam", true);
    // The bool only switches the view once the state machine has moved to another state and the
    // brain has seen it, so two frames run before the check.
    tw.frames(2);
    EXPECT_EQ(live(), "MidCam");
    // The rig's blend time is 0, so the position is already exactly that of the new camera.
    EXPECT_EQ(brain->transform().position(), (Vec3{4, 3, -14}));
    // Playing a state needs no transition or parameter, and one frame is enough for the view to
    // follow.
    anim->play("roomWide");
    tw.frame();
    EXPECT_EQ(live(), "RoomCam");
    // A disabled animator holds its state, and so the view.
    anim->setEnabled(false);
    anim->setBool("mcam", false);
    tw.frames(3);
    EXPECT_EQ(live(), "RoomCam");
}

}  // namespace

namespace {

TEST(CameraRigScene, BrainWritesTheFieldOfViewOfTheMainCamera) {
    // The type is looked up by name at run time, so a build that has not registered a Camera skips
    // the test and does not fail.
    const TypeInfo* cameraType = findType("Camera");
    if (!cameraType) GTEST_SKIP() << "this build has no Camera component yet";
    testing_support::TestWorld tw;
    GameObject* go = tw.object("Main Camera");
    go->setTag("MainCamera");
    auto* camera = static_cast<Camera*>(tw.world().addComponent(*go, *cameraType));
    // The brain is added to the object that already has the Camera, so both the lens and the
    // transform it writes belong to the same object.
    tw.add<CameraBrain>(go);
    GameObject* v = tw.object("Close");
    v->transform().setPosition({1, 2, 3});
    tw.add<VirtualCamera>(v)->fieldOfView = 35;
    // The first view is a cut, so a single frame brings the full field of view and position even
    // though no blend time is set here.
    tw.frame();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 35);
    EXPECT_EQ(go->transform().position(), (Vec3{1, 2, 3}));
}

}  // namespace
