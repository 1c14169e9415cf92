// Animator controller assets: parameters, layers, states with their clips, and transitions.
// Loaded once from JSON and shared read-only by every animator that uses them; names are
// hashed at load so the per-frame work compares integers only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Name.h"
#include "platform/Registry.h"

namespace runtime {

enum class ParamType : std::uint8_t { Bool, Float, Int, Trigger };

struct ParamDef {
    std::string name;
    int id = 0;  // platform::Animator::hash(name)
    ParamType type = ParamType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimEvent {
    float time = 0;  // seconds into the clip
    std::string op;
    platform::Name opName;  // over `op`, set once the asset is complete
    platform::OpArg arg;    // every representation filled, so any operation signature fits
};

struct RootKey {
    float time = 0;
    platform::Vec3 position;  // offset from the clip's start, in the object's frame
    float yaw = 0;            // degrees about +y from the clip's start
};

struct Clip {
    float length = 1;
    bool loop = false;
    std::vector<AnimEvent> events;    // sorted by time, listed order kept for equal times
    std::vector<RootKey> rootMotion;  // sorted by time; empty: no root motion

    // Curve value at a clip time (held flat outside the keys).
    void sampleRoot(float t, platform::Vec3& pos, float& yaw) const;
};

enum class CondMode : std::uint8_t { True, False, Greater, Less, Equals, NotEqual, Trigger };

struct Condition {
    int param = -1;  // index into Controller::params
    CondMode mode = CondMode::True;
    float threshold = 0;
    int intThreshold = 0;
};

struct Transition {
    int to = -1;  // state index in the layer
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;      // normalized
    float duration = 0.25f;  // seconds when fixedDuration, else a fraction of the source state
    bool fixedDuration = false;
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct StateDef {
    std::string name;
    int id = 0;
    float speed = 1;
    Clip clip;
    std::vector<Transition> transitions;
};

struct LayerDef {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<Transition> anyState;

    int findState(int id) const;
};

class AnimatorController {
  public:
    static constexpr std::string_view kAssetType = "AnimatorController";

    std::string name;
    std::vector<ParamDef> params;
    std::vector<LayerDef> layers;

    int findParam(int id) const;

    // Parses a controller; on failure returns null and sets error to
    // "file: /json/pointer: what was expected".
    static std::unique_ptr<AnimatorController> parse(std::string_view file, std::string_view text,
                                                     std::string& error);
    static std::unique_ptr<AnimatorController> load(const std::string& path, std::string& error);
};

}  // namespace runtime
