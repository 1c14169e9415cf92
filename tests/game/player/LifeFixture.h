// A small level for the player controller: a ground slab, a camera, and a player object set
// up as the game's is (mover, kinematic body, hit box, animator, keyboard input, probe
// markers, dust), one physics step per frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "game/audio/AudioManager.h"
#include "game/input/MobileInputAdapter.h"
#include "game/player/Life.h"
#include "game/player/climbsys.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "runtime/animation/Animator.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Assets.h"
#include "runtime/input/Devices.h"
#include "runtime/input/PlayerInput.h"
#include "support/TestWorld.h"

namespace lifetest {

using platform::GameObject;
using platform::Quat;
using platform::Vec3;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kGroundLayer = 8;
// The player sits on "Ignore Raycast", as it does in the level, so the probes never see it.
constexpr int kPlayerLayer = 2;

inline std::string controllerPath() {
    return std::string(SIDELANE_TESTS_DIR) + "/game/player/player_controller.json";
}

// A marker's forward axis pointing along `dir`.
inline Quat facing(Vec3 dir) {
    Vec3 up = std::abs(dir.y) > 0.9f ? Vec3::forward() : Vec3::up();
    return Quat::lookRotation(dir, up);
}

// A clip of a second of silence with the given name.
inline std::unique_ptr<platform::AudioClip> silentClip(const char* name) {
    auto c = std::make_unique<platform::AudioClip>();
    c->name = name;
    c->samples.assign(platform::AudioClip::kSampleRate, 0.0f);
    return c;
}

struct LifeRig {
    // Clips outlive the world, as loaded assets do in a run.
    std::unique_ptr<platform::AudioClip> runClip = silentClip("run");
    std::unique_ptr<platform::AudioClip> deadClip = silentClip("dead");
    testing_support::TestWorld tw;
    GameObject* ground = nullptr;
    GameObject* player = nullptr;
    GameObject* camera = nullptr;
    game::Life* life = nullptr;
    platform::CharacterMover* mover = nullptr;
    platform::BoxCollider* hitBox = nullptr;
    platform::Animator* anim = nullptr;
    platform::PlayerInput* input = nullptr;
    platform::ParticleSystem* smoke = nullptr;

    LifeRig() {
        tw.world().clock().fixedDeltaTime = kStep;
        runtime::inputDevices().reset();
    }
    ~LifeRig() { runtime::inputDevices().reset(); }
    LifeRig(const LifeRig&) = delete;
    LifeRig& operator=(const LifeRig&) = delete;

    GameObject* box(std::string_view name, Vec3 pos, Vec3 size, int layer = kGroundLayer) {
        GameObject* go = tw.object(name);
        go->setLayer(layer);
        go->transform().setPosition(pos);
        tw.add<platform::BoxCollider>(go)->size = size;
        return go;
    }
    GameObject* marker(std::string_view name, Vec3 local, Vec3 dir) {
        GameObject* go = tw.object(name, player);
        go->setLayer(kPlayerLayer);
        go->transform().setLocalPosition(local);
        go->transform().setLocalRotation(facing(dir));
        return go;
    }

