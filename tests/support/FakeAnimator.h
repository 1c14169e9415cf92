// Stands in for the engine's animator where a test or benchmark wants to set the state
// directly: cross-fades and plays jump into the state at once; bools and cross-fades are
// recorded so a test can ask what was set.
#pragma once

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Animation.h"
#include "platform/Registry.h"

namespace testing_support {

class FakeAnimator : public platform::Animator {
    SL_TYPE(FakeAnimator)
  public:
    int state = 0;
    std::unordered_map<int, bool> bools;
    std::vector<std::pair<int, float>> fades;  // state id, normalized duration

    void setBool(int id, bool v) override { bools[id] = v; }
    bool getBool(int id) const override {
        auto it = bools.find(id);
        return it != bools.end() && it->second;
    }
    // Whether the bool was ever set.
    bool has(std::string_view name) const { return bools.count(hash(name)) != 0; }
    void setFloat(int, float) override {}
    float getFloat(int) const override { return 0; }
    void setInt(int, int) override {}
    int getInt(int) const override { return 0; }
    void setTrigger(int) override {}
    void resetTrigger(int) override {}
    void crossFade(int s, float d, int) override {
        state = s;
        fades.emplace_back(s, d);
    }
    void play(int s, int, float) override { state = s; }
    int layerCount() const override { return 1; }
    float layerWeight(int) const override { return 1; }
    void setLayerWeight(int, float) override {}
    int currentStateId(int) const override { return state; }
    bool isInState(int s, int) const override { return s == state; }
    float currentNormalizedTime(int) const override { return 0; }
    bool isInTransition(int) const override { return false; }
    float speed() const override { return 1; }
    void setSpeed(float) override {}
};
inline void FakeAnimator::describe(platform::TypeBuilder&) {}
// Registered by every program that includes this header (scene files name it "FakeAnimator").
inline const bool kFakeAnimatorRegistered = platform::registerComponentType<FakeAnimator>();

}  // namespace testing_support
