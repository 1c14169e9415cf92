// Renderer bounds and what the main camera sees, headless.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Camera.h"
#include "platform/Render.h"
#include "support/TestWorld.h"

namespace {

using platform::Bounds;
using platform::Camera;
using platform::GameObject;
using platform::MeshRenderer;
using platform::Vec3;

// One world with a main camera whose view the tests know in numbers. A test adds boxes through
// box() and then changes the camera, the screen or the box to see isVisible() follow.
class Visibility : public ::testing::Test {
  protected:
    testing_support::TestWorld tw;
    Camera* cam = nullptr;

    // At (0, 1, -10) looking along +z; 60 degrees high, 16:9, clip 0.3 .. 100.
    void SetUp() override {
        GameObject* go = tw.object("Main Camera");
        go->setTag("MainCamera");
        go->transform().setPosition({0, 1, -10});
        cam = tw.add<Camera>(go);
        // Measured from the camera at z = -10, this puts the far plane at z = 90.
        cam->farClipPlane = 100;
        // The width of the view follows from the screen's shape: 5.77 m x 1280 / 720 gives the
        // 10.26 m to each side at 10 m.
        tw.world().screenWidth = 1280;
        tw.world().screenHeight = 720;
    }
    // Adds a box centred on `at`. The renderer is returned rather than the object, as the tests
    // ask it for visibility; its gameObject() leads back.
    MeshRenderer* box(Vec3 at, Vec3 size = {1, 1, 1}, int layer = 0) {
        GameObject* go = tw.object("Box");
        go->setLayer(layer);
        go->transform().setPosition(at);
        auto* r = tw.add<MeshRenderer>(go);
        r->size = size;
        return r;
    }
};

TEST_F(Visibility, FrustumOfTheMainCamera) {
    // At 10 m the view is 10.26 m to each side and 5.77 m up and down.
    struct Case {
        const char* what;
        Vec3 at;
        Vec3 size;
        bool seen;
    };
    // The boxes are 1 m wide unless stated, so the edge facing the view decides. At x = 12 it lies
    // at 11.5, outside; at 10.7 it lies at 10.2, inside 10.26. At y = -5 the top is 5.5 below the
    // camera, inside 5.77. At z = 91 the front face is at 90.5, past the far plane at 90. The
    // small box ends 0.15 m ahead, short of the near plane at 0.3.
    const Case cases[] = {
        {"straight ahead", {0, 1, 0}, {1, 1, 1}, true},
        {"behind", {0, 1, -20}, {1, 1, 1}, false},
        {"beside, out of the view", {12, 1, 0}, {1, 1, 1}, false},
        {"beside, its edge just in", {10.7f, 1, 0}, {1, 1, 1}, true},
        {"above the view", {0, 8, 0}, {1, 1, 1}, false},
        {"below, partly in", {0, -5, 0}, {1, 1, 1}, true},
        {"beyond the far plane", {0, 1, 91}, {1, 1, 1}, false},
        {"just inside the far plane", {0, 1, 89}, {1, 1, 1}, true},
        {"nearer than the near plane", {0, 1, -9.9f}, {0.1f, 0.1f, 0.1f}, false},
        {"large box around the camera", {0, 1, -10}, {4, 4, 4}, true},
    };
    for (const Case& c : cases) {
        MeshRenderer* r = box(c.at, c.size);
        EXPECT_EQ(r->isVisible(), c.seen) << c.what;
        platform::destroy(&r->gameObject());
    }
}

// Nothing is refreshed between a change and the next question, so isVisible() has to work from the
// current screen size, field of view and pose.
TEST_F(Visibility, AspectPoseAndFieldOfViewMatter) {
    // The box reaches from 7.5 to 8.5 m sideways: inside 10.26 m, outside 5.77 m and inside 10 m
    // again.
    MeshRenderer* r = box({8, 1, 0});
    EXPECT_TRUE(r->isVisible());
    tw.world().screenWidth = 720;  // square: only 5.77 m to each side
    EXPECT_FALSE(r->isVisible());
    cam->fieldOfView = 90;  // 10 m to each side
    EXPECT_TRUE(r->isVisible());

    MeshRenderer* behind = box({0, 1, -20});
    EXPECT_FALSE(behind->isVisible());
    // Half a turn makes the camera look along -z. The box at z = -20 is now 10 m ahead, and the
    // first box is behind.
    cam->transform().setEulerAngles({0, 180, 0});
    EXPECT_TRUE(behind->isVisible());
    EXPECT_FALSE(r->isVisible());
}

// Each reason for being unseen is set up by itself and undone before the next, so that one left in
// place cannot hide a failure of another.
TEST_F(Visibility, NeverSeenWhenMaskedDisabledOrWithoutMainCamera) {
    MeshRenderer* r = box({0, 1, 0}, {1, 1, 1}, 8);
    ASSERT_TRUE(r->isVisible());

    // Clears bit 8 and leaves the rest set, so the box's own layer is the one layer left out.
    cam->cullingMask = platform::LayerMask(~(1u << 8));
    EXPECT_FALSE(r->isVisible()) << "culling mask leaves layer 8 out";
    cam->cullingMask = platform::LayerMask::all();

    r->setEnabled(false);
    EXPECT_FALSE(r->isVisible()) << "disabled renderer";
    r->setEnabled(true);
    r->gameObject().setActive(false);
    EXPECT_FALSE(r->isVisible()) << "inactive object";
    r->gameObject().setActive(true);
    // Shows that enabling and activating again brought the box back, before the camera's turn
    // comes.
    ASSERT_TRUE(r->isVisible());

    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_FALSE(r->isVisible()) << "main camera disabled";
    cam->setEnabled(true);
    cam->gameObject().setTag("Untagged");
    EXPECT_FALSE(r->isVisible()) << "no camera tagged MainCamera";

    // Another camera tagged later takes over.
    GameObject* other = tw.object("Second");
    other->setTag("MainCamera");
    other->transform().setPosition({0, 1, 10});
    // Placed on the far side of the box and turned round, the second camera sees it from 10 m
    // away. The first one has lost its tag and no longer counts.
    other->transform().setEulerAngles({0, 180, 0});
    Camera* second = tw.add<Camera>(other);
    EXPECT_EQ(Camera::main(), second);
    EXPECT_TRUE(r->isVisible());
}

TEST_F(Visibility, BoundsHoldTheTransformedMesh) {
    GameObject* parent = tw.object("Parent");
    parent->transform().setPosition({1, 2, 3});
    parent->transform().setLocalScale({2, 2, 2});
    GameObject* child = tw.object("Child", parent);
    child->transform().setLocalPosition({1, 0, 0});
    child->transform().setLocalEulerAngles({0, 45, 0});
    auto* r = tw.add<MeshRenderer>(child);
    // The extents expected below are those of the turned box given by `size`, although the mesh is
    // a sphere.
    r->mesh = platform::MeshKind::Sphere;
    r->size = {1, 2, 1};
    r->center = {0, 0.5f, 0};

    const Bounds b = r->bounds();
    // Child at (3, 2, 3); the centre 0.5 up in local space is 1 up in the world.
    EXPECT_NEAR(b.center.x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.center.y, 3.0f, 1e-4f);
    EXPECT_NEAR(b.center.z, 3.0f, 1e-4f);
    // A 1 x 1 square turned 45 degrees spans sqrt(2); doubled by the parent's scale.
    EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-4f);
    // The turn is about y and leaves the height alone: 2 high, doubled by the parent to 4, half of
    // which is 2.
    EXPECT_NEAR(b.extents.y, 2.0f, 1e-4f);
    EXPECT_NEAR(b.extents.z, std::sqrt(2.0f), 1e-4f);
}

