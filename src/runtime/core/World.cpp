// The frame loop and the object lifecycle.
#include "runtime/core/World.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/Log.h"
#include "runtime/core/ObjectAccess.h"
#include "runtime/core/Scheduler.h"
#include "runtime/log/Logger.h"
#include "runtime/scene/SceneManager.h"

namespace runtime {

using platform::Behaviour;
using platform::Component;
using platform::GameObject;
using platform::ObjectAccess;
using platform::Transform;

namespace {
// Points at the world built last that is still alive. Each constructor saves the former value in
// previous_ and the destructor puts it back, so a test's world can sit on top of another and leave
// it current again.
World* g_current = nullptr;

struct Factory {
    std::type_index type;
    int priority;
    std::function<std::unique_ptr<System>()> make;
};
// A function-local static, so registrations made by static initialisers in other source files find
// the vector constructed whatever order those files initialise in.
std::vector<Factory>& factories() {
    static std::vector<Factory> f;
    return f;
}

// Registers the Transform type on first use and returns the registry's entry. The lookup by name
// is needed because the registry has taken over info by then.
const platform::TypeInfo& transformType() {
    static const platform::TypeInfo* t = [] {
        auto info = std::make_unique<platform::TypeInfo>();
        info->name = "Transform";
        info->create = [] { return static_cast<Component*>(new Transform()); };
        platform::detail::registerType(std::move(info), [](platform::TypeBuilder&) {});
        return platform::findType("Transform");
    }();
    return *t;
}
// Forces the registration during static initialisation, even if createObject is never called.
const bool g_transformRegistered = (transformType(), true);
}  // namespace

// Only records the factory. A world copies the list once, in its constructor, so a world that
// already exists gains no system from a later registration.
void detail::registerSystemFactory(std::type_index type, int priority,
                                   std::function<std::unique_ptr<System>()> make) {
    factories().push_back(Factory{type, priority, std::move(make)});
}

// queue is filled by any thread under the mutex. running belongs to the thread that calls
// drainPosted and is used outside the lock once the swap is done.
struct World::Posted {
    std::mutex mutex;
    std::vector<std::function<void()>> queue, running;
};

// The world becomes current before the scene manager and the systems are built, so code run by
// their constructors can already reach it through current().
World::World() : scheduler_(std::make_unique<Scheduler>()), posted_(std::make_unique<Posted>()) {
    previous_ = g_current;
    g_current = this;
    scenes_ = std::make_unique<SceneManager>(*this);
    auto fs = factories();
    // Sorts a copy, which leaves the shared list in registration order. The stable sort makes
    // systems of equal priority run in the order they were registered.
    std::stable_sort(fs.begin(), fs.end(),
                     [](const Factory& a, const Factory& b) { return a.priority < b.priority; });
    for (auto& f : fs) systems_.push_back(SystemEntry{f.type, f.priority, f.make()});
    for (auto& l : hookLists_) l.reserve(256);
    for (auto& d : runnable_) d.reserve(256);
    // The logger now holds a lambda that captures this world, so the destructor has to replace it
    // before the world goes away.
    Logger::setClock([this] { return std::pair<int, double>(clock_.frameCount, clock_.time); });
    pendingFirstFrame_.reserve(256);
    toRelease_.reserve(256);
}

World::~World() {
    // Tear down as a scene unload would: hooks see every reference to the dying world empty.
    for (GameObject* go : std::vector<GameObject*>(objects_))
        if (go->alive() && !go->transform().parent()) destroyTree(*go);
    // The hooks that just ran may have started routines or scheduled calls. These are dropped
    // before releaseDestroyed frees the behaviours that own them.
    scheduler_->clear();
    releaseDestroyed();
    // Every system gets its shutdown while all the others still exist; only then is any of them
    // freed.
    for (auto& s : systems_) s.system->shutdown(*this);
    systems_.clear();
    scheduler_.reset();
    if (g_current == this) g_current = previous_;
    // Hands the log clock back to the outer world, or clears it when there is none, since the
    // installed lambda still refers to this one.
    if (g_current) {
        World* w = g_current;
        Logger::setClock(
            [w] { return std::pair<int, double>(w->clock().frameCount, w->clock().time); });
    } else {
        Logger::setClock(nullptr);
    }
}

// Precondition: a world exists. Callers that may run without one use currentOrNull().
World& World::current() {
    return *g_current;
}
World* World::currentOrNull() {
    return g_current;
}

// --- creation -----------------------------------------------------------------------------
GameObject* World::createObject(std::string name, Transform* parent, bool isTemplate) {
    // The world owns the new object through objects_ until releaseDestroyed deletes it. The
    // Transform is attached first, so it is always the first component. No hook runs here, because
    // the object has no behaviours yet.
    auto* go = new GameObject();
    go->setName(std::move(name));
    auto* t = static_cast<Transform*>(transformType().create());
    ObjectAccess::setOwner(*t, go, &transformType(), nextSeq_++);
    ObjectAccess::setTransform(*go, t);
    ObjectAccess::components(*go).push_back(t);
    if (parent) {
        ObjectAccess::parent(*t) = parent;
        ObjectAccess::children(*parent).push_back(t);
        ObjectAccess::touch(*t);
    }
    // Being a template is inherited: an object created under a template is one too, even when
    // isTemplate is false.
    bool tmpl = isTemplate || (parent && parent->gameObject().isTemplate());
    ObjectAccess::setTemplate(*go, tmpl);
    bool parentActive = parent ? parent->gameObject().activeInHierarchy() : true;
    // Templates are never active in the hierarchy, which is what keeps enableComponent from
    // running their hooks. A root counts as having an active parent.
    ObjectAccess::setActiveInHierarchy(*go, !tmpl && parentActive && go->activeSelf());
    objects_.push_back(go);
    return go;
}

Component* World::addComponent(GameObject& go, const platform::TypeInfo& type, bool runHooks) {
    // An object has exactly one transform, so asking for another returns the one it has.
    if (type.name == "Transform") return &go.transform();
    Component* c = type.create();
    ObjectAccess::setOwner(*c, &go, &type, nextSeq_++);
    ObjectAccess::components(go).push_back(c);
    // Being in a hook list does not make a behaviour run. dispatch also wants onEnable to have
    // been called and the first frame to be done, so it is fine to list behaviours of inactive
    // objects and templates here.
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (type.hooks & platform::kHookPhysicsStep) hookLists_[kPhysics].push_back(b);
        if (type.hooks & platform::kHookFrame) hookLists_[kFrame].push_back(b);
        if (type.hooks & platform::kHookLateFrame) hookLists_[kLate].push_back(b);
        if (runHooks && go.activeInHierarchy()) enableComponent(*b);
    }
    return c;
}

