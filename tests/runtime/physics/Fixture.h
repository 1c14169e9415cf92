// A small physics world: one physics step per frame, boxes and probes built in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace physics_test {

// Records the trigger and collision hooks it receives as "kind:otherObject".
class PhysProbe : public platform::Behaviour {
    SL_TYPE(PhysProbe)
  public:
    // Entries pile up in call order over all steps; a test that wants only the new ones empties
    // the list first.
    std::vector<std::string> events;
    std::vector<platform::Collision> collisions;
    void onTriggerEnter(platform::Collider& o) override {
        events.push_back("enter:" + o.gameObject().name());
    }
    void onTriggerStay(platform::Collider& o) override {
        events.push_back("stay:" + o.gameObject().name());
    }
    void onTriggerExit(platform::Collider& o) override {
        events.push_back("exit:" + o.gameObject().name());
    }
    void onCollisionEnter(const platform::Collision& c) override {
        events.push_back("hit:" + c.gameObject->name());
        collisions.push_back(c);
    }
    // Compares whole entries: after "enter:box" and "stay:box", count("enter:box") is 1 and
    // count("enter") is 0.
    int count(std::string_view e) const {
        int n = 0;
        for (const auto& s : events) n += s == e;
        return n;
    }
};

// Tests build their scene with object(), box(), body() and probe(), then call steps() to let
// physics run. The returned pointers are for use within the test's own world, tw.
class PhysicsFixture : public ::testing::Test {
  protected:
    static constexpr float kStep = 1.0f / 60.0f;
    testing_support::TestWorld tw;

    // Must equal the frame time that steps() passes: a longer fixed step would leave some frames
    // without a physics step, a shorter one would put several in a frame.
    PhysicsFixture() { tw.world().clock().fixedDeltaTime = kStep; }

    platform::GameObject* object(std::string_view name, platform::Vec3 pos, int layer = 0) {
        platform::GameObject* go = tw.object(name);
        go->setLayer(layer);
        go->transform().setPosition(pos);
        return go;
    }
    // A box of `size` centred at `pos`; static unless a body is added.
    platform::GameObject* box(std::string_view name, platform::Vec3 pos, platform::Vec3 size,
                              int layer = 0, bool trigger = false) {
        // Layer and position are set before the collider is added, its size and trigger flag right
        // after, all before the next step.
        platform::GameObject* go = object(name, pos, layer);
        auto* c = tw.add<platform::BoxCollider>(go);
        c->size = size;
        c->isTrigger = trigger;
        return go;
    }
    platform::RigidBody* body(platform::GameObject* go, bool kinematic = false,
                              bool gravity = true) {
        auto* rb = tw.add<platform::RigidBody>(go);
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
    PhysProbe* probe(platform::GameObject* go) { return tw.add<PhysProbe>(go); }
    void steps(int n = 1) { tw.frames(n, kStep); }
};

}  // namespace physics_test
