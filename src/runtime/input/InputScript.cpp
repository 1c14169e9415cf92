/*
 * Reads input scripts from JSON, plays them into InputDevices, and records live device events back
 * into the same JSON form. Parsing validates one event at a time and stops at the first error,
 * which is reported with its place in the document. ScriptPlayer sorts the parsed events by frame
 * or by time, and each step queues whatever has fallen due and advances the running drags. Device
 * events take effect when InputDevices next applies its queue, while ui, call, set and enable
 * events go straight to a handler. InputRecorder hooks in as the device observer and writes out
 * what it saw as text.
 */
#include "runtime/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "runtime/core/JsonFile.h"
#include "runtime/input/LoadText.h"
#include "runtime/scene/FieldValue.h"

namespace runtime {

using nlohmann::json;
using platform::TouchPhase;
using platform::Vec2;
using Kind = ScriptEvent::Kind;

namespace {

// Adds the one shape the script format needs beyond the shared JSON reader: a pair of finite
// numbers.
class Reader : public JsonFile {
  public:
    using JsonFile::JsonFile;
    bool vec2(const json& j, const std::string& at, Vec2& out) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return fail(at, "a position [x, y] in pixels");
        out = Vec2(j[0].get<float>(), j[1].get<float>());
        // Checked after the conversion to float, because a number such as 1e300 is finite as a
        // double but not as a float.
        if (!std::isfinite(out.x) || !std::isfinite(out.y))
            return fail(at, "a position [x, y] in pixels");
        return true;
    }
};

// Tests presence alone; a member set to null counts as present.
bool has(const json& e, const char* k) {
    return e.find(k) != e.end();
}

// An explicit "kind" decides by itself, and a wrong one does not fall back to guessing. In the
// guessing part the order matters: "op", "set" and "enable" come before the path-and-value test,
// or those events would be taken for ui, and "key" and "pad" come before "down", which would make
// them mouse events. "pos" is last because several kinds carry it.
bool kindOf(const json& e, Kind& k, bool& known) {
    known = true;
    if (auto it = e.find("kind"); it != e.end()) {
        if (!it->is_string()) return known = false;
        const std::string s = it->get<std::string>();
        if (s == "key")
            k = Kind::Key;
        else if (s == "mouse")
            k = Kind::Mouse;
        else if (s == "mouseMove")
            k = Kind::MouseMove;
        else if (s == "touch")
            k = Kind::Touch;
        else if (s == "drag")
            k = Kind::Drag;
        else if (s == "ui")
            k = Kind::Ui;
        else if (s == "call")
            k = Kind::Call;
        else if (s == "set")
            k = Kind::Set;
        else if (s == "enable")
            k = Kind::Enable;
        else if (s == "pad")
            k = Kind::PadButton;
        else if (s == "stick")
            k = Kind::PadStick;
        else if (s == "trigger")
            k = Kind::PadTrigger;
        else if (s == "padConnected")
            k = Kind::PadPlug;
        else
            known = false;
        return known;
    }
    // Without "kind", the fields tell.
    if (has(e, "key"))
        k = Kind::Key;
    else if (has(e, "pad"))
        k = Kind::PadButton;
    else if (has(e, "stick"))
        k = Kind::PadStick;
    else if (has(e, "trigger"))
        k = Kind::PadTrigger;
    else if (has(e, "padConnected"))
        k = Kind::PadPlug;
    else if (has(e, "op"))
        k = Kind::Call;
    else if (has(e, "set"))
        k = Kind::Set;
    else if (has(e, "enable"))
        k = Kind::Enable;
    else if (has(e, "click") || (has(e, "path") && has(e, "value")))
        k = Kind::Ui;
    else if (has(e, "to"))
        k = Kind::Drag;
    else if (has(e, "phase"))
        k = Kind::Touch;
    else if (has(e, "button") || has(e, "down"))
        k = Kind::Mouse;
    else if (has(e, "pos"))
        k = Kind::MouseMove;
    else
        known = false;
    return known;
}

// Without a "button" member, out keeps the value it came with, so the event's own default applies.
bool readButton(Reader& r, const json& e, const std::string& at, int& out) {
    auto it = e.find("button");
    if (it == e.end()) return true;
    // Compared as long long before narrowing, so a large number is refused instead of wrapping
    // into 0 to 2.
    if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 2) {
        out = static_cast<int>(it->get<long long>());
        return true;
    }
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        if (s == "left") return out = platform::kMouseLeft, true;
        if (s == "right") return out = platform::kMouseRight, true;
        if (s == "middle") return out = platform::kMouseMiddle, true;
    }
    return r.fail(at + "/button", "0, 1, 2, \"left\", \"right\" or \"middle\"");
}