TEST_F(Visibility, ScreenPointsAndRays) {
    const Vec3 centre = cam->worldToScreenPoint({0, 1, 0});
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
    // The z of a screen point is the distance in metres along the view direction, not a depth
    // between 0 and 1.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    // The top edge of the view at 10 m: tan(30 degrees) x 10 above the centre.
    const Vec3 top = cam->worldToScreenPoint({0, 1 + 10 * std::tan(30 * platform::kDeg2Rad), 0});
    // The top of the view maps to 720 and the middle to 360, so screen y grows upwards.
    EXPECT_NEAR(top.y, 720.0f, 1e-2f);
    EXPECT_LT(cam->worldToScreenPoint({0, 1, -15}).z, 0.0f);  // behind

    const platform::Ray mid = cam->screenPointToRay({640, 360});
    // The ray starts on the near plane, not at the camera itself.
    EXPECT_NEAR(mid.origin.z, -10 + cam->nearClipPlane, 1e-4f);
    EXPECT_NEAR(mid.direction.z, 1.0f, 1e-5f);

    // A screen point's ray passes through the world point it came from.
    cam->transform().setEulerAngles({10, 30, 0});
    const Vec3 world{3, 2, 5};
    const Vec3 s = cam->worldToScreenPoint(world);
    const platform::Ray ray = cam->screenPointToRay({s.x, s.y});
    const Vec3 toPoint = world - ray.origin;
    // Takes away the part of toPoint that runs along the ray; what is left is how far the ray
    // misses the point. This relies on a direction of length 1.
    const Vec3 off = toPoint - ray.direction * Vec3::dot(toPoint, ray.direction);
    EXPECT_LT(off.magnitude(), 1e-3f);
}

}  // namespace

namespace {

TEST(RenderScene, CameraAndRendererFieldsLoadFromAScene) {
    testing_support::TestWorld tw;
    // A layer's number is its place in the list, counted from 0, so the empty names hold places
    // open: "Enemy" comes ninth and is layer 8, the one the robot uses.
    const std::string err = tw.load(R"({
      "version": 1, "name": "view", "layers": ["Default", "", "Ignore Raycast", "", "", "",
                                              "", "", "Enemy"],
      "objects": [
        {"id": "cam", "name": "Main Camera", "tag": "MainCamera",
         "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"fieldOfView": 40, "farClipPlane": 50,
                                                       "cullingMask": ["Default"]}}]},
        {"id": "ball", "name": "Ball", "transform": {"position": [0, 0, 0]},
         "components": [{"type": "MeshRenderer",
                         "fields": {"mesh": 1, "size": [2, 2, 2],
                                    "color": {"r": 0.5, "g": 0.25, "b": 0, "a": 1}}}]},
        {"id": "robot", "name": "Robot", "layer": 8, "transform": {"position": [1, 0, 0]},
         "components": [{"type": "MeshRenderer"}]}
      ]})");
    ASSERT_EQ(err, "");
    auto* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 40.0f);
    EXPECT_EQ(cam->farClipPlane, 50.0f);
    auto* ball = tw.byId("ball")->getComponent<platform::MeshRenderer>();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->mesh, platform::MeshKind::Sphere);
    EXPECT_EQ(ball->color.g, 0.25f);
    // A size of 2 gives an extent of 1, as extents are half sizes.
    EXPECT_NEAR(ball->bounds().extents.x, 1.0f, 1e-5f);
    EXPECT_TRUE(ball->isVisible());
    // The camera draws only "Default"; the robot stands on "Enemy".
    EXPECT_FALSE(tw.byId("robot")->getComponent<platform::MeshRenderer>()->isVisible());
}

}  // namespace