// Brings a behaviour as far as its state allows and may be called repeatedly. onCreate runs once,
// as soon as the object is active, even if the behaviour itself is disabled; onEnable also needs
// the enabled flag.
void World::enableComponent(Behaviour& b) {
    if (!b.alive() || !b.gameObject().activeInHierarchy()) return;
    if (!ObjectAccess::created(b)) {
        // Set before the hook, so a nested call made from inside onCreate does not run it a second
        // time.
        ObjectAccess::created(b) = true;
        b.onCreate();
        // onCreate may have destroyed this behaviour or deactivated its object, in which case
        // onEnable must not follow.
        if (!b.alive() || !b.gameObject().activeInHierarchy()) return;
    }
    if (b.enabled() && !ObjectAccess::enabledCalled(b)) {
        ObjectAccess::enabledCalled(b) = true;
        ++runnableEpoch_;
        b.onEnable();
        // A behaviour switched off and on before its first frame is queued twice. runFirstFrames
        // drops the extra entry because firstFrameDone is set by then.
        if (!ObjectAccess::firstFrameDone(b)) pendingFirstFrame_.push_back(&b);
    }
}

// Does nothing unless onEnable was called, so each onDisable answers one onEnable. The flag is
// cleared before the hook, which stops a nested call from repeating it.
void World::disableComponent(Behaviour& b) {
    if (!ObjectAccess::enabledCalled(b)) return;
    ObjectAccess::enabledCalled(b) = false;
    ++runnableEpoch_;
    b.onDisable();
}

