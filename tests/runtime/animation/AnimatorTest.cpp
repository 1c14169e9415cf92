// The Animator component in a world: events reach behaviours, root motion reaches the mover
// or the transform, a disabled animator stands still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/Registry.h"
#include "runtime/animation/Animator.h"
#include "runtime/core/Assets.h"
#include "runtime/core/World.h"
#include "support/TestWorld.h"

using runtime::AnimatorComponent;
using runtime::AnimatorController;

namespace {

// Filled by both sinks across all objects. SetUp() clears it, or the calls of one test would show
// up in the next.
std::vector<std::string> g_calls;

// Takes both ops of the test clip while the other sink takes Step alone, so the log tells which
// behaviours an event reached.
class EventSinkA : public platform::Behaviour {
    SL_TYPE(EventSinkA)
  public:
    void Step() { g_calls.push_back(gameObject().name() + ":A.Step"); }
    void Hit(int n) { g_calls.push_back("A.Hit " + std::to_string(n)); }
};
void EventSinkA::describe(platform::TypeBuilder& t) {
    // These strings must match the op names in the clip's events; the names of the C++ methods
    // play no part in the lookup.
    t.op("Step", &EventSinkA::Step).op("Hit", &EventSinkA::Hit);
}
SL_REGISTER(EventSinkA)

class EventSinkB : public platform::Behaviour {
    SL_TYPE(EventSinkB)
  public:
    void Step() { g_calls.push_back(gameObject().name() + ":B.Step"); }
};
void EventSinkB::describe(platform::TypeBuilder& t) {
    t.op("Step", &EventSinkB::Step);
}
SL_REGISTER(EventSinkB)

class RootMotionProbe : public platform::Behaviour, public platform::RootMotionTarget {
    SL_TYPE(RootMotionProbe)
  public:
    bool accepts = true;
    platform::Vec3 total;
    float yaw = 0;
    bool acceptsRootMotion() const override { return accepts; }
    void applyRootMotion(platform::Vec3 d, platform::Quat q) override {
        total += d;
        // A yaw above 180 is taken as a turn the other way: 350 counts as -10, so small turns to
        // either side add up properly.
        yaw += q.yaw() > 180 ? q.yaw() - 360 : q.yaw();
    }
};
void RootMotionProbe::describe(platform::TypeBuilder& t) {
    t.field("accepts", &RootMotionProbe::accepts);
}
SL_REGISTER(RootMotionProbe)

const char* kWalk = R"({"version":1,"parameters":[{"name":"run","type":"bool"}],
  "layers":[{"name":"Base","states":[
    {"name":"walk","clip":{"length":1,"loop":true,
      "events":[{"time":0.25,"op":"Step"},{"time":0.5,"op":"Hit","arg":3}],
      "rootMotion":[{"time":0,"position":[0,0,0],"yaw":0},{"time":1,"position":[0,0,1],"yaw":0}]},
     "transitions":[{"to":"run","duration":0,"conditions":[{"param":"run","mode":"true"}]}]},
    {"name":"run","clip":{"length":1,"loop":true}}]}]})";

// Gives each test its own world and a freshly parsed walk controller. The animators get a bare
// pointer to it, so ctl has to stay alive while frames run.
struct AnimatorWorld : ::testing::Test {
    runtime::World world;
    std::unique_ptr<AnimatorController> ctl;

    void SetUp() override {
        g_calls.clear();
        std::string err;
        ctl = AnimatorController::parse("walk.json", kWalk, err);
        ASSERT_TRUE(ctl) << err;
    }
    platform::GameObject* make(const char* name) { return world.createObject(name, nullptr); }
    template <class T>
    T* add(platform::GameObject* go, std::string_view type) {
        // The lookup goes by registered name, its result is dereferenced untested and the cast is
        // unchecked: the name must be registered and must belong to T.
        return static_cast<T*>(world.addComponent(*go, *platform::findType(type)));
    }
    AnimatorComponent* animator(platform::GameObject* go) {
        auto* a = add<AnimatorComponent>(go, "Animator");
        // The controller is put in after the component was added, so the animator has to take it
        // up in a later frame.
        a->controller.ptr = ctl.get();
        return a;
    }
    void run(int frames) {
        // Each frame is 0.1 s and the clips last 1 s, so run(5) is half a clip.
        for (int i = 0; i < frames; ++i) world.frame(0.1f);
    }
};

}  // namespace

// The sinks sit on either side of the animator, B before it and A after, so the log shows
// component order across the animator itself. Hit reaches A alone because B does not register it.
// The bystander has no animator and hears nothing.
TEST_F(AnimatorWorld, EventsReachEveryBehaviourThatRegistersTheOpInComponentOrder) {
    auto* go = make("hero");
    add<EventSinkB>(go, "EventSinkB");
    animator(go);
    add<EventSinkA>(go, "EventSinkA");
    auto* other = make("bystander");
    add<EventSinkA>(other, "EventSinkA");
    run(6);  // 0.6 s: Step at 0.25, Hit(3) at 0.5
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hero:B.Step", "hero:A.Step", "A.Hit 3"}));
}

TEST_F(AnimatorWorld, DisabledAnimatorDoesNotAdvance) {
    auto* go = make("hero");
    auto* a = animator(go);
    add<EventSinkA>(go, "EventSinkA");
    run(2);
    world.setEnabled(*a, false);
    // Had the animator run on, its time would go from 0.2 to 0.7, past Step at 0.25 and Hit at
    // 0.5. The empty log and the unchanged 0.2 both rule that out.
    run(5);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_NEAR(a->currentNormalizedTime(), 0.2f, 1e-4f);
    a->setBool("run", true);  // parameters still take values
    world.setEnabled(*a, true);
    // One frame is enough, because the transition has a duration of 0 and completes in the update
    // that takes it.
    run(1);
    EXPECT_TRUE(a->isInState(platform::Animator::hash("run")));
}

