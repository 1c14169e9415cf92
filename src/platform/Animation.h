// The animator the game drives: parameters by name or precomputed id, cross-fades, layer
// weights, state queries. The runtime registers the concrete component as "Animator".
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

class Animator : public Behaviour {
  public:
    static constexpr std::string_view kTypeName = "Animator";
    // Stable id of a parameter or state name (same as hashName).
    static constexpr int hash(std::string_view name) { return static_cast<int>(hashName(name)); }

    virtual void setBool(int id, bool v) = 0;
    virtual bool getBool(int id) const = 0;
    virtual void setFloat(int id, float v) = 0;
    virtual float getFloat(int id) const = 0;
    virtual void setInt(int id, int v) = 0;
    virtual int getInt(int id) const = 0;
    virtual void setTrigger(int id) = 0;
    virtual void resetTrigger(int id) = 0;
    void setBool(std::string_view n, bool v) { setBool(hash(n), v); }
    bool getBool(std::string_view n) const { return getBool(hash(n)); }
    void setFloat(std::string_view n, float v) { setFloat(hash(n), v); }
    float getFloat(std::string_view n) const { return getFloat(hash(n)); }
    void setInt(std::string_view n, int v) { setInt(hash(n), v); }
    int getInt(std::string_view n) const { return getInt(hash(n)); }
    void setTrigger(std::string_view n) { setTrigger(hash(n)); }
    void resetTrigger(std::string_view n) { resetTrigger(hash(n)); }

    // Cross-fades into a state over a duration given as a fraction of the state's length.
    virtual void crossFade(int stateId, float normalizedDuration, int layer = -1) = 0;
    void crossFade(std::string_view state, float d, int layer = -1) {
        crossFade(hash(state), d, layer);
    }
    // Jumps into a state at once; layer -1 means the first layer that has the state.
    virtual void play(int stateId, int layer = -1, float normalizedTime = 0) = 0;
    void play(std::string_view state, int layer = -1, float t = 0) { play(hash(state), layer, t); }

    virtual int layerCount() const = 0;
    virtual float layerWeight(int layer) const = 0;
    virtual void setLayerWeight(int layer, float w) = 0;

    // The state a layer is in (during a transition, the state it leaves).
    virtual int currentStateId(int layer = 0) const = 0;
    virtual bool isInState(int stateId, int layer = 0) const = 0;
    virtual float currentNormalizedTime(int layer = 0) const = 0;
    virtual bool isInTransition(int layer = 0) const = 0;
    virtual float speed() const = 0;
    virtual void setSpeed(float s) = 0;
};

// A component that takes the animator's root motion (the character mover). When none on the
// animator's object accepts it, root motion moves the transform directly.
class RootMotionTarget {
  public:
    virtual ~RootMotionTarget() = default;
    virtual bool acceptsRootMotion() const = 0;
    virtual void applyRootMotion(Vec3 worldDelta, Quat deltaRotation) = 0;
};

}  // namespace platform