void World::awaken(GameObject& root) {
    // Depth first in creation order: this object's components, then its children.
    if (!root.alive() || !root.activeInHierarchy()) return;
    auto& comps = ObjectAccess::components(root);
    // Indexing with a fresh size() each time, because hooks may add components and reallocate the
    // vector. Components added meanwhile are visited too, and enableComponent ignores those
    // already enabled.
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(comps[i])) enableComponent(*b);
    auto& kids = ObjectAccess::children(root.transform());
    for (std::size_t i = 0; i < kids.size(); ++i) awaken(kids[i]->gameObject());
}

// --- activation ---------------------------------------------------------------------------
void World::setActive(GameObject& go, bool active) {
    if (!go.alive() || go.activeSelf() == active) return;
    ObjectAccess::setActiveSelf(go, active);
    Transform* p = go.transform().parent();
    // Under an inactive parent only the object's own flag changes and no hook runs; the flag takes
    // effect when the parent is activated.
    updateHierarchy(go, p ? p->gameObject().activeInHierarchy() : true);
}

void World::onReparented(GameObject& go) {
    Transform* p = go.transform().parent();
    if (p && p->gameObject().isTemplate() != go.isTemplate()) {
        // A live object put under a template (or the reverse) takes on the parent's nature.
        ObjectAccess::setTemplate(go, p->gameObject().isTemplate());
    }
    updateHierarchy(go, p ? p->gameObject().activeInHierarchy() : true);
}

// Recomputes the active state down the subtree and runs hooks only where it flips. An object's own
// components are told before its children.
void World::updateHierarchy(GameObject& go, bool parentActive) {
    bool now = parentActive && go.activeSelf() && !go.isTemplate();
    bool was = go.activeInHierarchy();
    if (now != was) {
        // Stored before the hooks run, since enableComponent reads it to decide whether it may
        // proceed.
        ObjectAccess::setActiveInHierarchy(go, now);
        auto& comps = ObjectAccess::components(go);
        for (std::size_t i = 0; i < comps.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(comps[i]);
            if (!b || !b->alive()) continue;
            if (now) {
                enableComponent(*b);
            } else {
                disableComponent(*b);
                // Deactivating the object stops its behaviours' routines. Disabling a single
                // behaviour through setEnabled does not.
                scheduler_->stopAll(*b);
            }
        }
    }
    // Recurses even when this object did not flip; descendants whose state is unchanged run no
    // hooks. The state is read again for each child because hooks may have changed it.
    auto& kids = ObjectAccess::children(go.transform());
    for (std::size_t i = 0; i < kids.size(); ++i)
        updateHierarchy(kids[i]->gameObject(), go.activeInHierarchy());
}

void World::setEnabled(Behaviour& b, bool enabled) {
    if (!b.alive() || b.enabled() == enabled) return;
    ObjectAccess::enabledFlag(b) = enabled;
    // On an inactive object only the flag is stored; enableComponent reads it when the object
    // becomes active.
    if (!b.gameObject().activeInHierarchy()) return;
    if (enabled)
        enableComponent(b);
    else
        disableComponent(b);
}

// --- destruction --------------------------------------------------------------------------
void World::retireComponent(Component& c) {
    // Marks the component dead but leaves it allocated. Hook lists and queues may still hold its
    // address, so listsDirty_ tells releaseDestroyed to purge them before deleting.
    if (auto* b = dynamic_cast<Behaviour*>(&c)) scheduler_->stopAll(*b);
    ObjectAccess::retire(c);
    toRelease_.push_back(&c);
    listsDirty_ = true;
}

