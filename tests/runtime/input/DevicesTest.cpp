// Device edge cases: each case queues events frame by frame and then checks what the game
// reads through platform::Input.
#include <gtest/gtest.h>

#include <functional>

#include "platform/Input.h"
#include "runtime/input/Devices.h"

namespace {

using platform::Input;
using platform::Key;
using platform::TouchPhase;
using platform::Vec2;
using Frame = std::function<void(runtime::InputDevices&)>;

// A scenario as data: the events of each frame, then the expectations on the state that the last
// frame left behind.
struct DeviceCase {
    const char* name;
    std::vector<Frame> frames;  // each queues that frame's events
    std::function<void()> check;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's name
// instead of the bytes of the struct.
void PrintTo(const DeviceCase& c, std::ostream* os) {
    *os << c.name;
}

class Devices : public ::testing::TestWithParam<DeviceCase> {};

// Plays the frames one at a time, applying the queue after each, so the check sees the "went down"
// and "went up" states of the last frame only.
TEST_P(Devices, ReportWhatTheGameExpects) {
    runtime::InputDevices& d = runtime::inputDevices();
    // The devices are one shared object, so keys or fingers left over from an earlier test would
    // otherwise leak into this case.
    d.reset();
    for (const Frame& f : GetParam().frames) {
        f(d);
        d.applyQueued();
    }
    GetParam().check();
    // Reached even when an ASSERT in the check fails, because that only returns from the check's
    // own lambda.
    d.reset();
}

// Captures by value, since the returned lambda runs long after this call's parameters are gone.
auto key(Key k, bool down) {
    return [=](runtime::InputDevices& d) { d.queueKey(k, down); };
}
// A frame without events still applies the empty queue, which is what moves time on. It is copied
// into the table below, so it must be defined before it.
Frame none = [](runtime::InputDevices&) {};
auto touch(int id, TouchPhase p, Vec2 pos) {
    return [=](runtime::InputDevices& d) { d.queueTouch(id, p, pos); };
}

const DeviceCase kCases[] = {
    {"DownAndUpInOneFrame",
     {[](auto& d) {
         // Both events fall in one frame: the key ends up released, yet neither the press nor the
         // release may be lost.
         d.queueKey(Key::Space, true);
         d.queueKey(Key::Space, false);
     }},
     [] {
         EXPECT_TRUE(Input::getKeyDown(Key::Space));
         EXPECT_TRUE(Input::getKeyUp(Key::Space));
         EXPECT_FALSE(Input::getKey(Key::Space));
     }},
    {"UpAndDownAgainInOneFrame",
     {key(Key::C, true),
      [](auto& d) {
          // The key was already down from the frame before, so this frame holds a release and a
          // new press, and the key ends up held.
          d.queueKey(Key::C, false);
          d.queueKey(Key::C, true);
      }},
     [] {
         EXPECT_TRUE(Input::getKeyDown(Key::C));
         EXPECT_TRUE(Input::getKeyUp(Key::C));
         EXPECT_TRUE(Input::getKey(Key::C));
     }},
    {"HeldKeyWentDownOnlyInItsFirstFrame",
     {key(Key::F5, true), none},
     [] {
         EXPECT_TRUE(Input::getKey(Key::F5));
         EXPECT_FALSE(Input::getKeyDown(Key::F5));
         EXPECT_TRUE(Input::anyKey());
         EXPECT_FALSE(Input::anyKeyDown());
     }},
    {"KeyRepeatIsNoNewPress",
     {key(Key::Return, true), key(Key::Enter, true)},
     [] {
         // The second down event arrives while the key is still held, so it must not count as a
         // press again.
         EXPECT_TRUE(Input::getKey(Key::Return));
         EXPECT_FALSE(Input::getKeyDown(Key::Return));
     }},
    {"ReleaseOfAnUnpressedKeyIsIgnored",
     {key(Key::Tab, false)},
     [] { EXPECT_FALSE(Input::getKeyUp(Key::Tab)); }},
    {"MouseButtonsAndPosition",
     {[](auto& d) {
          d.queueMouseMove({10, 20});
          d.queueMouseButton(platform::kMouseLeft, true);
      },
      [](auto& d) {
          d.queueMouseMove({15, 5});
          d.queueMouseButton(platform::kMouseRight, true);
          d.queueMouseButton(platform::kMouseLeft, false);
      }},
     [] {
         EXPECT_EQ(Input::mousePosition(), Vec2(15, 5));
         // Measured from the previous frame's position: (15, 5) minus (10, 20) is (5, -15).
         EXPECT_EQ(runtime::inputDevices().mouseDelta(), Vec2(5, -15));
         EXPECT_TRUE(Input::getMouseButtonUp(0));
         EXPECT_FALSE(Input::getMouseButton(0));
         EXPECT_TRUE(Input::getMouseButtonDown(1));
         EXPECT_FALSE(Input::getMouseButton(7));  // out of range reads released
     }},
    {"HeldFingerIsStationaryEveryFrame",
     {touch(3, TouchPhase::Began, {100, 50}), touch(3, TouchPhase::Moved, {110, 50}), none, none},
     [] {
         // The finger moved in the second frame and then sent nothing for two frames. It must stay
         // listed at its last position, with no movement carried over.
         ASSERT_EQ(Input::touchCount(), 1);
         EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
         EXPECT_EQ(Input::getTouch(0).position, Vec2(110, 50));
         EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(0, 0));
     }},
    {"EndedFingerIsListedOnceThenGone",
     {touch(1, TouchPhase::Began, {0, 0}), touch(1, TouchPhase::Ended, {5, 5})},
     [] {
         ASSERT_EQ(Input::touchCount(), 1);
         EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
         EXPECT_EQ(Input::getTouch(0).position, Vec2(5, 5));
         // Runs one more frame inside the check, because the finger is expected to be listed in
         // the frame it ended and gone in the next.
         runtime::inputDevices().applyQueued();
         EXPECT_EQ(Input::touchCount(), 0);
     }},
    {"CancelledFingerIsGoneNextFrame",
     {touch(1, TouchPhase::Began, {0, 0}), touch(1, TouchPhase::Canceled, {0, 0}), none},
     [] { EXPECT_EQ(Input::touchCount(), 0); }},
    {"TapWithinOneFrameShowsBeganThenEnded",
     {[](auto& d) {
         // A finger has a single phase per frame, so a landing and a lift queued together can't
         // both show at once.
         d.queueTouch(0, TouchPhase::Began, {1, 1});
         d.queueTouch(0, TouchPhase::Ended, {2, 2});
     }},
     [] {
         ASSERT_EQ(Input::touchCount(), 1);
         EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
         // The lift held back from the first frame comes out here, with its own position (2, 2),
         // although nothing new was queued.
         runtime::inputDevices().applyQueued();
         ASSERT_EQ(Input::touchCount(), 1);
         EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
         EXPECT_EQ(Input::getTouch(0).position, Vec2(2, 2));
         runtime::inputDevices().applyQueued();
         EXPECT_EQ(Input::touchCount(), 0);
     }},
    {"MovesInOneFrameAddUp",
     {touch(2, TouchPhase::Began, {0, 0}),
      [](auto& d) {
          // The steps are (3, 0) and then (0, 4), so the frame's delta must be their sum (3, 4)
          // and not just the last step.
          d.queueTouch(2, TouchPhase::Moved, {3, 0});
          d.queueTouch(2, TouchPhase::Moved, {3, 4});
      }},
     [] {
         EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
         EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(3, 4));
     }},
    {"FingersKeepTheOrderTheyLandedIn",
     {touch(7, TouchPhase::Began, {0, 0}), touch(4, TouchPhase::Began, {1, 0}),
      touch(9, TouchPhase::Began, {2, 0}), touch(7, TouchPhase::Ended, {0, 0}), none},
     [] {
         // Finger 7 landed first and has ended, so the later two move up: 4 to index 0 and 9 to
         // index 1.
         ASSERT_EQ(Input::touchCount(), 2);
         EXPECT_EQ(Input::getTouch(0).fingerId, 4);
         EXPECT_EQ(Input::getTouch(1).fingerId, 9);
         EXPECT_EQ(Input::getTouch(2).fingerId, 0);  // out of range: a default touch
     }},
    {"UnknownFingerMovesNothing",
     {touch(5, TouchPhase::Moved, {1, 1}), touch(5, TouchPhase::Ended, {1, 1})},
     [] { EXPECT_EQ(Input::touchCount(), 0); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, Devices, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one axis through a press, a reversal and a release. The raw value jumps with the keys,
// while the smoothed one moves 3/60 = 0.05 per frame.
TEST(LegacyAxes, RawFollowsKeysAndSmoothedEasesWithSnap) {
    runtime::InputDevices& d = runtime::inputDevices();
    d.reset();
    const float dt = 1.0f / 60;
    // The axes are updated after the queue is applied, so that they ease towards the keys of this
    // frame.
    auto frame = [&] {
        d.applyQueued();
        d.updateAxes(dt);
    };
    d.queueKey(Key::D, true);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-5);  // 3 units/s for 1/6 s
    // Another 30 frames would add 1.5 to the 0.5 reached so far; the value is limited to 1.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1);

    // Reversing snaps through zero first.
    d.queueKey(Key::D, false);
    // D and the left arrow feed the same axis. From 1, the value drops to 0 and then takes one
    // step to -0.05; without the snap it would be 0.95.
    d.queueKey(Key::LeftArrow, true);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.05f, 1e-5);

    // Letting go falls back at 3 units/s.
    for (int i = 0; i < 29; ++i) frame();
    // The frames just run were more than enough to go from -0.05 to the limit of -1, so a single
    // frame of release gives -1 + 0.05 = -0.95.
    d.queueKey(Key::LeftArrow, false);
    frame();
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.95f, 1e-4);