// Has no default: an event that leaves out "down" is an error, so a press is not assumed.
bool readDown(Reader& r, const json& e, const std::string& at, bool& out) {
    auto it = e.find("down");
    if (it == e.end() || !it->is_boolean()) return r.fail(at + "/down", "true or false");
    out = it->get<bool>();
    return true;
}

// When the position is optional and absent this succeeds and leaves out alone. Callers that need
// to tell the difference record it in hasPos.
bool readPos(Reader& r, const json& e, const std::string& at, const char* key, Vec2& out,
             bool required) {
    auto it = e.find(key);
    if (it == e.end())
        return required ? r.fail(at + "/" + key, "a position [x, y] in pixels") : true;
    return r.vec2(*it, at + "/" + key, out);
}

// An absent finger id is fine and keeps the default; a present one has to lie between 0 and
// 1000000, which also fits an int.
bool readFinger(Reader& r, const json& e, const std::string& at, const char* key, int& out) {
    auto it = e.find(key);
    if (it == e.end()) return true;
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000)
        return r.fail(at + "/" + key, "a finger id (a whole number, 0 or more)");
    out = static_cast<int>(it->get<long long>());
    return true;
}

bool readString(Reader& r, const json& e, const std::string& at, const char* key,
                std::string& out) {
    auto it = e.find(key);
    if (it == e.end() || !it->is_string() || it->get<std::string>().empty())
        return r.fail(at + "/" + key, "a non-empty string");
    out = it->get<std::string>();
    return true;
}

// Fills in the kind along with the matching member. Integers are tested before general numbers
// because is_number accepts integers too, which would turn 3 into a Float.
bool readValue(Reader& r, const json& v, const std::string& at, platform::OpArg& out) {
    if (v.is_boolean()) {
        out.kind = platform::ArgKind::Bool;
        out.b = v.get<bool>();
    } else if (v.is_number_integer()) {
        out.kind = platform::ArgKind::Int;
        const long long i = v.get<long long>();
        if (i < -2147483647LL || i > 2147483647LL)
            return r.fail(at, "a whole number that fits 32 bits");
        out.i = static_cast<int>(i);
        // The float copy is filled as well, so an Int argument can also be read through f.
        out.f = static_cast<float>(i);
    } else if (v.is_number()) {
        out.kind = platform::ArgKind::Float;
        out.f = v.get<float>();
        // Tested as a float, so 1e39, a valid JSON number, is refused.
        if (!std::isfinite(out.f)) return r.fail(at, "a finite number");
    } else if (v.is_string()) {
        out.kind = platform::ArgKind::String;
        out.s = v.get<std::string>();
    } else {
        return r.fail(at, "a number, true/false or a string");
    }
    return true;
}

// Every member an event may have, whatever its kind; anything else is a typing mistake.
constexpr const char* kEventKeys[] = {
    "frame", "t",      "kind",   "key", "down",    "button",  "pos",         "id",
    "phase", "finger", "mouse",  "to",  "seconds", "path",    "click",       "value",
    "op",    "set",    "enable", "pad", "stick",   "trigger", "padConnected"};

// Joins the names with commas for the error text, so the message follows kEventKeys when a key is
// added there.
std::string eventKeyList() {
    std::string list;
    for (const char* k : kEventKeys) list += (list.empty() ? "" : ", ") + std::string(k);
    return list;
}

