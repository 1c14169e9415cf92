// Controller duties of the physics step that the other player tests leave alone: the cursor
// lock, the "up arrow and W at once" flag, and the fall flag cleared on ground contact.
#include "LifeFixture.h"

namespace lifetest {
namespace {

using platform::Application;
using platform::Key;

TEST(LifeStep, CursorLockFollowsCanHideCursorInEveryStep) {
    LifeRig r;
    r.build();
    r.life->canHideCursor = false;  // a scene value is overridden on creation
    r.start();
    Application::setCursorLocked(false);
    r.steps(1);
    EXPECT_TRUE(r.life->canHideCursor);
    EXPECT_TRUE(Application::cursorLocked());

    // The voltage puzzle wants the pointer back.
    r.life->canHideCursor = false;
    r.steps(1);
    EXPECT_FALSE(Application::cursorLocked());
    // Something else locks it meanwhile: the next step frees it again.
    Application::setCursorLocked(true);
    r.steps(1);
    EXPECT_FALSE(Application::cursorLocked());

    r.life->canHideCursor = true;
    r.steps(1);
    EXPECT_TRUE(Application::cursorLocked());
    Application::setCursorLocked(false);
}

TEST(LifeStep, UpArrowAndWCountOnlyWhenBothGoDownInOneFrame) {
    struct Case {
        const char* name;
        std::vector<std::vector<Key>> presses;  // keys going down, frame by frame
        bool flagInLastFrame;
    };
    const Case cases[] = {
        {"W alone", {{Key::W}}, false},
        {"up arrow alone", {{Key::UpArrow}}, false},
        {"both in one frame", {{Key::W, Key::UpArrow}}, true},
        {"up arrow a frame after W", {{Key::W}, {Key::UpArrow}}, false},
        {"W a frame after the up arrow", {{Key::UpArrow}, {Key::W}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LifeRig r;
        r.build();
        r.start();
        r.settle();
        for (const auto& frame : c.presses) {
            for (Key k : frame) r.key(k, true);
            r.steps(1);
        }
        EXPECT_EQ(r.life->arwKeyPressed, c.flagInLastFrame);
        // Held on, the keys no longer "went down": the flag drops in the next step.
        r.steps(1);
        EXPECT_FALSE(r.life->arwKeyPressed);
    }
}

TEST(LifeStep, GroundContactClearsTheFallFlag) {
    LifeRig r;
    r.build({0, 2, 0});
    r.life->isfalling = true;  // as scene data may leave it
    r.start();
    r.steps(3);
    ASSERT_FALSE(r.mover->isGrounded());
    EXPECT_TRUE(r.life->isfalling) << "nothing clears it in the air";
    for (int i = 0; i < 120 && !r.mover->isGrounded(); ++i) r.steps(1);
    ASSERT_TRUE(r.mover->isGrounded());
    r.steps(1);
    EXPECT_FALSE(r.life->isfalling);
    // Nothing in the controller sets it again.
    r.settle();
    EXPECT_FALSE(r.life->isfalling);
}

}  // namespace
}  // namespace lifetest
