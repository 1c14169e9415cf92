/*
 * Keeps animated objects in step with their state machines, and registers the loader that turns
 * controller files into shared assets. Once per update the system ticks its animators in creation
 * order; a tick advances the machine, invokes the events it raised, applies root motion and then
 * refreshes the dump texts. The parameter, state and layer calls can come before the first tick,
 * so they bind the controller field themselves before forwarding to the machine. The system_
 * pointer records membership: enabling sets it, and disabling or shutting the system down clears
 * it.
 */
#include "runtime/animation/Animator.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/Log.h"
#include "runtime/core/Assets.h"
#include "runtime/core/World.h"

namespace runtime {

using platform::Behaviour;
using platform::Component;

namespace {
// Assets live for the whole run; owned here so they are released at exit.
std::vector<std::unique_ptr<AnimatorController>>& loaded() {
    // Built on the first call, so it does not depend on the order in which file-level objects are
    // initialized.
    static std::vector<std::unique_ptr<AnimatorController>> l;
    return l;
}
// The address handed out stays valid as more assets load: growth of the vector moves the
// unique_ptrs, not the controllers they own. A failed load returns null, with the reason in error.
const bool g_loader = registerAssetLoader(
    AnimatorController::kAssetType, [](const std::string& path, std::string& error) -> const void* {
        auto c = AnimatorController::load(path, error);
        if (!c) return nullptr;
        loaded().push_back(std::move(c));
        return loaded().back().get();
    });
const bool g_system = registerSystem<AnimationSystem>(priority::kAnimation);
}  // namespace

SL_DESCRIBE(AnimatorComponent, SL_FIELDS(controller, applyRootMotion)
                                   .field("speed", &Self::speedField) SL_FIELDS(state, parameters))

void AnimatorComponent::ensureBound() const {
    // everBound_ is needed for the first call with no controller set: both pointers are null then
    // and would look already bound, so the machine would never get its bind(nullptr).
    if (everBound_ && controller.ptr == bound_) return;
    everBound_ = true;
    bound_ = controller.ptr;
    sm_.bind(bound_);
}

// --- parameters ---------------------------------------------------------------------------
void AnimatorComponent::setBool(int id, bool v) {
    ensureBound();
    sm_.setBool(id, v);
}
bool AnimatorComponent::getBool(int id) const {
    ensureBound();
    return sm_.getBool(id);
}
void AnimatorComponent::setFloat(int id, float v) {
    ensureBound();
    sm_.setFloat(id, v);
}
float AnimatorComponent::getFloat(int id) const {
    ensureBound();
    return sm_.getFloat(id);
}
void AnimatorComponent::setInt(int id, int v) {
    ensureBound();
    sm_.setInt(id, v);
}
int AnimatorComponent::getInt(int id) const {
    ensureBound();
    return sm_.getInt(id);
}
void AnimatorComponent::setTrigger(int id) {
    ensureBound();
    sm_.setTrigger(id, true);
}
void AnimatorComponent::resetTrigger(int id) {
    ensureBound();
    sm_.setTrigger(id, false);
}

void AnimatorComponent::crossFade(int stateId, float normalizedDuration, int layer) {
    ensureBound();
    // A failure is reported only when a controller is bound; without one the request is dropped
    // silently, as there are no states to name.
    if (!sm_.crossFade(stateId, normalizedDuration, layer) && bound_)
        platform::logWarning(
            platform::format("Animator on {0}: no state with id {1} to cross-fade to",
                             gameObject().name(), stateId));
}

void AnimatorComponent::play(int stateId, int layer, float normalizedTime) {
    ensureBound();
    if (!sm_.play(stateId, layer, normalizedTime) && bound_)
        platform::logWarning(platform::format("Animator on {0}: no state with id {1} to play",
                                              gameObject().name(), stateId));
}

int AnimatorComponent::layerCount() const {
    ensureBound();
    return sm_.layerCount();
}
float AnimatorComponent::layerWeight(int layer) const {
    ensureBound();
    return sm_.layerWeight(layer);
}
void AnimatorComponent::setLayerWeight(int layer, float w) {
    ensureBound();
    sm_.setLayerWeight(layer, w);
}
int AnimatorComponent::currentStateId(int layer) const {
    ensureBound();
    return sm_.currentStateId(layer);
}
bool AnimatorComponent::isInState(int stateId, int layer) const {
    ensureBound();
    // The index test comes first so that a layer with no current state cannot match through
    // whatever id is reported for it.
    return sm_.currentState(layer) >= 0 && sm_.currentStateId(layer) == stateId;
}
float AnimatorComponent::currentNormalizedTime(int layer) const {
    ensureBound();
    return sm_.normalizedTime(layer);
}
bool AnimatorComponent::isInTransition(int layer) const {
    ensureBound();
    return sm_.inTransition(layer);
}

// --- lifecycle ----------------------------------------------------------------------------
void AnimatorComponent::onEnable() {
    World* w = World::currentOrNull();
    if (!w) return;
    if (auto* s = w->system<AnimationSystem>()) s->add(this);
}

void AnimatorComponent::onDisable() {
    // system_ is null if the component was never added, or if the system has already shut down.
    if (system_) system_->remove(this);
}

void AnimatorComponent::tick(float dt) {
    ensureBound();
    if (!bound_) return;
    // Speed scales the machine's time only: a dt of 0.02 at speed 1.5 advances it by 0.03.
    sm_.update(dt * speedField);
    if (!sm_.events().empty()) fireEvents();
    // alive() is asked again after the events, and again after root motion, because the code they
    // call may destroy this component.
    if (alive() && applyRootMotion && sm_.hasRootMotion()) applyRoot();
    if (alive()) refreshDump();
}

void AnimatorComponent::fireEvents() {
    // Every behaviour of the object that registers the operation, in component order. The
    // list is re-read each time: an operation may add or destroy components.
    const auto& events = sm_.events();
    for (std::size_t e = 0; e < events.size(); ++e) {
        const AnimEvent& ev = *events[e].event;
        const auto& comps = gameObject().components();
        for (std::size_t i = 0; i < comps.size(); ++i) {
            // An earlier operation may have destroyed this animator; the remaining events are then
            // dropped.
            if (!alive()) return;
            Component* c = comps[i];
            if (!c->alive() || !c->type().isBehaviour) continue;
            if (const platform::OpInfo* op = c->type().findOp(ev.opName)) op->invoke(*c, ev.arg);
        }
    }
}

void AnimatorComponent::applyRoot() {
    platform::Transform& t = transform();
    const platform::Quat rot = t.rotation();
    // The machine's delta is relative to the object, so it is turned into world space with the
    // rotation held before this update's yaw is added.
    const platform::Vec3 worldDelta = rot * sm_.rootDeltaPosition();
    const platform::Quat dRot = platform::Quat::euler(0, sm_.rootDeltaYaw(), 0);
    for (Component* c : gameObject().components()) {
        if (!platform::isA<platform::RootMotionTarget>(c) || !c->alive()) continue;
        auto* target = dynamic_cast<platform::RootMotionTarget*>(c);
        // The first living component that accepts root motion takes the whole delta, and the
        // transform is then left to it. Only when none accepts is the transform moved directly
        // below.
        if (target->acceptsRootMotion()) {
            target->applyRootMotion(worldDelta, dRot);
            return;
        }
    }
    t.setPositionAndRotation(t.position() + worldDelta, rot * dRot);
}

void AnimatorComponent::refreshDump() {
    if (dumpBound_ != bound_) {
        // Room for the longest texts up front, so later refreshes reuse the storage.
        dumpBound_ = bound_;
        // 24 characters per parameter cover the separator, the equals sign and the value: the
        // longest %g text, such as -1.23457e-38, has 12 and the longest int 11.
        std::size_t names = 0, longest = 0;
        for (const ParamDef& p : bound_->params) names += p.name.size() + 24;
        for (const StateDef& st : bound_->layers[0].states)
            longest = std::max(longest, st.name.size());
        parameters.reserve(names);
        state.reserve(longest);
    }
    // The texts are rebuilt only when the machine's version counters move, so an update that
    // changes nothing costs two comparisons.
    if (dumpStateVersion_ != sm_.stateVersion()) {
        dumpStateVersion_ = sm_.stateVersion();
        int s = sm_.currentState(0);
        if (s < 0)
            state.clear();
        else
            state = bound_->layers[0].states[static_cast<std::size_t>(s)].name;  // capacity kept
    }
    if (dumpParamVersion_ != sm_.paramVersion()) {
        dumpParamVersion_ = sm_.paramVersion();
        parameters.clear();
        char buf[48];
        // Two parameters give, for example, "Speed=1.5 Jump=False", in the order the controller
        // declares them.
        for (const ParamDef& p : bound_->params) {
            if (!parameters.empty()) parameters += ' ';
            parameters += p.name;
            switch (p.type) {
                case ParamType::Float:
                    std::snprintf(buf, sizeof buf, "=%g", static_cast<double>(sm_.getFloat(p.id)));
                    break;
                case ParamType::Int:
                    std::snprintf(buf, sizeof buf, "=%d", sm_.getInt(p.id));
                    break;
                case ParamType::Bool:
                    std::snprintf(buf, sizeof buf, "=%s", sm_.getBool(p.id) ? "True" : "False");
                    break;
                case ParamType::Trigger:
                    std::snprintf(buf, sizeof buf, "=%s", sm_.getTrigger(p.id) ? "True" : "False");
                    break;
            }
            parameters += buf;
        }
    }
}

// --- the system ---------------------------------------------------------------------------
void AnimationSystem::add(AnimatorComponent* a) {
    if (a->system_ == this) return;
    a->system_ = this;
    // Insertion keeps the list sorted, so an animator that is disabled and enabled again returns
    // to its old place: with orders 1, 4 and 7 present, 5 goes between 4 and 7.
    auto it = std::upper_bound(animators_.begin(), animators_.end(), a,
                               [](const AnimatorComponent* x, const AnimatorComponent* y) {
                                   return x->creationOrder() < y->creationOrder();
                               });
    animators_.insert(it, a);
}

void AnimationSystem::remove(AnimatorComponent* a) {
    if (a->system_ != this) return;
    // Clearing the pointer also makes a running update skip this animator, which may still be in
    // its copy of the list.
    a->system_ = nullptr;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), a), animators_.end());
}

void AnimationSystem::update(World&, float dt) {
    // Written this way round so that a NaN is refused as well as zero and negative steps.
    if (!(dt > 0)) return;
    // Events may enable or disable animators: walk a copy, skipping those gone meanwhile.
    scratch_.assign(animators_.begin(), animators_.end());
    for (AnimatorComponent* a : scratch_)
        if (a->system_ == this && a->alive()) a->tick(dt);
}

void AnimationSystem::shutdown(World&) {
    // Components can outlive the system's list; with the pointer cleared, a later onDisable does
    // not call back into it.
    for (AnimatorComponent* a : animators_) a->system_ = nullptr;
    animators_.clear();
}

}  // namespace runtime
