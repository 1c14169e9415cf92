/*
 * Plays the states of a bound controller, layer by layer, and gathers the events and root motion
 * of each step. In update, a layer first moves its current state and any fade in time, then, if no
 * fade is running, looks for a transition to take, and last blends its root motion over that of
 * the layers below. Parameters are shared by the layers, so a trigger used up by one is gone for
 * those after it. State times grow without wrapping, and loops are worked out from them by
 * division. bind must come first, and the controller must outlive its use here, since states and
 * fired events point into it.
 */
#include "runtime/animation/StateMachine.h"

#include <algorithm>
#include <cmath>

namespace runtime {

namespace {
// A long frame on a very short looping clip would otherwise spin through thousands of loops.
constexpr long kMaxLoopsPerUpdate = 16;

// Sets one field of a parameter's value; a change moves the version transitions watch.
template <class V, class T>
bool assign(V* p, T V::*field, T v, std::uint32_t& version) {
    // True means the parameter exists with the right type, even when the value was already equal
    // and the version stays put.
    if (!p) return false;
    if (p->*field != v) p->*field = v, ++version;
    return true;
}
}  // namespace

void StateMachine::bind(const AnimatorController* controller) {
    ctl_ = controller;
    values_.clear();
    layers_.clear();
    events_.clear();
    rootPos_ = {};
    rootYaw_ = 0;
    hasRoot_ = false;
    // The versions move on instead of restarting at zero, so an observer holding an old number
    // notices the rebind.
    ++paramVersion_;
    ++stateVersion_;
    if (!ctl_) return;
    // values_ runs parallel to the controller's params, and layers_ to its layers; the same index
    // is used for both sides throughout.
    values_.resize(ctl_->params.size());
    for (std::size_t i = 0; i < ctl_->params.size(); ++i) {
        const ParamDef& p = ctl_->params[i];
        values_[i].f = p.defaultFloat;
        values_[i].i = p.defaultInt;
        values_[i].b = p.defaultBool;
    }
    std::size_t maxEvents = 0;
    layers_.resize(ctl_->layers.size());
    for (std::size_t i = 0; i < ctl_->layers.size(); ++i) {
        const LayerDef& def = ctl_->layers[i];
        layers_[i].state = def.defaultState;
        layers_[i].weight = def.weight;
        for (const StateDef& s : def.states) maxEvents += s.clip.events.size();
    }
    // Room for every event of every state crossing a few loops in one update.
    events_.reserve(maxEvents * 4 + 16);
}

const StateMachine::Value* StateMachine::value(int id, ParamType type) const {
    if (!ctl_) return nullptr;
    int i = ctl_->findParam(id);
    if (i < 0 || ctl_->params[static_cast<std::size_t>(i)].type != type) return nullptr;
    return &values_[static_cast<std::size_t>(i)];
}

// Reuses the const lookup; the cast only removes the const added here, as the machine itself is
// not const.
StateMachine::Value* StateMachine::value(int id, ParamType type) {
    return const_cast<Value*>(static_cast<const StateMachine*>(this)->value(id, type));
}

bool StateMachine::setBool(int id, bool v) {
    return assign(value(id, ParamType::Bool), &Value::b, v, paramVersion_);
}
bool StateMachine::getBool(int id) const {
    const Value* p = value(id, ParamType::Bool);
    return p && p->b;
}
bool StateMachine::setFloat(int id, float v) {
    return assign(value(id, ParamType::Float), &Value::f, v, paramVersion_);
}
float StateMachine::getFloat(int id) const {
    const Value* p = value(id, ParamType::Float);
    return p ? p->f : 0.0f;
}
bool StateMachine::setInt(int id, int v) {
    return assign(value(id, ParamType::Int), &Value::i, v, paramVersion_);
}
int StateMachine::getInt(int id) const {
    const Value* p = value(id, ParamType::Int);
    return p ? p->i : 0;
}
bool StateMachine::setTrigger(int id, bool set) {
    return assign(value(id, ParamType::Trigger), &Value::b, set, paramVersion_);
}

bool StateMachine::getTrigger(int id) const {
    const Value* p = value(id, ParamType::Trigger);
    return p && p->b;
}

// Callers divide by this, so they depend on clip lengths above zero. The indices are not checked
// here.
float StateMachine::stateLength(int layer, int state) const {
    return ctl_->layers[static_cast<std::size_t>(layer)]
        .states[static_cast<std::size_t>(state)]
        .clip.length;
}

// The step covers the times after a up to and including b, so an event on the boundary of two
// updates fires once. A fresh state also includes a itself, or an event at time 0 would be missed.
void StateMachine::advance(int layer, int state, double& time, bool& fresh, double dt,
                           platform::Vec3& dPos, float& dYaw) {
    const StateDef& st =
        ctl_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    const Clip& c = st.clip;
    const double len = c.length;
    const double a = time;
    const double b = a + dt * st.speed;
    dPos = {};
    dYaw = 0;

    if (!c.events.empty()) {
        auto fire = [&](double t, const AnimEvent& ev) {
            if ((fresh ? t >= a : t > a) && t <= b) events_.push_back({&ev, layer, state});
        };
        if (!c.loop) {
            for (const AnimEvent& ev : c.events) fire(ev.time, ev);
        } else {
            // Each loop shifts the events by its own start: with length 1, going from 0.9 to 1.2
            // visits loops 0 and 1, and an event at 0.1 fires as 1.1.
            long k0 = static_cast<long>(std::floor(a / len));
            long k1 = static_cast<long>(std::floor(b / len));
            // Keeps the latest loops and drops the events of earlier ones: from loop 0 to loop
            // 100, the walk begins at 84.
            if (k1 - k0 > kMaxLoopsPerUpdate) k0 = k1 - kMaxLoopsPerUpdate;
            for (long k = k0; k <= k1; ++k)
                for (const AnimEvent& ev : c.events)
                    fire(static_cast<double>(k) * len + ev.time, ev);
        }
    }

    if (!c.rootMotion.empty()) {
        platform::Vec3 pa, pb, p0, pl;
        float ya, yb, y0, yl;
        if (!c.loop) {
            // Clamping to the length makes the delta zero once the clip has ended, though time
            // keeps growing.
            c.sampleRoot(static_cast<float>(std::min(a, len)), pa, ya);
            c.sampleRoot(static_cast<float>(std::min(b, len)), pb, yb);
            dPos = pb - pa;
            dYaw = yb - ya;
        } else {
            // The wrap is done in double before narrowing to float, which keeps the position in
            // the loop precise after long play.
            long ka = static_cast<long>(std::floor(a / len));
            long kb = static_cast<long>(std::floor(b / len));
            c.sampleRoot(static_cast<float>(a - static_cast<double>(ka) * len), pa, ya);
            c.sampleRoot(static_cast<float>(b - static_cast<double>(kb) * len), pb, yb);
            if (ka == kb) {
                dPos = pb - pa;
                dYaw = yb - ya;
            } else {
                c.sampleRoot(0, p0, y0);
                c.sampleRoot(static_cast<float>(len), pl, yl);
                // Adds the rest of the first loop, the whole loops between and the start of the
                // last. For a clip of length 1 moving 1 unit per loop, 0.75 to 2.25 gives 0.25 + 1
                // + 0.25 = 1.5. The sum also holds when a negative speed takes kb below ka.
                float whole = static_cast<float>(kb - ka - 1);
                dPos = (pl - pa) + (pl - p0) * whole + (pb - p0);
                dYaw = (yl - ya) + (yl - y0) * whole + (yb - y0);
            }
        }
    }
    time = b;
    fresh = false;
}

// Exit time and every listed condition must hold together; with neither, the transition is ready
// at once.
bool StateMachine::conditionsHold(const Transition& t, const Layer& l, const StateDef& from) const {
    if (t.hasExitTime) {
        double nowN = l.time / from.clip.length;
        double e = t.exitTime;
        // True only in the step that crosses the exit point: with e 0.9, moving from 0.85 to 1.05
        // takes the floor from -1 to 0. If another condition fails in that step, the next chance
        // is a loop later. Otherwise the test below stays true once the time is reached.
        if (from.clip.loop && e < 1) {
            // Looping: the exit point comes round once per loop.
            if (!(std::floor(l.prevNormalized - e) < std::floor(nowN - e))) return false;
        } else if (nowN < e) {
            return false;
        }
    }
    for (const Condition& c : t.conditions) {
        const Value& v = values_[static_cast<std::size_t>(c.param)];
        ParamType type = ctl_->params[static_cast<std::size_t>(c.param)].type;
        bool ok = false;
        switch (c.mode) {
            case CondMode::True:
                ok = v.b;
                break;
            case CondMode::False:
                ok = !v.b;
                break;
            // Reads the same flag as True; the difference is that consumeTriggers clears it when
            // the transition is taken.
            case CondMode::Trigger:
                ok = v.b;
                break;
            case CondMode::Greater:
                ok = type == ParamType::Int ? v.i > c.intThreshold : v.f > c.threshold;
                break;
            case CondMode::Less:
                ok = type == ParamType::Int ? v.i < c.intThreshold : v.f < c.threshold;
                break;
            case CondMode::Equals:
                ok = v.i == c.intThreshold;
                break;
            case CondMode::NotEqual:
                ok = v.i != c.intThreshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Runs only for the transition taken, so a trigger stays set while no transition uses it. A
// trigger listed twice is cleared and counted once.
void StateMachine::consumeTriggers(const Transition& t) {
    for (const Condition& c : t.conditions)
        if (c.mode == CondMode::Trigger && values_[static_cast<std::size_t>(c.param)].b) {
            values_[static_cast<std::size_t>(c.param)].b = false;
            ++paramVersion_;
        }
}

// Ends any fade but leaves fresh and prevNormalized alone; callers set what they need. Restarting
// the same state does not move stateVersion_.
void StateMachine::setCurrent(Layer& l, int layerIndex, int state, double time) {
    if (layerIndex == 0 && l.state != state) ++stateVersion_;
    l.state = state;
    l.time = time;
    l.next = -1;
    l.fadeElapsed = l.fadeDuration = 0;
}

// With a positive duration the layer stays in its old state until the fade ends. As next is set
// only here, along with a duration above zero, the divisions by fadeDuration are never by zero.
void StateMachine::start(int layer, int to, float seconds) {
    Layer& l = layers_[static_cast<std::size_t>(layer)];
    if (seconds <= 0) {
        setCurrent(l, layer, to, 0);
        l.fresh = true;
        l.prevNormalized = 0;
        return;
    }
    l.next = to;
    l.nextTime = 0;
    l.nextFresh = true;
    l.fadeElapsed = 0;
    l.fadeDuration = seconds;
}

bool StateMachine::advanceLayer(int layer, float dt, platform::Vec3& pos, float& yaw) {
    const LayerDef& def = ctl_->layers[static_cast<std::size_t>(layer)];
    Layer& l = layers_[static_cast<std::size_t>(layer)];
    const double before = l.time;
    advance(layer, l.state, l.time, l.fresh, dt, pos, yaw);
    l.prevNormalized = before / stateLength(layer, l.state);
    // Taken before the fade step, which may replace l.state with the destination.
    const bool root = !def.states[static_cast<std::size_t>(l.state)].clip.rootMotion.empty();
    if (l.next < 0) return root;
    // The call stands first because || would otherwise skip it, and stall the fade, whenever the
    // source state has root motion.
    return advanceFade(layer, dt, pos, yaw) || root;
}

bool StateMachine::advanceFade(int layer, float dt, platform::Vec3& pos, float& yaw) {
    const LayerDef& def = ctl_->layers[static_cast<std::size_t>(layer)];
    Layer& l = layers_[static_cast<std::size_t>(layer)];
    platform::Vec3 pos2;
    float yaw2 = 0;
    const double beforeNext = l.nextTime;
    // Both states advance during a fade, so events of both are collected.
    advance(layer, l.next, l.nextTime, l.nextFresh, dt, pos2, yaw2);
    const bool root = !def.states[static_cast<std::size_t>(l.next)].clip.rootMotion.empty();
    l.fadeElapsed += dt;
    // The weight is that at the end of the step: in a 0.25 s fade with 0.1 s steps it is 0.4, 0.8,
    // then 1.
    float w = std::min(1.0f, l.fadeElapsed / l.fadeDuration);
    pos = (pos + (pos2 - pos) * w);
    yaw = yaw + (yaw2 - yaw) * w;
    if (l.fadeElapsed >= l.fadeDuration) {
        setCurrent(l, layer, l.next, l.nextTime);
        l.fresh = false;
        // Measured on the destination's clip, since l.state has just changed; an exit point
        // crossed in this finishing step can then still be seen by takeTransition.
        l.prevNormalized = beforeNext / stateLength(layer, l.state);
    }
    return root;
}

void StateMachine::takeTransition(int layer) {
    const LayerDef& def = ctl_->layers[static_cast<std::size_t>(layer)];
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    const StateDef& from = def.states[static_cast<std::size_t>(l.state)];
    const Transition* taken = nullptr;
    for (const Transition& t : def.anyState) {
        // Without this, an any-state transition whose condition stays true would restart its own
        // target again and again.
        if (t.to == l.state && !t.canTransitionToSelf) continue;
        if (conditionsHold(t, l, from)) {
            taken = &t;
            break;
        }
    }
    if (!taken)
        for (const Transition& t : from.transitions)
            if (conditionsHold(t, l, from)) {
                taken = &t;
                break;
            }
    if (!taken) return;
    consumeTriggers(*taken);
    // A duration of 0.25 from a 2 s clip fades for 0.5 s. The fraction here is of the source
    // state, while crossFade uses the destination's length.
    float seconds = taken->fixedDuration ? taken->duration : taken->duration * from.clip.length;
    start(layer, taken->to, seconds);
}

// The first contributor is scaled by its weight, later ones pull the result towards themselves: 1
// unit below and 3 units at weight 0.5 give 2.
void StateMachine::blendRootMotion(const platform::Vec3& pos, float yaw, float weight) {
    if (!hasRoot_) {
        rootPos_ = pos * weight;
        rootYaw_ = yaw * weight;
    } else {
        rootPos_ = (rootPos_ + (pos - rootPos_) * weight);
        rootYaw_ = rootYaw_ + (yaw - rootYaw_) * weight;
    }
    hasRoot_ = true;
}

void StateMachine::update(float dt) {
    events_.clear();
    rootPos_ = {};
    rootYaw_ = 0;
    hasRoot_ = false;
    // Written as a negation so that a NaN dt is turned away too; the previous results are already
    // cleared by then.
    if (!ctl_ || !(dt > 0)) return;

    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const int layer = static_cast<int>(li);
        const std::size_t firstEvent = events_.size();
        platform::Vec3 pos;
        float yaw = 0;
        const bool layerRoot = advanceLayer(layer, dt, pos, yaw);
        if (layers_[li].next < 0) takeTransition(layer);

        // Layers above the base one count by their weight; a weightless layer is silent.
        float weight = li == 0 ? 1.0f : layers_[li].weight;
        // The layer has still advanced and may have changed state; only the events it added since
        // firstEvent are dropped.
        if (weight <= 0) {
            events_.resize(firstEvent);
            continue;
        }
        if (layerRoot) blendRootMotion(pos, yaw, weight);
    }
}

// A negative layer means the first layer that has the state, and only that one fades.
bool StateMachine::crossFade(int stateId, float normalizedDuration, int layer) {
    if (!ctl_) return false;
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        if (layer >= 0 && static_cast<std::size_t>(layer) != li) continue;
        int s = ctl_->layers[li].findState(stateId);
        if (s < 0) {
            if (layer >= 0) return false;
            continue;
        }
        Layer& l = layers_[li];
        // A fade in progress is completed first: the new one starts from its destination.
        if (l.next >= 0) {
            setCurrent(l, static_cast<int>(li), l.next, l.nextTime);
            // If the destination has not advanced yet, its events at the start are still due.
            l.fresh = l.nextFresh;
        }
        start(static_cast<int>(li), s,
              std::max(0.0f, normalizedDuration) * stateLength(static_cast<int>(li), s));
        return true;
    }
    return false;
}

// Jumps at once and drops any fade. Time 1.5 on a 2 s clip starts at 3 s, which for a looping clip
// is halfway through its second loop; negative times become 0.
bool StateMachine::play(int stateId, int layer, float normalizedTime) {
    if (!ctl_) return false;
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        if (layer >= 0 && static_cast<std::size_t>(layer) != li) continue;
        int s = ctl_->layers[li].findState(stateId);
        if (s < 0) {
            if (layer >= 0) return false;
            continue;
        }
        Layer& l = layers_[li];
        double t = std::max(0.0f, normalizedTime) *
                   static_cast<double>(stateLength(static_cast<int>(li), s));
        setCurrent(l, static_cast<int>(li), s, t);
        // An event exactly at the chosen start point fires on the next update.
        l.fresh = true;
        l.prevNormalized = t / stateLength(static_cast<int>(li), s);
        return true;
    }
    return false;
}

float StateMachine::layerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layers_[static_cast<std::size_t>(layer)].weight;
}
void StateMachine::setLayerWeight(int layer, float w) {
    // NaN is refused because clamp would pass it through. The weight of layer 0 is stored, but
    // update always counts that layer fully.
    if (layer < 0 || layer >= layerCount() || std::isnan(w)) return;
    layers_[static_cast<std::size_t>(layer)].weight = std::clamp(w, 0.0f, 1.0f);
}
int StateMachine::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    return layers_[static_cast<std::size_t>(layer)].state;
}
int StateMachine::nextState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    return layers_[static_cast<std::size_t>(layer)].next;
}
int StateMachine::currentStateId(int layer) const {
    int s = currentState(layer);
    return s < 0 ? 0
                 : ctl_->layers[static_cast<std::size_t>(layer)]
                       .states[static_cast<std::size_t>(s)]
                       .id;
}
// Not wrapped: 2.5 on a looping state means halfway through the third loop.
float StateMachine::normalizedTime(int layer) const {
    int s = currentState(layer);
    if (s < 0) return 0;
    return static_cast<float>(layers_[static_cast<std::size_t>(layer)].time /
                              stateLength(layer, s));
}
bool StateMachine::inTransition(int layer) const {
    return nextState(layer) >= 0;
}
float StateMachine::transitionProgress(int layer) const {
    if (!inTransition(layer)) return 0;
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    return std::min(1.0f, l.fadeElapsed / l.fadeDuration);
}

}  // namespace runtime
