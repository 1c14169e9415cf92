// Live input actions: each action turns the changes of its bound controls into phases
// through its interactions, one source per interaction and binding.
#include "runtime/input/Actions.h"

#include <algorithm>
#include <cctype>

#include "runtime/input/LoadText.h"

namespace runtime {

using inputload::equalsIgnoringCase;
using platform::ActionPhase;
using platform::ActionType;
using platform::Vec2;

namespace {

// Performed still counts as in progress: a hold that has completed stays there until its control
// is released.
bool running(ActionPhase p) {
    return p == ActionPhase::Started || p == ActionPhase::Performed;
}
// An exact comparison, so the smallest movement of a stick counts as a new value.
bool sameValue(Vec2 a, Vec2 b) {
    return a.x == b.x && a.y == b.y;
}

}  // namespace

// ---------------------------------------------------------------------------------------
bool Action::Group::uses(ControlId c, const ActionMap& map) const {
    // A control whose bindings are all masked out does not count, so onControl() passes the group
    // by without refreshing it.
    for (const Member& m : members)
        if (m.control == c && map.bindingActive(m.binding)) return true;
    return false;
}

// Controls of bindings the masks exclude read zero.
void Action::Group::refresh(const InputDevices& d, const ActionMap& map) {
    // A single binding takes the value of its strongest control. The comparison is strict, so of
    // two equal ones the earlier is kept, and with nothing actuated the value stays zero.
    if (!composite) {
        value = Vec2();
        actuation = 0;
        // Either of several controls (both control keys): the larger one counts.
        for (const Member& m : members) {
            if (!map.bindingActive(m.binding)) continue;
            Vec2 v = d.value(m.control);
            float mag = v.magnitude();
            if (mag > actuation) actuation = mag, value = v;
        }
        return;
    }
    // Indexed by CompositePart: Up 0, Down 1, Left 2, Right 3. None is -1 and has to be skipped
    // below, as it would index before the array.
    float part[4] = {0, 0, 0, 0};
    for (const Member& m : members) {
        if (m.part == CompositePart::None || !map.bindingActive(m.binding)) continue;
        float& p = part[static_cast<int>(m.part)];
        // Controls sharing a part do not add up: the larger counts, capped at 1.
        p = std::max(p, std::min(1.0f, d.value(m.control).magnitude()));
    }
    // Opposite parts cancel; a diagonal is kept at length 1 so it is no faster.
    value = Vec2(
        part[static_cast<int>(CompositePart::Right)] - part[static_cast<int>(CompositePart::Left)],
        part[static_cast<int>(CompositePart::Up)] - part[static_cast<int>(CompositePart::Down)]);
    actuation = value.magnitude();
    // Up and Right fully held give (1, 1) with length 1.414, which becomes about (0.707, 0.707)
    // with actuation 1. Input along one axis keeps its own length.
    if (value.x != 0 && value.y != 0 && actuation > 1e-6f) {
        value = value / actuation;
        actuation = 1;
    }
}

// Works in two passes: the first makes one group per binding or whole composite, the second lays
// out the sources over the finished groups. The action keeps references and pointers into both
// definitions, so they must outlive it and stay in place.
Action::Action(const ActionDef& def, const MapDef& mapDef, int index, ActionMap& map)
    : def_(def), map_(map) {
    for (std::size_t bi = 0; bi < mapDef.bindings.size(); ++bi) {
        const BindingDef& b = mapDef.bindings[bi];
        if (b.actionIndex != index) continue;
        const int binding = static_cast<int>(bi);
        if (b.isCompositePart) {
            // A part joins the group made last for this action, which is why the loader must put
            // parts directly behind their composite. Interactions listed on a part are not used.
            if (!groups_.empty() && groups_.back().composite && b.part != CompositePart::None)
                for (ControlId c : b.controls)
                    groups_.back().members.push_back({c, binding, b.part});
            continue;
        }
        Group g;
        g.composite = b.isComposite;
        for (ControlId c : b.controls) g.members.push_back({c, binding, CompositePart::None});
        // The binding's own interactions replace those of the action; the two lists are not
        // combined.
        g.interactions = !b.interactionList.empty() ? &b.interactionList : &def.interactionList;
        g.plain = g.interactions->empty();
        groups_.push_back(std::move(g));
    }
    for (std::size_t gi = 0; gi < groups_.size(); ++gi) {
        Group& g = groups_[gi];
        // The sources of a group lie side by side. Groups with two and one interactions get
        // sources 0 to 1 and source 2, which lets onControl() walk them by first index and count.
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
    // All plain groups share one default source, placed last. With a button bound to two keys,
    // pressing the second while the first is held is therefore no second press.
    if (std::any_of(groups_.begin(), groups_.end(), [](const Group& g) { return g.plain; })) {
        defaultSource_ = static_cast<int>(sources_.size());
        sources_.push_back(Source{});
    }
}

Action::~Action() {
    // The action system holds raw pointers, so the action has to leave its list before it goes. No
    // canceled event is sent here.
    if (enabled_) ActionSystem::get().remove(this);
}

platform::InputActionMap& Action::actionMap() const {
    return map_;
}

// Reads what Group::refresh() stored, so the groups must be refreshed first. A source with a group
// reads that group; the default source takes the strongest plain one. The value pointer may be
// null.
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

// With fromCurrent the sources take the controls as they are now for their starting point; without
// it they start as if everything were at rest.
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
        // Starting from the current value, a pass-through action reports nothing until the value
        // moves away from it.
        s.lastValue = fromCurrent ? v : Vec2();
    }
}

