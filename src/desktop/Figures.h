// Articulated figures: the player, the robots, the gunman, the fat man and the cow drawn with
// limbs that follow their animator's state and time, and the player's ragdoll bones while it
// lies limp. Pure pose maths and scene reading, no GL: the renderer draws the parts.
//
// Drawing only: nothing here writes a transform, a field or an animator parameter.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Render.h"

namespace runtime {
class World;
}
namespace platform {
class GameObject;
class Transform;
class MeshRenderer;
}  // namespace platform

namespace desktop {

// Column-major 4x4, as GL takes it (the renderer's own matrix type).
using Mat4 = std::array<float, 16>;

// The matrix that turns a mesh's normals by a model matrix: the inverse transpose of its
// 3x3 part, column-major. A degenerate matrix gives the 3x3 part itself.
void normalMatrix(const Mat4& model, float out[9]);

// One solid the renderer draws for a figure: mesh number (as MeshRenderer's), world matrix,
// colour, and the object it stands for (its layer decides whether a camera draws it).
struct FigurePart {
    int mesh = 0;
    Mat4 model{};
    float r = 1, g = 1, b = 1, a = 1;
    const platform::GameObject* owner = nullptr;
};

enum class FigureKind : std::uint8_t { Player, Gunman, Fatman, Robot, Cow };

// Joint angles in degrees. A positive swing brings a hanging limb forward (+z) and up; a knee
// bends the shin back, an elbow the forearm forward; spread lifts an arm sideways. Index 0 is
// the left side (-x), 1 the right. Quadrupeds and robots use `legs` (front left, front right,
// back left, back right as their template orders them).
struct FigurePose {
    float lean = 0;  // spine pitch forward
    float head = 0;  // head pitch down
    float hip[2]{}, knee[2]{}, shoulder[2]{}, elbow[2]{}, spread[2]{};
    std::array<float, 4> legs{};
    float pitch = 0;       // the whole figure about its feet: -90 lies on its back
    float roll = 0;        // the whole figure about its length: 90 lies on its side
    float lift = 0;        // metres up, after `grounded`
    bool grounded = true;  // the lower foot is kept on the ground the rest pose stands on
};

// The animator's word on a figure: state id (platform::Animator::hash of its name), the
// normalized time in that state (whole loops included), and the walk speed 0..1.
struct FigureState {
    int state = 0;
    float time = 0;
    float speed = 0;
};

// The pose of a state at a time; unknown states stand as idle.
FigurePose poseOf(FigureKind kind, const FigureState& s);

// Measures of a two-legged figure in its root's own space (before the root's scale): the
// hips box, the spine box above them, the head sphere on the spine, and limbs as lines from a
// joint of the given length and radius. A missing part has zero size and is not drawn.
struct Biped {
    platform::Vec3 hips, hipsSize;    // centre, box size
    platform::Vec3 spine, spineSize;  // centre relative to the hips
    platform::Vec3 head;              // centre relative to the spine
    float headRadius = 0;
    platform::Vec3 shoulder[2];  // relative to the spine
    float armLength = 0, armRadius = 0;
    platform::Vec3 hipJoint[2];  // relative to the hips
    float legLength = 0, legRadius = 0;
    bool hasHips = false, hasSpine = false, hasHead = false, hasArm[2]{}, hasLeg[2]{};
    platform::Rgba body, limbs, legs, skin;
    bool visor = false;  // a dark band across the face, to show where the figure looks
};

// Where a posed biped's joints are, in its root's space.
struct BipedJoints {
    platform::Vec3 hips, neck, head;
    platform::Vec3 shoulder[2], elbow[2], hand[2], hip[2], knee[2], foot[2];
};
BipedJoints bipedJoints(const Biped& rig, const FigurePose& pose);

class Figures {
  public:
    Figures();

    // Finds this frame's figures and poses them. time: the game clock, for figures whose
    // cycle runs from their own speed (the robots).
    void collect(runtime::World& world, double time);
    const std::vector<FigurePart>& parts() const { return parts_; }
    // Whether the object's mesh renderers are drawn by a figure this frame (the renderer
    // skips them).
    bool drawnAsFigure(const platform::GameObject& go) const;
    // The player is drawn as a figure this frame: its crouch is a pose, not a squash.
    bool playerIsFigure() const { return playerFigure_; }

  private:
    struct Memory {
        const platform::GameObject* root = nullptr;
        platform::Vec3 last;
        float phase = 0;
        bool seen = false;
        Biped rig;
        bool haveRig = false;
    };
    Memory& memoryOf(const platform::GameObject& root);
    void addPlayer(platform::GameObject& root, Memory& m);
    void addHuman(platform::GameObject& root, FigureKind kind, Memory& m);
    void addRobot(platform::GameObject& root, Memory& m, float dt);
    void addCow(platform::GameObject& root);
    void replace(const platform::GameObject& go) { replaced_.push_back(&go); }

    std::vector<FigurePart> parts_;
    std::vector<const platform::GameObject*> replaced_;  // sorted after collect
    std::vector<Memory> memory_;
    std::vector<platform::Transform*> walk_;  // a subtree walk, reused
    double lastTime_ = -1;
    bool playerFigure_ = false;
};

}  // namespace desktop