    // Ground top at y = 0, z from -20 to 20. `feet` is where the bottom of the player's
    // capsule starts (it sits 0.3 above the object's origin, as the controller's mover
    // centre puts it). Call before any frame.
    void build(Vec3 feet = {0, 0.02f, 0}, bool withGround = true) {
        if (withGround) ground = box("Ground", {0, -0.5f, 0}, {4, 1, 40});
        camera = tw.object("Main Camera");

        player = tw.object("Player");
        // Built inactive so every field is in place before the hooks run, as a scene load does.
        player->setActive(false);
        player->setTag("Player");
        player->setLayer(kPlayerLayer);
        player->transform().setPosition(feet - Vec3(0, 0.3f, 0));
        mover = tw.add<platform::CharacterMover>(player);
        mover->height = 4.15f;
        mover->center = {0, 4.15f * 0.5f + 0.3f, 0};
        mover->gravity = {0, -9.81f, 0};
        auto* rb = tw.add<platform::RigidBody>(player);
        rb->isKinematic = true;
        rb->useGravity = false;
        tw.add<platform::FixedJoint>(player);
        hitBox = tw.add<platform::BoxCollider>(player);
        hitBox->size = {1, 4, 1};
        hitBox->center = {0, 2.3f, 0};
        hitBox->isTrigger = false;
        auto* animator = tw.add<runtime::AnimatorComponent>(player);
        std::string err;
        animator->controller.ptr =
            runtime::Assets::load<runtime::AnimatorController>(controllerPath(), err);
        EXPECT_NE(animator->controller.ptr, nullptr) << err;
        anim = animator;
        auto* pi = tw.add<runtime::PlayerInput>(player);
        pi->actionsAsset.ptr =
            runtime::Assets::load<platform::InputActionAsset>("input/PlayerInputs.json", err);
        EXPECT_NE(pi->actionsAsset.ptr, nullptr) << err;
        pi->forwards = {{"jump", "performed", "jump"}, {"onCrounch", "performed", "onChrounch"}};
        input = pi;

        auto* sounds = tw.add<game::AudioManager>(player);
        for (const platform::AudioClip* clip : {runClip.get(), deadClip.get()}) {
            game::Sound snd;
            snd.name = clip->name;
            snd.clip.ptr = clip;
            snd.volume = 1;
            snd.pitch = 1;
            sounds->sounds.push_back(snd);
        }
        tw.add<game::climbsys>(player);

        GameObject* dust = tw.object("smoke", player);
        smoke = tw.add<platform::ParticleSystem>(dust);
        smoke->playOnAwake = false;

        life = tw.add<game::Life>(player);
        life->groundCalculator = marker("groundCalculator", {0, 0.5f, 0.2f}, Vec3::down());
        life->groundcalculator2 = marker("groundcalculator2", {0, 0.5f, -0.2f}, Vec3::down());
        life->raycaster1 = marker("raycaster1", {0, 1.0f, 0.45f}, Vec3::forward());
        life->CrouchCaster = marker("CrouchCaster", {0, 1.5f, 0}, Vec3::up());
        life->Ground = platform::LayerMask(1u << kGroundLayer);
        life->cam = &camera->transform();
        life->smoke = smoke;
        life->jdepthThreshole = 0.5f;
        life->jumpSmoothTime2 = 0.1f;
        life->jumpLerpVal = 0.0f;
    }
    // Wakes the player: its hooks run as on a scene load.
    void start() { player->setActive(true); }

    void steps(int n = 1) { tw.frames(n, kStep); }
    void secondsOf(float s) { steps(static_cast<int>(s / kStep + 0.5f)); }
    // Runs until the debounce has seen the ground (0.2 s and a little).
    void settle() { secondsOf(0.4f); }

    // Times a sound of the player's registry was started.
    int plays(std::string_view clip) const {
        const runtime::AudioHistory& h = runtime::AudioSystem::current()->history();
        int n = 0;
        for (std::size_t i = 0; i < h.size(); ++i)
            n += h.at(i).kind == runtime::AudioRecord::Kind::Play && clip == h.at(i).clip;
        return n;
    }
    bool soundPlaying(std::string_view clip) const {
        for (platform::AudioSource* s : player->getComponents<platform::AudioSource>())
            if (s->clip && s->clip->name == clip) return s->isPlaying();
        return false;
    }

    void key(platform::Key k, bool down) { runtime::inputDevices().queueKey(k, down); }
    bool animBool(std::string_view n) const { return anim->getBool(n); }
    float yaw() const { return player->transform().eulerAngles().y; }
    Vec3 pos() const { return player->transform().position(); }
    void setYaw(float y) { player->transform().setRotation(Quat::euler(0, y, 0)); }
};

}  // namespace lifetest
