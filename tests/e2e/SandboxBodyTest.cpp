// The sandbox played headless: the paralysis volume knocks the player down once, and a dead
// player's body is handed to the ragdoll.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

TEST(SandboxParalysis, KnockedDownForEightSecondsThenUpWithInputBack) {
    // A from -8.6 reaches the volume at about frame 20.
    auto down = play({-8.6f, 180}, "walk_into_paralysis.json", 120);
    ASSERT_EQ(down.status, 0) << down.err;
    EXPECT_FALSE(enabled(down, "Player", "PlayerInput"));
    EXPECT_EQ(animState(down), "knocked down");
    EXPECT_EQ(animParam(down, "dead"), "True");
    // Input off: the player stopped in the volume although A was held until frame 60.
    EXPECT_GT(z(down), -9.5f);
    EXPECT_LT(z(down), -9.0f);
    EXPECT_FALSE(testing_support::dumpComponent(object(down, "ParalysisVolume"), "playerParalyze")
                     .is_null());

    // Eight seconds on: up again, input back at the end of the getting-up clip, and the
    // volume has lost its paralysis for good.
    auto up = play({-8.6f, 180}, "walk_into_paralysis.json", 640);
    ASSERT_EQ(up.status, 0) << up.err;
    EXPECT_TRUE(enabled(up, "Player", "PlayerInput"));
    EXPECT_EQ(animState(up), "idle");
    EXPECT_EQ(animParam(up, "dead"), "False");
    EXPECT_EQ(animParam(up, "getUp"), "True");
    EXPECT_TRUE(
        testing_support::dumpComponent(object(up, "ParalysisVolume"), "playerParalyze").is_null());
    EXPECT_FALSE(
        testing_support::dumpComponent(object(up, "ParalysisVolume"), "BoxCollider").is_null());
}

TEST(SandboxRagdoll, ADeadPlayerFallsAsBonesAndPlaysTheDeathSoundOnce) {
    auto r = play({0, 0}, "", 90, {"--set", "Life.dead=true"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The animated body is switched off and the bones take over.
    EXPECT_FALSE(enabled(r, "Player", "CharacterMover"));
    EXPECT_FALSE(enabled(r, "Player", "Animator"));
    EXPECT_FALSE(enabled(r, "Player", "PlayerInput"));
    EXPECT_FALSE(enabled(r, "Player", "BoxCollider"));
    EXPECT_EQ(fields(r, "Player", "RigidBody")["isKinematic"], true);
    const std::string bones = "Player/Armature/Hips";
    for (const std::string& bone :
         {bones, bones + "/Spine", bones + "/Spine/Head", bones + "/LeftLeg"}) {
        SCOPED_TRACE(bone);
        EXPECT_EQ(fields(r, bone, "RigidBody")["isKinematic"], false);
    }
    EXPECT_TRUE(enabled(r, bones + "/Spine/Head", "SphereCollider"));
    // The head started 1.55 above the floor; after a second and a half it lies near it.
    EXPECT_LT(y(r, bones + "/Spine/Head"), 0.8f);
    // The player object itself stays where it died.
    EXPECT_NEAR(z(r), 0.0f, 1e-3f);
    EXPECT_EQ(audioCount(r, "play", "explosion"), 1);  // "dead" plays the explosion clip
}

TEST(SandboxRagdoll, AliveThePlayerKeepsItsBonesInert) {
    auto r = play({0, 0}, "", 30);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string head = "Player/Armature/Hips/Spine/Head";
    EXPECT_EQ(fields(r, head, "RigidBody")["isKinematic"], true);
    EXPECT_FALSE(enabled(r, head, "SphereCollider"));
    EXPECT_NEAR(y(r, head), 1.55f, 0.02f);
    EXPECT_TRUE(enabled(r, "Player", "Animator"));
    EXPECT_EQ(audioCount(r, "play", "explosion"), 0);
}

}  // namespace