// Checks names only, not whether a key suits the kind: "seconds" on a key event passes, while
// "secnds" fails with that name in the reported place. A new event member has to be added to
// kEventKeys or scripts using it are refused here.
bool checkEventKeys(Reader& r, const json& e, const std::string& at) {
    for (const auto& [k, v] : e.items()) {
        bool known = false;
        for (const char* name : kEventKeys) known = known || k == name;
        if (!known) return r.fail(at + "/" + k, "one of the event keys " + eventKeyList());
    }
    return true;
}

// When the event falls due: a frame number or a time in seconds, never both.
bool readWhen(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    const bool hasFrame = has(e, "frame"), hasT = has(e, "t");
    // Equal flags mean both or neither were given, so one comparison catches the two mistakes.
    if (hasFrame == hasT) return r.fail(at, "exactly one of \"frame\" and \"t\"");
    if (hasFrame) {
        const json& f = e["frame"];
        if (!f.is_number_integer() || f.get<long long>() < 0 || f.get<long long>() > 100000000)
            return r.fail(at + "/frame", "a frame number (a whole number, 0 or more)");
        // A frame of 0 or more is also how ScriptPlayer's constructor recognises an event timed by
        // frame.
        ev.frame = static_cast<int>(f.get<long long>());
    } else {
        const json& t = e["t"];
        if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0)
            return r.fail(at + "/t", "seconds (a number, 0 or more)");
        ev.t = t.get<double>();
    }
    return true;
}

// The name lookup sits inside the condition and relies on short-circuiting: the text is fetched
// only once the member is known to be a string. Key::None marks an unknown name.
bool readKeyEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    auto it = e.find("key");
    if (it == e.end() || !it->is_string() ||
        (ev.key = platform::keyFromName(it->get<std::string>())) == platform::Key::None)
        return r.fail(at + "/key", "a key name such as \"a\", \"space\" or \"leftArrow\"");
    return readDown(r, e, at, ev.down);
}

bool readMouseEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!readButton(r, e, at, ev.button) || !readDown(r, e, at, ev.down)) return false;
    // Remembers whether a position was given, so that begin moves the mouse before the button only
    // when the script asked for it.
    ev.hasPos = has(e, "pos");
    return readPos(r, e, at, "pos", ev.pos, false);
}

bool readMouseMoveEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    ev.hasPos = true;
    return readPos(r, e, at, "pos", ev.pos, true);
}

// Takes both spellings, "canceled" and "cancelled"; the recorder writes the first.
bool readPhase(Reader& r, const json& e, const std::string& at, TouchPhase& out) {
    auto it = e.find("phase");
    std::string p = it != e.end() && it->is_string() ? it->get<std::string>() : "";
    if (p == "began")
        out = TouchPhase::Began;
    else if (p == "moved")
        out = TouchPhase::Moved;
    else if (p == "stationary")
        out = TouchPhase::Stationary;
    else if (p == "ended")
        out = TouchPhase::Ended;
    else if (p == "canceled" || p == "cancelled")
        out = TouchPhase::Canceled;
    else
        return r.fail(at + "/phase", "began, moved, stationary, ended or canceled");
    return true;
}

// The phase and position are required, while "id" may be left out.
bool readTouchEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!readFinger(r, e, at, "id", ev.finger) || !readPhase(r, e, at, ev.phase)) return false;
    ev.hasPos = true;
    return readPos(r, e, at, "pos", ev.pos, true);
}

bool readDragEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (auto it = e.find("mouse"); it != e.end()) {
        if (!it->is_boolean()) return r.fail(at + "/mouse", "true or false");
        ev.mouse = it->get<bool>();
    }
    // Naming a button is enough to make this a mouse drag. It has to be settled before the finger
    // check on the next line, which depends on it.
    if (has(e, "button")) ev.mouse = true;
    if (has(e, "finger") && ev.mouse) return r.fail(at + "/finger", "no finger on a mouse drag");
    if (!readFinger(r, e, at, "finger", ev.finger) || !readButton(r, e, at, ev.button))
        return false;
    ev.hasPos = true;
    if (!readPos(r, e, at, "pos", ev.pos, true) || !readPos(r, e, at, "to", ev.to, true))
        return false;
    auto s = e.find("seconds");
    if (s == e.end() || !s->is_number() || !std::isfinite(s->get<double>()) ||
        s->get<double>() < 0 || s->get<double>() > 3600)
        return r.fail(at + "/seconds", "a duration in seconds (0 to 3600)");
    // Zero is allowed: such a drag presses in one step and finishes in the next, because step
    // treats it as ended without dividing by the duration.
    ev.seconds = s->get<float>();
    return true;
}

