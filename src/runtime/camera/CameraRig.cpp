// The camera step: virtual cameras follow their targets, the brain picks the live one, blends
// and places the main camera. Runs after every onLateFrame, so it sees where the game moved
// its targets this frame.
#include "platform/CameraRig.h"

#include <algorithm>
#include <vector>

#include "platform/Camera.h"
#include "runtime/camera/RigMath.h"
#include "runtime/core/System.h"
#include "runtime/core/World.h"

namespace platform {

// Steps the cameras once per frame from lists that components join in onEnable and leave in
// onDisable. lateUpdate first computes a pose for each registered virtual camera, then has each
// brain choose one, from the winning state-driven rig or else by priority, and write the blended
// pose to its own transform. The blend's progress lives in the brain and is reached through
// CameraRigAccess. An enable counter shared by cameras and rigs settles equal priorities in favour
// of the latest enabled.
SL_DESCRIBE_RECORD(NoiseOctave, SL_FIELDS(frequency, position, rotation))
SL_DESCRIBE_RECORD(NoiseProfile, SL_FIELDS(octaves))
SL_DESCRIBE_RECORD(CameraStateInstruction, SL_FIELDS(state, camera))
SL_DESCRIBE_RECORD(CameraBlend, SL_FIELDS(from, to, seconds))

// The system's view of the rig's private state.
class CameraRigAccess {
  public:
    static void update(VirtualCamera& v, float dt);
    static std::uint64_t& order(VirtualCamera& v) { return v.enableOrder_; }
    static std::uint64_t& order(StateDrivenCamera& r) { return r.enableOrder_; }
    // These return references, so place() changes the brain's stored blend state directly.
    static Ref<VirtualCamera>& live(CameraBrain& b) { return b.live_; }
    static Ref<VirtualCamera>& from(CameraBrain& b) { return b.from_; }
    static CameraPose& fromSnapshot(CameraBrain& b) { return b.fromSnapshot_; }
    static float& elapsed(CameraBrain& b) { return b.blendElapsed_; }
    static float& duration(CameraBrain& b) { return b.blendDuration_; }
    static CameraPose& output(CameraBrain& b) { return b.output_; }
    static bool& hasOutput(CameraBrain& b) { return b.hasOutput_; }
};

}  // namespace platform

namespace runtime {

using namespace platform;

namespace {

// Cameras, rigs and brains register while enabled, so the step never searches the scene.
class CameraSystem final : public System {
  public:
    CameraSystem() {
        cameras.reserve(64);
        rigs.reserve(8);
        brains.reserve(4);
    }

    std::vector<VirtualCamera*> cameras;
    std::vector<StateDrivenCamera*> rigs;
    std::vector<CameraBrain*> brains;
    std::uint64_t nextOrder = 1;

    void lateUpdate(World&, float dt) override {
        // All poses are brought up to date before a brain reads one; otherwise a blend could mix
        // this frame's pose with last frame's.
        for (VirtualCamera* v : cameras) CameraRigAccess::update(*v, dt);
        for (CameraBrain* b : brains) place(*b, dt);
    }

    void shutdown(World&) override {
        cameras.clear();
        rigs.clear();
        brains.clear();
    }

