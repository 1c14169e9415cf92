// Scenes: the build list, loads that replace the scene at the end of a frame, objects kept
// across loads, layer names, and the `--set` overrides applied as each scene loads.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace runtime {

class World;

// The newest scene (and template) format this build reads; older files still load.
constexpr int kSceneVersion = 1;
// Objects nest at most this deep (a root object is at depth 1), imports included.
constexpr int kMaxSceneDepth = 256;

struct FieldOverride {
    std::string type;   // component type name
    std::string field;  // field name
    std::string value;  // JSON text (or a bare word taken as a string)
};

// Wall time of a load's phases, in milliseconds: reading (parse, imports, every check),
// building (the old scene released, the new one's objects made and linked) and waking
// (awake hooks and the systems' scene-loaded work, such as the navigation mesh).
struct LoadPhases {
    double read = 0;
    double build = 0;
    double wake = 0;
};

class SceneManager {
  public:
    explicit SceneManager(World& world);

    // The build list: assets/scenes/build.json by default. Returns an error message.
    std::string loadBuildList(const std::string& path);
    void setBuildList(std::vector<std::string> scenes) { build_ = std::move(scenes); }
    const std::vector<std::string>& buildList() const { return build_; }
    int buildCount() const { return static_cast<int>(build_.size()); }

    // Loads at once, replacing the current scene. Returns an error message (empty on
    // success); on error the current scene stays as it was.
    std::string loadNow(int buildIndex);
    std::string loadFileNow(const std::string& path);
    // Loads a scene from JSON text (tests); `file` names it in error messages.
    std::string loadTextNow(std::string_view text, const std::string& file, int buildIndex = -1);

    // Requests take effect at the end of the frame; the first request of a frame wins.
    void requestLoad(int buildIndex);
    void requestLoadFile(std::string_view path);
    void applyPendingLoad();
    bool loadPending() const { return pending_.has_value(); }

    int activeIndex() const { return activeIndex_; }
    const std::string& activeName() const { return activeName_; }
    int loadCount() const { return loadCount_; }
    // The phases of the last load that succeeded.
    const LoadPhases& lastLoadPhases() const { return phases_; }

    int layerOf(std::string_view name) const;
    const std::string& layerName(int layer) const;
    void setLayerNames(const std::vector<std::string>& names);

    void addOverride(FieldOverride o) { overrides_.push_back(std::move(o)); }
    const std::vector<FieldOverride>& overrides() const { return overrides_; }

    // The objects the current scene file named by id (templates included).
    platform::GameObject* objectById(std::string_view id) const;

  private:
    struct Pending {
        int index = -1;
        std::string file;
    };
    std::string replaceWith(std::string_view text, const std::string& file, int index);
    void unloadCurrent();

    World& world_;
    std::vector<std::string> build_;
    std::optional<Pending> pending_;
    int activeIndex_ = -1;
    std::string activeName_;
    int loadCount_ = 0;
    LoadPhases phases_;
    std::array<std::string, 32> layers_;
    std::vector<FieldOverride> overrides_;
    std::vector<std::pair<std::string, platform::Ref<platform::GameObject>>> ids_;
};

}  // namespace runtime
