// Which sky zones the camera stands in, and how their looks blend at the seams.
#include <gtest/gtest.h>

#include "platform/Sky.h"
#include "support/TestWorld.h"

namespace {

using platform::Colour;
using platform::SkyLook;
using platform::SkyZone;
using platform::Vec3;

class SkyZones : public ::testing::Test {
  protected:
    testing_support::TestWorld tw;

    // A zone along the lane from z0 to z1, 40 m wide and high, with one colour for all of
    // its sky and fog, and a sun from `sun`.
    SkyZone* zone(float z0, float z1, Colour c, float fog, Vec3 sun, float blend = 8) {
        platform::GameObject* go = tw.object("Sky");
        go->transform().setPosition({0, 0, (z0 + z1) * 0.5f});
        auto* s = tw.add<SkyZone>(go);
        s->size = {40, 40, z1 - z0};
        s->blend = blend;
        s->zenith = s->horizon = s->fogColour = c;
        s->fogDensity = fog;
        s->lightDirection = sun;
        s->lightColour = c;
        return s;
    }
};

constexpr Colour kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

TEST_F(SkyZones, TheCameraPositionPicksAndBlendsTheZones) {
    zone(0, 100, kRed, 0.1f, {0, 1, 0});
    zone(100, 200, kBlue, 0.5f, {1, 0, 0});
    struct Case {
        const char* name;
        float z;
        float red;  // share of the first zone
    } cases[] = {
        {"deep in the first", 50, 1},
        {"beyond the second's blend", 91.9f, 1},
        {"inside the first, the second 4 m away", 96, 1 / 1.5f},
        {"on the seam", 100, 0.5f},
        {"inside the second, the first 4 m away", 104, 0.5f / 1.5f},
        {"deep in the second", 150, 0},
        {"past the end, still within the second's blend", 204, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkyLook look;
        ASSERT_TRUE(SkyZone::lookAt({5, 2, c.z}, look));
        EXPECT_NEAR(look.zenith.r, c.red, 1e-4f);
        EXPECT_NEAR(look.horizon.b, 1 - c.red, 1e-4f);
        EXPECT_NEAR(look.fog.r + look.fog.b, 1, 1e-4f);
        EXPECT_NEAR(look.fogDensity, 0.1f * c.red + 0.5f * (1 - c.red), 1e-4f);
        // The blended sun leans from overhead towards +x as the second zone takes over.
        const Vec3 sun = Vec3{1 - c.red, c.red, 0}.normalized();
        EXPECT_NEAR(look.lightDirection.x, sun.x, 1e-4f);
        EXPECT_NEAR(look.lightDirection.y, sun.y, 1e-4f);
    }
}

TEST_F(SkyZones, NoZoneDisabledOrOutOfReachLeavesTheLookAlone) {
    SkyZone* a = zone(0, 10, kRed, 0.2f, {0, 1, 0}, 2);
    zone(20, 30, kBlue, 0.2f, {0, 1, 0}, 0);
    SkyLook look;
    look.fogDensity = 7;
    EXPECT_FALSE(SkyZone::lookAt({0, 0, 13}, look)) << "past the first's blend";
    EXPECT_FALSE(SkyZone::lookAt({0, 0, 19.9f}, look)) << "a hard edge reaches no further";
    EXPECT_FALSE(SkyZone::lookAt({0, 30, 5}, look)) << "above the box";
    EXPECT_EQ(look.fogDensity, 7);
    a->setEnabled(false);
    EXPECT_FALSE(SkyZone::lookAt({0, 0, 5}, look));
    a->setEnabled(true);
    a->gameObject().setActive(false);
    EXPECT_FALSE(SkyZone::lookAt({0, 0, 5}, look));
    EXPECT_TRUE(SkyZone::lookAt({0, 0, 25}, look));
    EXPECT_FLOAT_EQ(look.zenith.b, 1);
}

TEST_F(SkyZones, OppositeSunsKeepTheLightOverhead) {
    zone(0, 10, kRed, 0, {1, 0, 0});
    zone(10, 20, kBlue, 0, {-2, 0, 0});
    SkyLook look;
    ASSERT_TRUE(SkyZone::lookAt({0, 0, 10}, look));
    EXPECT_FLOAT_EQ(look.lightDirection.y, 1);
}

}  // namespace