// Needs exactly one action. "click": true together with a value is refused, and so is "click":
// false with no value.
bool readUiEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!readString(r, e, at, "path", ev.path)) return false;
    if (auto c = e.find("click"); c != e.end()) {
        if (!c->is_boolean()) return r.fail(at + "/click", "true or false");
        ev.click = c->get<bool>();
    }
    if (auto v = e.find("value"); v != e.end()) {
        if (ev.click) return r.fail(at + "/value", "either a value or a click, not both");
        return readValue(r, *v, at + "/value", ev.value);
    }
    if (!ev.click) return r.fail(at, "a \"value\" or \"click\": true");
    return true;
}

// The value takes three forms: absent, a single argument in value, or a list in values. An empty
// list still sets hasValues, so it stays distinct from an absent value.
bool readCallEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!readString(r, e, at, "path", ev.path) || !readString(r, e, at, "op", ev.op)) return false;
    auto v = e.find("value");
    if (v == e.end()) return true;
    if (!v->is_array()) return readValue(r, *v, at + "/value", ev.value);
    // One argument per parameter of the operation.
    ev.hasValues = true;
    // Sized up front so each argument is read into its own slot; an error in the second one is
    // reported at /value/1.
    ev.values.resize(v->size());
    for (std::size_t i = 0; i < v->size(); ++i)
        if (!readValue(r, (*v)[i], at + "/value/" + std::to_string(i), ev.values[i])) return false;
    return true;
}

bool readSetEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!readString(r, e, at, "path", ev.path)) return false;
    std::string fieldPath;
    if (!readString(r, e, at, "set", fieldPath)) return false;
    // Splits at the first dot: "Life.dead" looks up the type Life and then its field dead. Without
    // a dot, type stays null and the field lookup is skipped, ending in the same error as an
    // unknown name.
    const std::size_t dot = fieldPath.find('.');
    const platform::TypeInfo* type =
        dot == std::string::npos ? nullptr : platform::findType(fieldPath.substr(0, dot));
    const platform::FieldInfo* f = type ? type->findField(fieldPath.substr(dot + 1)) : nullptr;
    if (!f) return r.fail(at + "/set", "a registered field as Type.field, e.g. Life.dead");
    ev.component = fieldPath.substr(0, dot);
    ev.field = fieldPath.substr(dot + 1);
    auto v = e.find("value");
    if (v == e.end()) return r.fail(at + "/value", "the value for " + fieldPath);
    // References name objects of the running scene; a script sets plain values only.
    const RefResolver noRefs = [](const json&, const platform::FieldInfo&, platform::RefBase*) {
        return std::string("a plain value (references cannot be set by a script)");
    };
    const std::string bad = readField(*f, *v, nullptr, "", noRefs);
    if (!bad.empty()) {
        // "/pointer: what" inside the value.
        const std::size_t colon = bad.find(": ");
        // The part before the colon extends the place and the rest is the message. In event 3,
        // "/x: a number" is reported at /events/3/value/x as "a number"; text without a colon is
        // reported at the value itself.
        if (colon == std::string::npos) return r.fail(at + "/value", bad);
        return r.fail(at + "/value" + bad.substr(0, colon), bad.substr(colon + 2));
    }
    // Kept as JSON text rather than as a converted value, so whoever applies the event has to
    // parse it again.
    ev.fieldValue = v->dump();
    return true;
}

// The type name goes into component and the new state into value.b, with the kind set to Bool to
// match.
bool readEnableEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!readString(r, e, at, "path", ev.path) || !readString(r, e, at, "enable", ev.component))
        return false;
    if (!platform::findType(ev.component))
        return r.fail(at + "/enable", "a component type name, e.g. Life");
    auto v = e.find("value");
    if (v == e.end() || !v->is_boolean()) return r.fail(at + "/value", "true or false");
    ev.value.kind = platform::ArgKind::Bool;
    ev.value.b = v->get<bool>();
    return true;
}

