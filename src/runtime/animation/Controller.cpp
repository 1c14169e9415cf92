/*
 * Turns a controller's JSON text into parameters, layers, states, clips and transitions, and
 * samples a clip's root motion. Reading order matters: parameters come before layers, and all
 * states of a layer before its transitions, because conditions and transitions are stored as
 * indexes into those lists. Names are hashed to ids, and the ids looked up once during loading.
 * The read functions return false at the first problem and leave its description in the shared
 * reader; parse then discards the half-built controller and passes the message on.
 */
#include "runtime/animation/Controller.h"

#include <algorithm>
#include <cmath>

#include "platform/Animation.h"
#include "runtime/core/JsonFile.h"

namespace runtime {

using Reader = JsonFile;

// Gives the root's position and yaw at clip time t by linear interpolation between keyframes.
// Outside the keyed range the nearest end key is held, and a clip without keys gives zero for
// both.
void Clip::sampleRoot(float t, platform::Vec3& pos, float& yaw) const {
    if (rootMotion.empty()) {
        pos = {};
        yaw = 0;
        return;
    }
    if (t <= rootMotion.front().time) {
        pos = rootMotion.front().position;
        yaw = rootMotion.front().yaw;
        return;
    }
    // Together with the test against the first key, this guarantees that the search below finds a
    // key after t that also has one before it. A clip with a single key never gets that far.
    if (t >= rootMotion.back().time) {
        pos = rootMotion.back().position;
        yaw = rootMotion.back().yaw;
        return;
    }
    // Finds the first key later than t, so b is the key after t and a is the one at or before it.
    auto it = std::upper_bound(rootMotion.begin(), rootMotion.end(), t,
                               [](float v, const RootKey& k) { return v < k.time; });
    const RootKey& b = *it;
    const RootKey& a = *(it - 1);
    float span = b.time - a.time;
    // With keys at 0 and 0.5 and t = 0.125, u is 0.25: a position going from 0 to 2 gives 0.5, and
    // a yaw from 0 to 90 gives 22.5. Yaw is blended as a plain number with no wrap-around, so 350
    // to 10 turns back through 180, while 350 to 370 goes on forwards.
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    pos = (a.position + (b.position - a.position) * u);
    yaw = a.yaw + (b.yaw - a.yaw) * u;
}

// Returns the index of the state, or -1. Loading uses it both to resolve names and to detect
// duplicates.
int LayerDef::findState(int id) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].id == id) return static_cast<int>(i);
    return -1;
}

// The index returned is what conditions store, so the order of params must not change once layers
// have been read.
int AnimatorController::findParam(int id) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].id == id) return static_cast<int>(i);
    return -1;
}

