/*
 * Walks the world's live objects once per drawing and submits each visible widget to Dear ImGui at
 * its scene rectangle, scaled to the window. A player's change goes into the widget first and
 * then, if a recorder is set, into the recording under the object's path. The same walk collects
 * the usable buttons with their positions, which the keyboard focus step reads right after it. The
 * ad card is a separate call that must follow draw, because draw resets the flag that keeps the
 * mouse from the game. Everything drawn here has to run inside an ImGui frame.
 */
#include "desktop/UiLayer.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>

#include "desktop/DeviceFeed.h"
#include "desktop/ShapedText.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "runtime/ads/AdsSimulator.h"
#include "runtime/core/World.h"
#include "runtime/scene/FieldValue.h"

namespace desktop {

namespace {

// GetColorU32 also multiplies in the style's current alpha, so images and texts drawn between
// BeginDisabled and EndDisabled come out dimmed.
ImU32 colourOf(const platform::Colour& c) {
    return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Reference pixels (1920 x 1080, y up) to window pixels (y down).
struct Layout {
    // The rectangle's max.y is its top edge. In a 960 x 540 window both scales are 0.5, so a
    // rectangle from (100, 900) to (300, 1000) runs from (50, 40) to (150, 90), with a size of 100
    // x 50.
    float sx = 1, sy = 1, height = 0;
    ImVec2 topLeft(const platform::UiRect& r) const {
        return {r.min.x * sx, height - r.max.y * sy};
    }
    ImVec2 bottomRight(const platform::UiRect& r) const {
        return {r.max.x * sx, height - r.min.y * sy};
    }
    ImVec2 size(const platform::UiRect& r) const { return {r.size().x * sx, r.size().y * sy}; }
};

// What every widget of one pass is drawn with.
struct WidgetPass {
    ImDrawList* drawList = nullptr;
    Layout layout;
    float textScale = 1;
    ImFont* font = nullptr;
    // Null when nothing is being recorded; the widget functions test it before use.
    Recorder* recorder = nullptr;
    int nextFrame = 0;
    std::vector<const char*>* optionText = nullptr;
    std::vector<UiLayer::FocusTarget>* buttons = nullptr;
};

// Where one widget sits, in window pixels.
struct Place {
    ImVec2 topLeft, bottomRight, size;
};

// An image is a filled rectangle, cut from the right by its fill amount.
void drawImage(const WidgetPass& pass, const platform::Image& img, const Place& at) {
    // A fill of 0.25 on a 200 pixel wide image leaves the left 50 pixels; values outside 0 to 1
    // are clamped so the rectangle neither flips nor spills over.
    const float fill = std::clamp(img.fillAmount(), 0.0f, 1.0f);
    const ImVec2 tl = at.topLeft, br = at.bottomRight;
    pass.drawList->AddRectFilled(tl, ImVec2(tl.x + (br.x - tl.x) * fill, br.y),
                                 colourOf(img.colour));
}

// Wrapped to the widget's width, centred vertically, aligned as the widget says.
void drawText(const WidgetPass& pass, const platform::Text& text, const Place& at) {
    const ImVec2 tl = at.topLeft, br = at.bottomRight, size = at.size;
    const float px = std::max(6.0f, static_cast<float>(text.fontSize) * pass.textScale);
    if (ShapedText::needsShaping(text.text)) {
        // Without a Myanmar font layout returns null, and the text falls through to the UI font
        // below.
        if (const ShapedText::Run* run = ShapedText::get().layout(text.text, px, size.x)) {
            const auto w = static_cast<float>(run->width), h = static_cast<float>(run->height);
            float x = tl.x;
            // Alignment moves the wrapped block as a whole; the lines inside it all start at the
            // same left edge. Any other alignment keeps the left position.
            if (text.alignment == platform::TextAlign::Centre) x = tl.x + (size.x - w) / 2;
            if (text.alignment == platform::TextAlign::Right) x = br.x - w;
            const float y = tl.y + (size.y - h) / 2;
            pass.drawList->AddImage(
                reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(run->texture)),
                ImVec2(x, y), ImVec2(x + w, y + h), ImVec2(0, 0), ImVec2(1, 1),
                colourOf(text.colour));
            return;
        }
    }
    // Measured with the same font size and wrap width as the AddText call below; if they differed,
    // the block would be centred by the wrong size.
    const ImVec2 ts = pass.font->CalcTextSizeA(px, FLT_MAX, size.x, text.text.c_str());
    float x = tl.x;
    if (text.alignment == platform::TextAlign::Centre) x = tl.x + (size.x - ts.x) / 2;
    if (text.alignment == platform::TextAlign::Right) x = br.x - ts.x;
    const float y = tl.y + (size.y - ts.y) / 2;
    pass.drawList->AddText(pass.font, px, ImVec2(x, y), colourOf(text.colour), text.text.c_str(),
                           nullptr, size.x);
}

void drawSlider(const WidgetPass& pass, platform::Slider& slider, const Place& at,
                const platform::GameObject& go) {
    ImGui::SetCursorScreenPos(at.topLeft);
    ImGui::SetNextItemWidth(at.size.x);
    float v = slider.value();
    // The format does more than display: ImGui rounds the dragged value to it, so with "%.0f" a
    // drag to 2.7 gives 3.
    const char* fmt = slider.wholeNumbers() ? "%.0f" : "%.2f";
    if (ImGui::SliderFloat("##slider", &v, slider.minValue(), slider.maxValue(), fmt)) {
        const float before = slider.value();
        slider.setValue(v);
        // The value is read back after the setter, so the recording gets what the slider really
        // holds, and nothing is written if it did not change.
        if (pass.recorder && slider.value() != before)
            pass.recorder->uiValue(pass.nextFrame, runtime::objectPath(go), slider.value());
    }
}

void drawDropdown(const WidgetPass& pass, platform::Dropdown& dd, const Place& at,
                  const platform::GameObject& go) {
    ImGui::SetCursorScreenPos(at.topLeft);
    ImGui::SetNextItemWidth(at.size.x);
    std::vector<const char*>& optionText = *pass.optionText;
    optionText.clear();
    // These pointers lead into the dropdown's own strings, so the options must stay untouched
    // until Combo returns.
    for (const std::string& o : dd.options()) optionText.push_back(o.c_str());
    int v = dd.value();
    // Picking the option that is already set neither calls the setter nor records anything.
    if (ImGui::Combo("##dropdown", &v, optionText.data(), static_cast<int>(optionText.size())) &&
        v != dd.value()) {
        dd.setValue(v);
        if (pass.recorder)
            pass.recorder->uiValue(pass.nextFrame, runtime::objectPath(go), dd.value());
    }
}

// The label is the button's child text, drawn over it.
void drawButton(WidgetPass& pass, platform::Button& button, const Place& at,
                platform::GameObject& go) {
    // Disabled buttons are left out, so keyboard focus cannot land on them. The order of drawing
    // becomes the order of focus.
    if (pass.buttons && button.interactable)
        pass.buttons->push_back(
            {&button, &go, at.topLeft.x, at.topLeft.y, at.bottomRight.x, at.bottomRight.y});
    ImGui::SetCursorScreenPos(at.topLeft);
    // The order of the tests matters: click() runs on a press even without a recorder, and only a
    // click the button accepts is recorded.
    if (ImGui::Button("##button", at.size) && button.click() && pass.recorder)
        pass.recorder->uiClick(pass.nextFrame, runtime::objectPath(go));
}

void drawToggle(const WidgetPass& pass, platform::Toggle& toggle, const Place& at,
                const platform::GameObject& go) {
    ImGui::SetCursorScreenPos(at.topLeft);
    // Checkbox flips only this local copy; the toggle itself changes through click(), and the next
    // drawing reads its state afresh.
    bool on = toggle.isOn();
    if (ImGui::Checkbox("##toggle", &on) && toggle.click() && pass.recorder)
        pass.recorder->uiClick(pass.nextFrame, runtime::objectPath(go));
}

void drawWidget(WidgetPass& pass, platform::GameObject& go, platform::Component& c,
                const platform::Widget& widget) {
    const platform::UiRect r = widget.screenRect();
    const Place at{pass.layout.topLeft(r), pass.layout.bottomRight(r), pass.layout.size(r)};
    // Widgets of one kind share a fixed label such as "##button"; the instance id keeps their
    // ImGui ids apart, so that one does not react to another's press.
    ImGui::PushID(static_cast<int>(c.instanceId()));
    const bool disabled = !widget.interactable;
    if (disabled) ImGui::BeginDisabled();

    // The first matching type wins, and no branch may leave the function early, because the
    // disabled state and the id pushed above must be popped below.
    if (auto* img = dynamic_cast<platform::Image*>(&c))
        drawImage(pass, *img, at);
    else if (auto* text = dynamic_cast<platform::Text*>(&c))
        drawText(pass, *text, at);
    else if (auto* slider = dynamic_cast<platform::Slider*>(&c))
        drawSlider(pass, *slider, at, go);
    else if (auto* dd = dynamic_cast<platform::Dropdown*>(&c))
        drawDropdown(pass, *dd, at, go);
    else if (auto* button = dynamic_cast<platform::Button*>(&c))
        drawButton(pass, *button, at, go);
    else if (auto* toggle = dynamic_cast<platform::Toggle*>(&c))
        drawToggle(pass, *toggle, at, go);

    if (disabled) ImGui::EndDisabled();
    ImGui::PopID();
}

// The full-screen card: nothing of the game under it takes input while it shows.
void drawAdCard(const runtime::AdsSimulator::ShownAd& ad, float w, float h) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.08f, 0.08f, 0.1f, 0.96f));
    ImGui::Begin("##ad-card", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav);
    const char* title = "Advertisement";
    const char* hint = "Click, tap or press any key to close";
    // CalcTextSize measures at the window's current font scale, so the scale is set before the
    // title is centred and put back before the smaller lines.
    ImGui::SetWindowFontScale(2.0f);
    ImGui::SetCursorPos(ImVec2((w - ImGui::CalcTextSize(title).x) / 2, h * 0.4f));
    ImGui::TextUnformatted(title);
    ImGui::SetWindowFontScale(1.0f);
    char line[160];
    // A long unit id is cut to fit the 160 bytes, terminator included.
    std::snprintf(line, sizeof line, "%s  #%llu", ad.adUnitId.c_str(),
                  static_cast<unsigned long long>(ad.serial));
    ImGui::SetCursorPos(ImVec2((w - ImGui::CalcTextSize(line).x) / 2, h * 0.4f + 50));
    ImGui::TextUnformatted(line);
    ImGui::SetCursorPos(ImVec2((w - ImGui::CalcTextSize(hint).x) / 2, h * 0.4f + 80));
    ImGui::TextUnformatted(hint);
    ImGui::SetCursorPos(ImVec2(w - 110, 20));
    if (ImGui::Button("Close  X", ImVec2(90, 36))) runtime::AdsSimulator::closeCurrentAd();
    ImGui::End();
    ImGui::PopStyleColor();
}

}  // namespace

