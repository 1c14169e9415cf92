// A fight on the player's small level: a walkable floor, a camera looking at the lane, a
// robot template (root, body with controller, ragdoll, glow, agent, rigid body, renderer;
// two legs; a weapon arm with its animator and the drill), the first robot live and
// dormant at z = 12, the spawner with its point and the fight's entrance trigger, and a
// stand-in for the game manager's kill counter.
#pragma once

#include <memory>
#include <vector>

#include "HazardFixture.h"
#include "game/enemies/RobotHitGlow.h"
#include "game/enemies/RobotRespawn.h"
#include "game/enemies/drillSc.h"
#include "game/enemies/finalRobotTrigger.h"
#include "game/enemies/robotController.h"
#include "game/enemies/robotDestroyer.h"
#include "game/enemies/robotLegRagDoll.h"
#include "game/links/gameLinks.h"
#include "platform/Camera.h"
#include "platform/Navigation.h"
#include "platform/Particles.h"
#include "support/FakeAnimator.h"

namespace robottest {

using namespace hazardtest;
using platform::Quat;

// Wires up by hand what a fight needs. buildRobot makes the same hierarchy twice, as a template
// for the spawner and as the live first robot, and the RobotRig constructor links them to the
// entrance, the camera and this counter. Game code reaches the counter through the global
// gameLinks::manager, so two rigs must not exist at the same time: the destructor of one would
// clear the link of the other. Tests start the rig, act on first() or newest(), and read the
// outcome through kills() and liveRobots().
struct FakeManager : game::GameManagerLink {
    int count = 0;
    bool owns = false;
    int& killCount() override { return count; }
    bool& ownsWeapons() override { return owns; }
    bool isPaused() const override { return false; }
};

// The glow tests compare against this exactly, to tell a restored colour from the glow colour.
constexpr platform::Rgba kOwnColour{0.3f, 0.35f, 0.4f, 1};

// Clips outlive the world, as loaded assets do in a run.
struct RobotClips {
    std::unique_ptr<platform::AudioClip> exploClip = lifetest::silentClip("explosion");
};

// The order of the bases matters. RobotClips is built first and destroyed last, so the raw clip
// pointer put into the sound list stays valid until the world in HazardRig is gone.
struct RobotRig : RobotClips, HazardRig {
    FakeManager manager;
    GameObject* camera = nullptr;
    GameObject* robotTemplate = nullptr;
    GameObject* firstRobot = nullptr;  // the root of the live one
    GameObject* spawnPoint = nullptr;
    game::RobotRespawn* spawner = nullptr;
    game::finalRobotTrigger* entrance = nullptr;
    Vec3 spawnAt{0, 0, 12};

    RobotRig() {
        // Set before any robot is built, so that no component can come up without a manager.
        game::gameLinks::manager = &manager;
        auto* sounds = r.player->getComponent<game::AudioManager>();
        game::Sound snd;
        snd.name = exploClip->name;
        snd.clip.ptr = exploClip.get();
        sounds->sounds.push_back(snd);

        auto* floor = r.tw.add<platform::NavWalkable>(r.ground);
        floor->size = {4, 1, 40};
        // Runs after the floor has its size and before buildRobot adds agents that need the mesh.
        platform::Navigation::rebuild();

        camera = r.tw.object("Robot Camera");
        camera->setTag("MainCamera");
        lookAtLane();
        r.tw.add<platform::Camera>(camera);

        robotTemplate = buildRobot(true, {0, 0, 0});
        firstRobot = buildRobot(false, spawnAt);

        spawnPoint = r.tw.object("RobotSpawn");
        spawnPoint->transform().setPosition(spawnAt);
        GameObject* fight = r.tw.object("Fight");
        spawner = r.tw.add<game::RobotRespawn>(fight);
        spawner->Robot = robotTemplate;
        spawner->respPoint = &spawnPoint->transform();
        spawner->Playerresp = respawn;
        entrance = r.tw.add<game::finalRobotTrigger>(zone("RobotEntrance", 3.0f));
        spawner->rbTrigger = entrance;
    }
    // The body of a destructor runs before the members are destroyed, so the global link is
    // cleared while the manager still exists.
    ~RobotRig() { game::gameLinks::manager = nullptr; }

    // From the side of the lane, seeing all of it.
    void lookAtLane() {
        camera->transform().setPosition({25, 3, 4});
        camera->transform().setRotation(Quat::euler(0, -90, 0));
    }
    // Turns the camera by 180 degrees on the spot, which leaves the whole lane behind it.
    void lookAway() { camera->transform().setRotation(Quat::euler(0, 90, 0)); }

