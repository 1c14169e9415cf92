// The developer inspector (F1): the object tree, every component's registered fields live
// and editable, and buttons for its operations.
#pragma once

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

class Inspector {
  public:
    bool open = false;
    // An object path to select once it exists (set from the environment for a session).
    std::string selectPath;
    // Draws the inspector window (inside an ImGui frame) when open.
    void draw(runtime::World& world, int drawnMeshes, int drawnParticles);
    // Whether the inspector window has the pointer or the keyboard (then the game does not).
    bool wantsMouse() const { return hovered_; }
    bool wantsKeyboard() const { return typing_; }

  private:
    void drawTree(platform::GameObject& go);
    void drawObject(runtime::World& world, platform::GameObject& go);
    void drawComponent(runtime::World& world, platform::Component& c, int index);
    // `id` keys the field's or operation's widget state: the component's instance and name.
    void drawJsonField(runtime::World& world, const platform::FieldInfo& f, void* at,
                       const std::string& id);
    void drawOperation(platform::Component& c, const platform::OpInfo& op, const std::string& id);

    platform::Ref<platform::GameObject> selected_;
    bool hovered_ = false, typing_ = false;
    // Text being edited for fields shown as JSON, and their last errors, by widget id.
    std::unordered_map<std::string, std::string> edits_;
    std::unordered_map<std::string, std::string> errors_;
    // Typed arguments of operations, by widget id.
    std::unordered_map<std::string, std::string> args_;
};

}  // namespace desktop