// Enabling twice does nothing the second time, so an action in progress is not disturbed.
void Action::enable() {
    if (enabled_) return;
    enabled_ = true;
    phase_ = ActionPhase::Waiting;
    driver_ = -1;
    const InputDevices& d = inputDevices();
    // Must come before resetSources(), which reads the refreshed groups.
    for (Group& g : groups_) g.refresh(d, map_);
    resetSources(!def_.startIfHeld);
    float act = 0;
    for (const Group& g : groups_) act = std::max(act, g.actuation);
    // Keeps isPressed() in step with the sources: a control already held shows as pressed at once,
    // but pressedFrame_ is not set.
    down_ = !def_.startIfHeld && act >= kDefaultPressPoint;
    // Held controls are left to onInitialCheck() during beginFrame(), so enable() itself sends no
    // events.
    pendingCheck_ = def_.startIfHeld;
    ActionSystem::get().add(this);
}

void Action::disable() {
    if (!enabled_) return;
    // Cleared before the canceled event goes out, so subscribers find the action disabled and
    // fire() reports a zero value.
    enabled_ = false;
    ActionSystem::get().remove(this);
    if (running(phase_)) {
        phase_ = ActionPhase::Canceled;
        fire(canceled_, ActionPhase::Canceled, driver_, ActionSystem::get().now());
        // Going on would wipe the state that enable() has just built.
        if (enabled_) return;  // a subscriber enabled it again
    }
    phase_ = ActionPhase::Disabled;
    driver_ = -1;
    down_ = false;
    pendingCheck_ = false;
    // Zeroed after the event, so that a disabled action keeps no old readings.
    for (Group& g : groups_) g.actuation = 0, g.value = Vec2();
    resetSources(false);
}

// The mark is not cleared but goes stale when the frame counter moves on. Frame 0 can mean "not
// yet" because beginFrame() raises the counter before it processes anything.
bool Action::triggered() const {
    return enabled_ && performedFrame_ != 0 && performedFrame_ == ActionSystem::get().frame();
}
bool Action::wasPressedThisFrame() const {
    return enabled_ && pressedFrame_ != 0 && pressedFrame_ == ActionSystem::get().frame();
}
bool Action::wasReleasedThisFrame() const {
    return enabled_ && releasedFrame_ != 0 && releasedFrame_ == ActionSystem::get().frame();
}

// Takes the strongest group whether or not it drives the action, so the result can differ from the
// value in an event, which comes from the driving source.
Vec2 Action::readVec2() const {
    if (!enabled_) return Vec2();
    float best = 0;
    Vec2 v;
    for (const Group& g : groups_)
        if (g.actuation > best) best = g.actuation, v = g.value;
    return v;
}