// Works like readKeyEvent, except that PadButton::Count is the answer that marks an unknown name.
bool readPadButtonEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    auto it = e.find("pad");
    if (it == e.end() || !it->is_string() ||
        (ev.padButton = platform::padButtonFromName(it->get<std::string>())) ==
            platform::PadButton::Count)
        return r.fail(at + "/pad",
                      "a pad button such as \"buttonSouth\", \"start\" or \"dpad/left\"");
    return readDown(r, e, at, ev.down);
}

// "left" or "right", for a stick or a trigger.
bool readPadSide(Reader& r, const json& e, const std::string& at, const char* key, int& out) {
    auto it = e.find(key);
    const std::string s = it != e.end() && it->is_string() ? it->get<std::string>() : "";
    // The numbers 0 for left and 1 for right are what ScriptPlayer::begin tests when it picks the
    // axes.
    if (s == "left") return out = 0, true;
    if (s == "right") return out = 1, true;
    return r.fail(at + "/" + key, "\"left\" or \"right\"");
}

bool readPadStickEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!readPadSide(r, e, at, "stick", ev.padSide)) return false;
    auto v = e.find("value");
    const char* what = "a stick position [x, y], each from -1 to 1 (y up)";
    if (v == e.end() || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() ||
        !(*v)[1].is_number())
        return r.fail(at + "/value", what);
    // The two numbers are limited separately, so [1, 1] is accepted even though it is longer than
    // a full tilt in one direction.
    ev.padValue = Vec2((*v)[0].get<float>(), (*v)[1].get<float>());
    // NaN fails both comparisons, so it is refused here too.
    if (!(std::abs(ev.padValue.x) <= 1) || !(std::abs(ev.padValue.y) <= 1))
        return r.fail(at + "/value", what);
    return true;
}

bool readPadTriggerEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!readPadSide(r, e, at, "trigger", ev.padSide)) return false;
    auto v = e.find("value");
    // The range is written as a negated "inside" test, so a value that fails both comparisons is
    // refused. It matches the 0 to 1 that queuePadAxis allows for triggers.
    if (v == e.end() || !v->is_number() || !(v->get<double>() >= 0 && v->get<double>() <= 1))
        return r.fail(at + "/value", "a trigger value from 0 to 1");
    // Only x carries the trigger amount, and begin reads nothing else from it.
    ev.padValue = Vec2(v->get<float>(), 0);
    return true;
}

bool readPadPlugEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    auto it = e.find("padConnected");
    if (it == e.end() || !it->is_boolean()) return r.fail(at + "/padConnected", "true or false");
    // Reuses down for the connection state, as DeviceEvent does.
    ev.down = it->get<bool>();
    return true;
}

// Unknown keys are checked first, so a misspelt member is named as such instead of surfacing as a
// missing one. The timing and the kind come next, and the fields of that kind last.
bool readEvent(Reader& r, const json& e, const std::string& at, ScriptEvent& ev) {
    if (!e.is_object()) return r.fail(at, "an event object");
    if (!checkEventKeys(r, e, at) || !readWhen(r, e, at, ev)) return false;
    bool known = false;
    // The returned flag is the same as known, so the result of the call can be ignored.
    kindOf(e, ev.kind, known);
    if (!known)
        return r.fail(has(e, "kind") ? at + "/kind" : at,
                      "an event kind: key, mouse, mouseMove, touch, drag, ui, call, set, enable, "
                      "pad, stick, trigger or padConnected");
    switch (ev.kind) {
        case Kind::Key:
            return readKeyEvent(r, e, at, ev);
        case Kind::Mouse:
            return readMouseEvent(r, e, at, ev);
        case Kind::MouseMove:
            return readMouseMoveEvent(r, e, at, ev);
        case Kind::Touch:
            return readTouchEvent(r, e, at, ev);
        case Kind::Drag:
            return readDragEvent(r, e, at, ev);
        case Kind::Ui:
            return readUiEvent(r, e, at, ev);
        case Kind::Call:
            return readCallEvent(r, e, at, ev);
        case Kind::Set:
            return readSetEvent(r, e, at, ev);
        case Kind::Enable:
            return readEnableEvent(r, e, at, ev);
        case Kind::PadButton:
            return readPadButtonEvent(r, e, at, ev);
        case Kind::PadStick:
            return readPadStickEvent(r, e, at, ev);
        case Kind::PadTrigger:
            return readPadTriggerEvent(r, e, at, ev);
        case Kind::PadPlug:
            return readPadPlugEvent(r, e, at, ev);
    }
    return true;
}

}  // namespace

