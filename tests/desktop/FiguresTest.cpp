// The figures' poses: what each animator state does to the limbs, the ragdoll's bones drawn
// where the physics holds them, and figures missing bones. No window needed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "desktop/Figures.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

using desktop::Biped;
using desktop::BipedJoints;
using desktop::FigureKind;
using desktop::FigurePose;
using desktop::FigureState;
using platform::Vec3;

namespace {

// The player's proportions (its armature's bones), in the player's own space.
Biped playerRig() {
    // Each offset is measured from the parent bone, with the same numbers that playerScene nests
    // below: hips at 2.5, the spine 0.875 higher at 3.375, the head 0.75 higher again at 4.125.
    Biped b;
    b.hips = {0, 2.5f, 0}, b.hipsSize = {0.8f, 0.6f, 0.5f};
    b.spine = {0, 0.875f, 0}, b.spineSize = {0.8f, 0.8f, 0.5f};
    b.head = {0, 0.75f, 0}, b.headRadius = 0.3f;
    b.armLength = 0.9f, b.armRadius = 0.15f, b.legLength = 1.6f, b.legRadius = 0.2f;
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the left side, at negative x, and index 1 the right. The joint tests below
        // rely on that order.
        const float side = i == 0 ? -1.0f : 1.0f;
        b.shoulder[i] = {side * 0.55f, 0.25f, 0};
        b.hipJoint[i] = {side * 0.3f, -0.325f, 0};
        b.hasArm[i] = b.hasLeg[i] = true;
    }
    b.hasHips = b.hasSpine = b.hasHead = true;
    return b;
}

// Goes from a state's name straight to joints, through the name's hash, poseOf and bipedJoints,
// with no world and no animator. The default speed of 0.5 lies halfway between the 0 and 1 that
// the run test compares.
BipedJoints jointsAt(const std::string& state, float time, float speed = 0.5f) {
    FigureState s;
    s.state = platform::Animator::hash(state);
    s.time = time;
    s.speed = speed;
    return desktop::bipedJoints(playerRig(), desktop::poseOf(FigureKind::Player, s));
}

// The angle at b between a and c, in degrees: 180 is a straight limb.
float angleAt(Vec3 a, Vec3 b, Vec3 c) {
    return Vec3::angle(a - b, c - b);
}

// Comes to 0.575: hips, less the drop to the hip joint, less the leg. It repeats numbers from
// playerRig and must change with them.
constexpr float kGround = 2.5f - 0.325f - 1.6f;  // the rest pose's ankles