void UiLayer::waitForCloseButton(bool wait) {
    // False changes nothing: it does not bring back a timed close that an earlier call switched
    // off.
    if (wait) runtime::AdsSimulator::setAutoClose(std::nullopt);
}

bool UiLayer::closesAdCard(const SDL_Event& ev) {
    // Key repeats do not count, so a key held since before the card appeared does not close it.
    const bool press = (ev.type == SDL_KEYDOWN && !ev.key.repeat) ||
                       ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN;
    if (!press || !runtime::AdsSimulator::currentAd()) return false;
    runtime::AdsSimulator::closeCurrentAd();
    return true;
}

void UiLayer::draw(runtime::World& world, int nextFrame) {
    // Cleared before the size check, so a window without an area never holds the mouse back from
    // the game.
    wantsMouse_ = false;
    ImGuiIO& io = ImGui::GetIO();
    const float w = io.DisplaySize.x, h = io.DisplaySize.y;
    if (w <= 0 || h <= 0) return;
    wantsMouse_ = drawWidgets(world, nextFrame, w, h);
    keyboardFocus(nextFrame);
}

void UiLayer::drawAd() {
    ImGuiIO& io = ImGui::GetIO();
    const float w = io.DisplaySize.x, h = io.DisplaySize.y;
    if (w <= 0 || h <= 0) return;
    if (auto ad = runtime::AdsSimulator::currentAd()) {
        drawAdCard(*ad, w, h);
        // The flag is only raised here, never lowered, so whatever draw found stands when no ad is
        // shown.
        wantsMouse_ = true;
    }
}