// Events gather in a local list and reach out only when the whole script has been read, so a
// failure leaves the caller's script as it was.
bool InputScript::parse(std::string_view text, std::string_view file, InputScript& out,
                        std::string* error) {
    Reader r(std::string(file), error);
    json root;
    if (!r.parse(text, root) || !r.checkVersion(root)) return false;
    auto evs = root.find("events");
    if (evs == root.end() || !evs->is_array()) return r.fail("/events", "an array of events");
    std::vector<ScriptEvent> events;
    events.reserve(evs->size());
    for (std::size_t i = 0; i < evs->size(); ++i) {
        ScriptEvent ev;
        // The position in the file is kept with the event; it is the same number that error
        // messages show after /events/.
        ev.index = static_cast<int>(i);
        if (!readEvent(r, (*evs)[i], "/events/" + std::to_string(i), ev)) return false;
        events.push_back(std::move(ev));
    }
    out.events_ = std::move(events);
    return true;
}

// A file that cannot be read is reported in the same form as a parse error, using the path as the
// file name. The error pointer may be null.
bool InputScript::load(const std::string& path, InputScript& out, std::string* error) {
    auto text = readWholeFile(path);
    if (!text) {
        if (error) *error = jsonError(path, "", "a readable file");
        return false;
    }
    return parse(*text, path, out, error);
}

// ---------------------------------------------------------------------------------------
ScriptPlayer::ScriptPlayer(const InputScript& script) : script_(script) {
    // The script itself stays in file order; the two lists hold indices into it, one ordered by
    // frame and one by time. The sorts are stable, so events with equal times keep their order
    // from the file.
    const auto& events = script.events();
    for (std::size_t i = 0; i < events.size(); ++i)
        (events[i].frame >= 0 ? byFrame_ : byTime_).push_back(i);
    std::stable_sort(byFrame_.begin(), byFrame_.end(), [&](std::size_t a, std::size_t b) {
        return events[a].frame < events[b].frame;
    });
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [&](std::size_t a, std::size_t b) { return events[a].t < events[b].t; });
    // dueNow_ can hold at most one entry per event, so this room is enough and step does not
    // allocate for it.
    dueNow_.reserve(events.size());
    drags_.reserve(8);
}

// Covers only what the player still has to start or move. Events it has just queued may still be
// waiting in InputDevices for the next applyQueued.
bool ScriptPlayer::finished() const {
    return nextByFrame_ == byFrame_.size() && nextByTime_ == byTime_.size() && drags_.empty();
}