// For a parent P with a child C the hooks run as P.onDisable, C.onDisable, C.onDestroy,
// P.onDestroy. C is retired before P.onDestroy runs, while P's own components are still alive.
void World::destroyTree(GameObject& go) {
    if (!go.alive()) return;
    // Children first go through the same steps; their hooks run before the parent's end.
    auto& comps = ObjectAccess::components(go);
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(comps[i]); b && b->alive()) disableComponent(*b);
    // Copied because a hook may destroy or move a child, which would change the live list during
    // the loop.
    std::vector<Transform*> kids = ObjectAccess::children(go.transform());
    for (Transform* k : kids) destroyTree(k->gameObject());
    for (std::size_t i = 0; i < comps.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i]);
        // onDestroy runs only if onCreate did, so templates and objects that were never active end
        // without it.
        if (b && b->alive() && ObjectAccess::created(*b)) b->onDestroy();
    }
    // A separate pass, so that every onDestroy on this object still finds its sibling components
    // alive. Those a hook has already destroyed are skipped.
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->alive()) retireComponent(*comps[i]);
    ObjectAccess::setActiveInHierarchy(go, false);
    ObjectAccess::retire(go);
    toRelease_.push_back(&go);
}

void World::destroyObject(GameObject* go) {
    // Null and already destroyed objects are accepted and ignored, which the delayed destruction
    // in frame() relies on.
    if (!go || !go->alive()) return;
    Transform* parent = go->transform().parent();
    destroyTree(*go);
    // Detach at once so the parent's children no longer list it.
    if (parent) {
        auto& sib = ObjectAccess::children(*parent);
        sib.erase(std::remove(sib.begin(), sib.end(), &go->transform()), sib.end());
        ObjectAccess::parent(go->transform()) = nullptr;
        ObjectAccess::touch(go->transform());
    }
}

void World::destroyComponent(Component* c) {
    if (!c || !c->alive()) return;
    if (dynamic_cast<Transform*>(c)) {
        platform::logError("A transform cannot be destroyed alone; destroy its object instead");
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        disableComponent(*b);
        if (ObjectAccess::created(*b)) b->onDestroy();
    }
    // Checked again because the hooks above may have destroyed this component. Retiring it twice
    // would queue it twice and delete it twice.
    if (c->alive()) retireComponent(*c);
}

void World::destroyLater(GameObject* go, float seconds) {
    if (!go) return;
    // Measured in game time, so a time scale of 0 holds it back. At time 10 with 2.5 seconds, the
    // object goes in the first frame whose time reaches 12.5.
    laterDestroys_.push_back({clock_.time + seconds, go});
}

void World::keepOnLoad(GameObject& go) {
    // The mark goes on the topmost ancestor, whichever object of the tree was passed in.
    ObjectAccess::setKept(go.transform().root()->gameObject(), true);
}

// Deletes what was retired since the last call. Putting this off to the end of the frame lets
// hooks and passes hold raw pointers and ask alive(), and keeps list places steady while dispatch
// walks them.
void World::releaseDestroyed() {
    if (toRelease_.empty()) return;
    if (listsDirty_) {
        auto dead = [](platform::Object* o) { return !o->alive(); };
        for (auto& l : hookLists_) l.erase(std::remove_if(l.begin(), l.end(), dead), l.end());
        ++runnableEpoch_;  // places in the lists moved
        pendingFirstFrame_.erase(
            std::remove_if(pendingFirstFrame_.begin(), pendingFirstFrame_.end(), dead),
            pendingFirstFrame_.end());
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(), dead), objects_.end());
        // Surviving objects may still list dead components or children, so their vectors are
        // purged before the memory is freed.
        for (GameObject* go : objects_) {
            auto& comps = ObjectAccess::components(*go);
            comps.erase(std::remove_if(comps.begin(), comps.end(), dead), comps.end());
            auto& kids = ObjectAccess::children(go->transform());
            kids.erase(std::remove_if(kids.begin(), kids.end(), dead), kids.end());
        }
        listsDirty_ = false;
    }
    // Components before their objects: a component's destructor may still look at its owner.
    std::stable_partition(toRelease_.begin(), toRelease_.end(),
                          [](platform::Object* o) { return !dynamic_cast<GameObject*>(o); });
    for (platform::Object* o : toRelease_) delete o;
    toRelease_.clear();
}

