/*
 * Finds a widget by its object path and gives it one scripted input. The JSON overload of
 * applyScriptEvent checks the event's shape and turns it into a ScriptInput; the other overload
 * finds the object with findObjectByPath, picks a widget that suits the kind of input, and calls
 * it. Errors are returned as text starting with "ui:", and an empty string means there was nothing
 * to complain of.
 */
#include "runtime/ui/UiScript.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/UI.h"
#include "runtime/core/World.h"

namespace runtime::ui {

using platform::GameObject;
using platform::Transform;

namespace {

// Next segment of a path, advancing `rest` past it and its slash.
std::string_view nextSegment(std::string_view& rest) {
    const std::size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    // "Canvas/Panel" gives "Canvas" and leaves "Panel"; the last segment leaves an empty rest,
    // which descend takes as having arrived.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    return seg;
}

GameObject* descend(Transform& t, std::string_view rest) {
    if (rest.empty()) return &t.gameObject();
    const std::string_view seg = nextSegment(rest);
    for (Transform* c : t.children()) {
        if (!c->alive() || c->gameObject().name() != seg) continue;
        // A dead end goes on to the next child of the same name: if the first "Panel" has no
        // "Slider", a second one may. rest is passed by value, so the failed try has not used it
        // up.
        if (GameObject* found = descend(*c, rest)) return found;
    }
    return nullptr;
}

std::string inQuotes(std::string_view path) {
    return "'" + std::string(path) + "'";
}

}  // namespace

GameObject* findObjectByPath(std::string_view path) {
    World* world = World::currentOrNull();
    // Empty segments are turned down before the search. Without this "Canvas/" would find Canvas,
    // as nothing is left after the slash.
    if (!world || path.empty() || path.front() == '/' || path.back() == '/' ||
        path.find("//") != std::string_view::npos)
        return nullptr;
    std::string_view rest = path;
    const std::string_view root = nextSegment(rest);
    for (GameObject* go : world->objects()) {
        if (!go->alive() || go->isTemplate() || go->transform().parent()) continue;
        if (go->name() != root) continue;
        if (GameObject* found = descend(go->transform(), rest)) return found;
    }
    return nullptr;
}

std::string applyScriptEvent(std::string_view path, const ScriptInput& in) {
    GameObject* go = findObjectByPath(path);
    if (!go) return "ui: no object at " + inQuotes(path);

    // Returns an empty text when the widget may take input. Being hidden is reported before not
    // being interactable.
    auto refuse = [&](const platform::Widget& w) -> std::string {
        if (!w.visible()) return "ui: " + inQuotes(path) + " is hidden";
        if (!w.interactable) return "ui: " + inQuotes(path) + " is not interactable";
        return {};
    };

    using K = ScriptInput::Kind;
    switch (in.kind) {
        case K::Click:
            // An object with both widgets has only its button clicked.
            if (auto* b = go->getComponent<platform::Button>()) {
                if (auto e = refuse(*b); !e.empty()) return e;
                b->click();
                return {};
            }
            if (auto* t = go->getComponent<platform::Toggle>()) {
                if (auto e = refuse(*t); !e.empty()) return e;
                t->click();
                return {};
            }
            return "ui: " + inQuotes(path) + " has no button or toggle to click";
        case K::Number:
            if (!std::isfinite(in.number))
                return "ui: the value for " + inQuotes(path) + " is not a finite number";
            if (auto* s = go->getComponent<platform::Slider>()) {
                if (auto e = refuse(*s); !e.empty()) return e;
                s->setValue(static_cast<float>(in.number));
                return {};
            }
            if (auto* d = go->getComponent<platform::Dropdown>()) {
                // 2.0 passes and 2.5 does not. The 1e9 limit keeps the cast to int below within
                // range.
                if (in.number != std::floor(in.number) || std::fabs(in.number) > 1e9)
                    return "ui: dropdown " + inQuotes(path) + " takes a whole option index";
                if (auto e = refuse(*d); !e.empty()) return e;
                const int index = static_cast<int>(in.number);
                // Dropdown::set would clamp, turning index 7 of 3 options into 2, so a wrong index
                // is caught here and reported.
                if (index < 0 || index >= d->optionCount())
                    return "ui: dropdown " + inQuotes(path) + " has no option " +
                           std::to_string(index);
                d->setValue(index);
                return {};
            }
            return "ui: " + inQuotes(path) + " has no slider or dropdown to take a number";
        case K::Text:
            if (auto* t = go->getComponent<platform::Text>()) {
                t->setText(in.text);
                return {};
            }
            if (auto* d = go->getComponent<platform::Dropdown>()) {
                if (auto e = refuse(*d); !e.empty()) return e;
                // The match is exact, and the first of two equal options is taken.
                for (int i = 0; i < d->optionCount(); ++i)
                    if (d->options()[static_cast<std::size_t>(i)] == in.text) {
                        d->setValue(i);
                        return {};
                    }
                return "ui: dropdown " + inQuotes(path) + " has no option '" + in.text + "'";
            }
            return "ui: " + inQuotes(path) + " has no text or dropdown to take a text";
        case K::Bool:
            if (auto* t = go->getComponent<platform::Toggle>()) {
                if (auto e = refuse(*t); !e.empty()) return e;
                t->setIsOn(in.flag);
                return {};
            }
            return "ui: " + inQuotes(path) + " has no toggle to take true or false";
    }
    // Reached only when kind holds none of the four named values, as each case above returns.
    return "ui: unknown input";
}

std::string applyScriptEvent(const nlohmann::json& ev) {
    if (!ev.is_object()) return "ui: event is not an object";
    const auto path = ev.find("path");
    if (path == ev.end() || !path->is_string()) return "ui: /path: expected a text";
    const std::string p = path->get<std::string>();
    const auto click = ev.find("click");
    const auto value = ev.find("value");
    // Giving both is an error even when click is false, so this comes before click is read.
    if (click != ev.end() && value != ev.end())
        return "ui: " + inQuotes(p) + ": give either value or click";
    if (click != ev.end()) {
        if (!click->is_boolean()) return "ui: /click: expected true";
        if (!click->get<bool>()) return {};  // "click": false asks for nothing
        return applyScriptEvent(p, ScriptInput::click());
    }
    if (value == ev.end()) return "ui: " + inQuotes(p) + ": expected value or click";
    if (value->is_boolean()) return applyScriptEvent(p, ScriptInput::ofBool(value->get<bool>()));
    // Whole and fractional JSON numbers both become a double, so 3 and 3.0 pick the same dropdown
    // option.
    if (value->is_number()) return applyScriptEvent(p, ScriptInput::ofNumber(value->get<double>()));
    if (value->is_string())
        return applyScriptEvent(p, ScriptInput::ofText(value->get<std::string>()));
    return "ui: /value: expected a number, a text or true/false";
}

}  // namespace runtime::ui
