// Touch input: a finger whose lift went unseen.
#include <gtest/gtest.h>

#include "TouchRig.h"
#include "input/MobileInputAdapter.h"

using game::MobileInputAdapter;
using game::MobileInputManager;
using namespace touchtest;

namespace {

// Finger 0 walks right, lifts while the recognizer is off (a title card) and lands again in
// the very frame the recognizer is back: its old drag ends there, so the player does not walk
// on under a finger that only taps.
TEST(ReviewTouch, FingerLandingAgainAfterAnUnseenLiftStopsItsDrag) {
    TouchRig rig;
    rig.run("d0@100,100 | m0@160,100 | off u0@160,100 | on d0@200,100 | w1 | u0@200,100 | w5");
    EXPECT_EQ(rig.merged(), (std::vector<std::string>{"move+1@2", "move0@4", "interact@10"}))
        << ::testing::PrintToString(rig.events);
    EXPECT_EQ(rig.rec->GetMovementInput(), Vec2(0, 0));
}

}  // namespace
