// A small player for the climbing tests: the controller (held still, so only the climbing
// code moves it), a character mover, a body with its hit box, a fixed joint and an animator
// that records what it is asked to do; plus walls, hang volumes and their markers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/player/Life.h"
#include "game/player/ledge.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "support/FakeAnimator.h"
#include "support/TestWorld.h"

namespace climb_test {

using ClimbAnimatorProbe = testing_support::FakeAnimator;

// Ledge and climb layer the rays see, and a layer they do not.
constexpr int kGroundLayer = 8;
constexpr int kOtherLayer = 9;

class ClimbFixture : public ::testing::Test {
  protected:
    testing_support::TestWorld tw;
    platform::GameObject* player = nullptr;
    game::Life* life = nullptr;
    platform::CharacterMover* mover = nullptr;
    platform::FixedJoint* joint = nullptr;
    ClimbAnimatorProbe* anim = nullptr;

    // A frame per physics step keeps the counting simple.
    static constexpr float kStep = 1.0f / 50.0f;

    ClimbFixture() { tw.world().clock().fixedDeltaTime = kStep; }

    // The player object, tag "Player", at `pos`. Its controller is disabled so that its own
    // physics step stays out of the way; the references it takes on its first frame are set
    // here instead.
    void makePlayer(platform::Vec3 pos = {0, 0, 0}, platform::GameObject* parent = nullptr) {
        player = tw.object("Player", parent);
        player->setTag("Player");
        player->transform().setPosition(pos);
        // A simulated body (the player template's is kinematic), held in place here so that
        // only the code under test moves it.
        auto* rb = tw.add<platform::RigidBody>(player);
        rb->useGravity = false;
        rb->constraints = platform::kFreezeAll;
        auto* hitBox = tw.add<platform::BoxCollider>(player);
        hitBox->center = {0, 1, 0};
        hitBox->size = {0.5f, 2, 0.5f};
        mover = tw.add<platform::CharacterMover>(player);
        mover->radius = 0.25f;
        mover->center = {0, 1, 0};
        joint = tw.add<platform::FixedJoint>(player);
        anim = tw.add<ClimbAnimatorProbe>(player);
        life = tw.add<game::Life>(player);
        life->setEnabled(false);
        life->animator = anim;
        life->controller = mover;
        life->joint = joint;
        life->rb = rb;
        life->boxCollider = hitBox;
    }

    platform::GameObject* box(std::string_view name, platform::Vec3 pos, platform::Vec3 size,
                              int layer = kGroundLayer, bool trigger = false) {
        platform::GameObject* go = tw.object(name);
        go->setLayer(layer);
        go->transform().setPosition(pos);
        auto* c = tw.add<platform::BoxCollider>(go);
        c->size = size;
        c->isTrigger = trigger;
        return go;
    }

    // A hang volume of component T at `pos` with its marker as first child; the hang point
    // is a second child the marker follows.
    template <class T>
    T* hangVolume(platform::Vec3 pos, platform::Vec3 hangAt, platform::Vec3 size = {1, 2, 1}) {
        platform::GameObject* vol = box("volume", pos, size, 0, true);
        platform::GameObject* marker = tw.object("ledge", vol);
        platform::GameObject* point = tw.object("hangPoint", vol);
        point->transform().setPosition(hangAt);
        auto* l = tw.add<game::ledge>(marker);
        l->positionObj = &point->transform();
        return tw.add<T>(vol);
    }

    void steps(int n = 1) { tw.frames(n, kStep); }
    // Puts the player somewhere at once; the body follows at the next step.
    void moveTo(platform::Vec3 p) { player->transform().setPosition(p); }
};

}  // namespace climb_test