// Builds the context from source s and calls the subscribers. They may disable the action, so the
// result says whether it is still enabled, and callers must stop on false. An s outside the list,
// such as -1, leaves value and interaction at their defaults.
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
    // In disable() the groups still hold their last reading at this point, so the zero has to be
    // set here.
    if (p == ActionPhase::Canceled && !enabled_) ctx.value = Vec2();
    ev.invoke(ctx);
    return enabled_;
}

// The lowest index wins, so earlier bindings come before later ones and the default source comes
// last.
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
    // Time counts from the source's own press, not from the moment it takes over.
    startTime_ = src.start;
    if (!fire(started_, ActionPhase::Started, driver_, now)) return;
    // A source that had already performed, such as a completed hold, brings its phase along
    // without a second performed event. The check on phase_ leaves alone what a subscriber may
    // have changed.
    if (src.phase == ActionPhase::Performed && phase_ == ActionPhase::Started)
        phase_ = ActionPhase::Performed;
}

// Reports phase p for source s, which then rests in phase after. One source at a time, the driver,
// sets the phase of the action and sends events; the first to start or perform while there is none
// takes that place.
bool Action::emit(int s, ActionPhase p, ActionPhase after, double now) {
    Source& src = sources_[static_cast<std::size_t>(s)];
    // Recorded even for a source that is not driving, since nextInProgress() looks here for a
    // successor. On a cancel it must be set before that search, or the source would find itself.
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
            // Keeps started ahead of performed when a source performs while the action is waiting.
            // Pass-through actions send performed alone.
            if (phase_ == ActionPhase::Waiting && def_.type != ActionType::PassThrough) {
                phase_ = ActionPhase::Started;
                startTime_ = src.start;
                if (!fire(started_, ActionPhase::Started, s, now)) return false;
            }
            phase_ = ActionPhase::Performed;
            // Stamped before the event, so triggered() is already true inside the callback.
            performedFrame_ = ActionSystem::get().frame();
            if (!fire(performed_, ActionPhase::Performed, s, now)) return false;
            // The interaction is complete, as with a tap or a press that performs on release, so
            // the action is free for another driver.
            if (after == ActionPhase::Waiting) {
                phase_ = ActionPhase::Waiting;
                driver_ = -1;
                // The other interactions of the same binding are used up by this one.
                for (Source& o : sources_)
                    if (&o != &src && o.group == src.group && o.group >= 0) {
                        // Take a binding with Tap and Hold released after 0.1 s: the tap performs,
                        // and the hold goes back to waiting with its timer off. Otherwise
                        // takeOver() would start the action again for a control that has been let
                        // go.
                        o.phase = ActionPhase::Waiting;
                        o.timer = false;
                    }
                takeOver(now);
            } else if (after == ActionPhase::Started) {
                // A press that performs both ways stays started, so that its release can perform
                // once more.
                phase_ = ActionPhase::Started;
            }
            return enabled_;
        case ActionPhase::Canceled: {
            // Another interaction still in progress carries the action on without a break.
            driver_ = -1;
            // With Tap and Hold at their defaults, 0.2 s and 0.4 s, a key held for 0.3 s makes the
            // tap give up. The hold becomes the driver without a canceled event and performs at
            // 0.4 s.
            if (const int next = nextInProgress(); next >= 0) {
                driver_ = next;
                phase_ = sources_[static_cast<std::size_t>(next)].phase;
                startTime_ = sources_[static_cast<std::size_t>(next)].start;
                return true;
            }
            phase_ = ActionPhase::Canceled;
            if (!fire(canceled_, ActionPhase::Canceled, s, now)) return false;
            // Any other phase here means a subscriber disabled and enabled the action during the
            // event, and that newer state must stand.
            if (phase_ == ActionPhase::Canceled) phase_ = ActionPhase::Waiting;
            return enabled_;
        }
        default:
            return true;
    }
}