// --- the frame ----------------------------------------------------------------------------
template <class F>
void World::dispatch(int list, F&& call) {
    // Calls the hook on each runnable behaviour in list order, from a cached dense list as long as
    // nothing starts or stops. With A, B, C, D listed and B disabled, the cache holds A at 0, C at
    // 2 and D at 3.
    auto& l = hookLists_[list];
    const std::size_t n = l.size();  // components created during the pass start next frame
    // Enabled-and-active is tracked by onEnable/onDisable, so two flags on the behaviour
    // itself say whether it runs.
    auto runs = [](Behaviour* b) {
        return ObjectAccess::enabledCalled(*b) && ObjectAccess::firstFrameDone(*b);
    };
    auto& dense = runnable_[list];
    // The cache holds while the epoch stands still. addComponent need not move it: a new behaviour
    // cannot run before enableComponent and runFirstFrames have both done so.
    if (runnableBuilt_[list] != runnableEpoch_) {
        dense.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (runs(l[i])) dense.push_back({l[i], i});
        runnableBuilt_[list] = runnableEpoch_;
    }
    const std::uint64_t epoch = runnableEpoch_;
    std::size_t next = 0;  // list place after the last one called
    for (const Runnable& r : dense) {
        // In the example above, if A enables B, next is 1 and B still runs in this pass, provided
        // its first frame is done. If C enables B, next is 3, so only D is left and B waits for
        // the next pass.
        if (runnableEpoch_ != epoch) {
            // A hook started or stopped others: the rest of the pass looks at each one.
            for (std::size_t i = next; i < n; ++i)
                if (runs(l[i])) call(l[i]);
            return;
        }
        // Set before the call, so a switch to the slower walk resumes after this behaviour and
        // never calls it twice.
        next = r.at + 1;
        call(r.behaviour);
    }
    // The loop checks the epoch only before a call. This covers a change made by the last cached
    // behaviour, which may have enabled one further down the list.
    if (runnableEpoch_ != epoch)
        for (std::size_t i = next; i < n; ++i)
            if (runs(l[i])) call(l[i]);
}

void World::runFirstFrames() {
    if (pendingFirstFrame_.empty()) return;
    // Snapshot: first frames of components created by these hooks run next frame.
    std::size_t n = pendingFirstFrame_.size();
    // Entries to keep are moved to the front in place. keep never passes i, so no unread entry is
    // overwritten.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = pendingFirstFrame_[i];
        if (!b->alive() || ObjectAccess::firstFrameDone(*b)) continue;
        if (!b->isActiveAndEnabled()) {
            pendingFirstFrame_[keep++] = b;  // waits for its first enabled frame
            continue;
        }
        // Set before the hook, so disabling and enabling from inside onFirstFrame does not queue
        // the behaviour again. The epoch moves because it may now receive per-frame hooks.
        ObjectAccess::firstFrameDone(*b) = true;
        ++runnableEpoch_;
        b->onFirstFrame();
    }
    // Entries added during the pass sit after n; keep them.
    for (std::size_t i = n; i < pendingFirstFrame_.size(); ++i)
        pendingFirstFrame_[keep++] = pendingFirstFrame_[i];
    pendingFirstFrame_.resize(keep);
}

void World::runPhysicsSteps() {
    // Game time that does not fill a step is carried over. With a step of 0.02, a frame of 0.05
    // runs two steps and leaves 0.01; another 0.05 makes 0.06 and runs three.
    clock_.accumulator += clock_.deltaTime;
    clock_.physicsSteps = 0;
    const double step = clock_.fixedDeltaTime;
    // A zero or negative step would never use up the accumulator, and the loop below would not
    // end.
    if (step <= 0) return;
    // The small tolerance lets a step run when rounding leaves the sum just short of it, instead
    // of slipping to the next frame.
    while (clock_.accumulator >= step - 1e-9) {
        clock_.accumulator -= step;
        ++clock_.physicsSteps;
        clock_.inPhysicsStep = true;
        clock_.fixedTime += step;
        scheduler_->setClockContext(clock_.frameCount, clock_.time, clock_.unscaledTime);
        dispatch(kPhysics, [](Behaviour* b) { b->onPhysicsStep(); });
        scheduler_->resumePhysicsWaiters();
        for (auto& s : systems_) s.system->physicsStep(*this, static_cast<float>(step));
        clock_.inPhysicsStep = false;
    }
}

