// The crate components as a level's scene data sets them up.
#include "PushFixture.h"
#include "game/player/pushObjOthers.h"
#include "game/player/pushPullSoundManager.h"

namespace push_test {
namespace {

const char* kScene = R"({"version": 1, "name": "Crates", "objects": [
  {"id": "player", "name": "Player", "tag": "Player", "components": [
    {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
    {"type": "FixedJoint"},
    {"type": "Life", "enabled": false},
    {"type": "pushdetector", "fields": {"rayOrigin": {"ref": "origin", "component": "Transform"},
                                        "distThreshole": 1.5}},
    {"type": "PushPullDetector", "fields": {"cube": {"ref": "player"}}},
    {"type": "kinematicControl"}],
   "children": [
    {"id": "origin", "transform": {"position": [0, 0.5, 0.3]}},
    {"id": "sound", "components": [
      {"type": "Animator"},
      {"type": "pushPullSoundManager", "fields": {"pushPullSoundAnim": {"ref": "sound"}}}]}]},
  {"id": "crate", "tag": "box", "transform": {"position": [0, 0.5, 1.5]}, "components": [
    {"type": "BoxCollider"},
    {"type": "RigidBody", "fields": {"isKinematic": false, "useGravity": false}},
    {"type": "pushObjOthers", "fields": {"trigger1": {"ref": "front"}, "trigger2": {"ref": "back"}}}],
   "children": [
    {"id": "front", "transform": {"position": [0, 0, -0.75]}, "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 1, 0.5]}},
      {"type": "pushableObj"}]},
    {"id": "back", "transform": {"position": [0, 0, 0.75]}, "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 1, 0.5]}},
      {"type": "pushableObj"}]}]}
]})";

TEST(PushScene, SceneDataWiresTheDetectorsAndTheCrate) {
    testing_support::TestWorld tw;
    ASSERT_EQ(tw.load(kScene), "");
    platform::GameObject* player = tw.byId("player");
    auto* detector = player->getComponent<game::pushdetector>();
    // No frame has run yet, so loading alone must have set both inst pointers and resolved the
    // references.
    EXPECT_EQ(game::pushdetector::inst.get(), detector);
    EXPECT_EQ(detector->rayOrigin.get(), &tw.byId("origin")->transform());
    EXPECT_EQ(game::PushPullDetector::inst->cube.get(), player);
    auto* others = tw.byId("crate")->getComponent<game::pushObjOthers>();
    EXPECT_EQ(others->trigger1.get(), tw.byId("front"));
    EXPECT_EQ(others->trigger2.get(), tw.byId("back"));
    auto* sound = tw.byId("sound")->getComponent<game::pushPullSoundManager>();
    // The scene names only the object "sound" here, without a "component" entry, and the reference
    // still has to arrive as that object's Animator.
    EXPECT_EQ(sound->pushPullSoundAnim.get(), tw.byId("sound")->getComponent<platform::Animator>());

    // Seen by the crate ray and not held, the crate is locked within a frame.
    auto* crateBody = tw.byId("crate")->getComponent<platform::RigidBody>();
    // The scene data sets the crate's isKinematic to false, so a true value below means it was
    // locked after loading.
    tw.frames(2);
    EXPECT_EQ(detector->lastHitObject.get(), tw.byId("crate"));
    EXPECT_TRUE(crateBody->isKinematic);
}

}  // namespace
}  // namespace push_test