void Action::processDefault(Source& src, int s, float act, Vec2 value, double now) {
    // The previous value is kept aside before it is overwritten, as the cases below compare
    // against it.
    const Vec2 last = src.lastValue;
    src.lastValue = value;
    switch (def_.type) {
        case ActionType::Button: {
            const float pp = kDefaultPressPoint;
            // Press and release use different limits so that a trembling trigger does not repeat:
            // down at 0.5, up below 0.375. A reading of 0.4 changes nothing either way.
            if (!src.down && act >= pp) {
                src.down = true;
                src.start = now;
                if (emit(s, ActionPhase::Started, ActionPhase::Started, now))
                    emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
            } else if (src.down && act < pp * kReleaseRatio) {
                src.down = false;
                // A button held since before it was enabled is down but was never started, so its
                // release sends nothing.
                if (running(src.phase)) emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            }
            return;
        }
        case ActionType::Value:
            // Any actuation above zero starts it, without a press point. A stick going 0.1, 0.2, 0
            // gives started and performed, then performed, then canceled.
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
            // A return to zero is a change like any other and is sent as performed, not canceled.
            if (!sameValue(last, value)) {
                src.start = now;
                emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
            }
            return;
    }
}

// Turns the stored actuation of one source into press and release edges and moves its interaction
// on at those edges. The passing of time between them is handled by onTimers(). The source's group
// must be refreshed beforehand.
void Action::processSource(int s, double now) {
    Source& src = sources_[static_cast<std::size_t>(s)];
    Vec2 value;
    const float act = sourceActuation(src, &value);
    if (!src.def) return processDefault(src, s, act, value, now);
    src.lastValue = value;
    const InteractionDef& d = *src.def;
    const float pp = d.pressPointOrDefault();
    const bool pressed = !src.down && act >= pp;
    // The release limit follows the interaction's own press point: with 0.6 the control is let go
    // below 0.45.
    const bool released = src.down && act < pp * kReleaseRatio;
    if (pressed) src.down = true;
    if (released) src.down = false;
    if (!pressed && !released) return;

    using K = InteractionDef::Kind;
    if (pressed) {
        // The time of the press, from which tap and hold durations are measured and which events
        // carry as their start time.
        src.start = now;
        switch (d.kind) {
            case K::Press:
                if (!emit(s, ActionPhase::Started, ActionPhase::Started, now)) return;
                // Behaviour 1 does nothing more here: it stays started and performs in the release
                // part below.
                if (d.behavior == 0)
                    emit(s, ActionPhase::Performed, ActionPhase::Performed, now);
                else if (d.behavior == 2)
                    emit(s, ActionPhase::Performed, ActionPhase::Started, now);
                return;
            case K::Tap:
                // Set before the event: a subscriber may disable the action, which clears the
                // timer, and setting it afterwards would turn it on again.
                src.timer = true;
                emit(s, ActionPhase::Started, ActionPhase::Started, now);
                return;
            case K::Hold:
                src.timer = true;
                if (!emit(s, ActionPhase::Started, ActionPhase::Started, now)) return;
                // A hold without a duration performs with the press itself instead of waiting for
                // the timers of the next frame.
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
    // Cleared before any event, so the source is no longer waiting for its duration when
    // subscribers run.
    src.timer = false;
    if (!running(src.phase)) return;  // a tap that already timed out, or never started
    switch (d.kind) {
        case K::Press:
            // Behaviour 0 has performed at the press, so its release ends it with canceled; 1 and
            // 2 perform now and are done.
            if (d.behavior == 0)
                emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            else
                emit(s, ActionPhase::Performed, ActionPhase::Waiting, now);
            return;
        case K::Tap:
            // With the default of 0.2 s a release after 0.15 s performs. Times are those of the
            // frame, not of the single device event.
            if (wasTimed && now - src.start <= d.durationOrDefault() + kTimeSlack)
                emit(s, ActionPhase::Performed, ActionPhase::Waiting, now);
            else
                emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            return;
        case K::Hold:
            // Sent for a hold let go too early and for a completed one alike; what tells them
            // apart is the performed event in between.
            emit(s, ActionPhase::Canceled, ActionPhase::Waiting, now);
            return;
    }
}

// Runs ahead of the device events of the frame, so a hold that reaches its duration in the very
// frame of its release still performs. The loop ends if a subscriber disables the action.
void Action::onTimers(double now) {
    for (std::size_t i = 0; i < sources_.size() && enabled_; ++i) {
        Source& src = sources_[i];
        if (!src.timer || !src.def) continue;
        const double held = now - src.start;
        const double dur = src.def->durationOrDefault();
        // The limit matches the one at release: a tap held for exactly its duration may still
        // perform.
        if (src.def->kind == InteractionDef::Kind::Tap && held > dur + kTimeSlack) {
            src.timer = false;  // held too long for a tap: wait for the release
            emit(static_cast<int>(i), ActionPhase::Canceled, ActionPhase::Waiting, now);
        } else if (src.def->kind == InteractionDef::Kind::Hold && held >= dur - kTimeSlack) {
            // Cleared first so that the hold performs once; it then stays performed until the
            // release.
            src.timer = false;
            emit(static_cast<int>(i), ActionPhase::Performed, ActionPhase::Performed, now);
        }
    }
}

// Follows the strongest group against the default press point, apart from phases and interactions:
// an action with a hold counts as pressed at once. A press and release queued in one frame set
// both marks, so both queries are true in that frame.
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
        if (!g.uses(c, map_)) continue;
        g.refresh(devices, map_);
        if (g.plain) {
            // The default source looks at all plain groups, so it waits until those affected are
            // refreshed. A key in two plain bindings is then handled once.
            plainChanged = true;
            continue;
        }
        for (int i = 0; i < g.sourceCount; ++i) {
            processSource(g.firstSource + i, now);
            // A subscriber disabled the action, and its sources have been reset; going on would
            // process them as if it were live.
            if (!enabled_) return;
        }
    }
    if (plainChanged && defaultSource_ >= 0) processSource(defaultSource_, now);
    if (enabled_) updatePress();
}