// Starts one due event. Device kinds are queued and show up when the devices next apply their
// queue, but the handler kinds run during this call.
void ScriptPlayer::begin(const ScriptEvent& e, double time, InputDevices& d, const Handler& h) {
    switch (e.kind) {
        case Kind::Key:
            d.queueKey(e.key, e.down);
            return;
        case Kind::Mouse:
            // The move goes first so that the press or release happens at the new position.
            if (e.hasPos) d.queueMouseMove(e.pos);
            d.queueMouseButton(e.button, e.down);
            return;
        case Kind::MouseMove:
            d.queueMouseMove(e.pos);
            return;
        case Kind::Touch:
            d.queueTouch(e.finger, e.phase, e.pos);
            return;
        case Kind::Drag:
            if (e.mouse) {
                d.queueMouseMove(e.pos);
                d.queueMouseButton(e.button, true);
            } else {
                d.queueTouch(e.finger, TouchPhase::Began, e.pos);
            }
            // Keeps a pointer to the event, so the script's event list must not change or go away
            // while a drag is running. The start time is that of this step, not the time written
            // in the script.
            drags_.push_back({&e, time});
            return;
        case Kind::PadButton:
            d.queuePadButton(e.padButton, e.down);
            return;
        case Kind::PadStick:
            // A stick needs two events, one per axis, and the devices apply them one after the
            // other, so a change callback can see the new x with the old y.
            d.queuePadAxis(e.padSide == 0 ? PadAxis::LeftX : PadAxis::RightX, e.padValue.x);
            d.queuePadAxis(e.padSide == 0 ? PadAxis::LeftY : PadAxis::RightY, e.padValue.y);
            return;
        case Kind::PadTrigger:
            d.queuePadAxis(e.padSide == 0 ? PadAxis::LeftTrigger : PadAxis::RightTrigger,
                           e.padValue.x);
            return;
        case Kind::PadPlug:
            d.queuePadConnected(e.down);
            return;
        case Kind::Ui:
        case Kind::Call:
        case Kind::Set:
        case Kind::Enable:
            // Without a handler these events are dropped, though they still count as played.
            if (h) h(e);
            return;
    }
}