    // Returns the root, but the robot that moves is its child, the body, which holds the agent and
    // the controller. The root stays where it was placed, and so do objects hung directly on it.
    GameObject* buildRobot(bool tmpl, Vec3 at) {
        auto& w = r.tw.world();
        GameObject* root = w.createObject("Robot", nullptr, tmpl);
        root->transform().setPosition(at);
        // Must remain the first child of the root, because first() finds the controller through
        // child(0).
        GameObject* body = w.createObject("RobotBody", &root->transform(), tmpl);
        body->setTag("Robot");
        body->setLayer(kHazardLayer);
        // The second argument is a null pointer that only carries the type. The component is
        // created by its registered name and cast without a check, so kTypeName has to belong to
        // T.
        auto add = [&](GameObject* go, auto* typed) {
            using T = std::remove_pointer_t<decltype(typed)>;
            return static_cast<T*>(go->addComponent(T::kTypeName));
        };
        auto* mesh = add(body, (platform::MeshRenderer*)nullptr);
        mesh->size = {1, 2, 1};
        mesh->center = {0, 1, 0};
        mesh->color = kOwnColour;
        auto* box = add(body, (platform::BoxCollider*)nullptr);
        box->size = {1, 2, 1};
        // Height 2 around y = 1 puts the box between 0 and 2, with the body's origin at its feet.
        box->center = {0, 1, 0};
        auto* rb = add(body, (platform::RigidBody*)nullptr);
        // Physics leaves the body to the agent while the robot lives. The kill test expects this
        // flag to be cleared at death.
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* agent = add(body, (platform::NavigationAgent*)nullptr);
        // High enough to reach the speed of 10 in 0.25 s, so that tests can see the chase after a
        // few steps.
        agent->acceleration = 40;
        auto* cont = add(body, (game::robotController*)nullptr);
        // One metre more than the drill's reach of 2, so a robot stops to swing before its
        // distance alone can kill.
        cont->dist_threshold = 3.0f;
        auto* rag = add(body, (game::robotLegRagDoll*)nullptr);
        add(body, (game::RobotHitGlow*)nullptr);
        for (float x : {-0.3f, 0.3f}) {
            GameObject* leg = w.createObject("Leg", &body->transform(), tmpl);
            leg->setTag("leg");
            leg->setLayer(kHazardLayer);
            leg->transform().setLocalPosition({x, 0.3f, 0});
            add(leg, (platform::BoxCollider*)nullptr)->size = {0.2f, 0.6f, 0.2f};
            add(leg, (platform::RigidBody*)nullptr);
            rag->legs.push_back(leg);
        }
        GameObject* arm = w.createObject("WeaponArm", &body->transform(), tmpl);
        arm->transform().setLocalPosition({0, 1.2f, 0.6f});
        cont->finalBotWeapon = add(arm, (testing_support::FakeAnimator*)nullptr);
        GameObject* drill = w.createObject("Drill", &arm->transform(), tmpl);
        drill->setTag("Drill");
        auto* drillBox = add(drill, (platform::BoxCollider*)nullptr);
        drillBox->isTrigger = true;
        drillBox->size = {0.2f, 0.2f, 0.2f};
        add(drill, (game::drillSc*)nullptr)->rCont = cont;
        // Hangs from the root and not from the body, so hiding the dead body does not hide the
        // explosion. It therefore has to be moved to the place where the robot fell.
        GameObject* boom = w.createObject("Explosion", &root->transform(), tmpl);
        auto* explo = add(boom, (platform::ParticleSystem*)nullptr);
        // If it played by itself, a playing explosion would prove nothing about the death.
        explo->playOnAwake = false;
        explo->loop = false;
        cont->explo = explo;
        // Sits on the root, which stays active when the body is hidden, so it can still clear the
        // loose legs later.
        cont->rbd = add(root, (game::robotDestroyer*)nullptr);
        cont->rag = rag;
        return root;
    }

    // Live robots (not dead, not the template), oldest first.
    std::vector<game::robotController*> liveRobots() const {
        std::vector<game::robotController*> out;
        for (auto* c : platform::findAll<game::robotController>())
            if (!c->isDead) out.push_back(c);
        return out;
    }
    game::robotController* newest() const { return game::robotController::inst.get(); }
    // Valid only while the first robot exists. firstRobot is a plain pointer, so a test in which
    // the robot is destroyed has to take a Ref beforehand.
    game::robotController* first() const {
        return firstRobot->transform().child(0)->gameObject().getComponent<game::robotController>();
    }
    // Ten hits, as the wrench and the bullets deal them.
    static void strike(game::robotController& c, int hits = 10) {
        for (int i = 0; i < hits; ++i) c.blood -= 10;
    }
    int kills() const { return manager.count; }
};

}  // namespace robottest
