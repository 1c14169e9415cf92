#include "desktop/UiLayer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "desktop/DeviceFeed.h"
#include "platform/UI.h"
#include "runtime/ads/AdsSimulator.h"
#include "runtime/core/World.h"
#include "runtime/scene/FieldValue.h"

namespace desktop {

namespace {

ImU32 colourOf(const platform::Colour& c) {
    return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Reference pixels (1920 x 1080, y up) to window pixels (y down).
struct Layout {
    float sx = 1, sy = 1, height = 0;
    ImVec2 topLeft(const platform::UiRect& r) const {
        return {r.min.x * sx, height - r.max.y * sy};
    }
    ImVec2 bottomRight(const platform::UiRect& r) const {
        return {r.max.x * sx, height - r.min.y * sy};
    }
    ImVec2 size(const platform::UiRect& r) const { return {r.size().x * sx, r.size().y * sy}; }
};

}  // namespace

void UiLayer::waitForCloseButton(bool wait) {
    if (wait) runtime::AdsSimulator::setAutoClose(std::nullopt);
}

void UiLayer::draw(runtime::World& world, int nextFrame) {
    wantsMouse_ = false;
    ImGuiIO& io = ImGui::GetIO();
    const float w = io.DisplaySize.x, h = io.DisplaySize.y;
    if (w <= 0 || h <= 0) return;

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::Begin("##game-ui", nullptr, flags);
    ImGui::PopStyleVar(2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Layout L{w / platform::kUiReferenceSize.x, h / platform::kUiReferenceSize.y, h};
    const float textScale = std::min(L.sx, L.sy);
    ImFont* font = ImGui::GetFont();

    for (platform::GameObject* go : world.objects()) {
        if (go->isTemplate() || !go->alive() || !go->activeInHierarchy()) continue;
        for (platform::Component* c : go->components()) {
            auto* widget = dynamic_cast<platform::Widget*>(c);
            if (!widget || !widget->alive() || !widget->visible()) continue;
            const platform::UiRect r = widget->screenRect();
            const ImVec2 tl = L.topLeft(r), br = L.bottomRight(r), size = L.size(r);
            ImGui::PushID(static_cast<int>(c->instanceId()));
            const bool disabled = !widget->interactable;
            if (disabled) ImGui::BeginDisabled();

            if (auto* img = dynamic_cast<platform::Image*>(c)) {
                const float fill = std::clamp(img->fillAmount(), 0.0f, 1.0f);
                dl->AddRectFilled(tl, ImVec2(tl.x + (br.x - tl.x) * fill, br.y),
                                  colourOf(img->colour));
            } else if (auto* text = dynamic_cast<platform::Text*>(c)) {
                const float px = std::max(6.0f, static_cast<float>(text->fontSize) * textScale);
                const ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, size.x, text->text.c_str());
                float x = tl.x;
                if (text->alignment == platform::TextAlign::Centre) x = tl.x + (size.x - ts.x) / 2;
                if (text->alignment == platform::TextAlign::Right) x = br.x - ts.x;
                const float y = tl.y + (size.y - ts.y) / 2;
                dl->AddText(font, px, ImVec2(x, y), colourOf(text->colour), text->text.c_str(),
                            nullptr, size.x);
            } else if (auto* slider = dynamic_cast<platform::Slider*>(c)) {
                ImGui::SetCursorScreenPos(tl);
                ImGui::SetNextItemWidth(size.x);
                float v = slider->value();
                const char* fmt = slider->wholeNumbers() ? "%.0f" : "%.2f";
                if (ImGui::SliderFloat("##slider", &v, slider->minValue(), slider->maxValue(),
                                       fmt)) {
                    const float before = slider->value();
                    slider->setValue(v);
                    if (recorder && slider->value() != before)
                        recorder->uiValue(nextFrame, runtime::objectPath(*go), slider->value());
                }
            } else if (auto* dd = dynamic_cast<platform::Dropdown*>(c)) {
                ImGui::SetCursorScreenPos(tl);
                ImGui::SetNextItemWidth(size.x);
                optionText_.clear();
                for (const std::string& o : dd->options()) optionText_.push_back(o.c_str());
                int v = dd->value();
                if (ImGui::Combo("##dropdown", &v, optionText_.data(),
                                 static_cast<int>(optionText_.size())) &&
                    v != dd->value()) {
                    dd->setValue(v);
                    if (recorder)
                        recorder->uiValue(nextFrame, runtime::objectPath(*go), dd->value());
                }
            } else if (auto* button = dynamic_cast<platform::Button*>(c)) {
                ImGui::SetCursorScreenPos(tl);
                // The label is the button's child text, drawn over it.
                if (ImGui::Button("##button", size) && button->click() && recorder)
                    recorder->uiClick(nextFrame, runtime::objectPath(*go));
            } else if (auto* toggle = dynamic_cast<platform::Toggle*>(c)) {
                ImGui::SetCursorScreenPos(tl);
                bool on = toggle->isOn();
                if (ImGui::Checkbox("##toggle", &on) && toggle->click() && recorder)
                    recorder->uiClick(nextFrame, runtime::objectPath(*go));
            }
            if (disabled) ImGui::EndDisabled();
            ImGui::PopID();
        }
    }
    wantsMouse_ = ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
    ImGui::End();

    if (auto ad = runtime::AdsSimulator::currentAd()) {
        // The full-screen card: nothing of the game under it takes input while it shows.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::SetNextWindowFocus();
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.08f, 0.08f, 0.1f, 0.96f));
        ImGui::Begin("##ad-card", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav);
        const char* title = "Advertisement";
        ImGui::SetWindowFontScale(2.0f);
        ImGui::SetCursorPos(ImVec2((w - ImGui::CalcTextSize(title).x) / 2, h * 0.4f));
        ImGui::TextUnformatted(title);
        ImGui::SetWindowFontScale(1.0f);
        char line[160];
        std::snprintf(line, sizeof line, "%s  #%llu", ad->adUnitId.c_str(),
                      static_cast<unsigned long long>(ad->serial));
        ImGui::SetCursorPos(ImVec2((w - ImGui::CalcTextSize(line).x) / 2, h * 0.4f + 50));
        ImGui::TextUnformatted(line);
        ImGui::SetCursorPos(ImVec2(w - 110, 20));
        if (ImGui::Button("Close  X", ImVec2(90, 36))) runtime::AdsSimulator::closeCurrentAd();
        ImGui::End();
        ImGui::PopStyleColor();
        wantsMouse_ = true;
    }
}

}  // namespace desktop