    // Keeps the order of the remaining items and does nothing if the item is not in the list.
    template <class T>
    static void remove(std::vector<T*>& list, T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

  private:
    // Highest priority wins and a tie goes to the larger enable order: with priorities 10 and 10
    // and orders 3 and 7, the second rig is chosen. Null when no rig is enabled.
    StateDrivenCamera* activeRig() const {
        StateDrivenCamera* best = nullptr;
        for (StateDrivenCamera* r : rigs) {
            if (!best || r->priority > best->priority ||
                (r->priority == best->priority &&
                 CameraRigAccess::order(*r) > CameraRigAccess::order(*best)))
                best = r;
        }
        return best;
    }

    // Same rule as activeRig(), applied to all enabled cameras; used when the rig offers none.
    VirtualCamera* byPriority() const {
        VirtualCamera* best = nullptr;
        for (VirtualCamera* v : cameras) {
            if (!best || v->priority > best->priority ||
                (v->priority == best->priority &&
                 CameraRigAccess::order(*v) > CameraRigAccess::order(*best)))
                best = v;
        }
        return best;
    }

    void place(CameraBrain& b, float dt) {
        if (!b.isActiveAndEnabled()) return;
        StateDrivenCamera* rig = activeRig();
        // Only the winning rig is asked. If its current state has no usable camera, the choice
        // falls to byPriority(), not to the next rig.
        VirtualCamera* next = rig ? rig->liveChild() : nullptr;
        const bool fromRig = next != nullptr;
        if (!next) next = byPriority();

        Ref<VirtualCamera>& live = CameraRigAccess::live(b);
        Ref<VirtualCamera>& from = CameraRigAccess::from(b);
        CameraPose& snapshot = CameraRigAccess::fromSnapshot(b);
        float& elapsed = CameraRigAccess::elapsed(b);
        float& duration = CameraRigAccess::duration(b);
        CameraPose& out = CameraRigAccess::output(b);
        bool& hasOutput = CameraRigAccess::hasOutput(b);

        if (next != live.get()) {
            VirtualCamera* previous = live.get();
            // Before the first output there is nothing to blend from, so the time is 0 and the
            // view cuts. A rig's blend table counts only when the rig itself chose the camera.
            const float time = !hasOutput ? 0.0f
                               : fromRig  ? rig->blendTime(previous, next)
                                          : b.defaultBlend;
            if (b.isBlending() || !previous) {
                // Interrupting a blend (or losing the camera we showed): start from what is on
                // screen now, so the view never jumps.
                from = nullptr;
                // out still holds the pose placed last frame, since it is not overwritten until
                // further down.
                snapshot = out;
            } else {
                from = previous;
                snapshot = previous->pose();
            }
            live = next;
            // dt is not added on the frame of the switch, so a timed blend starts at weight 0 and
            // first shows the snapshot unchanged. With duration 0 the weight is 1 at once.
            elapsed = 0;
            duration = time;
        } else {
            elapsed += dt;
        }

        VirtualCamera* cam = live.get();
        if (!cam) return;  // nothing to show: the main camera stays where it is
        // While the outgoing camera stays enabled the blend follows its movement; once it is
        // disabled, the last pose copied here serves as the fixed start.
        if (VirtualCamera* f = from.get(); f && f->isActiveAndEnabled()) snapshot = f->pose();
        // For example, 0.5 s into a 2 s blend gives 0.25 on the linear curve and about 0.156 on
        // the eased one.
        const float w = camera::blendWeight(elapsed, duration, b.blendCurve);
        out = w >= 1 ? cam->pose() : camera::blendPose(snapshot, cam->pose(), w);
        if (w >= 1) from = nullptr;
        hasOutput = true;

        b.transform().setPositionAndRotation(out.position, out.rotation);
        if (auto* c = b.gameObject().getComponent<Camera>()) c->fieldOfView = out.fieldOfView;
    }
};

const bool g_cameraSystem = registerSystem<CameraSystem>(priority::kCamera);

// Null when there is no current world, so each caller checks before registering or removing.
CameraSystem* cameraSystem() {
    World* w = World::currentOrNull();
    return w ? w->system<CameraSystem>() : nullptr;
}

}  // namespace
}  // namespace runtime

namespace platform {

using runtime::cameraSystem;
using runtime::CameraSystem;

void CameraRigAccess::update(VirtualCamera& v, float dt) {
    Transform& t = v.transform();
    if (Transform* target = v.follow.get()) {
        const Vec3 goal = target->position() + v.followOffset;
        // Snapping lands on the goal at once. Otherwise a share of the gap is closed: damping 0.5
        // at dt 1/60 gives 1 - exp(-0.1), about 9.5% this frame.
        const Vec3 now =
            v.snap_ ? goal
                    : Vec3::lerp(t.position(), goal, runtime::camera::dampFactor(v.damping, dt));
        t.setPosition(now);
    }
    // Cleared even without a follow target, so a snap request lasts one step.
    v.snap_ = false;
    if (Transform* look = v.lookAt.get()) {
        const Vec3 dir = look->position() - t.position();
        // Standing exactly on the look target leaves no direction to face, so the old rotation is
        // kept.
        if (!dir.isEmpty()) t.setRotation(Quat::lookRotation(dir));
    }
    // Shake goes into pose_ only, never into the transform. The next step therefore follows from
    // the unshaken position and the noise does not build up.
    v.rawPosition_ = t.position();
    // Accumulated rather than computed from total time, so changing frequencyGain alters the speed
    // without making the shake jump.
    v.noiseTime_ += static_cast<double>(dt) * v.frequencyGain;
    const auto n = runtime::camera::sampleNoise(v.noiseProfile, v.noiseTime_, v.amplitudeGain);
    const Quat rot = t.rotation();
    v.pose_.position = v.rawPosition_ + rot * n.position;  // shake in the camera's own axes
    v.pose_.rotation = n.rotation.isEmpty() ? rot : (rot * Quat::euler(n.rotation)).normalized();
    v.pose_.fieldOfView = v.fieldOfView;
}

// ---------------------------------------------------------------------------------------
void VirtualCamera::onEnable() {
    // The first step goes straight to the target instead of gliding from wherever the camera
    // stood.
    snap_ = true;
    // Until the first camera step, the pose is where the camera stands.
    pose_ = {transform().position(), transform().rotation(), fieldOfView};
    if (CameraSystem* s = cameraSystem()) {
        // Each enable takes a fresh, higher number, so re-enabling a camera makes it win ties.
        enableOrder_ = s->nextOrder++;
        s->cameras.push_back(this);
    }
}
void VirtualCamera::onDisable() {
    if (CameraSystem* s = cameraSystem()) CameraSystem::remove(s->cameras, this);
}

SL_DESCRIBE(VirtualCamera,
            SL_FIELDS(priority, follow, followOffset, damping, lookAt, fieldOfView, noiseProfile,
                      amplitudeGain, frequencyGain) SL_OPS(snapNextUpdate))

// ---------------------------------------------------------------------------------------
Animator* StateDrivenCamera::resolvedAnimator() const {
    if (Animator* a = animator.get()) return a;
    return gameObject().getComponent<Animator>();
}

VirtualCamera* StateDrivenCamera::liveChild() const {
    Animator* a = resolvedAnimator();
    if (!a) return nullptr;
    // Hashing is done once and reused while the counts agree; the first call after onCreate()
    // fills the list.
    if (stateIds_.size() != instructions.size()) {
        stateIds_.clear();
        for (const auto& i : instructions) stateIds_.push_back(Animator::hash(i.state));
    }
    const int state = a->currentStateId(layer);
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        if (stateIds_[i] != state) continue;
        VirtualCamera* v = instructions[i].camera.get();
        // The first entry for the state decides: if its camera is missing or disabled the result
        // is null, and later entries for the same state are not tried.
        return v && v->isActiveAndEnabled() ? v : nullptr;
    }
    return nullptr;
}

float StateDrivenCamera::blendTime(const VirtualCamera* from, const VirtualCamera* to) const {
    const std::string_view f =
        from ? std::string_view(from->gameObject().name()) : std::string_view();
    const std::string_view t = to ? std::string_view(to->gameObject().name()) : std::string_view();
    // Most specific first: both names, then one name and "*", then "*" to "*".
    const CameraBlend* best = nullptr;
    // Starts below 0 so that "*" to "*", which scores 0, can be taken.
    int bestScore = -1;
    for (const CameraBlend& b : customBlends) {
        const bool fromAny = b.from == "*", toAny = b.to == "*";
        if ((!fromAny && b.from != f) || (!toAny && b.to != t)) continue;
        // For A to B, the pair scores 3, A to "*" 2, "*" to B 1. Among equal scores the earliest
        // entry stays.
        const int score = (fromAny ? 0 : 2) + (toAny ? 0 : 1);
        if (score > bestScore) best = &b, bestScore = score;
    }
    const float s = best ? best->seconds : defaultBlend;
    // Negative times become 0, which is a cut.
    return s > 0 ? s : 0;
}

void StateDrivenCamera::onCreate() {
    stateIds_.clear();
}

void StateDrivenCamera::onEnable() {
    if (CameraSystem* s = cameraSystem()) {
        enableOrder_ = s->nextOrder++;
        s->rigs.push_back(this);
    }
}
void StateDrivenCamera::onDisable() {
    if (CameraSystem* s = cameraSystem()) CameraSystem::remove(s->rigs, this);
}

SL_DESCRIBE(StateDrivenCamera,
            SL_FIELDS(priority, animator, layer, instructions, defaultBlend, customBlends))

// ---------------------------------------------------------------------------------------
float CameraBrain::blendProgress() const {
    // Share of the blend's time gone by, whatever blendCurve is set; it is 1 when the duration is
    // 0.
    return runtime::camera::blendWeight(blendElapsed_, blendDuration_, BlendCurve::Linear);
}

void CameraBrain::onEnable() {
    if (CameraSystem* s = cameraSystem()) s->brains.push_back(this);
}
void CameraBrain::onDisable() {
    if (CameraSystem* s = cameraSystem()) CameraSystem::remove(s->brains, this);
    // Coming back, it takes up the live camera without a blend.
    live_ = nullptr;
    from_ = nullptr;
    // Makes the next place() use a blend time of 0.
    hasOutput_ = false;
}

SL_DESCRIBE(CameraBrain, SL_FIELDS(defaultBlend, blendCurve))

}  // namespace platform