TEST(FigurePoses, EachStateShapesTheLimbs) {
    // Kept outside the table because the crouch, landing and climb cases are judged by how far
    // they move from this pose.
    const BipedJoints idle = jointsAt("idle", 0.3f);
    struct Case {
        const char* state;
        float time;
        const char* what;
        std::function<bool(const BipedJoints&)> holds;
    };
    const Case cases[] = {
        {"idle", 0.3f, "stands straight, hands by the hips",
         [](const BipedJoints& j) {
             // 165 rather than 180 lets the standing leg bend a little. The hand may be up to 0.5
             // above the hips, and the ankle must stay within 0.05 of its rest height.
             return angleAt(j.hip[0], j.knee[0], j.foot[0]) > 165 &&
                    j.hand[0].y < j.hips.y + 0.5f && std::abs(j.foot[0].y - kGround) < 0.05f;
         }},
        {"crouch", 0.5f, "knees bent, hips low, feet still on the ground",
         [&](const BipedJoints& j) {
             // These go together: lowering the hips alone would push the feet through the ground,
             // and bending the knees alone would lift them. The lower foot is the one measured.
             return angleAt(j.hip[0], j.knee[0], j.foot[0]) < 110 &&
                    angleAt(j.hip[1], j.knee[1], j.foot[1]) < 110 &&
                    j.hips.y < idle.hips.y - 0.4f &&
                    std::abs(std::min(j.foot[0].y, j.foot[1].y) - kGround) < 0.05f;
         }},
        {"hanging", 0.5f, "hands above the head",
         [](const BipedJoints& j) { return j.hand[0].y > j.head.y && j.hand[1].y > j.head.y; }},
        {"hang idle", 0.2f, "hands above the head",
         [](const BipedJoints& j) { return j.hand[0].y > j.head.y && j.hand[1].y > j.head.y; }},
        {"fall", 0.4f, "arms thrown up",
         [](const BipedJoints& j) { return j.hand[0].y > j.shoulder[0].y; }},
        {"jump", 0.6f, "arms up and a knee tucked in the air",
         [](const BipedJoints& j) {
             return j.hand[0].y > j.shoulder[0].y && angleAt(j.hip[0], j.knee[0], j.foot[0]) < 140;
         }},
        {"hard landing", 0.1f, "deep in the knees",
         [&](const BipedJoints& j) { return j.hips.y < idle.hips.y - 0.4f; }},
        {"climb", 0.3f, "pulling up, a knee raised to the ledge",
         [&](const BipedJoints& j) { return j.knee[0].y > idle.knee[0].y + 0.3f; }},
        {"push", 0.5f, "leaning in with the hands out in front",
         [](const BipedJoints& j) {
             // Forward is +z. The neck ahead of the hips tells a push from a pull, whose hands
             // must reach out just as far.
             return j.hand[0].z > j.shoulder[0].z + 0.4f && j.neck.z > j.hips.z + 0.1f;
         }},
        {"pull idle", 0.5f, "hands out in front, leaning back",
         [](const BipedJoints& j) {
             return j.hand[1].z > j.shoulder[1].z + 0.4f && j.neck.z < j.hips.z;
         }},
        {"knocked down", 1.0f, "lying on the back",
         [](const BipedJoints& j) {
             // The head must be lower than 1.175 and more than 1.5 behind the foot. Height alone
             // would also pass for a figure lying on its face.
             return j.head.y < kGround + 0.6f && j.head.z < j.foot[0].z - 1.5f;
         }},
        {"get up", 1.0f, "back on the feet", [](const BipedJoints& j) { return j.head.y > 4.0f; }},
    };
    for (const Case& c : cases) {
        const BipedJoints j = jointsAt(c.state, c.time);
        EXPECT_TRUE(c.holds(j)) << c.state << " at " << c.time << ": " << c.what << " (hips y "
                                << j.hips.y << ", head y " << j.head.y << ", hands y "
                                << j.hand[0].y << " " << j.hand[1].y << ")";
    }
}

TEST(FigurePoses, FeetAlternateOverARunCycle) {
    // With 3 loops the times are 3.25 and 3.75, which have to pass the same checks as 0.25 and
    // 0.75.
    for (float loops : {0.0f, 3.0f}) {  // the state's time counts whole loops too
        const BipedJoints a = jointsAt("run", loops + 0.25f), b = jointsAt("run", loops + 0.75f);
        EXPECT_GT(a.foot[0].z, a.foot[1].z + 0.4f) << "left foot ahead a quarter in";
        EXPECT_GT(b.foot[1].z, b.foot[0].z + 0.4f) << "right foot ahead three quarters in";
        // The lower foot stays on the ground through the cycle.
        EXPECT_NEAR(std::min(a.foot[0].y, a.foot[1].y), kGround, 0.05f);
    }
    // A faster walk takes longer strides.
    const BipedJoints slow = jointsAt("run", 0.25f, 0.0f), fast = jointsAt("run", 0.25f, 1.0f);
    // The distance between the feet at the same point of the cycle stands for the stride. It must
    // differ by more than 0.2, not merely be larger.
    EXPECT_GT(fast.foot[0].z - fast.foot[1].z, slow.foot[0].z - slow.foot[1].z + 0.2f);
}

TEST(FigurePoses, AnUnknownStateStandsAsIdle) {
    const BipedJoints idle = jointsAt("idle", 0.4f), odd = jointsAt("no such state", 0.4f);
    EXPECT_NEAR(odd.hand[0].y, idle.hand[0].y, 1e-5f);
    EXPECT_NEAR(odd.foot[1].z, idle.foot[1].z, 1e-5f);
    EXPECT_NEAR(odd.head.y, idle.head.y, 1e-5f);
}