bool UiLayer::drawWidgets(runtime::World& world, int nextFrame, float w, float h) {
    // One borderless, see-through window over the whole screen holds every widget.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::Begin("##game-ui", nullptr, flags);
    // Begin has already taken both values; popping them now keeps them from windows opened later.
    ImGui::PopStyleVar(2);
    WidgetPass pass;
    pass.drawList = ImGui::GetWindowDrawList();
    pass.layout = Layout{w / platform::kUiReferenceSize.x, h / platform::kUiReferenceSize.y, h};
    // The smaller scale keeps text inside its rectangle when the window's shape differs from the
    // reference: at 960 x 1080 the scales are 0.5 and 1, and text uses 0.5.
    pass.textScale = std::min(pass.layout.sx, pass.layout.sy);
    pass.font = ImGui::GetFont();
    pass.recorder = recorder;
    pass.nextFrame = nextFrame;
    pass.optionText = &optionText_;
    // The entries point at live buttons and objects, so the last drawing's list is dropped before
    // anything new is collected.
    buttons_.clear();
    pass.buttons = &buttons_;

    for (platform::GameObject* go : world.objects()) {
        if (go->isTemplate() || !go->alive() || !go->activeInHierarchy()) continue;
        for (platform::Component* c : go->components()) {
            auto* widget = dynamic_cast<platform::Widget*>(c);
            if (!widget || !widget->alive() || !widget->visible()) continue;
            drawWidget(pass, *go, *c, *widget);
        }
    }
    // Only this window's own controls keep presses from the game. The global "any item"
    // queries also answer for the inspector's fields (its last hovered or still active one),
    // and a click on this see-through window's empty space makes the window itself active,
    // which swallowed presses over the open game view.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // Has to be read before End, while this window is still the current one.
    const ImGuiWindow* self = ImGui::GetCurrentWindow();
    const bool overWidget =
        (g.HoveredId != 0 && g.HoveredWindow == self) ||
        (g.ActiveId != 0 && g.ActiveIdWindow == self && g.ActiveId != self->MoveId);
    ImGui::End();
    return overWidget;
}