TEST_F(AnimatorWorld, RootMotionGoesToAnAcceptingTargetElseToTheTransform) {
    struct Case {
        const char* name;
        bool hasMover;
        bool accepts;
        bool apply;
        float moverZ;
        float transformX;  // the object faces +x (yaw 90): local +z motion moves it along +x
    };
    // Five frames of 0.1 s cover half of walk's one-second curve, which runs 1 unit, hence 0.5. In
    // each row that motion goes to at most one receiver, the mover or the transform.
    const Case cases[] = {
        {"mover accepts", true, true, true, 0.5f, 0.0f},
        {"mover declines", true, false, true, 0.0f, 0.5f},
        {"no mover", false, false, true, 0.0f, 0.5f},
        {"root motion off", true, true, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto* go = make(c.name);
        go->transform().setRotation(platform::Quat::euler(0, 90, 0));
        RootMotionProbe* m = c.hasMover ? add<RootMotionProbe>(go, "RootMotionProbe") : nullptr;
        if (m) m->accepts = c.accepts;
        auto* a = animator(go);
        a->applyRootMotion = c.apply;
        run(5);
        if (m) {
            // The delta reaches the target already turned into world space. With the object at yaw
            // 90 the clip's forward motion arrives in x, so x is compared although the column is
            // named for z.
            EXPECT_NEAR(m->total.x, c.moverZ, 1e-4f) << c.name;
        }
        EXPECT_NEAR(go->transform().position().x, c.transformX, 1e-4f) << c.name;
        EXPECT_NEAR(go->transform().position().z, 0.0f, 1e-4f) << c.name;
        platform::destroy(go);
        // A frame without time gives the world its turn after the destroy while no clip moves on.
        world.frame(0);
    }
}

TEST_F(AnimatorWorld, DumpFieldsFollowStateAndParameters) {
    auto* go = make("hero");
    auto* a = animator(go);
    run(1);
    EXPECT_EQ(a->state, "walk");
    // Bools are written with a capital, as name=True or name=False, and that is the text a dump
    // shows.
    EXPECT_EQ(a->parameters, "run=False");
    a->setBool("run", true);
    run(1);
    EXPECT_EQ(a->state, "run");
    EXPECT_EQ(a->parameters, "run=True");
    // The fields are found by their registered names, so renaming one in the type's description
    // fails here even if the member keeps its name.
    const platform::TypeInfo& t = a->type();
    ASSERT_TRUE(t.findField("state"));
    ASSERT_TRUE(t.findField("controller"));
    EXPECT_EQ(t.findField("controller")->assetType, "AnimatorController");
}

TEST_F(AnimatorWorld, AddedAtRunTimeAndLoadedThroughTheAssetCache) {
    auto* go = make("hero");
    auto* a = add<AnimatorComponent>(go, "Animator");
    std::string err;
    a->controller.ptr = runtime::Assets::load<AnimatorController>("animators/example.json", err);
    ASSERT_TRUE(a->controller) << err;
    // What follows depends on the shipped example.json: its fade to walk must still be running
    // after one 0.1 s frame and be over after three.
    a->setFloat("Blend", 1.0f);
    run(1);
    EXPECT_TRUE(a->isInTransition());
    run(2);
    EXPECT_TRUE(a->isInState(platform::Animator::hash("walk")));
    // Takes effect in the call itself; inTransition() reports the fade before another frame has
    // run.
    a->crossFade("jump", 0.1f);
    EXPECT_TRUE(a->isInTransition());
    EXPECT_EQ(a->layerCount(), 1);
}

TEST(AnimatorScene, ControllerFromTheSceneAndCopiesAnimateOnTheirOwn) {
    testing_support::TestWorld w;
    ASSERT_EQ(w.load(R"({"version":1,"objects":[
      {"id":"hero","name":"Hero","components":[{"type":"Animator","fields":{
         "controller":"animators/example.json","applyRootMotion":false,"speed":2}}]}]})"),
              "");
    auto* a = w.byId("hero")->getComponent<platform::Animator>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->speed(), 2.0f);
    w.frame(0.1f);
    // At speed 2 a 0.1 s frame moves the clip by 0.2 s, and the starting clip is 1.2 s long, so
    // the normalized time is about 0.167.
    EXPECT_NEAR(a->currentNormalizedTime(), 0.2f / 1.2f, 1e-4f) << "speed doubles the rate";
    platform::GameObject* copy = platform::instantiate(*w.byId("hero"));
    auto* b = copy->getComponent<platform::Animator>();
    ASSERT_TRUE(b && b != a);
    // Set on the copy alone. Both animators use the same controller file, so the original staying
    // in idle shows that the values live in the animator.
    b->setFloat("Blend", 1.0f);
    w.frames(10, 0.1f);
    EXPECT_TRUE(b->isInState(platform::Animator::hash("walk")));
    EXPECT_TRUE(a->isInState(platform::Animator::hash("idle"))) << "parameters are per animator";
    EXPECT_EQ(static_cast<AnimatorComponent*>(b)->state, "walk");
    EXPECT_EQ(copy->transform().position(), platform::Vec3{}) << "applyRootMotion false was copied";
}
