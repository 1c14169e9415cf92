/*
 * Draws one window per frame that shows the live object tree and writes edits straight into the
 * memory of the selected object's fields. Control runs from draw to the filtered tree, then to the
 * selected object, its components and their fields. Simple kinds get a widget over the value
 * itself; the others are shown as JSON text and read back on commit. ImGui keeps no text for the
 * caller, so typed text, errors, operation arguments and last seen values live in maps keyed by
 * instance id and member name. Each field is serialised before and after its widget, which tells
 * an edit made here from a change made by the game.
 */
#include "desktop/Inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "desktop/Renderer.h"
#include "platform/Registry.h"
#include "runtime/core/World.h"
#include "runtime/scene/FieldValue.h"

namespace desktop {

using platform::FieldInfo;
using platform::FieldKind;
using platform::GameObject;

namespace {

// Null counts as not shown, so callers can pass the result of selected_.get() or a parent lookup
// without a test of their own.
bool shown(const GameObject* go) {
    return go && go->alive() && !go->isTemplate();
}

// References typed as {"ref": "Root/Child", "component": "Type"}: the object by path.
std::string resolveRef(runtime::World& world, const nlohmann::json& v, const FieldInfo& f,
                       platform::RefBase* dst) {
    // Expects v to be a JSON object with a string under "ref"; get throws when the value has
    // another type.
    const std::string path = v["ref"].get<std::string>();
    for (GameObject* go : world.objects()) {
        // The first shown object with this path decides the outcome. A second object of the same
        // path is not tried, even when the first has no fitting component.
        if (!shown(go) || runtime::objectPath(*go) != path) continue;
        if (f.kind == FieldKind::ObjectRef) {
            // A null dst turns the call into a mere check that the reference resolves.
            if (dst) dst->set(go);
            return {};
        }
        // A component named in the value takes precedence over the field's declared type.
        const std::string want =
            v.contains("component") ? v["component"].get<std::string>() : f.refType;
        for (platform::Component* c : go->components()) {
            if (!c->alive() || (f.accepts && !f.accepts(c))) continue;
            // A name equal to the field's own reference type lets through whatever passed the test
            // above, so a "BoxCollider" can fill a field declared as "Collider". Any other name
            // must equal the component's type name exactly.
            if (!want.empty() && c->type().name != want && f.refType != want) continue;
            if (dst) dst->set(c);
            return {};
        }
        return "no fitting component on \"" + path + "\"";
    }
    return "no object \"" + path + "\"";
}

// A record of float r, g, b, a laid out in that order (a colour): its first channel.
float* colourChannels(const FieldInfo& f, void* at) {
    // Null sends the caller on to the JSON editor, so a record that only resembles a colour can
    // still be edited.
    if (!f.record || f.record->fields.size() != 4) return nullptr;
    static const char* const names[] = {"r", "g", "b", "a"};
    float* first = nullptr;
    for (int i = 0; i < 4; ++i) {
        const FieldInfo& sub = f.record->fields[static_cast<std::size_t>(i)];
        if (sub.kind != FieldKind::Float || sub.name != names[i]) return nullptr;
        // ColorEdit4 gets a single pointer and walks four consecutive floats. Matching names are
        // therefore not enough: b, for example, has to sit exactly at first + 2.
        auto* p = static_cast<float*>(sub.address(at));
        if (i == 0)
            first = p;
        else if (p != first + i)
            return nullptr;
    }
    return first;
}

// The std::string overload from imgui_stdlib grows the string while it is typed into, so no fixed
// buffer limits its length.
bool inputString(const char* label, std::string& s, ImGuiInputTextFlags flags = 0) {
    return ImGui::InputText(label, &s, flags);
}

bool containsNoCase(const std::string& text, const std::string& part) {
    if (part.empty()) return true;
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast. Letters are compared byte by byte, so multi-byte UTF-8 characters are not
    // folded.
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    // Adding on the left instead of subtracting on the right keeps the unsigned sizes from
    // wrapping when part is longer than text; the loop then does not run.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < part.size() && lower(text[i + k]) == lower(part[k])) ++k;
        if (k == part.size()) return true;
    }
    return false;
}

// Fields with a widget of their own are edited in place; false for the others.
bool drawPlainField(const FieldInfo& f, void* at) {
    const char* n = f.name.c_str();
    switch (f.kind) {
        case FieldKind::Bool:
            ImGui::Checkbox(n, static_cast<bool*>(at));
            return true;
        case FieldKind::Float:
            ImGui::DragFloat(n, static_cast<float*>(at), 0.05f);
            return true;
        case FieldKind::Vec2:
            // The widget reads y as the float after x, so the vector's members must stay adjacent
            // and in order; Vec3 below relies on the same.
            ImGui::DragFloat2(n, &static_cast<platform::Vec2*>(at)->x, 0.05f);
            return true;
        case FieldKind::Vec3:
            ImGui::DragFloat3(n, &static_cast<platform::Vec3*>(at)->x, 0.05f);
            return true;
        case FieldKind::String:
            return false;  // typed into a box of its own and written on commit
        case FieldKind::Int:
            // DragInt writes sizeof(int) bytes. On a narrower field that would run over its
            // neighbours, so other widths are left to the JSON path.
            if (f.intSize == sizeof(int)) {
                ImGui::DragInt(n, static_cast<int*>(at));
                return true;
            }
            return false;  // enumerations of other widths go through JSON, which writes the width
        case FieldKind::Record:
            if (float* rgba = colourChannels(f, at)) {
                ImGui::ColorEdit4(n, rgba);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace

void Inspector::draw(runtime::World& world, int drawnMeshes, int drawnParticles,
                     std::span<const VolumeKind> volumes) {
    // Cleared before the early return, so a closed inspector does not go on holding the mouse or
    // keyboard from its last open frame.
    hovered_ = typing_ = false;
    frame_ = world.clock().frameCount;
    if (!open) return;
    // Opens on the player when nothing else was asked for.
    if (!choseDefault_ && selectPath.empty() && !selected_.get()) {
        for (GameObject* go : world.objects())
            if (shown(go) && go->compareTag("Player")) {
                selected_ = go;
                break;
            }
    }
    // Set on the first open frame whether or not a player was found, so the default choice is made
    // once and cannot override a later deselection.
    choseDefault_ = true;
    // A path that matches nothing yet is kept and tried again on each open frame; it is cleared
    // once its object is found.
    if (!selectPath.empty())
        for (GameObject* go : world.objects())
            if (shown(go) && runtime::objectPath(*go) == selectPath) {
                selected_ = go;
                selectPath.clear();
                break;
            }
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(440, 680), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector (F1)", &open)) {
        const auto& clock = world.clock();
        ImGui::Text("frame %d  time %.2f  scale %.2f  %dx%d  %.0f fps", clock.frameCount,
                    clock.time, clock.timeScale, world.screenWidth, world.screenHeight,
                    static_cast<double>(ImGui::GetIO().Framerate));
        ImGui::Text("drawn: %d meshes, %d particles", drawnMeshes, drawnParticles);
        float scale = clock.timeScale;
        if (ImGui::SliderFloat("time scale", &scale, 0.0f, 2.0f)) world.clock().timeScale = scale;
        ImGui::Checkbox("trigger volumes", &showVolumes);
        if (showVolumes) {
            // The legend: one colour per kind of volume drawn.
            for (const VolumeKind& k : volumes) {
                ImGui::Bullet();
                ImGui::TextColored(ImVec4(k.r, k.g, k.b, 1), "%s %d", k.name->c_str(), k.count);
            }
        }
        ImGui::Separator();
        ImGui::InputTextWithHint("##filter", "filter objects by name", &filter_);
        if (ImGui::BeginChild("tree", ImVec2(0, 200), true)) {
            // Only roots start here, since drawTree reaches the children by itself.
            for (GameObject* go : world.objects())
                if (shown(go) && !go->transform().parent() && matchesFilter(*go)) drawTree(*go);
        }
        // ImGui wants EndChild after BeginChild even when that returned false, and likewise End
        // after Begin, so both stand outside their ifs.
        ImGui::EndChild();
        // The selection is tested again each frame because the object may have died since it was
        // clicked.
        if (GameObject* go = selected_.get(); shown(go)) drawObject(world, *go);
    }
    // Has to be asked before End, while this window is the current one. The second flag keeps the
    // answer true while a slider or other widget is being dragged.
    hovered_ = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows |
                                      ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    typing_ = ImGui::GetIO().WantTextInput;
    ImGui::End();
}

bool Inspector::matchesFilter(GameObject& go) const {
    // A match on a parent does not bring its children along. With the filter "gun", a parent
    // "Player" stays for the sake of its child "Gun", while a sibling "Hat" is hidden.
    if (filter_.empty() || containsNoCase(go.name(), filter_)) return true;
    for (platform::Transform* t : go.transform().children())
        if (shown(&t->gameObject()) && matchesFilter(t->gameObject())) return true;
    return false;
}

void Inspector::drawTree(GameObject& go) {
    // The label passed to TreeNodeEx is "node" for every object, so the instance id alone keeps
    // their open states apart, also for objects of the same name.
    ImGui::PushID(static_cast<int>(go.instanceId()));
    const auto& kids = go.transform().children();
    // OpenOnArrow leaves a click on the name free to select without unfolding the branch.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // While filtering, the branches leading to a match stand open.
    if (!filter_.empty()) ImGui::SetNextItemOpen(true);
    if (kids.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.get() == &go) flags |= ImGuiTreeNodeFlags_Selected;
    if (!go.activeInHierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    const bool expanded = ImGui::TreeNodeEx("node", flags, "%s", go.name().c_str());
    if (!go.activeInHierarchy()) ImGui::PopStyleColor();
    // Refers to the last item drawn, so it must come before the children are drawn below.
    if (ImGui::IsItemClicked()) selected_ = &go;
    if (expanded) {
        for (platform::Transform* t : kids)
            if (shown(&t->gameObject()) && matchesFilter(t->gameObject()))
                drawTree(t->gameObject());
        // Pairs with a TreeNodeEx that returned true; popping after a closed node would unbalance
        // ImGui's stack.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::drawObject(runtime::World& world, GameObject& go) {
    ImGui::Separator();
    ImGui::Text("%s", runtime::objectPath(go).c_str());
    ImGui::Text("tag %s  layer %d", go.tag().c_str(), go.layer());
    bool active = go.activeSelf();
    if (ImGui::Checkbox("active", &active)) go.setActive(active);
    platform::Transform& t = go.transform();
    // The widgets work on copies and a setter runs only when its own widget changed, so merely
    // looking at an object does not write its rotation back through Euler angles.
    platform::Vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.setLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.setLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.setLocalScale(s);
    int index = 0;
    for (platform::Component* c : go.components()) {
        // The transform already has its three rows above.
        if (!c->alive() || dynamic_cast<platform::Transform*>(c)) continue;
        drawComponent(world, *c, index++);
    }
}

void Inspector::drawComponent(runtime::World& world, platform::Component& c, int index) {
    // Two components of one type have the same header and field labels; the index keeps their
    // widgets apart.
    ImGui::PushID(index);
    const platform::TypeInfo& type = c.type();
    // While the header is closed the fields are not sampled, so a change the game makes meanwhile
    // is marked on the first frame after it opens again.
    if (!ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::PopID();
        return;
    }
    if (auto* b = dynamic_cast<platform::Behaviour*>(&c)) {
        bool en = b->enabled();
        if (ImGui::Checkbox("enabled", &en)) b->setEnabled(en);
    }
    // Instance 17 with a field "speed" gives the key "17/speed". Unlike the index, it still names
    // the same field when components are added or removed.
    const std::string base = std::to_string(c.instanceId()) + "/";
    for (const FieldInfo& f : type.fields) {
        void* at = f.address(static_cast<void*>(&c));
        const std::string id = base + f.name;
        if (!focusField.empty() && focusField == type.name + "." + f.name) {
            // The request is turned into a concrete widget id and consumed, so the first component
            // of that type gets the keyboard and a second one does not.
            focusNow_ = id;
            focusField.clear();
        }
        // Taken before the widget runs, so it holds what the game left and not an edit from this
        // frame.
        const std::string before = runtime::writeField(f, at).dump();
        if (focusNow_ == id) {
            // Applies to the next widget submitted, hence the place ahead of the field's box.
            ImGui::SetKeyboardFocusHere();
            focusNow_.clear();
        }
        if (f.kind == FieldKind::String) {
            auto* str = static_cast<std::string*>(at);
            std::string committed;
            // Any text is a valid string, so nothing can be rejected and keepText stays false.
            if (typedBox(f.name.c_str(), id, *str, committed, false)) *str = committed;
        } else if (!drawPlainField(f, at)) {
            drawJsonField(world, f, at, id);
        }
        markRewrites(f, at, id, before);
    }
    for (const platform::OpInfo& op : type.ops) drawOperation(c, op, base + op.name);
    ImGui::PopID();
}

// Everything else (enumerations, rotations, masks, references, assets, records, lists) is
// edited as its JSON text and applied through the scene loader's reader, so the inspector
// accepts exactly what a scene file does.
void Inspector::drawJsonField(runtime::World& world, const FieldInfo& f, void* at,
                              const std::string& id) {
    const std::string current = runtime::writeField(f, at).dump();
    std::string text;
    // A rejected value stays in the box with the reader's error under it.
    if (typedBox(f.name.c_str(), id, current, text, errors_.count(id) != 0)) {
        // With exceptions off, malformed text comes back as a discarded value instead of throwing.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        std::string e =
            parsed.is_discarded()
                ? std::string("not JSON")
                : runtime::readField(
                      f, parsed, at, "",
                      [&world](const nlohmann::json& v, const FieldInfo& fi,
                               platform::RefBase* dst) { return resolveRef(world, v, fi, dst); });
        // An empty message means success. Dropping the error also ends keepText, so from the next
        // frame the box shows the value as it is written back, not as it was typed.
        if (e.empty())
            errors_.erase(id);
        else
            errors_[id] = e;
    }
    if (auto er = errors_.find(id); er != errors_.end())
        ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", er->second.c_str());
}

bool Inspector::typedBox(const char* label, const std::string& id, const std::string& current,
                         std::string& out, bool keepText) {
    auto it = edits_.find(id);
    std::string& text = it != edits_.end() ? it->second : edits_[id];
    if (it == edits_.end()) text = current;
    // Enter commits and leaves the box; so does leaving it any other way after an edit (Tab,
    // a click elsewhere). Escape puts the old text back.
    const bool entered = inputString(label, text, ImGuiInputTextFlags_EnterReturnsTrue);
    const bool left = ImGui::IsItemDeactivatedAfterEdit();
    // The item queries here refer to the box just drawn. While it is active the game may go on
    // changing the field; the typed text stays and replaces that value on commit.
    const bool active = ImGui::IsItemActive();
    if (entered || left) {
        out = text;
        return true;
    }
    // Follow the live value unless the box is being typed into or holds a kept text.
    if (!active && !keepText) text = current;
    return false;
}

void Inspector::markRewrites(const FieldInfo& f, void* at, const std::string& id,
                             const std::string& before) {
    // A field seen for the first time has no earlier value to compare with, so it is recorded but
    // not marked.
    auto [it, fresh] = watch_.try_emplace(id);
    Watch& w = it->second;
    // `last` is what the previous frame left after any edit made here, so a difference now
    // is the game's doing.
    if (!fresh && before != w.last) w.changedFrame = frame_;
    // Serialised again after the widget, so an edit made here is not taken for the game's work on
    // the next frame.
    w.last = runtime::writeField(f, at).dump();
    // With 30 mark frames, a change seen in frame 100 shows through frame 129. The very low
    // initial changedFrame keeps untouched fields unmarked from the start.
    if (frame_ - w.changedFrame < kRewriteMarkFrames) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.2f, 1), "(game)");
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip(
                "The game changed this field during the last frames: an edit may "
                "be overwritten.");
    }
}

// A button per operation, with a box for its argument when it takes one.
void Inspector::drawOperation(platform::Component& c, const platform::OpInfo& op,
                              const std::string& id) {
    // "##arg" repeats for each operation that takes an argument; the operation's name sets those
    // boxes apart.
    ImGui::PushID(op.name.c_str());
    platform::OpArg arg;
    arg.kind = op.arg;
    if (op.arg != platform::ArgKind::None) {
        std::string& a = args_[id];
        ImGui::SetNextItemWidth(90);
        inputString("##arg", a);
        ImGui::SameLine();
        // The one text is offered in all four forms, and arg.kind says which of them the operation
        // declared.
        arg.s = a;
        arg.b = a == "true" || a == "1" || a == "True";
        // Text without a leading number gives 0, and "12abc" gives 12; nothing is reported to the
        // user.
        arg.i = std::atoi(a.c_str());
        arg.f = static_cast<float>(std::atof(a.c_str()));
    }
    if (ImGui::Button(op.name.c_str())) op.invoke(c, arg);
    ImGui::PopID();
}

}  // namespace desktop
