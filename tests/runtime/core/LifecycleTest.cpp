// Hook order on scene load, instantiate and activation; references; destroy.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/core/Probes.h"
#include "support/TestWorld.h"

using platform::GameObject;
using platform::Ref;
using probes::journal;
using probes::Recorder;
using testing_support::TestWorld;

namespace {

// Builds small worlds, steps them frame by frame and checks which hooks ran and what can still be
// reached. Recorder components add entries such as "A:create" to one shared journal and count
// their frame calls, so the order tests clear the journal, act and compare the whole list. Later
// tests check that references empty when their target goes, that searches skip inactive objects,
// and that cached world poses match poses composed by hand. The scene below has an active parent
// and child, an inactive B, a disabled component on C and a template T.
const char* kTwoObjects = R"({
  "version": 1, "name": "two",
  "objects": [
    {"id": "a", "name": "A", "components": [{"type": "Recorder"}],
     "children": [{"id": "a1", "name": "A1", "components": [{"type": "Recorder"}]}]},
    {"id": "b", "name": "B", "active": false, "components": [{"type": "Recorder"}]},
    {"id": "c", "name": "C", "components": [{"type": "Recorder", "enabled": false}]}
  ],
  "templates": [
    {"id": "t", "name": "T", "components": [{"type": "Recorder", "fields": {"value": 7}}],
     "children": [{"name": "T1", "components": [{"type": "Recorder"}]}]}
  ]
})";

struct OrderCase {
    // Becomes part of the generated test's name, so it may hold only letters, digits and
    // underscores and must be unique in the suite.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work
    // through the world they are given.
    void (*act)(TestWorld&);
    std::vector<std::string> expected;
};

class HookOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(HookOrder, JournalMatches) {
    TestWorld w;
    ASSERT_EQ(w.load(kTwoObjects), "");
    // Drops the entries of the initial load. No frame has run yet, so the first-frame calls of A
    // and A1 are still due when the case starts.
    journal().clear();
    GetParam().act(w);
    EXPECT_EQ(journal(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, HookOrder,
    ::testing::Values(
        OrderCase{
            "scene_load_then_first_frame",
            [](TestWorld& w) {
                // The marker shows that unloading happens inside the second load. Parents are
                // disabled before their children, but children are destroyed before their parents.
                // C was never enabled, so it is destroyed without a disable, and B was never
                // created, so it leaves no entry at all.
                journal().push_back("--load--");
                ASSERT_EQ(w.load(kTwoObjects), "");
                w.frame();
            },
            // The old scene goes first; inactive B waits; disabled C is created only.
            {"--load--", "A:disable", "A1:disable", "A1:destroy", "A:destroy", "C:destroy",
             "A:create", "A:enable", "A1:create", "A1:enable", "C:create", "A:first", "A1:first"}},
        OrderCase{"activate_inactive_object",
                  [](TestWorld& w) {
                      // Uses up the pending first calls of A and A1, which would otherwise appear
                      // among B's entries. The later cases open with a frame for the same reason.
                      w.frame();
                      journal().clear();
                      w.byId("b")->setActive(true);
                      w.frame();
                  },
                  {"B:create", "B:enable", "B:first"}},
        OrderCase{"enable_disabled_component",
                  [](TestWorld& w) {
                      w.frame();
                      journal().clear();
                      // C has no create entry here: a disabled component on an active object was
                      // already created by the load.
                      w.byId("c")->getComponent<Recorder>()->setEnabled(true);
                      w.frame();
                  },
                  {"C:enable", "C:first"}},
        OrderCase{"deactivate_parent_disables_children",
                  [](TestWorld& w) {
                      w.frame();
                      journal().clear();
                      // The child follows its parent both ways without its own flag being touched.
                      // Switching back on repeats enable but not create.
                      w.byId("a")->setActive(false);
                      w.byId("a")->setActive(true);
                  },
                  {"A:disable", "A1:disable", "A:enable", "A1:enable"}},
        OrderCase{
            "instantiate_template",
            [](TestWorld& w) {
                w.frame();
                journal().clear();
                // The copy is created and enabled before instantiate returns, so those entries
                // come before the marker, while the first call waits for the next frame. The value
                // 7 comes from the template's fields.
                GameObject* copy = platform::instantiate(*w.byId("t"), {1, 2, 3}, {});
                journal().push_back("--made--");
                w.frame();
                EXPECT_EQ(copy->getComponent<Recorder>()->value, 7);
                EXPECT_EQ(copy->name(), "T");
            },
            {"T:create", "T:enable", "T1:create", "T1:enable", "--made--", "T:first", "T1:first"}},
        OrderCase{"destroy_runs_disable_then_destroy",
                  [](TestWorld& w) {
                      w.frame();
                      journal().clear();
                      // No frame follows, so both disable and destroy have to run inside this
                      // call.
                      platform::destroy(w.byId("a"));
                  },
                  {"A:disable", "A1:disable", "A1:destroy", "A:destroy"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lifecycle, TemplatesStayDormantAndHidden) {
    TestWorld w;
    ASSERT_EQ(w.load(kTwoObjects), "");
    w.frames(3);
    // A template can be reached by its id, which instantiate callers need, but the search by name
    // below does not return it.
    GameObject* t = w.byId("t");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isTemplate());
    EXPECT_FALSE(t->activeInHierarchy());
    EXPECT_EQ(t->getComponent<Recorder>()->frames, 0);
    EXPECT_EQ(platform::findByName("T"), nullptr);
}

TEST(Lifecycle, ComponentCreatedDuringFrameStartsNextFrame) {
    TestWorld w;
    GameObject* go = w.object("Late");
    auto* r = w.add<Recorder>(go);
    w.frame();
    EXPECT_EQ(r->frames, 1);
    // Adding a component does not call its frame hook, so r2 stays at 0 until the next frame,
    // while r goes on to 2.
    auto* r2 = w.add<Recorder>(go);
    EXPECT_EQ(r2->frames, 0);
    w.frame();
    EXPECT_EQ(r2->frames, 1);
    EXPECT_EQ(r->frames, 2);
}

// A behaviour that, in its frame hook, does what the case asks to the others.
class FrameAction : public platform::Behaviour {
    SL_TYPE(FrameAction)
  public:
    std::function<void()> action;
    void onFrame() override {
        // The action is empty in the frames before the test sets it, and calling an empty
        // std::function throws.
        if (action) action();
    }
};
void FrameAction::describe(platform::TypeBuilder&) {}
SL_REGISTER(FrameAction)

// Switching behaviours on and off from a frame hook takes effect within the same pass for
// those the pass has not reached yet, and from the next frame for those it has.
TEST(Lifecycle, SwitchingOthersDuringAPassCountsFromWhereThePassIs) {
    struct Case {
        const char* name;
        int target;     // recorder switched: 0 before the actor in the pass, 1 after it
        bool enable;    // switched on (off since the last frame) or off
        int thisFrame;  // the target's calls in the frame in which it is switched
        int nextFrame;  // and in the frame after
    };
    // The actor sits between the two recorders. A later target that is switched off misses this
    // frame and the next, giving 0 and 0; an earlier one has already run, giving 1 and then 0.
    // Switching on mirrors this: 1 and 1 for the later target, 0 and 1 for the earlier.
    const Case cases[] = {
        {"later switched off", 1, false, 0, 0},
        {"later switched back on", 1, true, 1, 1},
        {"earlier switched off", 0, false, 1, 0},
        {"earlier switched back on", 0, true, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestWorld w;
        // The order of these three lines matters: the expected counts assume that the pass visits
        // Before, Actor and After in the order they were added.
        Recorder* before = w.add<Recorder>(w.object("Before"));
        FrameAction* actor = w.add<FrameAction>(w.object("Actor"));
        Recorder* after = w.add<Recorder>(w.object("After"));
        Recorder* target = k.target == 0 ? before : after;
        Recorder* other = k.target == 0 ? after : before;
        w.frame();
        ASSERT_EQ(target->frames, 1);
        // A target that is to be switched on must first spend a whole frame off, so that it enters
        // the tested pass disabled.
        if (k.enable) {
            target->setEnabled(false);
            w.frame();
        }
        actor->action = [&] {
            target->setEnabled(k.enable);
            // Makes the switch happen in one frame only. It has to be the last statement, because
            // the assignment destroys the lambda that is running, along with its captures.
            actor->action = nullptr;
        };
        // Clears the counts of the setup frames. They are not cleared again, so the second check
        // compares the sum: an earlier target switched back on has 0, then 0 + 1.
        target->frames = other->frames = 0;
        w.frame();
        EXPECT_EQ(target->frames, k.thisFrame);
        w.frame();
        EXPECT_EQ(target->frames, k.thisFrame + k.nextFrame);
        EXPECT_EQ(other->frames, 2);  // the rest of the pass runs whatever the target does
    }
}

// --- references -------------------------------------------------------------------------
TEST(References, EmptyAfterDestroyAtOnce) {
    TestWorld w;
    GameObject* go = w.object("X");
    auto* r = w.add<Recorder>(go);
    Ref<GameObject> ro = go;
    Ref<Recorder> rc = r;
    ASSERT_TRUE(ro && rc);
    // Checked with no frame in between: the object's reference, its component's reference and the
    // search by name must all be empty as soon as destroy returns.
    platform::destroy(go);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(rc == nullptr);
    EXPECT_EQ(platform::findByName("X"), nullptr);
    w.frame();  // memory released: the references still read empty
    EXPECT_FALSE(ro);
}

TEST(References, EmptyAfterSceneLoad) {
    TestWorld w;
    ASSERT_EQ(w.load(kTwoObjects), "");
    Ref<Recorder> a = w.byId("a")->getComponent<Recorder>();
    ASSERT_TRUE(a);
    // The same text is loaded again, so id "a" exists once more. The old reference must stay empty
    // and not attach itself to the new object with that id.
    ASSERT_EQ(w.load(kTwoObjects), "");
    EXPECT_FALSE(a);
    EXPECT_TRUE(w.byId("a")->getComponent<Recorder>() != nullptr);
}

TEST(References, EmptyAfterWorldIsGone) {
    // Declared outside the block so that it outlives the world its target belongs to.
    Ref<Recorder> keep;
    {
        TestWorld w;
        keep = w.add<Recorder>(w.object("Gone"));
        ASSERT_TRUE(keep);
    }
    EXPECT_FALSE(keep);
    TestWorld next;  // slots are reused; the old reference must not see the new object
    for (int i = 0; i < 50; ++i) next.add<Recorder>(next.object("New"));
    EXPECT_FALSE(keep);
}

TEST(References, SceneFieldsResolveAndCopiesMapInsideTheHierarchy) {
    TestWorld w;
    // A bare "ref" gives the object, while adding "component" gives that component on it. A null
    // in a list keeps its place as an empty entry, so targets has size 3, not 2.
    ASSERT_EQ(w.load(R"({"version":1,"objects":[
      {"id":"root","name":"Root","components":[{"type":"Recorder","fields":{
         "target":{"ref":"kid"},"peer":{"ref":"other","component":"Recorder"},
         "targets":[{"ref":"kid"},{"ref":"other"},null]}}],
       "children":[{"id":"kid","name":"Kid"}]},
      {"id":"other","name":"Other","components":[{"type":"Recorder"}]}]})"),
              "");
    auto* r = w.byId("root")->getComponent<Recorder>();
    EXPECT_EQ(r->target.get(), w.byId("kid"));
    EXPECT_EQ(r->peer.get(), w.byId("other")->getComponent<Recorder>());
    ASSERT_EQ(r->targets.size(), 3u);
    EXPECT_FALSE(r->targets[2]);
    // The source here is an ordinary scene object; instantiate does not require a template.
    GameObject* copy = platform::instantiate(*w.byId("root"));
    auto* rc = copy->getComponent<Recorder>();
    // Inside the copied hierarchy: the copy's own child. Outside: the same object.
    EXPECT_EQ(rc->target.get(), &copy->transform().child(0)->gameObject());
    EXPECT_EQ(rc->peer.get(), r->peer.get());
}

TEST(Finding, ByTagNameAndType) {
    TestWorld w;
    GameObject* a = w.object("Alpha");
    a->setTag("Player");
    GameObject* b = w.object("Beta");
    w.add<probes::Plain>(b);
    GameObject* hidden = w.object("Hidden");
    w.add<probes::Plain>(hidden);
    // Inactive objects are left out of searches by default, so findAll gives 1, and 2 when passed
    // true. The search by name leaves them out as well.
    hidden->setActive(false);
    EXPECT_EQ(platform::findWithTag("Player"), a);
    EXPECT_EQ(platform::findByName("Beta"), b);
    EXPECT_EQ(platform::findAll<probes::Plain>().size(), 1u);
    EXPECT_EQ(platform::findAll<probes::Plain>(true).size(), 2u);
    EXPECT_EQ(platform::findFirst<probes::Plain>()->gameObject().name(), "Beta");
    EXPECT_EQ(platform::findByName("Hidden"), nullptr);
}

TEST(Transforms, ParentingKeepsOrDropsTheWorldPose) {
    TestWorld w;
    GameObject* p = w.object("P");
    p->transform().setPosition({10, 0, 0});
    p->transform().setRotation(platform::Quat::euler(0, 90, 0));
    GameObject* c = w.object("C");
    c->transform().setPosition({10, 0, 5});
    // With true the world position survives and the local one is recomputed, so c stays at (10, 0,
    // 5) although its new parent is moved and turned.
    c->transform().setParent(&p->transform(), true);
    EXPECT_TRUE(c->transform().position() == platform::Vec3(10, 0, 5));
    GameObject* d = w.object("D");
    d->transform().setPosition({0, 0, 1});
    // With false the local pose is kept, so the world position changes as soon as the parent is
    // set.
    d->transform().setParent(&p->transform(), false);
    // Local (0,0,1) under a parent turned 90 degrees: forward becomes +x.
    EXPECT_TRUE(d->transform().position() == platform::Vec3(11, 0, 0));
}

// World poses are cached per transform: every way an ancestor can move must reach the
// descendants' next read, and the cached pose is the one composed afresh from the locals.
TEST(Transforms, CachedWorldPoseFollowsEveryAncestorMove) {
    using platform::Quat;
    using platform::Vec3;
    TestWorld w;
    GameObject* a = w.object("A");
    GameObject* b = w.object("B");
    GameObject* c = w.object("C");
    b->transform().setParent(&a->transform(), false);
    c->transform().setParent(&b->transform(), false);
    c->transform().setLocalPosition({0, 0, 1});
    // Reads nothing but local values and parent links, so a stale cached world pose cannot leak
    // into the expected result.
    auto fresh = [&] {
        // Composed by hand from the local poses along the actual parent chain, root first.
        std::vector<platform::Transform*> chain;
        for (platform::Transform* t = &c->transform(); t; t = t->parent())
            chain.insert(chain.begin(), t);
        Vec3 pos{};
        Quat rot{};
        Vec3 scl{1, 1, 1};
        for (platform::Transform* t : chain) {
            // Position comes first because it needs the ancestors' rotation and scale, before this
            // transform's own are added. After the first three moves the root is at (3, 0, 0),
            // turned 90 degrees and scaled by 2, so c's local (0, 0, 1) grows to (0, 0, 2), turns
            // to (2, 0, 0) and ends at (5, 0, 0).
            pos = rot * Vec3::scale(scl, t->localPosition()) + pos;
            rot = (rot * t->localRotation()).normalized();
            scl = Vec3::scale(scl, t->localScale());
        }
        return pos;
    };
    struct Move {
        const char* what;
        std::function<void()> apply;
    };
    // The moves build on one another and are not undone, so their order is part of the test: b
    // must be detached before it can be put back under the root.
    const std::vector<Move> moves = {
        {"root position",
         [&] {
             a->transform().setPosition({3, 0, 0});
         }},
        {"root rotation", [&] { a->transform().setRotation(Quat::euler(0, 90, 0)); }},
        {"root scale",
         [&] {
             a->transform().setLocalScale({2, 2, 2});
         }},
        {"middle local position",
         [&] {
             b->transform().setLocalPosition({0, 1, 0});
         }},
        {"middle pose",
         [&] {
             b->transform().setPositionAndRotation({1, 1, 1}, Quat::euler(0, 45, 0));
         }},
        {"middle re-parented to the root's level",
         [&] { b->transform().setParent(nullptr, false); }},
        {"middle back under the root", [&] { b->transform().setParent(&a->transform(), false); }},
    };
    for (const Move& m : moves) {
        (void)c->transform().position();  // fill the cache before the move
        m.apply();
        const Vec3 got = c->transform().position();
        EXPECT_TRUE(got == fresh())
            << m.what << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
    }
    // Destroying the middle object leaves the root's own pose readable and unchanged.
    const Vec3 before = a->transform().position();
    // By now b is under the root again and c is under b, so destroying b takes c with it; only a
    // is read afterwards.
    w.world().destroyObject(b);
    EXPECT_TRUE(a->transform().position() == before);
}

}  // namespace