// Running drags are advanced before new events start, so a drag begun in this step shows its
// starting point first and moves from the next step on.
void ScriptPlayer::step(int frame, double time, InputDevices& d, const Handler& onUiOrCall) {
    // Drags started in earlier frames move on; the last point ends them.
    for (std::size_t i = 0; i < drags_.size();) {
        const ScriptEvent& e = *drags_[i].event;
        const double elapsed = time - drags_[i].start;
        // Seconds are stored as float; frame times are sums of steps: allow for both.
        const bool end = elapsed >= e.seconds - 1e-5;
        // Ending forces k to 1, so the drag finishes exactly on its target and a duration of zero
        // never divides. A drag from [0, 0] to [100, 0] over 0.5 seconds is at k = 0.4 after 0.2
        // seconds, which gives [40, 0].
        const float k = end ? 1.0f : static_cast<float>(elapsed / e.seconds);
        const Vec2 p = e.pos + (e.to - e.pos) * k;
        if (e.mouse) {
            d.queueMouseMove(p);
            // Queued after the final move, so the release happens at the end point.
            if (end) d.queueMouseButton(e.button, false);
        } else {
            d.queueTouch(e.finger, TouchPhase::Moved, p);
            if (end) d.queueTouch(e.finger, TouchPhase::Ended, p);
        }
        // Erasing shifts the next drag into slot i, so the index advances only when nothing was
        // removed.
        if (end)
            drags_.erase(drags_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    const auto& events = script_.events();
    dueNow_.clear();
    // Takes in events that are overdue as well, so a skipped frame delays them without losing
    // them. The list is sorted, so the loop can stop at the first one not yet due, and since the
    // cursor moves only forward each event starts once.
    for (; nextByFrame_ < byFrame_.size() && frame >= events[byFrame_[nextByFrame_]].frame;
         ++nextByFrame_)
        dueNow_.push_back(byFrame_[nextByFrame_]);
    // The small allowance lets an event at t = 0.3 start when the summed frame time comes to
    // 0.2999999 instead of a frame late.
    for (; nextByTime_ < byTime_.size() && time + 1e-5 >= events[byTime_[nextByTime_]].t;
         ++nextByTime_)
        dueNow_.push_back(byTime_[nextByTime_]);
    // What falls due together starts in file order, as the script reads.
    std::sort(dueNow_.begin(), dueNow_.end());
    // The indices are positions in the file, so a frame event and a timed event due in the same
    // step also start in the order they were written.
    for (std::size_t i : dueNow_) begin(events[i], time, d, onUiOrCall);
}

// ---------------------------------------------------------------------------------------
InputRecorder::InputRecorder(InputDevices& devices, FrameFn frame)
    : devices_(devices), frame_(std::move(frame)) {
    events_.reserve(4096);
    // Hands the devices a raw pointer to this object, so it has to stay at the same address while
    // recording. The devices hold one observer, so this replaces any earlier one.
    devices_.setObserver(&InputRecorder::observe, this);
}

// Without this the devices would keep calling into a destroyed object. They must therefore outlive
// the recorder.
InputRecorder::~InputRecorder() {
    devices_.setObserver(nullptr, nullptr);
}

// A static function, since the devices take a plain function pointer; self is the recorder passed
// to setObserver. It runs inside applyQueued, so the frame noted is the one that applies the
// event, or 0 when no frame function was given.
void InputRecorder::observe(void* self, const DeviceEvent& e) {
    auto* r = static_cast<InputRecorder*>(self);
    r->events_.emplace_back(r->frame_ ? r->frame_() : 0, e);
}

// Writes members that readEvent accepts, in the order recorded. Keys, pad buttons, sticks and
// triggers carry no "kind", since kindOf recognises them by their own member, while mouse and
// touch events name theirs.
std::string InputRecorder::text() const {
    json::array_t out;
    out.reserve(events_.size());
    // A stick is written whole: the axes as last seen, so one axis's change carries the other.
    float padAxes[static_cast<int>(PadAxis::Count)] = {};
    for (const auto& [frame, e] : events_) {
        json j{{"frame", frame}};
        switch (e.kind) {
            case DeviceEvent::Kind::Key:
                j["key"] = std::string(platform::keyName(static_cast<platform::Key>(e.code)));
                j["down"] = e.down;
                break;
            case DeviceEvent::Kind::MouseButton:
                j["kind"] = "mouse";
                j["button"] = e.code;
                j["down"] = e.down;
                break;
            case DeviceEvent::Kind::MouseMove:
                j["kind"] = "mouseMove";
                j["pos"] = {e.pos.x, e.pos.y};
                break;
            case DeviceEvent::Kind::Touch: {
                // Indexed by the phase's number, so the words must stay in the order of the
                // TouchPhase enum.
                static const char* kPhases[] = {"began", "moved", "stationary", "ended",
                                                "canceled"};
                j["kind"] = "touch";
                j["id"] = e.id;
                j["phase"] = kPhases[static_cast<int>(e.phase)];
                j["pos"] = {e.pos.x, e.pos.y};
                break;
            }
            case DeviceEvent::Kind::PadButton:
                j["pad"] =
                    std::string(platform::padButtonName(static_cast<platform::PadButton>(e.code)));
                j["down"] = e.down;
                break;
            case DeviceEvent::Kind::PadAxis: {
                const auto axis = static_cast<PadAxis>(e.code);
                // Stored before writing, so the pair below includes this change. LeftX at 0.5
                // followed by LeftY at 1 is written as [0.5, 0] and then [0.5, 1].
                padAxes[e.code] = e.pos.x;
                const char* side = (axis == PadAxis::LeftX || axis == PadAxis::LeftY ||
                                    axis == PadAxis::LeftTrigger)
                                       ? "left"
                                       : "right";
                if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger) {
                    j["trigger"] = side;
                    j["value"] = e.pos.x;
                } else {
                    // Picks the first axis of the stick, 0 for left and 2 for right, with y
                    // directly after x as PadAxis orders them.
                    const int base = axis <= PadAxis::LeftY ? 0 : 2;
                    j["stick"] = side;
                    j["value"] = {padAxes[base], padAxes[base + 1]};
                }
                break;
            }
            case DeviceEvent::Kind::PadPlug:
                j["padConnected"] = e.down;
                // Mirrors applyPad, which centres the axes on unplugging. Otherwise the first
                // stick event after plugging in again would bring back an old value for its other
                // axis.
                if (!e.down)
                    for (float& a : padAxes) a = 0;
                break;
        }
        out.push_back(std::move(j));
    }
    return json{{"version", 1}, {"events", std::move(out)}}.dump(1);
}

// Returns an error text, or an empty string on success. An existing file at the path is replaced,
// and binary mode keeps the line ends the same on each platform.
std::string InputRecorder::save(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f << text() << "\n";
    // Catches a file that did not open as well as a write that has already failed, since both
    // leave the stream in a failed state.
    if (!f) return path + ": cannot write the recorded input";
    return {};
}

}  // namespace runtime