namespace {

bool readVec3(Reader& r, const Json& obj, const std::string& at, const char* key,
              platform::Vec3& out) {
    const Json* v = r.member(obj, at, key, false);
    // A null member means either that the optional key is absent or that reading it failed; r.ok()
    // tells the two apart. An absent key leaves out as it was.
    if (!v) return r.ok();
    std::string p = Reader::child(at, key);
    if (!v->is_array() || v->size() != 3) return r.fail(p, "an array of 3 numbers");
    float c[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const Json& e = (*v)[i];
        if (!e.is_number() || !std::isfinite(e.get<double>()))
            return r.fail(Reader::child(p, i), "a number");
        c[i] = static_cast<float>(e.get<double>());
    }
    // Assigned only once all three numbers have passed, so a bad array leaves out untouched.
    out = {c[0], c[1], c[2]};
    return true;
}

// Reads one clip event: a time within the clip, both ends included, an operation name and an
// optional argument. A numeric or bool argument fills the int, float and bool forms together,
// while kind keeps the type that was written; 3 becomes Int with i = 3, f = 3.0 and b = true.
bool readEvent(Reader& r, const Json& e, const std::string& at, float length, AnimEvent& ev) {
    if (!r.readFloat(e, at, "time", ev.time, true)) return false;
    if (ev.time < 0 || ev.time > length)
        return r.fail(Reader::child(at, "time"), "a time within the clip (0..length)");
    if (!r.readString(e, at, "op", ev.op, true)) return false;
    if (ev.op.empty()) return r.fail(Reader::child(at, "op"), "an operation name");
    if (const Json* a = r.member(e, at, "arg", false)) {
        platform::OpArg& arg = ev.arg;
        if (a->is_boolean()) {
            arg.kind = platform::ArgKind::Bool;
            arg.b = a->get<bool>();
            arg.i = arg.b ? 1 : 0;
            arg.f = static_cast<float>(arg.i);
        } else if (a->is_number_integer()) {
            // Integers must be tested before numbers in general, since is_number() holds for them
            // too. So 2 is read as Int and 2.0 as Float.
            long long v = a->get<long long>();
            // Checked in 64 bits before narrowing, so 3000000000 is refused instead of wrapping to
            // a negative int.
            if (v < INT32_MIN || v > INT32_MAX)
                return r.fail(Reader::child(at, "arg"), "a 32-bit integer");
            arg.kind = platform::ArgKind::Int;
            arg.i = static_cast<int>(v);
            arg.f = static_cast<float>(v);
            arg.b = v != 0;
        } else if (a->is_number()) {
            double v = a->get<double>();
            if (!std::isfinite(v)) return r.fail(Reader::child(at, "arg"), "a finite number");
            arg.kind = platform::ArgKind::Float;
            arg.f = static_cast<float>(v);
            // Converting a double outside the int range is undefined, hence the clamp: 1e12 gives
            // 2147483647, and 2.7 gives 2. The bool form looks at the original value, so 0.4 has i
            // = 0 but b = true.
            arg.i = static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
            arg.b = v != 0;
        } else if (a->is_string()) {
            arg.kind = platform::ArgKind::String;
            arg.s = a->get<std::string>();
        } else {
            return r.fail(Reader::child(at, "arg"), "a bool, number or string");
        }
    }
    return r.ok();
}

bool readClip(Reader& r, const Json& c, const std::string& at, Clip& clip) {
    // Length is read first because event and keyframe times are checked against it.
    if (!r.readFloat(c, at, "length", clip.length, true)) return false;
    if (!(clip.length > 0)) return r.fail(Reader::child(at, "length"), "a length above 0");
    if (!r.readBool(c, at, "loop", clip.loop, false)) return false;
    if (const Json* evs = r.member(c, at, "events", false)) {
        std::string p = Reader::child(at, "events");
        if (!evs->is_array()) return r.fail(p, "an array of events");
        for (std::size_t i = 0; i < evs->size(); ++i) {
            AnimEvent ev;
            if (!readEvent(r, (*evs)[i], Reader::child(p, i), clip.length, ev)) return false;
            clip.events.push_back(std::move(ev));
        }
        // Events may be listed in any order in the file. The sort is stable, so events with the
        // same time keep the order they were written in.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    if (const Json* keys = r.member(c, at, "rootMotion", false)) {
        std::string p = Reader::child(at, "rootMotion");
        if (!keys->is_array()) return r.fail(p, "an array of keyframes");
        // Starts below any permitted time so that a first key at 0 passes the strictly-after test.
        float last = -1;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            std::string kp = Reader::child(p, i);
            RootKey k;
            if (!r.readFloat((*keys)[i], kp, "time", k.time, true)) return false;
            if (k.time < 0 || k.time > clip.length)
                return r.fail(Reader::child(kp, "time"), "a time within the clip (0..length)");
            // Unlike events, keyframes are not sorted but refused when out of order. Strictly
            // rising times also keep the span in sampleRoot above zero.
            if (k.time <= last)
                return r.fail(Reader::child(kp, "time"), "a time after the previous keyframe");
            last = k.time;
            if (!readVec3(r, (*keys)[i], kp, "position", k.position)) return false;
            if (!r.readFloat((*keys)[i], kp, "yaw", k.yaw, false)) return false;
            clip.rootMotion.push_back(k);
        }
    }
    return r.ok();
}

// These spellings are also what readCondition matches the file's text against, so a new mode needs
// a case here and an entry in kAll there.
const char* condModeName(CondMode m) {
    switch (m) {
        case CondMode::True:
            return "true";
        case CondMode::False:
            return "false";
        case CondMode::Greater:
            return "greater";
        case CondMode::Less:
            return "less";
        case CondMode::Equals:
            return "equals";
        case CondMode::NotEqual:
            return "notEqual";
        case CondMode::Trigger:
            return "trigger";
    }
    return "?";
}

