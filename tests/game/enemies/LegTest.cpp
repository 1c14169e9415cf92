// The legged walker on a small floor: four legs at the corners of a body 1.3 m up, each with
// its ground ray straight under its foot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemies/Leg.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

using platform::GameObject;
using platform::Vec3;

namespace {

struct WalkerRig {
    testing_support::TestWorld tw;
    GameObject* body = nullptr;
    game::LegController* controller = nullptr;
    std::vector<game::Leg*> legs;
    std::vector<GameObject*> floors;

    // Feet at (+-0.8, 0, +-0.8), in the order front-left, front-right, back-right,
    // back-left: even and odd indices are the two diagonal pairs.
    explicit WalkerRig(int legCount = 4, float bodyHeight = 1.3f) {
        floors.push_back(floor({0, -0.5f, 0}, {10, 1, 10}));
        GameObject* rig = tw.object("WalkerRig");
        rig->setActive(false);
        body = tw.object("Body", rig);
        body->transform().setPosition({0, bodyHeight, 0});
        controller = tw.add<game::LegController>(body);
        controller->bodyTransform = &body->transform();
        const Vec3 corners[] = {
            {-0.8f, 0, 0.8f}, {0.8f, 0, 0.8f}, {0.8f, 0, -0.8f}, {-0.8f, 0, -0.8f}};
        for (int i = 0; i < legCount; ++i) {
            const Vec3 c = corners[i];
            GameObject* legGo = tw.object("Leg", body);
            GameObject* ray = tw.object("RayOrigin", rig);
            ray->transform().setPosition({c.x, bodyHeight, c.z});
            GameObject* target = tw.object("IKTarget", rig);
            target->transform().setPosition(c);
            auto* leg = tw.add<game::Leg>(legGo);
            leg->bodyTransform = &body->transform();
            leg->rayOrigin = &ray->transform();
            leg->ikTarget = target;
            legs.push_back(leg);
            controller->legs.emplace_back(leg);
        }
        rig->setActive(true);
    }
    GameObject* floor(Vec3 at, Vec3 size) {
        GameObject* f = tw.object("Floor");
        f->transform().setPosition(at);
        tw.add<platform::BoxCollider>(f)->size = size;
        return f;
    }
    // Where leg i's ray meets the floor.
    Vec3 ground(int i) const {
        Vec3 p = legs[static_cast<std::size_t>(i)]->rayOrigin->position();
        p.y = 0;
        return p;
    }
    void frame() { tw.frame(1.0f / 60.0f); }
};

TEST(LegStep, AFootStepsOnlyPastItsThresholdAndWhenItsGroupMayStep) {
    struct Case {
        const char* what;
        int leg;
        float distance;
        bool steps;
    };
    const Case cases[] = {
        {"0.55 m: stays planted", 0, 0.55f, false},
        {"0.56 m, its group may step", 0, 0.56f, true},
        {"0.56 m, the other group's turn", 1, 0.56f, false},
        {"0.65 m, the other group's turn", 1, 0.65f, false},
    };
    for (const Case& c : cases) {
        WalkerRig rig;
        rig.controller->PosAdjustRatio = 0;  // the body holds still: only the foot moves
        rig.controller->RotAdjustRatio = 0;
        rig.frame();
        rig.frame();
        for (game::Leg* leg : rig.legs) ASSERT_FALSE(leg->Animating) << c.what;
        game::Leg& leg = *rig.legs[static_cast<std::size_t>(c.leg)];
        leg.TipPos = leg.RaycastTipPos + Vec3{0, 0, -c.distance};
        rig.frame();
        EXPECT_NEAR(leg.TipDistance, c.distance, 1e-4f) << c.what;
        EXPECT_EQ(leg.Animating, c.steps) << c.what;
    }
}

TEST(LegStep, AnOverStretchedLegClaimsThePermissionForItsGroupAtOnce) {
    WalkerRig rig;
    rig.controller->PosAdjustRatio = 0;
    rig.frame();
    rig.frame();
    ASSERT_TRUE(rig.controller->stepOrder);  // the even group has the turn
    game::Leg& odd = *rig.legs[1];
    odd.TipPos = odd.RaycastTipPos + Vec3{0, 0, -0.71f};
    rig.frame();  // the leg measures its distance; the controller sees it next frame
    EXPECT_FALSE(odd.Animating);
    rig.frame();
    EXPECT_TRUE(odd.Movable);
    EXPECT_TRUE(rig.legs[3]->Movable);
    EXPECT_FALSE(rig.legs[0]->Movable);
    EXPECT_FALSE(rig.legs[2]->Movable);
    EXPECT_TRUE(odd.Animating);
}

TEST(LegStep, AStepOvershootsTheGroundPointAndStretchesButNeverShortens) {
    struct Case {
        const char* what;
        float groundShift;  // how far the ground point moves on, along the step, mid-step
        float endZ;         // where the foot ends, from the ground point at the start
    };
    const Case cases[] = {
        {"ground point still", 0.0f, 0.275f},
        // The foot starts 0.6 behind, so the step is planned for 0.875; moved 0.5 on, the
        // ground point is 1.1 away and the step stretches to end on it.
        {"ground point moves on", 0.5f, 0.5f},
        // Closer than planned: the step still covers its 0.875.
        {"ground point moves back", -0.2f, 0.275f},
    };
    for (const Case& c : cases) {
        WalkerRig rig;
        rig.controller->PosAdjustRatio = 0;
        rig.controller->RotAdjustRatio = 0;
        rig.frame();
        rig.frame();
        game::Leg& leg = *rig.legs[0];
        const Vec3 g = rig.ground(0);
        leg.TipPos = g + Vec3{0, 0, -0.6f};
        rig.frame();
        ASSERT_TRUE(leg.Animating) << c.what;
        // Half way through, the body carries the ray origin on (or back).
        for (int i = 0; i < 4; ++i) rig.frame();
        Vec3 origin = leg.rayOrigin->position();
        origin.z += c.groundShift;
        leg.rayOrigin->setPosition(origin);
        for (int i = 0; i < 12 && leg.Animating; ++i) rig.frame();
        EXPECT_FALSE(leg.Animating) << c.what;
        EXPECT_NEAR(leg.TipPos.z - g.z, c.endZ, 2e-3f) << c.what;
        EXPECT_NEAR(leg.TipPos.y, 0.0f, 1e-4f) << c.what << ": the height curve ends at 0";
        EXPECT_NEAR(leg.TipPos.x, g.x, 1e-4f) << c.what;
    }
}

TEST(LegBody, OnAFlatFloorTheBodySettlesTenPercentOfTheWayPerPhysicsStep) {
    struct Case {
        float startHeight;
        int steps;
    };
    const Case cases[] = {{3.0f, 1}, {3.0f, 5}, {0.5f, 10}, {1.3f, 20}};
    for (const Case& c : cases) {
        WalkerRig rig(4, c.startHeight);
        for (int i = 0; i < c.steps; ++i) rig.controller->adjustBodyOnce();
        const float expected = 1.3f + (c.startHeight - 1.3f) * std::pow(0.9f, c.steps);
        EXPECT_NEAR(rig.body->transform().position().y, expected, 1e-4f)
            << "from " << c.startHeight << " after " << c.steps;
        EXPECT_NEAR(rig.controller->bodyUp.y, 1.0f, 1e-5f);
    }
    // Driven by the physics steps: 50 steps a second.
    WalkerRig rig(4, 3.0f);
    rig.tw.seconds(1.0f);
    const int steps = static_cast<int>(std::lround(platform::Time::time() / 0.02f));
    EXPECT_NEAR(rig.body->transform().position().y, 1.3f + 1.7f * std::pow(0.9f, steps), 0.02f);
    EXPECT_GT(rig.body->transform().position().y, 1.3f);
}

TEST(LegBody, AWalkerWithTooFewLegsStaysWhereItIs) {
    for (int count : {0, 1}) {
        WalkerRig rig(count, 2.0f);
        rig.tw.seconds(0.5f);
        const Vec3 p = rig.body->transform().position();
        EXPECT_TRUE(std::isfinite(p.y)) << count << " legs";
        if (count == 0) {
            EXPECT_NEAR(p.y, 2.0f, 1e-5f);
        }
        // One leg never gets the permission to step.
        for (game::Leg* leg : rig.legs) EXPECT_FALSE(leg->Animating);
    }
}

TEST(LegWalk, DrivenForwardTheWalkerStepsAlongAndKeepsItsHeight) {
    WalkerRig rig;
    rig.tw.seconds(0.5f);
    int steps[4] = {};
    bool wasAnimating[4] = {};
    for (int f = 0; f < 180; ++f) {
        rig.body->transform().translate({0, 0, 3.8f / 60.0f});  // the driver's speed
        rig.frame();
        for (int i = 0; i < 4; ++i) {
            const bool a = rig.legs[static_cast<std::size_t>(i)]->Animating;
            if (a && !wasAnimating[i]) ++steps[i];
            wasAnimating[i] = a;
        }
    }
    // 11.4 m in three seconds: every leg of both groups keeps stepping and none is left
    // behind.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(steps[i], 4) << "leg " << i;
        EXPECT_LT(rig.legs[static_cast<std::size_t>(i)]->TipDistance, 1.5f) << "leg " << i;
    }
    EXPECT_NEAR(rig.body->transform().position().y, 1.3f, 0.15f);
}

}  // namespace
