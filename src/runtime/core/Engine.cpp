// The static engine services the game calls, served by the current world.
#include "platform/Engine.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/Object.h"
#include "runtime/core/Scheduler.h"
#include "runtime/core/World.h"
#include "runtime/scene/SceneManager.h"

namespace platform {

using runtime::World;

namespace {
// Looks the world up on every call rather than keeping a reference, so the time functions below
// follow whichever world is current at that moment.
runtime::Clock& clock() {
    return World::current().clock();
}
}  // namespace

// Inside a physics step this is the fixed-step time, so the same call gives a value that fits
// whichever loop is running; deltaTime() switches on the same flag.
float Time::time() {
    const auto& c = clock();
    return static_cast<float>(c.inPhysicsStep ? c.fixedTime : c.time);
}
float Time::deltaTime() {
    const auto& c = clock();
    return c.inPhysicsStep ? c.fixedDeltaTime : c.deltaTime;
}
// The unscaled pair ignores inPhysicsStep: it reads the same fields during a physics step as
// outside one.
float Time::unscaledTime() {
    return static_cast<float>(clock().unscaledTime);
}
float Time::unscaledDeltaTime() {
    return clock().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return clock().fixedDeltaTime;
}
// Zero, negative and NaN steps fail the comparison and are ignored, which leaves the previous step
// in force.
void Time::setFixedDeltaTime(float dt) {
    if (dt > 0) clock().fixedDeltaTime = dt;
}
float Time::timeScale() {
    return clock().timeScale;
}
// Negative scales are stored as 0, so -2 becomes 0 while 0.5 is kept as given.
void Time::setTimeScale(float s) {
    clock().timeScale = s < 0 ? 0 : s;
}
int Time::frameCount() {
    return clock().frameCount;
}
int Time::targetFrameRate() {
    return clock().targetFrameRate;
}
void Time::setTargetFrameRate(int fps) {
    clock().targetFrameRate = fps;
}
bool Time::inPhysicsStep() {
    return clock().inPhysicsStep;
}

void Scenes::load(int buildIndex) {
    World::current().scenes().requestLoad(buildIndex);
}
void Scenes::loadFile(std::string_view file) {
    World::current().scenes().requestLoadFile(file);
}
int Scenes::activeIndex() {
    return World::current().scenes().activeIndex();
}
const std::string& Scenes::activeName() {
    return World::current().scenes().activeName();
}
int Scenes::buildCount() {
    return World::current().scenes().buildCount();
}

void Application::quit() {
    World::current().requestQuit();
}
bool Application::isQuitting() {
    return World::current().quitRequested();
}
void Application::setCursorLocked(bool locked) {
    World::current().cursorLocked = locked;
}
bool Application::cursorLocked() {
    return World::current().cursorLocked;
}
bool Application::isMobilePlatform() {
    return World::current().mobilePlatform;
}
int Application::screenWidth() {
    return World::current().screenWidth;
}
int Application::screenHeight() {
    return World::current().screenHeight;
}

int Layers::nameToLayer(std::string_view name) {
    return World::current().scenes().layerOf(name);
}
const std::string& Layers::layerToName(int layer) {
    return World::current().scenes().layerName(layer);
}

// Uses currentOrNull(), unlike its neighbours, so it may be called when there is no world; the
// work is then dropped without being run.
void postToMainThread(std::function<void()> work) {
    if (auto* w = World::currentOrNull()) w->post(std::move(work));
}

// --- behaviours ---------------------------------------------------------------------------
void Behaviour::callLater(Name op, float seconds) {
    if (!alive()) return;
    World& w = World::current();
    // The start time is the clock's frame time, not Time::time(), so a call made inside a physics
    // step is still counted from c.time rather than fixedTime.
    w.scheduler().callLater(*this, op, seconds, w.clock().time);
}
void Behaviour::cancelCalls(Name op) {
    World::current().scheduler().cancelCalls(*this, op);
}
bool Behaviour::isCallPending(Name op) const {
    return World::current().scheduler().isCallPending(*this, op);
}

RoutineHandle Behaviour::startRoutine(Routine routine) {
    // A routine needs a living behaviour on an object that is active along with its parents.
    // Otherwise a warning is logged and the caller gets a default handle, with the scheduler left
    // untouched.
    if (!alive() || !gameObject().activeInHierarchy()) {
        logWarning(format("{0} on \"{1}\" cannot start a routine while its object is inactive",
                          type().name, name()));
        return {};
    }
    World& w = World::current();
    // The routine is moved into the scheduler together with the number of the frame it was started
    // in.
    return w.scheduler().start(*this, std::move(routine), w.clock().frameCount);
}
void Behaviour::stopRoutine(RoutineHandle h) {
    World::current().scheduler().stop(h);
}
void Behaviour::stopAllRoutines() {
    World::current().scheduler().stopAll(*this);
}

// --- finding and making ---------------------------------------------------------------------
namespace {
// The filter shared by the searches below. Templates stay hidden even when includeInactive is
// true; that flag lifts the activity test alone.
bool findable(const GameObject* go, bool includeInactive) {
    return go->alive() && !go->isTemplate() && (includeInactive || go->activeInHierarchy());
}
}  // namespace

// With several matches the first in the world's object order wins; inactive objects are passed
// over, and no match gives nullptr.
GameObject* findWithTag(std::string_view tag) {
    for (GameObject* go : World::current().objects())
        if (findable(go, false) && go->tag() == tag) return go;
    return nullptr;
}

// Appends to `out` without clearing it, so a caller that reuses a vector must empty it first.
void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) {
    for (GameObject* go : World::current().objects())
        if (findable(go, false) && go->tag() == tag) out.push_back(go);
}

GameObject* findByName(std::string_view name) {
    for (GameObject* go : World::current().objects())
        if (findable(go, false) && go->name() == name) return go;
    return nullptr;
}

// `match` is a plain function pointer and so cannot capture state. It is called after the alive()
// test, so it never sees a dead component.
Component* findFirstComponent(bool (*match)(Component*), bool includeInactive) {
    for (GameObject* go : World::current().objects()) {
        if (!findable(go, includeInactive)) continue;
        for (Component* c : go->components()) {
            if (!c->alive() || !match(c)) continue;
            return c;
        }
    }
    return nullptr;
}

// An object with two matching components yields two entries, next to each other. Like
// findAllWithTag(), it adds to what `out` already holds.
void findAllComponents(bool (*match)(Component*), std::vector<Component*>& out,
                       bool includeInactive) {
    for (GameObject* go : World::current().objects()) {
        if (!findable(go, includeInactive)) continue;
        for (Component* c : go->components()) {
            if (!c->alive() || !match(c)) continue;
            out.push_back(c);
        }
    }
}

// The name is copied into a string here, so the caller's view needs to last no longer than this
// call.
GameObject* createObject(std::string_view name, Transform* parent) {
    World& w = World::current();
    return w.createObject(std::string(name), parent);
}

// A null object is ignored. A delay of 2 goes to destroyLater(), while 0 or a negative delay takes
// the immediate path.
void destroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds > 0)
        World::current().destroyLater(object, delaySeconds);
    else
        World::current().destroyObject(object);
}

void destroy(Component* component) {
    World::current().destroyComponent(component);
}

void keepOnLoad(GameObject& object) {
    World::current().keepOnLoad(object);
}

}  // namespace platform
