#include "runtime/input/PlayerInput.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/Log.h"
#include "runtime/core/Assets.h"
#include "runtime/core/World.h"
#include "runtime/driver/Dump.h"
#include "runtime/driver/Runner.h"
#include "runtime/scene/FieldValue.h"

namespace runtime {

using platform::ActionPhase;

namespace {

// Enabled components; entries are cleared (not erased) while a delivery runs.
struct LiveList {
    std::vector<PlayerInput*> items;
    int iterating = 0;
    bool holes = false;
};
LiveList& live() {
    static LiveList l;
    return l;
}

ScriptPlayer::Handler& uiHandler() {
    static ScriptPlayer::Handler h;
    return h;
}

}  // namespace

SL_DESCRIBE_RECORD(ActionForward, SL_FIELDS(action, phase, op))

SL_DESCRIBE(PlayerInput, .field("actions", &Self::actionsAsset) SL_FIELDS(defaultMap, forwards))

PlayerInput::~PlayerInput() {
    release();
}

platform::InputActionAsset* PlayerInput::actions() const {
    return instance_;
}

void PlayerInput::makeInstance() {
    ActionAsset* shared = sharedInstance(actionsAsset.ptr);
    if (!shared) return;
    // The first component on an asset works on the loaded instance itself, so scene fields
    // holding the same asset (interact polling) see its actions live; any further
    // component gets a copy of its own.
    if (shared->users == 0) {
        claimed_ = shared;
        ++shared->users;
        instance_ = shared;
    } else {
        own_ = shared->instantiate();
        instance_ = own_.get();
    }
    subs_.reserve(forwards.size());
    pending_.reserve(16);
    delivering_.reserve(16);
    for (const ActionForward& f : forwards) {
        platform::InputAction* a = instance_->findAction(f.action);
        platform::ActionEvent* ev = nullptr;
        if (a && f.phase == "started")
            ev = &a->started();
        else if (a && f.phase == "performed")
            ev = &a->performed();
        else if (a && (f.phase == "canceled" || f.phase == "cancelled"))
            ev = &a->canceled();
        if (!a || !ev || f.op.empty()) {
            platform::logWarning(platform::format(
                "PlayerInput on {0}: forward of \"{1}\" {2} to \"{3}\" ignored ({4})",
                gameObject().name(), f.action, f.phase, f.op,
                !a    ? "no such action"
                : !ev ? "phase is not started, performed or canceled"
                      : "no operation"));
            continue;
        }
        const auto index = static_cast<std::uint16_t>(subs_.size());
        Subscription s;
        s.event = ev;
        s.op = platform::Name::intern(f.op);
        s.id = ev->subscribe([this, index](const platform::InputActionContext&) {
            if (live_) pending_.push_back(index);
        });
        subs_.push_back(s);
    }
}

void PlayerInput::release() {
    for (const Subscription& s : subs_) s.event->unsubscribe(s.id);
    subs_.clear();
    if (claimed_) {
        claimed_->disable();
        --claimed_->users;
        claimed_ = nullptr;
    }
    own_.reset();
    instance_ = nullptr;
    LiveList& l = live();
    auto it = std::find(l.items.begin(), l.items.end(), this);
    if (it != l.items.end()) {
        if (l.iterating)
            *it = nullptr, l.holes = true;
        else
            l.items.erase(it);
    }
}

void PlayerInput::onEnable() {
    if (!instance_) makeInstance();
    if (!instance_) return;
    live_ = true;
    LiveList& l = live();
    if (std::find(l.items.begin(), l.items.end(), this) == l.items.end()) l.items.push_back(this);
    platform::InputActionMap* map =
        defaultMap.empty() ? nullptr : instance_->findActionMap(defaultMap);
    if (map)
        map->enable();
    else
        instance_->enable();  // no default map named: every map
}

void PlayerInput::onDisable() {
    live_ = false;
    pending_.clear();
    if (instance_) instance_->disable();
    LiveList& l = live();
    auto it = std::find(l.items.begin(), l.items.end(), this);
    if (it != l.items.end()) {
        if (l.iterating)
            *it = nullptr, l.holes = true;
        else
            l.items.erase(it);
    }
}

// Released at destruction rather than at memory release, so the next scene's component
// gets the shared instance back.
void PlayerInput::onDestroy() {
    release();
}

void PlayerInput::deliver() {
    if (pending_.empty()) return;
    // An operation may disable or destroy this component, or report phases of its own.
    delivering_.swap(pending_);
    for (std::uint16_t i : delivering_) {
        if (!live_ || !alive()) break;
        const platform::Name op = subs_[i].op;
        const auto& comps = gameObject().components();
        for (std::size_t c = 0; c < comps.size(); ++c) {
            platform::Component* comp = comps[c];
            if (!comp->alive() || !dynamic_cast<platform::Behaviour*>(comp)) continue;
            const platform::OpInfo* info = comp->type().findOp(op);
            if (info && info->arg == platform::ArgKind::None)
                info->invoke(*comp, platform::OpArg{});
        }
    }
    delivering_.clear();
}

void PlayerInput::deliverAll() {
    LiveList& l = live();
    ++l.iterating;
    for (std::size_t i = 0; i < l.items.size(); ++i)
        if (PlayerInput* p = l.items[i]) p->deliver();
    if (--l.iterating == 0 && l.holes) {
        std::erase(l.items, nullptr);
        l.holes = false;
    }
}

// ---------------------------------------------------------------------------------------
InputSystem::InputSystem() {
    // A new world starts with nothing pressed.
    inputDevices().reset();
}

void InputSystem::setScript(std::shared_ptr<const InputScript> script,
                            ScriptPlayer::Handler handler) {
    script_ = std::move(script);
    handler_ = std::move(handler);
    player_ = script_ ? std::make_unique<ScriptPlayer>(*script_) : nullptr;
}

void InputSystem::beginFrame(World& w) {
    const Clock& c = w.clock();
    InputDevices& d = inputDevices();
    // A script's times count from the start of the frame: frame 6 and t = 0.1 s meet.
    if (player_) player_->step(c.frameCount, c.unscaledTime - c.unscaledDeltaTime, d, handler_);
    ActionSystem::get().beginFrame(c.unscaledTime, d);
    d.updateAxes(c.unscaledDeltaTime);
    PlayerInput::deliverAll();
}

void InputSystem::shutdown(World&) {
    player_.reset();
    script_.reset();
    handler_ = nullptr;
}

namespace {

// Whole numbers also serve float parameters.
bool fits(platform::ArgKind want, platform::OpArg& a) {
    if (want == platform::ArgKind::Float && a.kind == platform::ArgKind::Int)
        a.kind = platform::ArgKind::Float;
    return want == a.kind;
}

// Calls one operation with the event's arguments if they fit its parameters.
bool callWithEventArgs(platform::Component& comp, const platform::OpInfo& info,
                       const ScriptEvent& e) {
    // A list of one is that one argument; an empty list, none.
    const bool several = e.hasValues && e.values.size() != 1;
    platform::OpArg single = e.hasValues && e.values.size() == 1 ? e.values[0] : e.value;
    if (!info.args.empty()) {
        if (!several || e.values.size() != info.args.size()) return false;
        std::array<platform::OpArg, 8> args;
        if (e.values.size() > args.size()) return false;
        for (std::size_t i = 0; i < e.values.size(); ++i) {
            args[i] = e.values[i];
            if (!fits(info.args[i], args[i])) return false;
        }
        info.invokeArgs(comp, args.data());
        return true;
    }
    if (several && !e.values.empty()) return false;
    if (info.arg != platform::ArgKind::None && !fits(info.arg, single)) return false;
    info.invoke(comp, single);
    return true;
}

platform::GameObject* firstActiveAt(World& w, const std::string& path) {
    for (platform::GameObject* go : w.objects())
        if (go->alive() && !go->isTemplate() && go->activeInHierarchy() && objectPath(*go) == path)
            return go;
    // "Bullet#2": the second object of that path, as the state dump names it.
    platform::GameObject* go = findObjectByDumpPath(w, path);
    return go && go->activeInHierarchy() ? go : nullptr;
}

platform::Component* componentOfType(platform::GameObject& go, const std::string& type) {
    for (platform::Component* c : go.components())
        if (c->alive() && c->type().name == type) return c;
    return nullptr;
}

}  // namespace

bool callByPath(World& w, const ScriptEvent& e) {
    const platform::Name op = platform::Name::intern(e.op);
    bool called = false;
    if (platform::GameObject* go = firstActiveAt(w, e.path)) {
        for (platform::Component* comp : go->components()) {
            if (!comp->alive() || !dynamic_cast<platform::Behaviour*>(comp)) continue;
            const platform::OpInfo* info = comp->type().findOp(op);
            if (info && callWithEventArgs(*comp, *info, e)) called = true;
        }
    }
    if (!called)
        platform::logWarning(platform::format(
            "input script: no operation \"{0}\" at \"{1}\" for event {2}", e.op, e.path, e.index));
    return called;
}

bool setFieldByPath(World& w, const ScriptEvent& e) {
    platform::GameObject* go = findObjectByDumpPath(w, e.path);
    platform::Component* comp = go ? componentOfType(*go, e.component) : nullptr;
    const platform::FieldInfo* f = comp ? comp->type().findField(e.field) : nullptr;
    std::string error = !go     ? "no object there"
                        : !comp ? "the object has no " + e.component
                        : !f    ? "no field " + e.field
                                : std::string();
    if (error.empty())
        error = readField(*f, nlohmann::json::parse(e.fieldValue), f->address(comp), "", nullptr);
    if (!error.empty()) {
        platform::logWarning(
            platform::format("input script: cannot set {0}.{1} at \"{2}\" for event {3}: {4}",
                             e.component, e.field, e.path, e.index, error));
        return false;
    }
    return true;
}

bool enableByPath(World& w, const ScriptEvent& e) {
    platform::GameObject* go = findObjectByDumpPath(w, e.path);
    platform::Component* comp = go ? componentOfType(*go, e.component) : nullptr;
    auto* b = dynamic_cast<platform::Behaviour*>(comp);
    if (!b) {
        platform::logWarning(
            platform::format("input script: no {0} to {1} at \"{2}\" for event {3}", e.component,
                             e.value.b ? "enable" : "disable", e.path, e.index));
        return false;
    }
    w.setEnabled(*b, e.value.b);
    return true;
}

void setScriptUiHandler(ScriptPlayer::Handler handler) {
    uiHandler() = std::move(handler);
}

namespace {

const bool g_system = registerSystem<InputSystem>(priority::kInput);

const bool g_assets = registerAssetLoader(
    "InputActions", [](const std::string& path, std::string& error) -> const void* {
        const platform::InputActionAsset* a = loadInputActions(path, &error);
        return a;
    });

// --input FILE: the script plays from the first frame.
const bool g_run = registerRunHook(
    "input", 100,
    RunHook{[](const RunOptions& o, World& w) -> std::string {
                if (o.input.empty()) return {};
                auto script = std::make_shared<InputScript>();
                std::string error;
                if (!InputScript::load(o.input, *script, &error)) return error;
                InputSystem* sys = w.system<InputSystem>();
                if (!sys) return "the input system is not part of this build";
                sys->setScript(script, [&w](const ScriptEvent& e) {
                    if (e.kind == ScriptEvent::Kind::Call)
                        callByPath(w, e);
                    else if (e.kind == ScriptEvent::Kind::Set)
                        setFieldByPath(w, e);
                    else if (e.kind == ScriptEvent::Kind::Enable)
                        enableByPath(w, e);
                    else if (uiHandler())
                        uiHandler()(e);
                    else
                        platform::logWarning(platform::format(
                            "input script: ui event {0} for \"{1}\" has no widget service", e.index,
                            e.path));
                });
                return {};
            },
            nullptr});

// --record FILE: every device event of the run, written at its end.
std::unique_ptr<InputRecorder>& recorder() {
    static std::unique_ptr<InputRecorder> r;
    return r;
}
std::string& recordPath() {
    static std::string p;
    return p;
}

const bool g_record =
    registerRunHook("input-record", 101,
                    RunHook{[](const RunOptions& o, World& w) -> std::string {
                                if (o.record.empty()) return {};
                                // Found out now rather than after a whole run.
                                if (!std::ofstream(o.record, std::ios::app))
                                    return o.record + ": cannot write the recorded input";
                                recordPath() = o.record;
                                recorder() = std::make_unique<InputRecorder>(
                                    inputDevices(), [&w] { return w.clock().frameCount; });
                                return {};
                            },
                            [](World&) {
                                if (!recorder()) return;
                                std::string e = recorder()->save(recordPath());
                                if (!e.empty()) platform::logError(e);
                                recorder().reset();
                            }});

}  // namespace

}  // namespace runtime
