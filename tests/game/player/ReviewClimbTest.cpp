// Hang volumes on climbable objects meeting a player that has turned round with the
// controller's turning smoother, as in play, rather than one placed at an exact yaw.
#include <cmath>

#include "ClimbFixture.h"
#include "game/player/climableRight.h"
#include "game/player/climableeObj.h"

namespace climb_test {
namespace {

using platform::Quat;
using platform::Vec3;

class ReviewClimbTest : public ClimbFixture {
  protected:
    // Turns the body from `from` towards `to` (degrees) over two seconds of physics steps the
    // way the controller does: the current yaw read back from the body, the difference
    // wrapped into -180..180, smoothed over 0.1 s and written back as a pure yaw.
    void turn(float from, float to) {
        player->transform().setRotation(Quat::euler(0, from, 0));
        float speed = 0;
        for (int i = 0; i < 100; ++i) {
            const float c = player->transform().eulerAngles().y;
            const float d = to - c;
            float r = platform::math::clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
            if (r > 180.0f) r -= 360.0f;
            const float angle = platform::math::smoothDamp(c, c + r, speed, 0.1f, kStep);
            player->transform().setRotation(Quat::euler(0, angle, 0));
        }
    }
};

enum class Side { Forward, Back };

TEST_F(ReviewClimbTest, APlayerThatTurnedRoundIsJudgedByWhereItFaces) {
    struct Case {
        const char* name;
        float from, to;
        Side volume;
        bool hangs;
    } cases[] = {
        {"turned back to face forward, onto a forward volume", 180, 0, Side::Forward, true},
        {"turned back to face forward, onto a backward volume", 180, 0, Side::Back, false},
        {"turned round to face backward, onto a backward volume", 0, 180, Side::Back, true},
        {"turned round to face backward, onto a forward volume", 0, 180, Side::Forward, false},
    };
    const Vec3 outside{0, 0, -4};
    const Vec3 hangAt{0, 0.4f, 0.3f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makePlayer(outside);
        turn(c.from, c.to);
        if (c.to == 0) {
            // What the fault came from: facing forward, the yaw reads just under 360.
            EXPECT_GT(player->transform().eulerAngles().y, 359.99f);
        }
        platform::Behaviour* vol = nullptr;
        if (c.volume == Side::Forward)
            vol = hangVolume<game::climableeObj>({0, 1, 0}, hangAt);
        else
            vol = hangVolume<game::climableRight>({0, 1, 0}, hangAt);
        steps(2);
        moveTo({0, 0, 0});
        steps(2);
        EXPECT_EQ(life->isHanging, c.hangs);
        EXPECT_EQ(mover->enabled(), !c.hangs);
        EXPECT_EQ(Vec3::distance(player->transform().position(), hangAt) < 1e-4f, c.hangs);
        platform::destroy(&vol->gameObject());
        platform::destroy(player);
        steps();
    }
}

}  // namespace
}  // namespace climb_test