TEST(FigureNormals, StayAtRightAnglesToAStretchedSurface) {
    // A box stretched 4x along x, then turned 30 degrees about z: the normal of its slanted
    // face must stay perpendicular to the face's tangent.
    const float c = std::cos(0.5236f), s = std::sin(0.5236f);
    // Written column by column: the first four numbers are where the x axis goes, (4c, 4s, 0), and
    // the next four where y goes, (-s, c, 0).
    const desktop::Mat4 m{4 * c, 4 * s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float n[9];
    desktop::normalMatrix(m, n);
    // The face runs along (1, -1, 0) before the transform, so its image is the first column less
    // the second.
    const Vec3 tangent{m[0] - m[4], m[1] - m[5], 0};  // along the face x - y = const
    // n holds three numbers per column, so (1, 1, 0) becomes the first column plus the second. Had
    // m itself been used, the dot product below would be 16 - 1 = 15 and not 0.
    const Vec3 normal{n[0] + n[3], n[1] + n[4], 0};   // the face's own normal (1, 1, 0)
    EXPECT_NEAR(Vec3::dot(tangent, normal), 0.0f, 1e-5f);
}

// ---------------------------------------------------------------------------------------
// Figures read from a scene

std::string bone(const char* name, const char* pos, const char* collider,
                 const std::string& children = "") {
    // pos, collider and children are JSON text and go in without quotes; only the name is quoted
    // here. The children key is left out when there are none. Each bone starts kinematic, which
    // the ragdoll test later undoes.
    return std::string(R"({"name": ")") + name + R"(", "transform": {"position": )" + pos +
           R"(}, "components": [{"type": "RigidBody", "fields": {"isKinematic": true}}, )" +
           collider + "]" + (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

// A player like the template's: a body capsule with a face, and an armature of bones. `drop`
// leaves out the named bones.
std::string playerScene(const std::string& drop = "") {
    auto keep = [&](const char* name, std::string s) {
        // Looks for the name anywhere in drop, so "LeftLeg RightLeg" drops both legs.
        return drop.find(name) == std::string::npos ? s : std::string();
    };
    auto join = [](std::initializer_list<std::string> parts) {
        std::string out;
        for (const std::string& p : parts)
            if (!p.empty()) out += (out.empty() ? "" : ", ") + p;
        return out;
    };
    const std::string arms = join(
        {keep("Head", bone("Head", "[0, 0.75, 0]",
                           R"({"type": "SphereCollider", "fields": {"radius": 0.3}})")),
         keep(
             "LeftArm",
             bone(
                 "LeftArm", "[-0.75, -0.125, 0]",
                 R"({"type": "CapsuleCollider", "fields": {"radius": 0.15, "height": 1.2, "direction": 0}})")),
         keep(
             "RightArm",
             bone(
                 "RightArm", "[0.75, -0.125, 0]",
                 R"({"type": "CapsuleCollider", "fields": {"radius": 0.15, "height": 1.2, "direction": 0}})"))});
    // The spine carries the arms and head inside its own text, so dropping it takes them along.
    const std::string legs = join(
        {keep("Spine",
              bone("Spine", "[0, 0.875, 0]",
                   R"({"type": "BoxCollider", "fields": {"size": [0.8, 0.8, 0.5]}})", arms)),
         keep("LeftLeg",
              bone("LeftLeg", "[-0.3, -1.125, 0]",
                   R"({"type": "CapsuleCollider", "fields": {"radius": 0.2, "height": 2.0}})")),
         keep("RightLeg",
              bone("RightLeg", "[0.3, -1.125, 0]",
                   R"({"type": "CapsuleCollider", "fields": {"radius": 0.2, "height": 2.0}})"))});
    const std::string hips =
        bone("Hips", "[0, 2.5, 0]",
             R"({"type": "BoxCollider", "fields": {"size": [0.8, 0.6, 0.5]}})", legs);
    // Only these four objects have ids. The bones have none, so a test has to reach them by
    // transform path or as children of the armature.
    return R"({"version": 1, "objects": [
      {"id": "player", "name": "Player", "tag": "Player", "transform": {"position": [0, 0, 5]},
       "components": [{"type": "Animator", "fields": {"controller": "animators/player.json"}}],
       "children": [
         {"id": "body", "name": "Body", "components": [{"type": "MeshRenderer", "fields":
           {"mesh": 2, "size": [1.5, 4.15, 1.5], "center": [0, 2.375, 0]}}],
          "children": [{"id": "face", "name": "Face", "transform": {"position": [0, 3.75, 0.6]},
            "components": [{"type": "MeshRenderer"}]}]},
         {"id": "armature", "name": "Armature", "children": [)" +
           hips + "]}]}]}";
}

float highestPart(const desktop::Figures& f) {
    float top = -1e9f;
    // model[13] is the y of the matrix's translation, so this compares where parts are placed, not
    // their upper edges.
    for (const desktop::FigurePart& p : f.parts()) top = std::max(top, p.model[13]);
    return top;
}

TEST(FiguresInAScene, ThePlayerIsDrawnFromItsBonesInItsAnimatorsState) {
    testing_support::TestWorld tw;
    // load returns an empty text on success; otherwise the error is shown and the test stops.
    ASSERT_EQ(tw.load(playerScene()), "");
    tw.frame();
    desktop::Figures figures;
    figures.collect(tw.world(), 0.0);
    EXPECT_TRUE(figures.playerIsFigure());
    EXPECT_TRUE(figures.drawnAsFigure(*tw.byId("body")));
    EXPECT_TRUE(figures.drawnAsFigure(*tw.byId("face")));
    EXPECT_FALSE(figures.drawnAsFigure(*tw.byId("armature")));
    // Hips, spine, head, visor, and two pieces per arm and leg.
    EXPECT_EQ(figures.parts().size(), 4u + 8u);
    const float standing = highestPart(figures);

    auto* animator = tw.byId("player")->getComponent<platform::Animator>();
    ASSERT_NE(animator, nullptr);
    animator->play("crouch");
    tw.frame();
    figures.collect(tw.world(), 0.1);
    EXPECT_LT(highestPart(figures), standing - 0.4f) << "a crouch lowers the figure";

    // The game hiding the body hides the figure.
    tw.byId("body")->setActive(false);
    // The bones are still active under the armature, so it is the body's state alone that empties
    // the list.
    figures.collect(tw.world(), 0.2);
    EXPECT_TRUE(figures.parts().empty());
}

TEST(FiguresInAScene, ALimpPlayerIsDrawnWhereItsBonesLie) {
    testing_support::TestWorld tw;
    ASSERT_EQ(tw.load(playerScene()), "");
    tw.frame();
    desktop::Figures figures;
    figures.collect(tw.world(), 0.0);  // the rest measures are taken standing
    platform::GameObject* head =
        tw.byId("player")->transform().find("Armature/Hips/Spine/Head")
            ? &tw.byId("player")->transform().find("Armature/Hips/Spine/Head")->gameObject()
            : nullptr;
    ASSERT_NE(head, nullptr);
    // The ragdoll takes over: the bones turn dynamic and the physics moves them.
    std::vector<platform::RigidBody*> bodies;
    tw.byId("armature")->getComponentsInChildren(bodies, true);
    for (platform::RigidBody* rb : bodies) rb->isKinematic = false;
    // Placed by hand with no frame run afterwards, so physics cannot move it and the checks below
    // can name exact coordinates.
    head->transform().setPosition({3, 0.3f, 7});
    figures.collect(tw.world(), 0.1);
    // Hips, spine, head, two arms and two legs. The visor and the split limbs of the standing
    // figure, 12 pieces in all, are gone.
    EXPECT_EQ(figures.parts().size(), 7u) << "one solid per bone";
    bool found = false;
    for (const desktop::FigurePart& p : figures.parts())
        if (p.mesh == 1) {  // the head's sphere
            found = true;
            EXPECT_NEAR(p.model[12], 3, 1e-4f);
            EXPECT_NEAR(p.model[13], 0.3f, 1e-4f);
            EXPECT_NEAR(p.model[14], 7, 1e-4f);
        }
    // Without this the test would pass when no sphere was drawn at all.
    EXPECT_TRUE(found);
    EXPECT_TRUE(figures.drawnAsFigure(*tw.byId("body"))) << "the capsule stays hidden";
}

TEST(FiguresInAScene, AMissingBoneIsLeftOutOfTheFigure) {
    struct Case {
        const char* drop;
        std::size_t parts;
    };
    // The full 12 are hips 1, spine 1, head and visor 2, arms 4 and legs 4. Dropping the spine
    // thus leaves 5: the hips and the four leg pieces.
    const Case cases[] = {
        {"LeftArm", 12u - 2u},
        {"Head", 12u - 2u},             // no head, no visor
        {"Spine", 12u - 1u - 2u - 4u},  // the arms and head ride the spine
        {"LeftLeg RightLeg", 12u - 4u},
    };
    for (const Case& c : cases) {
        // A new world and new Figures for each case, so rest measures taken from one skeleton are
        // not carried to the next.
        testing_support::TestWorld tw;
        ASSERT_EQ(tw.load(playerScene(c.drop)), "") << c.drop;
        tw.frame();
        desktop::Figures figures;
        figures.collect(tw.world(), 0.0);
        EXPECT_EQ(figures.parts().size(), c.parts) << "without " << c.drop;
        for (const desktop::FigurePart& p : figures.parts())
            for (float v : p.model) ASSERT_TRUE(std::isfinite(v)) << "without " << c.drop;
    }
}

}  // namespace

namespace {

// A robot's body (its controller switched off: only its type marks it) with two legs; leg 1
// has come loose when `loose`.
std::string robotScene(bool loose) {
    auto leg = [](const char* id, float x, bool kinematic) {
        // Both legs are named "Leg"; the id tells them apart.
        return std::string(R"({"id": ")") + id +
               R"(", "name": "Leg", "transform": {"position": [)" + std::to_string(x) +
               R"(, 0.3, 0]}, "components": [{"type": "MeshRenderer", "fields": {"size": [0.22, 0.6, 0.22]}},
                {"type": "RigidBody", "fields": {"isKinematic": )" +
               (kinematic ? "true" : "false") + "}}]}";
    };
    return R"({"version": 1, "objects": [
      {"id": "robot", "name": "RobotBody", "components": [{"type": "robotController", "enabled": false}],
       "children": [{"id": "legs", "name": "Legs", "children": [)" +
           leg("leg0", -0.28f, true) + ", " + leg("leg1", 0.28f, !loose) + "]}]}]}";
}

TEST(FiguresInAScene, ARobotsLegsStepAsItWalksAndALooseLegIsLeftToThePhysics) {
    testing_support::TestWorld tw;
    ASSERT_EQ(tw.load(robotScene(false)), "");
    tw.frame();
    desktop::Figures figures;
    figures.collect(tw.world(), 0.0);
    ASSERT_EQ(figures.parts().size(), 2u);
    // model[9] is the y part of the leg's z axis. It is 0 without a swing and changes sign with
    // the direction of a swing about x.
    EXPECT_NEAR(figures.parts()[0].model[9], 0.0f, 1e-5f) << "standing: the leg hangs straight";
    EXPECT_TRUE(figures.drawnAsFigure(*tw.byId("leg0")));
    // A quarter stride walked in a tenth of a second: the legs swing, opposite ways.
    tw.byId("robot")->transform().setPosition({0, 0, 0.22f});
    // 0.22 forward in 0.1 seconds is a speed of 2.2. collect is given only the world and a time,
    // so the step shows up as the change between the two calls.
    figures.collect(tw.world(), 0.1);
    ASSERT_EQ(figures.parts().size(), 2u);
    const float swing0 = figures.parts()[0].model[9], swing1 = figures.parts()[1].model[9];
    EXPECT_GT(std::abs(swing0), 0.05f) << "a walking robot's leg swings";
    // The product is negative only when the two signs differ, whichever leg leads.
    EXPECT_LT(swing0 * swing1, 0.0f) << "its two legs swing opposite ways";

    testing_support::TestWorld wreck;
    ASSERT_EQ(wreck.load(robotScene(true)), "");
    wreck.frame();
    figures.collect(wreck.world(), 0.0);
    EXPECT_EQ(figures.parts().size(), 1u);
    EXPECT_FALSE(figures.drawnAsFigure(*wreck.byId("leg1"))) << "the loose leg is drawn as it lies";
}

}  // namespace