void Action::onInitialCheck(double now, const InputDevices& devices) {
    // Cleared before any event, so that a subscriber who disables and enables the action can ask
    // for a new check.
    pendingCheck_ = false;
    if (!enabled_) return;
    // The sources were reset as if at rest, so a control held now shows up in processSource() as a
    // fresh press.
    for (Group& g : groups_) g.refresh(devices, map_);
    for (std::size_t i = 0; i < sources_.size() && enabled_; ++i)
        processSource(static_cast<int>(i), now);
    if (enabled_) updatePress();
}

void Action::onBindingsChanged(double now, const InputDevices& devices) {
    if (!enabled_) return;  // enabling reads the controls afresh
    for (Group& g : groups_) g.refresh(devices, map_);
    for (std::size_t i = 0; i < sources_.size() && enabled_; ++i) {
        Source& src = sources_[i];
        Vec2 v;
        const float act = sourceActuation(src, &v);
        const float pp = src.def ? src.def->pressPointOrDefault() : kDefaultPressPoint;
        // What drove the source is gone: values fall to zero, buttons below their release.
        const bool valued = !src.def && def_.type != ActionType::Button;
        // A value of 0.2 keeps a value action going, while a button at 0.2 is below its release
        // limit of 0.375 and counts as lost.
        const bool lost = valued ? act <= 0 : act < pp * kReleaseRatio;
        if (lost) {
            // Read before the source is changed; the cancel comes last, as its subscribers may
            // disable or enable the action.
            const bool wasRunning = running(src.phase);
            src.down = false;
            src.timer = false;
            src.lastValue = v;
            // Cancelled, never performed: a masked tap or release press does not fire.
            if (wasRunning)
                emit(static_cast<int>(i), ActionPhase::Canceled, ActionPhase::Waiting, now);
        } else if (!src.down && act >= pp) {
            src.down = true;  // held on a binding let in: no press, as when enabling
            // Later changes are then compared with the value found here.
            if (valued) src.lastValue = v;
        }
    }
    if (!enabled_) return;
    float act = 0;
    for (const Group& g : groups_) act = std::max(act, g.actuation);
    // Corrected without marking a frame: isPressed() follows the new masks, but the change is not
    // reported as a press or release.
    if (down_ && act < kDefaultPressPoint * kReleaseRatio)
        down_ = false;
    else if (!down_ && act >= kDefaultPressPoint)
        down_ = true;
}

// ---------------------------------------------------------------------------------------
ActionMap::ActionMap(const MapDef& def, ActionAsset& asset)
    : def_(def), asset_(asset), active_(def.bindings.size(), 1), touched_(def.actions.size(), 0) {
    // All bindings start out active, so a map works before any mask is set. An action's index here
    // is the one its bindings carry as actionIndex.
    actions_.reserve(def.actions.size());
    for (std::size_t i = 0; i < def.actions.size(); ++i)
        actions_.push_back(
            std::make_unique<Action>(def.actions[i], def, static_cast<int>(i), *this));
}