void UiLayer::keyboardFocus(int nextFrame) {
    using platform::Input;
    using platform::Key;
    // Nobody reads the action map (a menu's backdrop figure has none), or the game is paused.
    const platform::PlayerInput* actions = platform::findFirst<platform::PlayerInput>();
    const bool keysFree = !actions || !actions->enabled() || platform::Time::timeScale() == 0;
    if (!keysFree || buttons_.empty()) {
        // Focus is forgotten along with the held keys, so a menu opened later starts with no
        // button marked.
        focus_ = -1;
        heldKeys_ = 0;
        return;
    }
    const int n = static_cast<int>(buttons_.size());
    // Presses since the last drawing: an unpaced run may step several frames between two
    // drawings, so a key's one frame of "went down" can fall between them.
    static constexpr Key kKeys[] = {Key::DownArrow, Key::S,      Key::Tab,  Key::UpArrow,
                                    Key::W,         Key::Return, Key::Space};
    unsigned held = 0;
    // Bit i stands for kKeys[i], and the masks below rely on that order: bits 0 to 2 move on, 3
    // and 4 move back, 5 and 6 press. Reordering the keys means changing the masks.
    for (unsigned i = 0; i < std::size(kKeys); ++i)
        if (Input::getKey(kKeys[i])) held |= 1u << i;
    // Only keys that were up at the last drawing remain: with Down held then and Down and S held
    // now, just the bit for S is left, so a held key moves the focus once.
    const unsigned pressed = held & ~heldKeys_;
    heldKeys_ = held;
    const bool next = pressed & 0b0000111u;
    const bool previous = pressed & 0b0011000u;
    const bool press = pressed & 0b1100000u;
    // focus_ is a position in this drawing's list, which may have become shorter since the last
    // one.
    if (focus_ >= n) focus_ = n - 1;
    // Both directions wrap: with three buttons, next goes from 2 to 0 and previous from 0 to 2.
    // From no focus, next takes the first button and previous the last.
    if (next) focus_ = focus_ < 0 ? 0 : (focus_ + 1) % n;
    if (previous) focus_ = focus_ <= 0 ? n - 1 : focus_ - 1;
    // Return or Space alone does nothing until a movement key has chosen a button.
    if (focus_ < 0) return;
    const FocusTarget& t = buttons_[static_cast<std::size_t>(focus_)];
    ImGui::GetForegroundDrawList()->AddRect(ImVec2(t.x0 - 3, t.y0 - 3), ImVec2(t.x1 + 3, t.y1 + 3),
                                            IM_COL32(255, 220, 90, 255), 4.0f, 0, 3.0f);
    // Recorded in the same form as a mouse click, so the recording does not tell the two apart.
    if (press && t.button->click() && recorder)
        recorder->uiClick(nextFrame, runtime::objectPath(*t.object));
}

}  // namespace desktop
