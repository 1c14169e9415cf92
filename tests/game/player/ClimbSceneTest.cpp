// The climbing components as a level's scene data sets them up.
#include <string>

#include "ClimbFixture.h"
#include "game/player/JLedgeDect.h"
#include "game/player/climbsys.h"
#include "game/player/ledgeGrabbing.h"

namespace climb_test {
namespace {

using platform::Vec3;

// Loads a small level from JSON and checks that its references, layer names and components end up
// wired together, then plays through it. The player first climbs a step seen by the rays, then is
// moved into a ledge volume and must end up hanging at its hang point. The order matters, because
// the first climb turns the mover off and it has to be back on before the hang can be seen to turn
// it off again.
const char* kScene = R"({"version": 1, "name": "Ledges",
 "layers": ["Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Ground"],
 "objects": [
  {"id": "player", "name": "Player", "tag": "Player", "transform": {"position": [0, 0, -5]},
   "components": [
    {"type": "RigidBody", "fields": {"useGravity": false, "constraints": 63}},
    {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [0.5, 2, 0.5]}},
    {"type": "CharacterMover", "fields": {"radius": 0.25, "center": [0, 1, 0]}},
    {"type": "FixedJoint"},
    {"type": "Life", "enabled": false},
    {"type": "climbsys", "fields": {"ray1": {"ref": "ray1"}, "ray2": {"ref": "ray2"},
                                    "groundLayer": ["Ground"]}},
    {"type": "JLedgeDect", "fields": {"rayLength": 1, "player": {"ref": "player"},
      "cast1": {"ref": "cast1"}, "cast2": {"ref": "cast2"}, "headPosition": {"ref": "head"},
      "groundLayer": ["Ground"]}}],
   "children": [
    {"id": "ray1", "transform": {"position": [0, 1.5, 0]}},
    {"id": "ray2", "transform": {"position": [0, 0.5, 0]}},
    {"id": "cast1", "transform": {"position": [0, 2.6, 0]}},
    {"id": "cast2", "transform": {"position": [0, 3.2, 0]}},
    {"id": "head", "transform": {"position": [0, 2.9, 0]}},
    {"id": "sensor", "transform": {"position": [0, 1, 0.5]}, "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [0.5, 1, 0.5]}},
      {"type": "climbDetection"}]}]},
  {"id": "step", "layer": "Ground", "transform": {"position": [0, 0.5, -3.8]},
   "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 2]}}]},
  {"id": "ledgeVolume", "transform": {"position": [0, 1, 5]}, "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 2, 2]}},
    {"type": "ledgeGrabbing", "fields": {"lerpspeed": 1}}],
   "children": [
    {"id": "marker", "components": [
      {"type": "ledge", "fields": {"positionObj": {"ref": "hangPoint", "component": "Transform"},
                                   "PLayerPosition": [9, 9, 9]}}]},
    {"id": "hangPoint", "transform": {"position": [0, -0.6, 0.3]}}]}
 ]})";

TEST(ClimbScene, SceneDataWiresTheRaysTheDetectorsAndTheHangVolumes) {
    testing_support::TestWorld tw;
    ASSERT_EQ(tw.load(kScene), "");
    platform::GameObject* player = tw.byId("player");
    auto* cs = player->getComponent<game::climbsys>();
    ASSERT_EQ(game::climbsys::inst.get(), cs);
    EXPECT_EQ(cs->ray1.get(), tw.byId("ray1"));
    // Layer names become bits by their place in the scene's list: "Ground" is the sixth name,
    // index 5, so the mask is 1 << 5 = 32.
    EXPECT_EQ(cs->groundLayer.bits, 1u << 5);
    auto* dect = player->getComponent<game::JLedgeDect>();
    EXPECT_EQ(dect->headPosition.get(), tw.byId("head"));
    EXPECT_FLOAT_EQ(dect->rayLength, 1.0f);
    auto* grab = tw.byId("ledgeVolume")->getComponent<game::ledgeGrabbing>();
    EXPECT_EQ(game::ledgeGrabbing::inst.get(), grab);
    // The scene loads Life disabled, yet it must still register as the shared instance, and its
    // operations below are called directly.
    game::Life* life = game::Life::inst.get();
    ASSERT_NE(life, nullptr);
    auto* mover = player->getComponent<platform::CharacterMover>();
    // The scene data gives Life no mover or joint, so the test hands over the ones on the same
    // player.
    life->controller = mover;
    life->joint = player->getComponent<platform::FixedJoint>();

    // The step is 0.2 ahead of the lower ray: the climb action, as the input component
    // forwards it, starts a climb.
    tw.frames(3);
    // The step's top is at 1, between the rays at 0.5 and 1.5, so only the lower one hits.
    EXPECT_TRUE(cs->ledgeDetected);
    EXPECT_TRUE(cs->climable);
    // Sent by name to the whole player object, and exactly one call is expected to result.
    EXPECT_EQ(platform::callOperation(*player, platform::Name("climb")), 1);
    EXPECT_FALSE(mover->enabled());
    // Ends the climb and turns the mover back on, so the disabled mover checked after the hang is
    // the hang's own doing.
    life->climbOffObj();
    EXPECT_TRUE(mover->enabled());

    // Into the ledge volume, deep enough that the climb sensor ahead of the player stays in
    // it too (anything leaving a ledge volume ends the hang). The marker has taken the hang
    // point's place by now.
    player->transform().setPosition({0, 0, 5});
    tw.frames(6);
    EXPECT_TRUE(life->isHanging);
    EXPECT_FALSE(mover->enabled());
    // The hang point is the volume's position plus its local offset: (0, 1, 5) + (0, -0.6, 0.3) =
    // (0, 0.4, 5.3). Arriving there also shows that the marker's stored 9, 9, 9 was replaced.
    EXPECT_LT(Vec3::distance(player->transform().position(), {0, 0.4f, 5.3f}), 1e-4f);
}

}  // namespace
}  // namespace climb_test