// A slice of the asset's full list: with firstBinding 5 and three bindings it covers 5 to 7. Index
// i here and in def_.bindings must mean the same binding.
std::span<const platform::InputBinding> ActionMap::bindings() const {
    return std::span<const platform::InputBinding>(asset_.definition().bindings)
        .subspan(static_cast<std::size_t>(def_.firstBinding), def_.bindings.size());
}

void ActionMap::setBindingMask(std::optional<platform::InputBinding> mask) {
    mask_ = std::move(mask);
    applyMasks();
}

void ActionMap::setDevices(std::optional<platform::InputDeviceList> devices) {
    devices_ = std::move(devices);
    applyMasks();
}

// Decides per binding whether it may drive its action, then tells the actions for which something
// changed. An empty optional means no restriction.
void ActionMap::applyMasks() {
    const std::span<const platform::InputBinding> list = bindings();
    const std::optional<platform::InputBinding>& assetMask = asset_.bindingMask();
    // A device list set on the map replaces that of the asset, whereas the binding masks of both
    // must match.
    const std::optional<platform::InputDeviceList>& allowed =
        devices_ ? devices_ : asset_.devices();
    bool changed = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const BindingDef& d = def_.bindings[i];
        const Action* a = actions_[static_cast<std::size_t>(d.actionIndex)].get();
        bool on = true;
        // A composite is let through as a whole; its parts are masked one by one.
        if (!d.isComposite) {
            if (assetMask && !assetMask->matches(list[i], a)) on = false;
            if (mask_ && !mask_->matches(list[i], a)) on = false;
            // The first control stands for the whole binding. A binding without controls is not
            // filtered by device, and an empty list shuts out every binding that has some.
            if (on && allowed && !d.controls.empty()) {
                const auto kind = static_cast<platform::InputDeviceKind>(d.controls.front().device);
                on = std::find(allowed->begin(), allowed->end(), kind) != allowed->end();
            }
        }
        if ((active_[i] != 0) != on) {
            active_[i] = on ? 1 : 0;
            touched_[static_cast<std::size_t>(d.actionIndex)] = 1;
            changed = true;
        }
    }
    if (!changed) return;
    // The actions are told after all flags are set, because refreshing one action reads the flags
    // of all its bindings.
    const double now = ActionSystem::get().now();
    const InputDevices& devices = inputDevices();
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!touched_[i]) continue;
        // Cleared before the call, since a subscriber may change the masks again from inside it.
        touched_[i] = 0;
        actions_[i]->onBindingsChanged(now, devices);
    }
}

// Finds the first binding that the given mask matches, whether or not it is active at present. The
// index counts within this map; without a match it is -1 and action is null.
int ActionMap::findBinding(const platform::InputBinding& mask,
                           platform::InputAction*& action) const {
    const std::span<const platform::InputBinding> list = bindings();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Action* a = actions_[static_cast<std::size_t>(def_.bindings[i].actionIndex)].get();
        if (mask.matches(list[i], a)) {
            action = a;
            return static_cast<int>(i);
        }
    }
    action = nullptr;
    return -1;
}

platform::InputActionAsset& ActionMap::asset() const {
    return asset_;
}

platform::InputAction* ActionMap::findAction(std::string_view nameOrId) const {
    for (const auto& a : actions_)
        if (equalsIgnoringCase(a->name(), nameOrId)) return a.get();
    return nullptr;
}

// A map is enabled when all its actions are, and an empty one is not. ActionAsset::enabled() is
// content with a single enabled action.
bool ActionMap::enabled() const {
    if (actions_.empty()) return false;
    for (const auto& a : actions_)
        if (!a->enabled()) return false;
    return true;
}

void ActionMap::enable() {
    // Actions already enabled keep their state, as Action::enable() returns early for them.
    for (const auto& a : actions_) a->enable();
}

void ActionMap::disable() {
    for (const auto& a : actions_) a->disable();
}

// Maps and actions refer into the definition, which this shared pointer keeps alive. It is
// declared before maps_ and so is released after them.
ActionAsset::ActionAsset(std::shared_ptr<const ActionsDef> def) : def_(std::move(def)) {
    maps_.reserve(def_->maps.size());
    for (const MapDef& m : def_->maps) maps_.push_back(std::make_unique<ActionMap>(m, *this));
}

