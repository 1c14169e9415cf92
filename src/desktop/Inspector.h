// The developer inspector (F1): the object tree, every component's registered fields live
// and editable, and buttons for its operations.
#pragma once

#include <span>
#include <string>
#include <unordered_map>

#include "platform/Object.h"

namespace platform {
struct FieldInfo;
struct OpInfo;
}  // namespace platform

namespace runtime {
class World;
}

namespace desktop {

struct VolumeKind;

class Inspector {
  public:
    bool open = false;
    // An object path to select once it exists (set from the environment for a session).
    std::string selectPath;
    // "Component.field" of the selected object whose box takes the keyboard once drawn.
    std::string focusField;
    // Whether the open inspector has the trigger volumes drawn (F2 draws them without it).
    bool showVolumes = true;
    // Draws the inspector window (inside an ImGui frame) when open; `volumes` are the kinds
    // of trigger volume the last frame drew, for the legend.
    void draw(runtime::World& world, int drawnMeshes, int drawnParticles,
              std::span<const VolumeKind> volumes);
    // Whether the inspector window has the pointer or the keyboard (then the game does not).
    bool wantsMouse() const { return hovered_; }
    bool wantsKeyboard() const { return typing_; }

    // Frames a field stays marked after the game (not the inspector) changed it.
    static constexpr int kRewriteMarkFrames = 30;

  private:
    // Whether the object or one of its descendants has a name containing the filter.
    bool matchesFilter(platform::GameObject& go) const;
    void drawTree(platform::GameObject& go);
    void drawObject(runtime::World& world, platform::GameObject& go);
    void drawComponent(runtime::World& world, platform::Component& c, int index);
    // `id` keys the field's or operation's widget state: the component's instance and name.
    void drawJsonField(runtime::World& world, const platform::FieldInfo& f, void* at,
                       const std::string& id);
    // A text box over `current` that holds its own text while typed into; true when the text
    // is committed (Enter, or leaving the box after an edit), with it in `out`.
    bool typedBox(const char* label, const std::string& id, const std::string& current,
                  std::string& out, bool keepText);
    // Marks the field when its value changed since the last frame without an edit here.
    void markRewrites(const platform::FieldInfo& f, void* at, const std::string& id,
                      const std::string& before);
    void drawOperation(platform::Component& c, const platform::OpInfo& op, const std::string& id);

    platform::Ref<platform::GameObject> selected_;
    bool choseDefault_ = false;
    bool hovered_ = false, typing_ = false;
    int frame_ = 0;
    std::string filter_;
    std::string focusNow_;  // the widget id focusField names, once found
    struct Watch {
        std::string last;  // the value as the last frame left it (edits included)
        int changedFrame = -1000000;
    };
    std::unordered_map<std::string, Watch> watch_;
    // Text being edited for fields shown as JSON, and their last errors, by widget id.
    std::unordered_map<std::string, std::string> edits_;
    std::unordered_map<std::string, std::string> errors_;
    // Typed arguments of operations, by widget id.
    std::unordered_map<std::string, std::string> args_;
};

}  // namespace desktop
