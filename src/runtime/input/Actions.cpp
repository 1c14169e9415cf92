// Live input actions: each action turns the changes of its bound controls into phases
// through its interactions, one source per interaction and binding.
#include "runtime/input/Actions.h"

#include <algorithm>
#include <cctype>

namespace runtime {

using platform::ActionPhase;
using platform::ActionType;
using platform::Vec2;

namespace {

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool running(ActionPhase p) { return p == ActionPhase::Started || p == ActionPhase::Performed; }
bool sameValue(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// ---------------------------------------------------------------------------------------
bool Action::Group::uses(ControlId c) const {
    if (!composite) return std::find(controls.begin(), controls.end(), c) != controls.end();
    for (const auto& p : parts)
        if (std::find(p.begin(), p.end(), c) != p.end()) return true;
    return false;
}

void Action::Group::refresh(const InputDevices& d) {
    if (!composite) {
        value = Vec2();
        actuation = 0;
        // Either of several controls (both control keys): the larger one counts.
        for (ControlId c : controls) {
            Vec2 v = d.value(c);
            float m = v.magnitude();
            if (m > actuation) actuation = m, value = v;
        }
        return;
    }
    float part[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (ControlId c : parts[i]) part[i] = std::max(part[i], std::min(1.0f, d.value(c).magnitude()));
    // Opposite parts cancel; a diagonal is kept at length 1 so it is no faster.
    value = Vec2(part[static_cast<int>(CompositePart::Right)] - part[static_cast<int>(CompositePart::Left)],
                 part[static_cast<int>(CompositePart::Up)] - part[static_cast<int>(CompositePart::Down)]);
    actuation = value.magnitude();
    if (value.x != 0 && value.y != 0 && actuation > 1e-6f) {
        value = value / actuation;
        actuation = 1;
    }
}

Action::Action(const ActionDef& def, const MapDef& mapDef, int index, ActionMap& map)
    : def_(def), map_(map) {
    for (const BindingDef& b : mapDef.bindings) {
        if (b.actionIndex != index) continue;
        if (b.isPartOfComposite) {
            if (!groups_.empty() && groups_.back().composite && b.part != CompositePart::None)
                groups_.back().parts[static_cast<int>(b.part)].insert(
                    groups_.back().parts[static_cast<int>(b.part)].end(), b.controls.begin(),
                    b.controls.end());
            continue;
        }
        Group g;
        g.composite = b.isComposite;
        g.controls = b.controls;
        g.interactions = !b.interactionList.empty() ? &b.interactionList : &def.interactionList;
        g.plain = g.interactions->empty();
        groups_.push_back(std::move(g));
    }
    for (std::size_t gi = 0; gi < groups_.size(); ++gi) {
        Group& g = groups_[gi];
        g.firstSource = static_cast<int>(sources_.size());
        if (g.plain) continue;
        for (const InteractionDef& d : *g.interactions) {
            Source s;
            s.def = &d;
            s.group = static_cast<int>(gi);
            sources_.push_back(s);
        }
        g.sourceCount = static_cast<int>(sources_.size()) - g.firstSource;
    }
    if (std::any_of(groups_.begin(), groups_.end(), [](const Group& g) { return g.plain; })) {
        defaultSource_ = static_cast<int>(sources_.size());
        sources_.push_back(Source{});
    }
}

Action::~Action() {
    if (enabled_) ActionSystem::get().remove(this);
}

platform::InputActionMap& Action::actionMap() const { return map_; }

float Action::sourceActuation(const Source& src, Vec2* value) const {
    if (src.group >= 0) {
        const Group& g = groups_[static_cast<std::size_t>(src.group)];
        if (value) *value = g.value;
        return g.actuation;
    }
    float best = 0;
    Vec2 v;
    for (const Group& g : groups_)
        if (g.plain && g.actuation > best) best = g.actuation, v = g.value;
    if (value) *value = v;
    return best;
}

void Action::resetSources(bool fromCurrent) {
    for (Source& s : sources_) {
        Vec2 v;
        float act = sourceActuation(s, &v);
        const float pp = s.def ? s.def->pressPointOrDefault() : kDefaultPressPoint;
        s.phase = ActionPhase::Waiting;
        s.timer = false;
        s.start = 0;
        // Controls already held when the action is enabled do not count as a press.
        s.down = fromCurrent && act >= pp;
        s.lastValue = fromCurrent ? v : Vec2();
    }
}

void Action::enable() {
    if (enabled_) return;
    enabled_ = true;
    phase_ = ActionPhase::Waiting;
    driver_ = -1;
    const InputDevices& d = inputDevices();
    for (Group& g : groups_) g.refresh(d);
    resetSources(!def_.initialStateCheck);
    float act = 0;
    for (const Group& g : groups_) act = std::max(act, g.actuation);
    down_ = !def_.initialStateCheck && act >= kDefaultPressPoint;
    pendingCheck_ = def_.initialStateCheck;
    ActionSystem::get().add(this);
}

void Action::disable() {
    if (!enabled_) return;
    enabled_ = false;
    ActionSystem::get().remove(this);
    if (running(phase_)) {
        phase_ = ActionPhase::Canceled;
        fire(canceled_, ActionPhase::Canceled, driver_, ActionSystem::get().now());
        if (enabled_) return;  // a subscriber enabled it again
    }
    phase_ = ActionPhase::Disabled;
    driver_ = -1;
    down_ = false;
    pendingCheck_ = false;
    for (Group& g : groups_) g.actuation = 0, g.value = Vec2();
    resetSources(false);
}

bool Action::triggered() const {
    return enabled_ && performedFrame_ != 0 && performedFrame_ == ActionSystem::get().frame();
}
bool Action::wasPressedThisFrame() const {
    return enabled_ && pressedFrame_ != 0 && pressedFrame_ == ActionSystem::get().frame();
}
bool Action::wasReleasedThisFrame() const {
    return enabled_ && releasedFrame_ != 0 && releasedFrame_ == ActionSystem::get().frame();
}

Vec2 Action::readVec2() const {
    if (!enabled_) return Vec2();
    float best = 0;
    Vec2 v;
    for (const Group& g : groups_)
        if (g.actuation > best) best = g.actuation, v = g.value;
    return v;
}

bool Action::fire(platform::ActionEvent& ev, ActionPhase p, int s, double now) {
    platform::InputActionContext ctx;
    ctx.action = this;
    ctx.phase = p;
    ctx.time = now;
    ctx.startTime = startTime_;
    if (s >= 0 && static_cast<std::size_t>(s) < sources_.size()) {
        const Source& src = sources_[static_cast<std::size_t>(s)];
        sourceActuation(src, &ctx.value);
        if (src.def) ctx.interaction = src.def->name();
    }
    if (p == ActionPhase::Canceled && !enabled_) ctx.value = Vec2();
    ev.invoke(ctx);
    return enabled_;
}

int Action::nextInProgress() const {
    for (std::size_t i = 0; i < sources_.size(); ++i)
        if (running(sources_[i].phase)) return static_cast<int>(i);
    return -1;
}

void Action::takeOver(double now) {
    // Another binding still in progress starts the action again.
    const int next = nextInProgress();
    if (next < 0) return;
    const Source& src = sources_[static_cast<std::size_t>(next)];
    driver_ = next;
    phase_ = ActionPhase::Started;
    startTime_ = src.start;
    if (!fire(started_, ActionPhase::Started, driver_, now)) return;
    if (src.phase == ActionPhase::Performed && phase_ == ActionPhase::Started)
        phase_ = ActionPhase::Performed;
}

bool Action::emit(int s, ActionPhase p, ActionPhase after, double now) {
    Source& src = sources_[static_cast<std::size_t>(s)];
    src.phase = p == ActionPhase::Canceled ? ActionPhase::Waiting : after;
    if (driver_ < 0) {
        if (p != ActionPhase::Started && p != ActionPhase::Performed) return true;
        driver_ = s;
    }
    if (driver_ != s) return true;  // another binding drives the action
    switch (p) {
        case ActionPhase::Started:
            if (running(phase_)) return true;
            phase_ = ActionPhase::Started;
            startTime_ = src.start;
            return fire(started_, ActionPhase::Started, s, now);
        case ActionPhase::Performed:
            if (phase_ == ActionPhase::Waiting && def_.type != ActionType::PassThrough) {
                phase_ = ActionPhase::Started;
                startTime_ = src.start;
                if (!fire(started_, ActionPhase::Started, s, now)) return false;
            }
            phase_ = ActionPhase::Performed;
            performedFrame_ = ActionSystem::get().frame();
            if (!fire(performed_, ActionPhase::Performed, s, now)) return false;
            if (after == ActionPhase::Waiting) {
                phase_ = ActionPhase::Waiting;
                driver_ = -1;
                // The other interactions of the same binding are used up by this one.
                for (Source& o : sources_)
                    if (&o != &src && o.group == src.group && o.group >= 0) {
                        o.phase = ActionPhase::Waiting;
                        o.timer = false;
                    }
                takeOver(now);
            } else if (after == ActionPhase::Started) {
                phase_ = ActionPhase::Started;
            }
            return enabled_;
        case ActionPhase::Canceled: {
            // Another interaction still in progress carries the action on without a break.
            driver_ = -1;
            if (const int next = nextInProgress(); next >= 0) {
                driver_ = next;
                phase_ = sources_[static_cast<std::size_t>(next)].phase;
                startTime_ = sources_[static_cast<std::size_t>(next)].start;
                return true;
            }
            phase_ = ActionPhase::Canceled;
            if (!fire(canceled_, ActionPhase::Canceled, s, now)) return false;
            if (phase_ == ActionPhase::Canceled) phase_ = ActionPhase::Waiting;
            return enabled_;
        }
        default:
            return true;
    }
}

void Action::processDefault(Source& src, int s, float act, Vec2 value, double now) {
    const Vec2 last = src.lastValue;
    src.lastValue = value;
    switch (def_.type) {
        case ActionType::Button: {
            const float pp = kDefaultPressPoint;
            if (!src.down && act >= pp) {
                src.down = true;
                src.start = now;
                if (emit(s, ActionPhase::Started, ActionPhase::Started, now))
                    emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
            } else if (src.down && act < pp * kReleaseRatio) {
                src.down = false;
                if (running(src.phase)) emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            }
            return;
        }
        case ActionType::Value:
            if (act > 0) {
                if (src.phase == ActionPhase::Waiting) {
                    src.start = now;
                    if (emit(s, ActionPhase::Started, ActionPhase::Started, now))
                        emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
                } else if (!sameValue(last, value)) {
                    emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
                }
            } else if (running(src.phase)) {
                emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            }
            return;
        case ActionType::PassThrough:
            if (!sameValue(last, value)) {
                src.start = now;
                emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
            }
            return;
    }
}

void Action::processSource(int s, double now) {
    Source& src = sources_[static_cast<std::size_t>(s)];
    Vec2 value;
    const float act = sourceActuation(src, &value);
    if (!src.def) return processDefault(src, s, act, value, now);
    src.lastValue = value;
    const InteractionDef& d = *src.def;
    const float pp = d.pressPointOrDefault();
    const bool pressed = !src.down && act >= pp;
    const bool released = src.down && act < pp * kReleaseRatio;
    if (pressed) src.down = true;
    if (released) src.down = false;
    if (!pressed && !released) return;

    using K = InteractionDef::Kind;
    if (pressed) {
        src.start = now;
        switch (d.kind) {
            case K::Press:
                if (!emit(s, ActionPhase::Started, ActionPhase::Started, now)) return;
                if (d.behavior == 0) emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
                else if (d.behavior == 2) emit(s, ActionPhase::Performed, ActionPhase::Started, now);
                return;
            case K::Tap:
                src.timer = true;
                emit(s, ActionPhase::Started, ActionPhase::Started, now);
                return;
            case K::Hold:
                src.timer = true;
                if (!emit(s, ActionPhase::Started, ActionPhase::Started, now)) return;
                if (d.durationOrDefault() <= kTimeSlack) {
                    src.timer = false;
                    emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
                }
                return;
        }
        return;
    }
    // Released.
    const bool wasTimed = src.timer;
    src.timer = false;
    if (!running(src.phase)) return;  // a tap that already timed out, or never started
    switch (d.kind) {
        case K::Press:
            if (d.behavior == 0) emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            else emit(s, ActionPhase::Performed, ActionPhase::Waiting, now);
            return;
        case K::Tap:
            if (wasTimed && now - src.start <= d.durationOrDefault() + kTimeSlack)
                emit(s, ActionPhase::Performed, ActionPhase::Waiting, now);
            else
                emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            return;
        case K::Hold:
            emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            return;
    }
}

void Action::onTimers(double now) {
    for (std::size_t i = 0; i < sources_.size() && enabled_; ++i) {
        Source& src = sources_[i];
        if (!src.timer || !src.def) continue;
        const double held = now - src.start;
        const double dur = src.def->durationOrDefault();
        if (src.def->kind == InteractionDef::Kind::Tap && held > dur + kTimeSlack) {
            src.timer = false;  // held too long for a tap: wait for the release
            emit(static_cast<int>(i), ActionPhase::Canceled, ActionPhase::Waiting, now);
        } else if (src.def->kind == InteractionDef::Kind::Hold && held >= dur - kTimeSlack) {
            src.timer = false;
            emit(static_cast<int>(i), ActionPhase::Performed, ActionPhase::Performed, now);
        }
    }
}

void Action::updatePress() {
    float act = 0;
    for (const Group& g : groups_) act = std::max(act, g.actuation);
    const std::uint64_t frame = ActionSystem::get().frame();
    if (!down_ && act >= kDefaultPressPoint) {
        down_ = true;
        pressedFrame_ = frame;
    } else if (down_ && act < kDefaultPressPoint * kReleaseRatio) {
        down_ = false;
        releasedFrame_ = frame;
    }
}

void Action::onControl(ControlId c, double now, const InputDevices& devices) {
    if (!enabled_) return;
    bool plainChanged = false;
    for (Group& g : groups_) {
        if (!g.uses(c)) continue;
        g.refresh(devices);
        if (g.plain) {
            plainChanged = true;
            continue;
        }
        for (int i = 0; i < g.sourceCount; ++i) {
            processSource(g.firstSource + i, now);
            if (!enabled_) return;
        }
    }
    if (plainChanged && defaultSource_ >= 0) processSource(defaultSource_, now);
    if (enabled_) updatePress();
}

void Action::onInitialCheck(double now, const InputDevices& devices) {
    pendingCheck_ = false;
    if (!enabled_) return;
    for (Group& g : groups_) g.refresh(devices);
    for (std::size_t i = 0; i < sources_.size() && enabled_; ++i)
        processSource(static_cast<int>(i), now);
    if (enabled_) updatePress();
}

// ---------------------------------------------------------------------------------------
ActionMap::ActionMap(const MapDef& def, ActionAsset& asset) : def_(def), asset_(asset) {
    actions_.reserve(def.actions.size());
    for (std::size_t i = 0; i < def.actions.size(); ++i)
        actions_.push_back(std::make_unique<Action>(def.actions[i], def, static_cast<int>(i), *this));
}

platform::InputActionAsset& ActionMap::asset() const { return asset_; }

platform::InputAction* ActionMap::findAction(std::string_view nameOrId) const {
    for (const auto& a : actions_)
        if (iequal(a->name(), nameOrId) || (!a->id().empty() && a->id() == nameOrId)) return a.get();
    return nullptr;
}

bool ActionMap::enabled() const {
    if (actions_.empty()) return false;
    for (const auto& a : actions_)
        if (!a->enabled()) return false;
    return true;
}

void ActionMap::enable() {
    for (const auto& a : actions_) a->enable();
}

void ActionMap::disable() {
    for (const auto& a : actions_) a->disable();
}

ActionAsset::ActionAsset(std::shared_ptr<const ActionsDef> def) : def_(std::move(def)) {
    maps_.reserve(def_->maps.size());
    for (const MapDef& m : def_->maps) maps_.push_back(std::make_unique<ActionMap>(m, *this));
}

platform::InputActionMap* ActionAsset::findActionMap(std::string_view nameOrId) const {
    for (const auto& m : maps_)
        if (iequal(m->name(), nameOrId) || (!m->id().empty() && m->id() == nameOrId)) return m.get();
    return nullptr;
}

platform::InputAction* ActionAsset::findAction(std::string_view nameOrId) const {
    if (auto slash = nameOrId.find('/'); slash != std::string_view::npos) {
        platform::InputActionMap* m = findActionMap(nameOrId.substr(0, slash));
        return m ? m->findAction(nameOrId.substr(slash + 1)) : nullptr;
    }
    for (const auto& m : maps_)
        if (platform::InputAction* a = m->findAction(nameOrId)) return a;
    return nullptr;
}

bool ActionAsset::contains(const platform::InputAction* action) const {
    if (!action) return false;
    for (const auto& m : maps_)
        for (int i = 0; i < m->actionCount(); ++i)
            if (&m->action(i) == action) return true;
    return false;
}

bool ActionAsset::enabled() const {
    for (const auto& m : maps_)
        for (int i = 0; i < m->actionCount(); ++i)
            if (m->action(i).enabled()) return true;
    return false;
}

void ActionAsset::enable() {
    for (const auto& m : maps_) m->enable();
}

void ActionAsset::disable() {
    for (const auto& m : maps_) m->disable();
}

std::unique_ptr<ActionAsset> ActionAsset::instantiate() const {
    return std::make_unique<ActionAsset>(def_);
}

std::unique_ptr<platform::InputActionAsset> ActionAsset::clone() const { return instantiate(); }

// ---------------------------------------------------------------------------------------
ActionSystem& ActionSystem::get() {
    static ActionSystem s;
    return s;
}

void ActionSystem::add(Action* a) {
    if (std::find(actions_.begin(), actions_.end(), a) != actions_.end()) return;
    actions_.push_back(a);
}

void ActionSystem::remove(Action* a) {
    auto it = std::find(actions_.begin(), actions_.end(), a);
    if (it == actions_.end()) return;
    if (iterating_ > 0) {
        *it = nullptr;  // compacted once the frame's processing is done
        holes_ = true;
    } else {
        actions_.erase(it);
    }
}

std::size_t ActionSystem::enabledCount() const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](Action* a) { return a != nullptr; }));
}

void ActionSystem::onChange(void* self, ControlId c) {
    auto* sys = static_cast<ActionSystem*>(self);
    for (std::size_t i = 0; i < sys->actions_.size(); ++i)
        if (Action* a = sys->actions_[i]) a->onControl(c, sys->now_, *sys->devices_);
}

void ActionSystem::beginFrame(double now, InputDevices& devices) {
    ++frame_;
    now_ = now;
    devices_ = &devices;
    ++iterating_;
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (Action* a = actions_[i]) a->onTimers(now);
    devices.applyQueued(&ActionSystem::onChange, this);
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (Action* a = actions_[i]; a && a->wantsInitialCheck()) a->onInitialCheck(now, devices);
    if (--iterating_ == 0 && holes_) {
        std::erase(actions_, nullptr);
        holes_ = false;
    }
}

}  // namespace runtime