platform::InputActionMap* ActionAsset::findActionMap(std::string_view nameOrId) const {
    for (const auto& m : maps_)
        if (equalsIgnoringCase(m->name(), nameOrId)) return m.get();
    return nullptr;
}

platform::InputAction* ActionAsset::findAction(std::string_view nameOrId) const {
    // "Player/Jump" is split at the first slash and looked up in that map alone, with no search
    // elsewhere if the map is missing. A bare name goes through the maps in order and takes the
    // first match.
    if (auto slash = nameOrId.find('/'); slash != std::string_view::npos) {
        platform::InputActionMap* m = findActionMap(nameOrId.substr(0, slash));
        return m ? m->findAction(nameOrId.substr(slash + 1)) : nullptr;
    }
    for (const auto& m : maps_)
        if (platform::InputAction* a = m->findAction(nameOrId)) return a;
    return nullptr;
}

// Compares addresses, so an action of the same name in a clone does not belong to this asset.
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

void ActionAsset::setBindingMask(std::optional<platform::InputBinding> mask) {
    // Stored before the maps are told, because applyMasks() reads it back from the asset.
    mask_ = std::move(mask);
    for (const auto& m : maps_) m->applyMasks();
}

void ActionAsset::setDevices(std::optional<platform::InputDeviceList> devices) {
    // Maps with a device list of their own are not affected, as theirs takes precedence.
    devices_ = std::move(devices);
    for (const auto& m : maps_) m->applyMasks();
}

int ActionAsset::findBinding(const platform::InputBinding& mask,
                             platform::InputAction*& action) const {
    for (std::size_t m = 0; m < maps_.size(); ++m) {
        const int i = maps_[m]->findBinding(mask, action);
        // Turns the index within the map into one for the asset's bindings(): with firstBinding 5,
        // the map's binding 2 becomes 7.
        if (i >= 0) return def_->maps[m].firstBinding + i;
    }
    action = nullptr;
    return -1;
}

// The copy shares the definition but has its own actions, phases and subscribers. It starts
// disabled and without masks, whatever is set on this one.
std::unique_ptr<ActionAsset> ActionAsset::instantiate() const {
    return std::make_unique<ActionAsset>(def_);
}

std::unique_ptr<platform::InputActionAsset> ActionAsset::clone() const {
    return instantiate();
}

// ---------------------------------------------------------------------------------------
ActionSystem& ActionSystem::get() {
    static ActionSystem s;
    return s;
}

void ActionSystem::add(Action* a) {
    // Guards against listing an action twice, which would process it twice for one change.
    if (std::find(actions_.begin(), actions_.end(), a) != actions_.end()) return;
    actions_.push_back(a);
}

void ActionSystem::remove(Action* a) {
    auto it = std::find(actions_.begin(), actions_.end(), a);
    if (it == actions_.end()) return;
    // Erasing in the middle of a pass would shift the later actions down and make the loops skip
    // one.
    if (iterating_ > 0) {
        *it = nullptr;  // compacted once the frame's processing is done
        holes_ = true;
    } else {
        actions_.erase(it);
    }
}

// Leaves out the empty places that remove() leaves during a frame.
std::size_t ActionSystem::enabledCount() const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](Action* a) { return a != nullptr; }));
}

// Called for a control change while beginFrame() runs, which has set the time and devices used
// here. An action enabled by a subscriber is appended and still sees this change.
void ActionSystem::onChange(void* self, ControlId c) {
    auto* sys = static_cast<ActionSystem*>(self);
    for (std::size_t i = 0; i < sys->actions_.size(); ++i)
        if (Action* a = sys->actions_[i]) a->onControl(c, sys->now_, *sys->devices_);
}

