// A player that can grab crates, built in code: the controller (left disabled, so the tests
// set its flags themselves), the fixed joint on a kinematic body, the crate ray, the
// direction detector, the crate lock, and a crate on the ground in front of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/audio/AudioManager.h"
#include "game/player/Life.h"
#include "game/player/PushPullDetector.h"
#include "game/player/kinematicControl.h"
#include "game/player/pushdetector.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "runtime/animation/Animator.h"
#include "support/TestWorld.h"

namespace push_test {

inline constexpr float kStep = 1.0f / 60.0f;

// The player's animator needs only the flags the crate code sets.
inline constexpr const char* kPlayerController = R"({"version":1,
  "parameters":[{"name":"pullidle","type":"bool"},{"name":"push2","type":"bool"},
                {"name":"pull2","type":"bool"},{"name":"push","type":"bool"}],
  "layers":[{"name":"Base","states":[{"name":"idle","clip":{"length":1,"loop":true}}]}]})";

inline std::unique_ptr<runtime::AnimatorController> parseController(const char* file,
                                                                    const char* text) {
    std::string err;
    auto c = runtime::AnimatorController::parse(file, text, err);
    EXPECT_TRUE(c) << err;
    return c;
}

// A second of quiet noise, standing in for the scraping clip.
inline const platform::AudioClip* scrapeClip() {
    static const platform::AudioClip clip = [] {
        platform::AudioClip c;
        c.name = "scrape";
        c.samples.assign(platform::AudioClip::kSampleRate, 0.05f);
        return c;
    }();
    return &clip;
}

// A crate tagged "box" on the lane at z, resting kinematic as the crate lock leaves it.
inline platform::GameObject* makeCrate(testing_support::TestWorld& tw, float z) {
    platform::GameObject* crate = tw.object("crate");
    crate->setTag("box");
    crate->transform().setPosition({0, 0.5f, z});
    tw.add<platform::BoxCollider>(crate);
    auto* body = tw.add<platform::RigidBody>(crate);
    body->mass = 5;
    body->isKinematic = true;
    body->constraints = platform::kFreezeRotation | platform::kFreezePositionX;
    return crate;
}

struct PushRig {
    testing_support::TestWorld& tw;
    std::unique_ptr<runtime::AnimatorController> controller =
        parseController("player.json", kPlayerController);

    platform::GameObject* player = nullptr;
    platform::GameObject* rayOrigin = nullptr;
    platform::GameObject* crate = nullptr;
    game::Life* life = nullptr;
    platform::RigidBody* playerBody = nullptr;
    platform::FixedJoint* joint = nullptr;
    platform::Animator* animator = nullptr;
    game::pushdetector* detector = nullptr;
    game::PushPullDetector* direction = nullptr;
    game::kinematicControl* lock = nullptr;
    game::AudioManager* sounds = nullptr;
    platform::RigidBody* crateBody = nullptr;

    // The crate's centre sits this far ahead of the player (along +z), on the ground.
    explicit PushRig(testing_support::TestWorld& world, float crateZ = 1.5f) : tw(world) {
        tw.world().clock().fixedDeltaTime = kStep;
        platform::GameObject* ground = tw.object("ground");
        ground->transform().setPosition({0, -0.5f, 0});
        tw.add<platform::BoxCollider>(ground)->size = {10, 1, 60};

        player = tw.object("Player");
        // Built inactive so the sound registry is filled before it makes its sources.
        player->setActive(false);
        player->setTag("Player");
        player->transform().setPosition({0, 1, 0});
        tw.add<platform::BoxCollider>(player)->size = {0.5f, 1.8f, 0.5f};
        playerBody = tw.add<platform::RigidBody>(player);
        playerBody->isKinematic = true;
        playerBody->useGravity = false;
        joint = tw.add<platform::FixedJoint>(player);
        auto* anim = tw.add<runtime::AnimatorComponent>(player);
        anim->controller.ptr = controller.get();
        animator = anim;

        life = tw.add<game::Life>(player);
        tw.world().setEnabled(*life, false);  // the tests play the controller's part
        life->joint = joint;
        life->animator = animator;
        life->groundedPlayer = true;

        rayOrigin = tw.object("rayOrigin", player);
        rayOrigin->transform().setLocalPosition({0, -0.5f, 0.3f});
        detector = tw.add<game::pushdetector>(player);
        detector->rayOrigin = &rayOrigin->transform();
        detector->distThreshole = 1.5f;
        direction = tw.add<game::PushPullDetector>(player);
        direction->cube = player;
        lock = tw.add<game::kinematicControl>(player);
        sounds = tw.add<game::AudioManager>(player);
        game::Sound push;
        push.name = "push";
        push.clip.ptr = scrapeClip();
        push.loop = true;
        sounds->sounds.push_back(push);
        player->setActive(true);

        crate = makeCrate(tw, crateZ);
        crateBody = crate->getComponent<platform::RigidBody>();
    }

    float playerZ() const { return player->transform().position().z; }
    float crateZ() const { return crate->transform().position().z; }

    void face(float yaw) { player->transform().setRotation(platform::Quat::euler(0, yaw, 0)); }
    // One frame with one physics step.
    void step(int n = 1) { tw.frames(n, kStep); }
    // Moves the player along the lane by dz per step for n steps, as the controller would.
    void walk(float dz, int n = 1) { walk(dz, n, dz != 0); }
    void walk(float dz, int n, bool moving) {
        life->isMoving = moving;
        for (int i = 0; i < n; ++i) {
            player->transform().translate({0, 0, dz});
            step();
        }
    }
    // Holds the crate and walks into it for `steps` steps (the push is on from the second).
    void startPushing(int steps = 2) {
        life->interactingWithObj = true;
        step();
        walk(0.01f, steps);
    }
    // Fills the grab probe's record the way the controller's probe does.
    void probe() {
        platform::Transform& o = rayOrigin->transform();
        platform::Physics::raycast(o.position(), o.forward(), life->hitobj, 3.0f);
    }
    bool flag(const char* name) const { return animator->getBool(name); }
    bool scraping() const {
        return sounds->sounds[0].source && sounds->sounds[0].source->isPlaying();
    }
};

// A sound animator for the scraping sound: "quiet" stops the sound on entry, the looping
// "scrape" starts it.
inline constexpr const char* kSoundController = R"({"version":1,
  "parameters":[{"name":"playSound","type":"bool"}],
  "layers":[{"name":"Base","states":[
    {"name":"quiet","clip":{"length":0.5,"loop":true,"events":[{"time":0,"op":"stopSound"}]},
     "transitions":[{"to":"scrape","duration":0,
                     "conditions":[{"param":"playSound","mode":"true"}]}]},
    {"name":"scrape","clip":{"length":0.5,"loop":true,"events":[{"time":0,"op":"playSound"}]},
     "transitions":[{"to":"quiet","duration":0,
                     "conditions":[{"param":"playSound","mode":"false"}]}]}]}]})";

}  // namespace push_test
