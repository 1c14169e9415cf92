// A small stage for the weapons: a stand-in game manager (weapon ownership and pause), a
// player object with the cycle, the wrench switch, both weapons and an animator that
// remembers its layer weights, and helpers for keys, mouse and touch flags.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "game/input/MobileInputAdapter.h"
#include "game/links/gameLinks.h"
#include "game/player/Life.h"
#include "game/weapons/weaponSwap.h"
#include "game/weapons/wrenchSwitch.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "runtime/input/Devices.h"
#include "support/FakeAnimator.h"
#include "support/TestWorld.h"

namespace weapontest {

using platform::GameObject;
using platform::Key;
using platform::Vec3;

// What the weapons read of the game manager.
struct StandInManager : game::GameManagerLink {
    int kills = 0;
    bool owns = false;
    bool paused = false;
    int& killCount() override { return kills; }
    bool& ownsWeapons() override { return owns; }
    bool isPaused() const override { return paused; }
};

// The player's animator with its three layers' weights kept.
class LayeredAnimator : public testing_support::FakeAnimator {
    SL_TYPE(LayeredAnimator)
  public:
    std::array<float, 3> weights{1, 0, 0};
    int layerCount() const override { return 3; }
    float layerWeight(int l) const override { return weights[static_cast<std::size_t>(l)]; }
    void setLayerWeight(int l, float w) override { weights[static_cast<std::size_t>(l)] = w; }
};
inline void LayeredAnimator::describe(platform::TypeBuilder&) {}
inline const bool kLayeredAnimator = platform::registerComponentType<LayeredAnimator>();

struct WeaponRig {
    testing_support::TestWorld tw;
    runtime::InputDevices& dev = runtime::inputDevices();
    StandInManager manager;
    GameObject* player = nullptr;
    GameObject* wrench = nullptr;
    GameObject* gun = nullptr;
    std::unique_ptr<game::Life> life = std::make_unique<game::Life>();
    LayeredAnimator* anim = nullptr;
    game::weaponSwap* swap = nullptr;
    game::wrenchSwitch* wrenchSw = nullptr;

    WeaponRig() {
        dev.reset();
        game::MobileInputAdapter::fireInputThisFrame = false;
        game::MobileInputAdapter::weaponSwapInputThisFrame = false;
        game::gameLinks::manager = &manager;
        platform::Prefs::deleteAll();
        player = tw.object("Player");
        player->setTag("Player");
        // The controller stands alone: only its flags and its animator are read.
        game::Life::inst = life.get();
        anim = tw.add<LayeredAnimator>(player);
        life->animator = anim;
        wrench = tw.object("Wrench", player);
        gun = tw.object("Gun", player);
        swap = tw.add<game::weaponSwap>(player);
        swap->wernch = wrench;
        swap->gun = gun;
        wrenchSw = tw.add<game::wrenchSwitch>(player);
    }
    ~WeaponRig() {
        dev.reset();
        game::gameLinks::manager = nullptr;
        game::Life::inst = nullptr;
        game::MobileInputAdapter::fireInputThisFrame = false;
        game::MobileInputAdapter::weaponSwapInputThisFrame = false;
    }

    // One frame with Tab going down in it (it is let go first, so it can go down again).
    void tab() {
        dev.queueKey(Key::Tab, false);
        dev.queueKey(Key::Tab, true);
    }
    // The pad's swap button the same way.
    void shoulder() {
        dev.queuePadButton(platform::PadButton::RightShoulder, false);
        dev.queuePadButton(platform::PadButton::RightShoulder, true);
    }
    void release() {
        dev.queueKey(Key::Tab, false);
        dev.queuePadButton(platform::PadButton::RightShoulder, false);
        dev.queuePadAxis(runtime::PadAxis::RightTrigger, 0);
        dev.queueMouseButton(platform::kMouseLeft, false);
        dev.queueKey(Key::LeftCtrl, false);
    }
    void twoFingerTap() { game::MobileInputAdapter::SetWeaponSwapInput(true); }
    void frame() { tw.frame(); }
    void frames(int n) { tw.frames(n); }
};

}  // namespace weapontest