void ActionSystem::beginFrame(double now, InputDevices& devices) {
    ++frame_;
    now_ = now;
    devices_ = &devices;
    // While this is above zero, remove() leaves empty places instead of erasing.
    ++iterating_;
    // Goes by index and reads the size afresh, because subscribers may enable actions during the
    // loop and so make the vector grow.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (Action* a = actions_[i]) a->onTimers(now);
    devices.applyQueued(&ActionSystem::onChange, this);
    // An action enabled by a subscriber earlier in this frame is checked here too. If it has
    // already seen the press as an event, its source is down and the press is not reported again.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (Action* a = actions_[i]; a && a->wantsInitialCheck()) a->onInitialCheck(now, devices);
    // The list is compacted by the outermost pass, when no loop depends on the indices any more.
    if (--iterating_ == 0 && holes_) {
        std::erase(actions_, nullptr);
        holes_ = false;
    }
}

}  // namespace runtime

// ---------------------------------------------------------------------------------------
namespace platform {

using runtime::inputload::equalsIgnoringCase;
using runtime::inputload::trimmed;

namespace {

// Calls fn on each non-empty name of a ';'-separated list until it returns true.
template <class Fn>
bool anyGroup(std::string_view list, Fn fn) {
    // "A; ;B" calls fn with "A" and "B"; the blank piece is dropped after trimming.
    while (!list.empty()) {
        const std::size_t semi = list.find(';');
        const std::string_view g = trimmed(list.substr(0, semi));
        if (!g.empty() && fn(g)) return true;
        if (semi == std::string_view::npos) break;
        list.remove_prefix(semi + 1);
    }
    return false;
}

}  // namespace

// applyMasks() casts a control's device straight to InputDeviceKind, so the numbers of both enums
// must agree.
static_assert(
    static_cast<int>(InputDeviceKind::Keyboard) == static_cast<int>(runtime::Device::Keyboard) &&
    static_cast<int>(InputDeviceKind::Mouse) == static_cast<int>(runtime::Device::Mouse) &&
    static_cast<int>(InputDeviceKind::Touchscreen) ==
        static_cast<int>(runtime::Device::Touchscreen) &&
    static_cast<int>(InputDeviceKind::Gamepad) == static_cast<int>(runtime::Device::Gamepad));

std::string_view inputDeviceName(InputDeviceKind kind) {
    switch (kind) {
        case InputDeviceKind::Keyboard:
            return "Keyboard";
        case InputDeviceKind::Mouse:
            return "Mouse";
        case InputDeviceKind::Touchscreen:
            return "Touchscreen";
        case InputDeviceKind::Gamepad:
            return "Gamepad";
    }
    return "";
}

bool inputDeviceFromName(std::string_view name, InputDeviceKind& out) {
    // Accepts the name with or without angle brackets, as in "<Gamepad>" and "gamepad". When the
    // name is unknown, out is left untouched.
    if (name.size() >= 2 && name.front() == '<' && name.back() == '>')
        name = name.substr(1, name.size() - 2);
    for (InputDeviceKind k : {InputDeviceKind::Keyboard, InputDeviceKind::Mouse,
                              InputDeviceKind::Touchscreen, InputDeviceKind::Gamepad})
        if (equalsIgnoringCase(name, inputDeviceName(k))) {
            out = k;
            return true;
        }
    return false;
}

// This object is the mask and the argument the binding under test. Empty fields restrict nothing,
// and those filled in must all match. The action may match by the binding's own text or by the
// name of the bound action, which may be null.
bool InputBinding::matches(const InputBinding& binding, const InputAction* bound) const {
    if (!path.empty() && !equalsIgnoringCase(path, binding.path)) return false;
    if (!action.empty() && !equalsIgnoringCase(action, binding.action) &&
        !(bound && equalsIgnoringCase(action, bound->name())))
        return false;
    // A group part made of separators alone restricts nothing.
    if (anyGroup(groups, [](std::string_view) { return true; }) &&
        !anyGroup(groups, [&](std::string_view want) {
            // One group in common is enough: a mask for "Gamepad" matches a binding in
            // "Keyboard;Gamepad". A binding without groups fails any mask that names one.
            return anyGroup(binding.groups,
                            [&](std::string_view have) { return equalsIgnoringCase(want, have); });
        }))
        return false;
    return true;
}

// Ignores case and returns a pointer into the asset's own list, not a copy.
const InputControlScheme* InputActionAsset::findControlScheme(std::string_view name) const {
    for (const InputControlScheme& s : controlSchemes())
        if (equalsIgnoringCase(s.name, name)) return &s;
    return nullptr;
}

}  // namespace platform