    d.queueKey(Key::W, true);
    d.queueKey(Key::DownArrow, true);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Vertical"), 0);  // both ways cancel
    // An axis name that isn't known reads as zero.
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Sideways"), 0);
    d.reset();
}

TEST(KeyNames, RoundTripAndAliases) {
    // Starts at 1 to leave out the value 0. The round trip also shows that no two keys share a
    // name, since one of them would then come back as the other.
    for (int i = 1; i < platform::kKeyCount; ++i) {
        const auto k = static_cast<Key>(i);
        ASSERT_FALSE(platform::keyName(k).empty()) << i;
        EXPECT_EQ(platform::keyFromName(platform::keyName(k)), k) << platform::keyName(k);
    }
    // Names are accepted in other spellings than a single fixed case, and "return" is a second
    // name for Enter.
    EXPECT_EQ(platform::keyFromName("return"), Key::Enter);
    EXPECT_EQ(platform::keyFromName("LeftArrow"), Key::LeftArrow);
    EXPECT_EQ(platform::keyFromName("digit7"), Key::Digit7);
    EXPECT_EQ(platform::keyFromName("ctrl"), Key::None);  // only bindings know "either key"
    EXPECT_EQ(platform::keyFromName(""), Key::None);
    // Count marks the end of the keys and is not one itself, so it has no name.
    EXPECT_EQ(platform::keyName(Key::Count), "");
}

}  // namespace