// Reads one condition of a transition and checks that its mode suits the parameter's type. The
// parameters must already be in ctl, as the condition keeps an index into them.
bool readCondition(Reader& r, const Json& c, const std::string& at, const AnimatorController& ctl,
                   Condition& cond) {
    std::string param;
    if (!r.readString(c, at, "param", param, true)) return false;
    cond.param = ctl.findParam(platform::Animator::hash(param));
    if (cond.param < 0)
        return r.fail(Reader::child(at, "param"), "the name of a declared parameter");
    ParamType type = ctl.params[static_cast<std::size_t>(cond.param)].type;
    std::string mode;
    // Only a trigger may leave out the mode, as it has a single possible one; the next line fills
    // it in.
    if (!r.readString(c, at, "mode", mode, type != ParamType::Trigger)) return false;
    if (mode.empty() && type == ParamType::Trigger) mode = "trigger";
    static constexpr CondMode kAll[] = {CondMode::True,   CondMode::False,  CondMode::Greater,
                                        CondMode::Less,   CondMode::Equals, CondMode::NotEqual,
                                        CondMode::Trigger};
    bool found = false;
    // The comma joins both assignments under the one if, so found is set only on a match.
    for (CondMode m : kAll)
        if (mode == condModeName(m)) cond.mode = m, found = true;
    std::string mp = Reader::child(at, "mode");
    if (!found) return r.fail(mp, "one of true, false, greater, less, equals, notEqual, trigger");
    // Which comparisons each type allows: bools are tested for true or false, floats only for
    // greater or less, ints for those two and for equality or its opposite, triggers only for
    // being set.
    bool fits = false;
    switch (type) {
        case ParamType::Bool:
            fits = cond.mode == CondMode::True || cond.mode == CondMode::False;
            break;
        case ParamType::Float:
            fits = cond.mode == CondMode::Greater || cond.mode == CondMode::Less;
            break;
        case ParamType::Int:
            fits = cond.mode == CondMode::Greater || cond.mode == CondMode::Less ||
                   cond.mode == CondMode::Equals || cond.mode == CondMode::NotEqual;
            break;
        case ParamType::Trigger:
            fits = cond.mode == CondMode::Trigger;
            break;
    }
    if (!fits) {
        const char* expected = type == ParamType::Bool    ? "true or false (bool parameter)"
                               : type == ParamType::Float ? "greater or less (float parameter)"
                               : type == ParamType::Int
                                   ? "equals, notEqual, greater or less (int parameter)"
                                   : "trigger (trigger parameter)";
        return r.fail(mp, expected);
    }
    // Only floats and ints are compared with a number, so only they require a value, each read
    // into the threshold of its own type.
    if (type == ParamType::Float) {
        if (!r.readFloat(c, at, "value", cond.threshold, true)) return false;
    } else if (type == ParamType::Int) {
        if (!r.readInt(c, at, "value", cond.intThreshold, true)) return false;
    }
    return true;
}

// Reads one transition of a state, or of the layer's any-state list when anyState is true. The
// layer must already hold all its states, since the target is stored as an index into them.
bool readTransition(Reader& r, const Json& t, const std::string& at, const AnimatorController& ctl,
                    const LayerDef& layer, bool anyState, Transition& tr) {
    std::string to;
    if (!r.readString(t, at, "to", to, true)) return false;
    tr.to = layer.findState(platform::Animator::hash(to));
    if (tr.to < 0) return r.fail(Reader::child(at, "to"), "the name of a state of this layer");
    if (const Json* conds = r.member(t, at, "conditions", false)) {
        std::string p = Reader::child(at, "conditions");
        if (!conds->is_array()) return r.fail(p, "an array of conditions");
        for (std::size_t i = 0; i < conds->size(); ++i) {
            Condition c;
            if (!readCondition(r, (*conds)[i], Reader::child(p, i), ctl, c)) return false;
            tr.conditions.push_back(c);
        }
    }
    if (!r.readBool(t, at, "hasExitTime", tr.hasExitTime, false)) return false;
    if (!r.readFloat(t, at, "exitTime", tr.exitTime, false)) return false;
    // There is no upper limit, so an exit time past one full pass, such as 2.5, is accepted.
    if (tr.exitTime < 0)
        return r.fail(Reader::child(at, "exitTime"), "a normalized time of 0 or more");
    if (!r.readFloat(t, at, "duration", tr.duration, false)) return false;
    if (tr.duration < 0) return r.fail(Reader::child(at, "duration"), "a duration of 0 or more");
    if (!r.readBool(t, at, "fixedDuration", tr.fixedDuration, false)) return false;
    // For an ordinary transition the key is an error rather than being ignored, so a misplaced
    // setting is noticed when the file loads.
    if (anyState) {
        if (!r.readBool(t, at, "canTransitionToSelf", tr.canTransitionToSelf, false)) return false;
    } else if (r.member(t, at, "canTransitionToSelf", false)) {
        return r.fail(Reader::child(at, "canTransitionToSelf"),
                      "no canTransitionToSelf (any-state transitions only)");
    }
    // An empty conditions array counts the same as a missing one.
    if (!tr.hasExitTime && tr.conditions.empty())
        return r.fail(Reader::child(at, "conditions"),
                      "at least one condition, or hasExitTime (it would fire every update)");
    return r.ok();
}

