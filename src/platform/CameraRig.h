// The camera rig: virtual cameras describe views (follow target, framing, look-at, noise);
// the brain on the main camera picks the live one every frame, blends from the previous one
// and places the main camera. A state-driven camera lets its animator's current state choose
// the live virtual camera.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

// One layer of camera shake: smooth noise at a frequency (Hz), with amplitudes per axis for
// the position (metres) and the rotation (degrees about x, y, z).
struct NoiseOctave {
    SL_RECORD(NoiseOctave)
    float frequency = 1;
    Vec3 position{};
    Vec3 rotation{};
};

// A shake profile: the octaves add up. An empty profile is no shake.
struct NoiseProfile {
    SL_RECORD(NoiseProfile)
    std::vector<NoiseOctave> octaves;
};

// What a virtual camera shows this frame.
struct CameraPose {
    Vec3 position{};
    Quat rotation{};
    float fieldOfView = 60;
};

class VirtualCamera : public Behaviour {
    SL_TYPE(VirtualCamera)
  public:
    // Among enabled virtual cameras outside a state-driven rig, the highest priority is live;
    // on a tie the one enabled last.
    int priority = 10;
    // The camera keeps `followOffset` (world axes) from this target; without one it stays
    // where its transform is.
    Ref<Transform> follow;
    Vec3 followOffset{0, 0, -10};
    // Seconds to close most (95%) of the distance to the follow position; 0 follows rigidly.
    float damping = 0;
    // Turns the camera towards this target; without one it keeps its transform's rotation.
    Ref<Transform> lookAt;
    float fieldOfView = 60;

    // Shake: the profile's amplitudes times amplitudeGain, its frequencies times
    // frequencyGain.
    NoiseProfile noiseProfile;
    float amplitudeGain = 1;
    float frequencyGain = 1;

    // This frame's view, noise included (the rig updates it in the camera step).
    const CameraPose& pose() const { return pose_; }
    // Jumps to the follow position without damping on the next update (after a teleport).
    void snapNextUpdate() { snap_ = true; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class CameraRigAccess;
    CameraPose pose_;
    Vec3 rawPosition_{};  // placed by follow, before noise
    double noiseTime_ = 0;
    std::uint64_t enableOrder_ = 0;
    bool snap_ = true;
};

// Which virtual camera an animator state shows.
struct CameraStateInstruction {
    SL_RECORD(CameraStateInstruction)
    std::string state;
    Ref<VirtualCamera> camera;
};

// Blend time between two cameras by object name; "*" stands for any camera.
struct CameraBlend {
    SL_RECORD(CameraBlend)
    std::string from;
    std::string to;
    float seconds = 0;
};

class StateDrivenCamera : public Behaviour {
    SL_TYPE(StateDrivenCamera)
  public:
    // Among several enabled rigs the highest priority one is used.
    int priority = 10;
    // Empty: the animator on the rig's own object.
    Ref<Animator> animator;
    int layer = 0;
    std::vector<CameraStateInstruction> instructions;
    // Seconds; 0 cuts.
    float defaultBlend = 0.5f;
    std::vector<CameraBlend> customBlends;

    // The enabled virtual camera the animator's current state names; nullptr when the state
    // has no instruction (or its camera is disabled or gone).
    VirtualCamera* liveChild() const;
    // The blend time from one camera to another: the first custom blend that matches (exact
    // names before "*"), else the default.
    float blendTime(const VirtualCamera* from, const VirtualCamera* to) const;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class CameraRigAccess;
    Animator* resolvedAnimator() const;
    // Hashes of the instruction states, rebuilt when the list changes size.
    mutable std::vector<int> stateIds_;
    std::uint64_t enableOrder_ = 0;
};

enum class BlendCurve : int { Smoothstep = 0, Linear = 1 };

// On the main camera object: places it from the live virtual camera.
class CameraBrain : public Behaviour {
    SL_TYPE(CameraBrain)
  public:
    // Blend time for live camera changes not made by a state-driven rig (seconds; 0 cuts).
    float defaultBlend = 0.5f;
    BlendCurve blendCurve = BlendCurve::Smoothstep;

    VirtualCamera* liveCamera() const { return live_.get(); }
    bool isBlending() const { return blendProgress() < 1; }
    // 0..1 of the blend in progress (1 when none).
    float blendProgress() const;
    // What the brain put on the main camera this frame.
    const CameraPose& output() const { return output_; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class CameraRigAccess;
    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;  // blending from this camera's live view...
    CameraPose fromSnapshot_;  // ...or from this frozen view when `from_` is empty
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    CameraPose output_;
    bool hasOutput_ = false;
};

}  // namespace platform
