// The recognizer allocates nothing in a frame with fingers, also in the first frames in which
// fingers ever land on a newly made recognizer: landings, drags, a grab and its pushes, lifts,
// taps, a two-finger tap, the mouse as a finger, and fingers the engine stops reporting.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "../bench/AllocCounter.h"
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <memory>

#include "game/debug/DebugManager.h"
#include "game/input/MobileInputAdapter.h"
#include "game/input/MobileInputManager.h"
#include "game/player/Life.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using game::MobileInputManager;
using platform::TouchPhase;
using platform::Vec2;

TEST(ReviewTouchAlloc, FramesWithFingersAllocateNothingFromTheFirstLanding) {
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    const bool gate = game::DebugManager::EnableDebugLogs();
    game::DebugManager::EnableDebugLogs(false);
    testing_support::TestWorld w;
    auto life = std::make_unique<game::Life>();
    life->ispullable = true;
    life->groundedPlayer = true;
    ASSERT_EQ(w.load(R"({"version": 1, "name": "alloc", "objects": [
      {"id": "p", "name": "Player", "components": [
        {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json"}},
        {"type": "MobileInputAdapter"}]}]})"),
              "");
    game::Life::inst = life.get();
    MobileInputManager* rec = MobileInputManager::inst.get();
    ASSERT_NE(rec, nullptr);
    int events = 0, swaps = 0, taps = 0, grabs = 0;
    rec->OnMovementInput.add([&](Vec2) { ++events; });
    rec->OnJumpInput.add([&] { ++events; });
    rec->OnCrouchInput.add([&] { ++events; });
    rec->OnGrabInput.add([&] { ++grabs; });
    rec->OnGrabReleaseInput.add([&] { ++events; });
    rec->OnInteractInput.add([&] { ++taps; });
    rec->OnWeaponSwapInput.add([&] { ++swaps; });
    w.frame(0.04f);  // the adapter registers

    // The engine runs no recognizer frame; each frame below runs it by hand, counted alone.
    rec->EnableMobileInput(false);
    {
        const long long c0 = bench_alloc::count();
        ::operator delete(::operator new(16));
        ASSERT_GT(bench_alloc::count(), c0) << "the counter is live in this program";
    }
    long long allocs = 0;
    auto frame = [&](auto&& queue) {
        queue();
        w.frame(0.04f);
        const long long before = bench_alloc::count();
        rec->onFrame();
        allocs += bench_alloc::count() - before;
    };
    auto idle = [] {};
    const int kFingers = 6;
    frame([&] {
        for (int i = 0; i < kFingers; ++i)
            dev.queueTouch(i, TouchPhase::Began, Vec2(100.0f + 150.0f * i, 300));
    });
    for (int i = 0; i < 7; ++i) frame(idle);  // held: the first two fingers grab
    frame([&] {
        dev.queueTouch(0, TouchPhase::Moved, Vec2(115, 300));  // push
        dev.queueTouch(2, TouchPhase::Moved, Vec2(400, 370));  // third finger: grab drag
        dev.queueTouch(3, TouchPhase::Moved, Vec2(550, 300));
    });
    frame([&] { dev.queueTouch(0, TouchPhase::Moved, Vec2(104, 300)); });  // back: stop
    frame([&] {
        for (int i = 0; i < kFingers; ++i)
            dev.queueTouch(i, TouchPhase::Ended, Vec2(100.0f + 150.0f * i, 300));
    });
    frame(idle);
    life->ispullable = false;
    // A drag, a swipe up by a second finger, then a two-finger tap and a single tap.
    frame([&] { dev.queueTouch(0, TouchPhase::Began, Vec2(100, 100)); });
    frame([&] {
        dev.queueTouch(0, TouchPhase::Moved, Vec2(170, 100));
        dev.queueTouch(1, TouchPhase::Began, Vec2(300, 100));
    });
    frame([&] { dev.queueTouch(1, TouchPhase::Moved, Vec2(300, 170)); });
    frame([&] {
        dev.queueTouch(0, TouchPhase::Ended, Vec2(170, 100));
        dev.queueTouch(1, TouchPhase::Ended, Vec2(300, 170));
    });
    frame(idle);
    frame([&] {
        dev.queueTouch(4, TouchPhase::Began, Vec2(100, 100));
        dev.queueTouch(5, TouchPhase::Began, Vec2(300, 100));
    });
    frame([&] {
        dev.queueTouch(4, TouchPhase::Ended, Vec2(100, 100));
        dev.queueTouch(5, TouchPhase::Ended, Vec2(300, 100));
    });
    frame([&] { dev.queueTouch(7, TouchPhase::Began, Vec2(100, 100)); });
    frame([&] { dev.queueTouch(7, TouchPhase::Ended, Vec2(100, 100)); });
    for (int i = 0; i < 6; ++i) frame(idle);
    // The mouse as finger 0: a drag, then a click.
    frame([&] {
        dev.queueMouseMove(Vec2(100, 100));
        dev.queueMouseButton(platform::kMouseLeft, true);
    });
    frame([&] { dev.queueMouseMove(Vec2(170, 100)); });
    frame([&] { dev.queueMouseButton(platform::kMouseLeft, false); });
    frame([&] { dev.queueMouseButton(platform::kMouseLeft, true); });
    frame([&] { dev.queueMouseButton(platform::kMouseLeft, false); });
    for (int i = 0; i < 6; ++i) frame(idle);
    // A finger whose end is never reported while another stays down, then one left alone.
    frame([&] {
        dev.queueTouch(2, TouchPhase::Began, Vec2(100, 100));
        dev.queueTouch(3, TouchPhase::Began, Vec2(300, 100));
    });
    frame([&] { dev.queueTouch(3, TouchPhase::Ended, Vec2(300, 100)); });
    EXPECT_EQ(rec->activeTouches.size(), 1u) << "finger 2 tracked alone";
    dev.reset();  // finger 2 vanishes without an end
    frame(idle);

    EXPECT_EQ(allocs, 0);
    // The script did reach the paths it is meant to cover.
    EXPECT_EQ(grabs, 2);
    EXPECT_EQ(swaps, 1);
    EXPECT_GE(taps, 2);
    EXPECT_GT(events, 8);
    EXPECT_TRUE(rec->activeTouches.empty());

    game::Life::inst = nullptr;
    game::DebugManager::EnableDebugLogs(gate);
    dev.reset();
}

}  // namespace