bool readParams(Reader& r, const Json& root, AnimatorController& ctl) {
    const Json* ps = r.member(root, "", "parameters", false);
    if (!ps) return r.ok();
    if (!ps->is_array()) return r.fail("/parameters", "an array of parameters");
    for (std::size_t i = 0; i < ps->size(); ++i) {
        std::string at = Reader::child("/parameters", i);
        const Json& pj = (*ps)[i];
        ParamDef p;
        if (!r.readString(pj, at, "name", p.name, true)) return false;
        p.id = platform::Animator::hash(p.name);
        // Duplicates are found by id, so two different names with the same hash are refused too; a
        // lookup by id would only ever find the first of them.
        if (ctl.findParam(p.id) >= 0)
            return r.fail(Reader::child(at, "name"), "a parameter name not used before");
        std::string type;
        if (!r.readString(pj, at, "type", type, true)) return false;
        std::string dp = Reader::child(at, "default");
        if (type == "bool") {
            p.type = ParamType::Bool;
            if (!r.readBool(pj, at, "default", p.defaultBool, false)) return false;
        } else if (type == "float") {
            p.type = ParamType::Float;
            if (!r.readFloat(pj, at, "default", p.defaultFloat, false)) return false;
        } else if (type == "int") {
            p.type = ParamType::Int;
            if (!r.readInt(pj, at, "default", p.defaultInt, false)) return false;
        } else if (type == "trigger") {
            p.type = ParamType::Trigger;
            // A trigger has no default field of its own and shares the bool one.
            if (!r.readBool(pj, at, "default", p.defaultBool, false)) return false;
        } else {
            return r.fail(Reader::child(at, "type"), "one of bool, float, int, trigger");
        }
        ctl.params.push_back(std::move(p));
    }
    return true;
}

// Reads a layer in two passes over the same array, first the states with their clips, then their
// transitions. A failure leaves the layer partly filled, and the caller drops it.
bool readLayer(Reader& r, const Json& lj, const std::string& at, AnimatorController& ctl,
               LayerDef& layer) {
    if (!r.readString(lj, at, "name", layer.name, true)) return false;
    if (!r.readFloat(lj, at, "weight", layer.weight, false)) return false;
    if (layer.weight < 0 || layer.weight > 1)
        return r.fail(Reader::child(at, "weight"), "a weight in 0..1");
    const Json* sts = r.member(lj, at, "states", true);
    if (!sts) return false;
    std::string sp = Reader::child(at, "states");
    if (!sts->is_array() || sts->empty()) return r.fail(sp, "a non-empty array of states");
    // States first, so transitions can name states listed after them.
    for (std::size_t i = 0; i < sts->size(); ++i) {
        std::string stAt = Reader::child(sp, i);
        const Json& sj = (*sts)[i];
        StateDef st;
        if (!r.readString(sj, stAt, "name", st.name, true)) return false;
        st.id = platform::Animator::hash(st.name);
        if (layer.findState(st.id) >= 0)
            return r.fail(Reader::child(stAt, "name"),
                          "a state name not used before in this layer");
        if (!r.readFloat(sj, stAt, "speed", st.speed, false)) return false;
        // Zero is allowed, negative speeds are not.
        if (st.speed < 0) return r.fail(Reader::child(stAt, "speed"), "a speed of 0 or more");
        const Json* cj = r.member(sj, stAt, "clip", true);
        if (!cj) return false;
        if (!readClip(r, *cj, Reader::child(stAt, "clip"), st.clip)) return false;
        layer.states.push_back(std::move(st));
    }
    // The first pass either added one state per entry or returned, so index i means the same state
    // in the file and in layer.states.
    for (std::size_t i = 0; i < sts->size(); ++i) {
        std::string stAt = Reader::child(sp, i);
        const Json* ts = r.member((*sts)[i], stAt, "transitions", false);
        if (!ts) {
            if (!r.ok()) return false;
            continue;
        }
        std::string tp = Reader::child(stAt, "transitions");
        if (!ts->is_array()) return r.fail(tp, "an array of transitions");
        for (std::size_t k = 0; k < ts->size(); ++k) {
            Transition tr;
            if (!readTransition(r, (*ts)[k], Reader::child(tp, k), ctl, layer, false, tr))
                return false;
            layer.states[i].transitions.push_back(std::move(tr));
        }
    }
    // These use the same reader as a state's own transitions, with the flag that permits
    // canTransitionToSelf.
    if (const Json* any = r.member(lj, at, "anyState", false)) {
        std::string ap = Reader::child(at, "anyState");
        if (!any->is_array()) return r.fail(ap, "an array of transitions");
        for (std::size_t k = 0; k < any->size(); ++k) {
            Transition tr;
            if (!readTransition(r, (*any)[k], Reader::child(ap, k), ctl, layer, true, tr))
                return false;
            layer.anyState.push_back(std::move(tr));
        }
    }
    std::string def;
    if (!r.readString(lj, at, "defaultState", def, false)) return false;
    // Without a name the layer keeps the defaultState it was created with; a name that matches no
    // state is an error, not a fallback.
    if (!def.empty()) {
        layer.defaultState = layer.findState(platform::Animator::hash(def));
        if (layer.defaultState < 0)
            return r.fail(Reader::child(at, "defaultState"), "the name of a state of this layer");
    }
    return r.ok();
}

}  // namespace

