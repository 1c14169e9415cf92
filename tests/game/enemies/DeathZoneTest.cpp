// The killers of the lane against what each does to the player who walks into them, and when.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "HazardFixture.h"
#include "game/enemies/Botlife.h"
#include "game/enemies/dead.h"
#include "game/enemies/flexDead.h"
#include "game/enemies/popUpSUe.h"
#include "support/TestWorld.h"

using namespace hazardtest;
using platform::Behaviour;

namespace {

struct KillCase {
    const char* name;
    bool solid;  // touched (collision) rather than entered (trigger)
    // Puts the hazard on the zone and wires it to the rig's respawn.
    std::function<Behaviour*(HazardRig&, GameObject*)> make;
    const char* delayedCall;  // "" when no respawn follows
    float delay;
    const char* sound;  // played on the kill, or ""
};

const KillCase kKills[] = {
    {"dead", false, [](HazardRig& h, GameObject* z) { return h.r.tw.add<game::dead>(z); }, "", 0,
     ""},
    {"flexDead", false,
     [](HazardRig& h, GameObject* z) {
         auto* c = h.r.tw.add<game::flexDead>(z);
         c->respwan = h.respawnSys;
         return c;
     },
     "Sub_respawn", 3.0f, ""},
    {"popUpSUe", true,
     [](HazardRig& h, GameObject* z) {
         auto* c = h.r.tw.add<game::popUpSUe>(z);
         c->resp = h.respawn;
         return c;
     },
     "subRespawn", 1.0f, ""},
    {"Botlife", false,
     [](HazardRig& h, GameObject* z) {
         auto* c = h.r.tw.add<game::Botlife>(z);
         c->respawn = h.respawnSys;
         return c;
     },
     "subRespawn", 2.5f, "shootRay"},
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class Kills : public ::testing::TestWithParam<KillCase> {};

TEST_P(Kills, KillsOnContactAndRespawnsOnceAfterItsDelay) {
    const KillCase& c = GetParam();
    HazardRig h;
    GameObject* z = h.zone("Hazard", 1.5f, c.solid);
    Behaviour* hazard = c.make(h, z);
    h.start();

    const float took = h.walkUntilDead();
    ASSERT_TRUE(h.life().dead) << "walked " << took << " s without dying";
    if (*c.sound) {
        EXPECT_EQ(h.r.plays(c.sound), 1);
    }
    if (!*c.delayedCall) {
        EXPECT_FALSE(hazard->isCallPending());
        h.r.secondsOf(5.0f);
        EXPECT_TRUE(h.life().dead);
        EXPECT_EQ(h.respawnsAccepted(), 0);
        return;
    }
    EXPECT_TRUE(hazard->isCallPending(platform::Name::intern(c.delayedCall)));
    // Just short of the delay the player still lies where it fell.
    h.r.secondsOf(c.delay - 0.1f);
    EXPECT_TRUE(h.life().dead);
    EXPECT_EQ(h.respawnsAccepted(), 0);
    EXPECT_GT(h.distanceToRespawnPoint(), 3.0f);
    h.r.secondsOf(0.2f);
    EXPECT_FALSE(h.life().dead);
    EXPECT_LT(h.distanceToRespawnPoint(), 0.05f);
    // Every report of this one death is in: one life's worth of respawn.
    h.r.secondsOf(3.0f);
    EXPECT_EQ(h.respawnsAccepted(), 1);
    if (*c.sound) {
        EXPECT_EQ(h.r.plays(c.sound), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Hazards, Kills, ::testing::ValuesIn(kKills),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A hazard whose respawn is missing or wrong still kills, says what is missing when its
// delayed call comes, and leaves the game running.
TEST(HazardWiring, MissingCollaboratorsAreReportedNotFollowed) {
    struct Case {
        const char* name;
        std::function<void(HazardRig&, GameObject*)> make;
        const char* error;
    };
    const Case cases[] = {
        {"flexDead without its respawn object",
         [](HazardRig& h, GameObject* z) { h.r.tw.add<game::flexDead>(z); },
         "flexDead: no respawn object set"},
        {"flexDead aimed at an object without a Respawn",
         [](HazardRig& h, GameObject* z) {
             h.r.tw.add<game::flexDead>(z)->respwan = h.respawnPoint;
         },
         "flexDead: RespawnPoint has no Respawn component"},
        {"popUpSUe without its Respawn",
         [](HazardRig& h, GameObject* z) { h.r.tw.add<game::popUpSUe>(z); },
         "popUpSUe: no Respawn component set"},
        {"popUpSUe aimed at another component",
         [](HazardRig& h, GameObject* z) {
             auto* trap = h.r.tw.add<game::popUpSUe>(z);
             trap->resp = h.r.life;
         },
         "popUpSUe: no Respawn component set"},
        {"Botlife without its respawn object",
         [](HazardRig& h, GameObject* z) { h.r.tw.add<game::Botlife>(z); },
         "Botlife: no respawn object set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HazardRig h;
        GameObject* z = h.zone("Hazard", 1.5f, std::string(c.name).starts_with("popUpSUe"));
        c.make(h, z);
        h.start();
        h.walkUntilDead();
        EXPECT_TRUE(h.life().dead);
        h.r.secondsOf(3.5f);
        EXPECT_TRUE(h.r.tw.logged(c.error));
        EXPECT_EQ(h.respawnsAccepted(), 0);
        EXPECT_TRUE(h.life().dead);
    }
}

TEST(HazardWiring, WithNoPlayerControllerAZoneReportsInsteadOfKilling) {
    testing_support::TestWorld tw;
    GameObject* zone = tw.object("Zone");
    auto* box = tw.add<platform::BoxCollider>(zone);
    box->isTrigger = true;
    tw.add<game::flexDead>(zone);
    // Something tagged as the player but without its controller walks in.
    GameObject* walker = tw.object("Walker");
    walker->setTag("Player");
    walker->transform().setPosition({0, 0, -3});
    tw.add<platform::BoxCollider>(walker);
    auto* body = tw.add<platform::RigidBody>(walker);
    body->isKinematic = true;
    tw.frame();
    walker->transform().setPosition({0, 0, 0});
    tw.frames(2);
    EXPECT_TRUE(tw.logged("flexDead: no player controller to kill"));
    EXPECT_FALSE(zone->getComponent<game::flexDead>()->isCallPending());
}

}  // namespace