void World::drainPosted() {
    {
        std::lock_guard<std::mutex> lock(posted_->mutex);
        if (posted_->queue.empty()) return;
        // Work is swapped out under the lock and run without it. A work item may therefore call
        // post() without deadlocking, and what it posts waits for the next frame.
        posted_->running.swap(posted_->queue);
    }
    for (auto& w : posted_->running) w();
    posted_->running.clear();
}

void World::post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(posted_->mutex);
    posted_->queue.push_back(std::move(work));
}

void World::frame(float realDelta) {
    Clock& c = clock_;
    c.unscaledDeltaTime = realDelta;
    c.unscaledTime += realDelta;
    // The cap applies before the scale: a real delta of 0.5 at time scale 2 gives 1/3 x 2, about
    // 0.67 of game time, while unscaledTime still advances by 0.5. Negative results become 0, so
    // game time never runs backwards.
    float dt = std::min(realDelta, c.maximumDeltaTime) * c.timeScale;
    if (dt < 0) dt = 0;
    c.deltaTime = dt;
    c.time += dt;
    scheduler_->setClockContext(c.frameCount, c.time, c.unscaledTime);

    // 1. input and work handed over from other threads
    drainPosted();
    if (onApplyInput) onApplyInput();
    for (auto& s : systems_) s.system->beginFrame(*this);
    // 2. first frames
    runFirstFrames();
    // 3. physics steps
    runPhysicsSteps();
    scheduler_->setClockContext(c.frameCount, c.time, c.unscaledTime);
    // 4. frames
    dispatch(kFrame, [](Behaviour* b) { b->onFrame(); });
    // 5. routines, then delayed calls
    scheduler_->resumeFrameWaiters(c.frameCount, c.time, c.unscaledTime);
    scheduler_->runDueCalls(c.time);
    if (!laterDestroys_.empty()) {
        for (std::size_t i = 0; i < laterDestroys_.size();) {
            if (laterDestroys_[i].due <= c.time) {
                GameObject* go = laterDestroys_[i].target.get();
                // Erased before destroying, because the hooks may call destroyLater and grow this
                // vector. i stays put, as the next entry has moved into its place.
                laterDestroys_.erase(laterDestroys_.begin() + static_cast<long>(i));
                destroyObject(go);
            } else {
                ++i;
            }
        }
    }
    for (auto& s : systems_) s.system->update(*this, dt);
    // 6. late frames
    dispatch(kLate, [](Behaviour* b) { b->onLateFrame(); });
    for (auto& s : systems_) s.system->lateUpdate(*this, dt);
    // 7. releases and scene loads
    releaseDestroyed();
    scenes_->applyPendingLoad();
    for (auto& s : systems_) s.system->endFrame(*this);
    // Between frames, waits count from the frame that just ran.
    scheduler_->setClockContext(c.frameCount, c.time, c.unscaledTime);
    // Raised last, so everything in a frame sees the number of frames completed before it; the
    // first frame is 0.
    ++c.frameCount;
}

void World::runQuitHooks() {
    // Both loops walk copies, since onQuit may create or destroy objects. Those destroyed on the
    // way stay allocated and are skipped by the alive() checks.
    for (GameObject* go : std::vector<GameObject*>(objects_)) {
        if (!go->alive()) continue;
        for (Component* comp : std::vector<Component*>(go->components())) {
            auto* b = dynamic_cast<Behaviour*>(comp);
            if (b && b->alive() && ObjectAccess::created(*b) &&
                (b->type().hooks & platform::kHookQuit))
                b->onQuit();
        }
    }
}

void World::notifySceneLoaded() {
    for (auto& s : systems_) s.system->onSceneLoaded(*this);
}

// Counts list entries, so disabled behaviours are included. Takes a single hook bit; any other
// value gives 0.
std::size_t World::hookCount(std::uint32_t hookBit) const {
    if (hookBit == platform::kHookPhysicsStep) return hookLists_[kPhysics].size();
    if (hookBit == platform::kHookFrame) return hookLists_[kFrame].size();
    if (hookBit == platform::kHookLateFrame) return hookLists_[kLate].size();
    return 0;
}

}  // namespace runtime