// Builds a controller from text already in memory; file serves for error messages and the default
// name. Returns null and sets error on failure, and leaves error alone on success.
std::unique_ptr<AnimatorController> AnimatorController::parse(std::string_view file,
                                                              std::string_view text,
                                                              std::string& error) {
    Reader r{std::string(file)};
    Json root;
    auto ctl = std::make_unique<AnimatorController>();
    // The single way out, taken on success and failure alike, so the outcome depends only on
    // whether the reader has recorded an error.
    auto done = [&]() -> std::unique_ptr<AnimatorController> {
        // The names are set last because growing vectors move events, and a short string keeps its
        // characters inside the object that moves. Handing over the unique_ptr leaves the events
        // where they are; copying a controller or adding events later would leave names pointing
        // at the old text.
        if (r.ok()) {
            // Names point into the event's own text, now that nothing moves any more.
            for (LayerDef& l : ctl->layers)
                for (StateDef& s : l.states)
                    for (AnimEvent& e : s.clip.events) e.opName = platform::Name(e.op.c_str());
            return std::move(ctl);
        }
        error = r.error();
        return nullptr;
    };
    // The version is checked only if the text parsed, as it is read from root.
    if (!r.parse(text, root) || !r.checkVersion(root)) return done();
    if (!r.readString(root, "", "name", ctl->name, false)) return done();
    if (ctl->name.empty()) {
        // The file's base name, as scenes refer to it.
        std::string_view f = file;
        // Only the last extension is removed: "anim/Hero.controller.json" becomes
        // "Hero.controller". Both kinds of slash are accepted as separators.
        if (auto s = f.find_last_of("/\\"); s != std::string_view::npos) f = f.substr(s + 1);
        if (auto d = f.rfind('.'); d != std::string_view::npos) f = f.substr(0, d);
        ctl->name = std::string(f);
    }
    if (!readParams(r, root, *ctl)) return done();
    const Json* layers = r.member(root, "", "layers", true);
    if (!layers) return done();
    if (!layers->is_array() || layers->empty()) {
        // Recording the failure is enough to make done() return null.
        r.fail("/layers", "a non-empty array of layers");
        return done();
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        LayerDef layer;
        if (!readLayer(r, (*layers)[i], Reader::child("/layers", i), *ctl, layer)) return done();
        ctl->layers.push_back(std::move(layer));
    }
    return done();
}

std::unique_ptr<AnimatorController> AnimatorController::load(const std::string& path,
                                                             std::string& error) {
    auto text = readWholeFile(path);
    // An unreadable file is reported through jsonError, with the path and what was expected, so
    // callers handle it like any other load error.
    if (!text) {
        error = jsonError(path, "", "a readable file");
        return nullptr;
    }
    return parse(path, *text, error);
}

}  // namespace runtime
