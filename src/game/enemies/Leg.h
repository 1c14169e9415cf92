// The legged walker: each leg keeps its foot planted (the tip) while the body moves, finds
// where the foot ought to stand with a ray down from a point on the body, and swings the
// foot there in a short arc once it has fallen too far behind. The controller lets one of
// two alternating groups step at a time and settles the body on the feet; a small driver
// moves the body from the keyboard.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace game {

class LegController;

// A keyframed curve as a list of keys (x = input, y = value), evaluated linearly between
// keys and held flat past either end. An empty list is the identity, y = x.
float evaluateCurve(const std::vector<platform::Vec2>& keys, float x);
// normalize(v): v / |v| when |v| > 0.00001, else the zero vector.
platform::Vec3 safeNormalize(platform::Vec3 v);

class Leg : public platform::Behaviour {
    SL_TYPE(Leg)
  public:
    platform::Ref<LegController> legController;
    platform::Ref<platform::Transform> bodyTransform;
    platform::Ref<platform::Transform> rayOrigin;
    platform::Ref<platform::GameObject> ikTarget;
    // Step progress (0..1) against normalized step time; lift (0..1) against progress.
    std::vector<platform::Vec2> speedCurve{{0, 0}, {1, 1}};
    std::vector<platform::Vec2> heightCurve{{0, 0}, {0.5f, 1}, {1, 0}};
    float tipMaxHeight = 0.2f;
    float tipAnimationTime = 0.15f;
    float tipAnimationFrameTime = 1.0f / 60.0f;
    float ikOffset = 1.0f;
    float tipMoveDist = 0.55f;
    float maxRayDist = 7.0f;
    float tipPassOver = 0.275f;

    platform::Vec3 TipPos{};
    platform::Vec3 TipUpDir{};
    platform::Vec3 RaycastTipPos{};
    platform::Vec3 RaycastTipNormal{};
    bool Animating = false;
    bool Movable = false;
    float TipDistance = 0;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void UpdateIKTargetTransform();

  private:
    platform::Routine AnimateLeg();
    bool ready_ = false;       // every scene-set reference was there on creation
    bool seenGround_ = false;  // the ground ray has hit at least once
};

class LegController : public platform::Behaviour {
    SL_TYPE(LegController)
  public:
    platform::Ref<platform::Transform> bodyTransform;
    // Alternating groups: even indices step together, odd indices together.
    std::vector<platform::Ref<Leg>> legs;
    float maxTipWait = 0.7f;
    bool readySwitchOrder = false;
    bool stepOrder = true;
    float bodyHeightBase = 1.3f;
    platform::Vec3 bodyPos{};
    platform::Vec3 bodyUp{};
    platform::Vec3 bodyForward{};
    platform::Vec3 bodyRight{};
    platform::Quat bodyRotation{0, 0, 0, 0};
    float PosAdjustRatio = 0.1f;
    float RotAdjustRatio = 0.2f;

    void onFirstFrame() override;
    void onFrame() override;
    // One settling step of the body on its feet (what the body routine runs every physics
    // step).
    void adjustBodyOnce();

  private:
    platform::Routine AdjustBodyTransform();
};

// The walker's keyboard driver: "Vertical" moves along the body's z, "Horizontal" along
// its x, Q and E turn it.
class PlayerController : public platform::Behaviour {
    SL_TYPE(PlayerController)
  public:
    float MoveSpeed = 3.8f;
    float RotSpeed = 80.0f;

    void onFrame() override;
};

// The walker as scenery: walks `span` metres ahead, turns about, walks back, and so on.
class walkerPatrol : public platform::Behaviour {
    SL_TYPE(walkerPatrol)
  public:
    float speed = 3.2f;       // metres per second; 0 leaves the walker to its driver. Below
                              // about 2.8 the body never gets far enough ahead of its feet to step.
    float span = 6.0f;        // metres between turns
    float turnSpeed = 90.0f;  // degrees per second
    float travelled = 0;
    float turned = 0;  // degrees of the turn in progress
    // Scenery nobody sees stands still: while none of the walker's meshes is in the main
    // camera's view, it neither walks nor steps (its legs cast no rays), and it goes on from
    // where it stood when it comes into view. Nothing in the game reads where it is.
    bool pauseUnseen = true;
    bool paused = false;

    void onFrame() override;

  private:
    bool seen();
    void pause(bool on);
    std::vector<platform::MeshRenderer*> meshes_;
    bool looked_ = false;
};

// Draws a leg as two bones from its hip to its foot: places the thigh and the shin (each a
// mesh scaled along its local y) so that they meet at a knee bent away from the body.
class legBones : public platform::Behaviour {
    SL_TYPE(legBones)
  public:
    platform::Ref<Leg> leg;
    platform::Ref<platform::Transform> hip;
    platform::Ref<platform::Transform> thigh;
    platform::Ref<platform::Transform> shin;
    platform::Ref<platform::Transform> foot;
    float boneLength = 0.9f;

    void onLateFrame() override;
};

}  // namespace game
