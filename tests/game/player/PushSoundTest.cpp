// The scraping sound: the direction detector's state drives a sound animator, whose clips
// start and stop "push" on the player's sound registry.
#include "PushFixture.h"
#include "game/player/pushPullSoundManager.h"

namespace push_test {
namespace {

using platform::GameObject;

struct SoundRig : PushRig {
    std::unique_ptr<runtime::AnimatorController> soundController =
        parseController("pushSound.json", kSoundController);
    GameObject* holder = nullptr;
    platform::Animator* soundAnim = nullptr;

    explicit SoundRig(testing_support::TestWorld& world) : PushRig(world) {
        holder = tw.object("pushSound", player);
        auto* anim = tw.add<runtime::AnimatorComponent>(holder);
        anim->controller.ptr = soundController.get();
        soundAnim = anim;
        tw.add<game::pushPullSoundManager>(holder)->pushPullSoundAnim = anim;
        step(2);
        probe();
        life->ispullable = true;
        life->pull();
    }
};

TEST(PushSound, ScrapesWhileAHeldCrateMovesAndFallsQuietOtherwise) {
    struct Case {
        const char* name;
        float dz;
        const char* flag;  // the animator flag that shows
    };
    const Case cases[] = {
        {"pulling the crate along", -0.01f, "pull2"},
        {"pushing it ahead", 0.01f, "push2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        SoundRig rig(tw);
        ASSERT_TRUE(rig.life->isPulling);
        EXPECT_FALSE(rig.scraping());

        rig.walk(c.dz, 20);
        EXPECT_TRUE(rig.flag(c.flag));
        EXPECT_TRUE(rig.flag("pullidle"));
        EXPECT_TRUE(rig.direction->isInteracting);
        EXPECT_TRUE(rig.soundAnim->getBool("playSound"));
        EXPECT_TRUE(rig.scraping());

        // Standing still with the crate: neither flag, no sound.
        rig.walk(0, 5);
        EXPECT_FALSE(rig.flag("push2"));
        EXPECT_FALSE(rig.flag("pull2"));
        EXPECT_FALSE(rig.direction->isInteracting);
        EXPECT_FALSE(rig.soundAnim->getBool("playSound"));
        EXPECT_FALSE(rig.scraping());
        EXPECT_TRUE(rig.flag("pullidle"));  // still holding

        // On the move again, then let go while moving: quiet at once.
        rig.walk(c.dz, 10);
        ASSERT_TRUE(rig.scraping());
        rig.life->pulloff();
        rig.walk(c.dz, 1);
        EXPECT_FALSE(rig.scraping());
        EXPECT_FALSE(rig.direction->isInteracting);
    }
}

TEST(PushSound, DetectorStopsTheSoundItselfWhenTheMotionEnds) {
    // Even with a sound animator that never stops it, standing still silences the scrape.
    testing_support::TestWorld tw;
    SoundRig rig(tw);
    rig.walk(-0.01f, 10);
    ASSERT_TRUE(rig.scraping());
    rig.soundAnim->setEnabled(false);
    rig.walk(0, 1);
    EXPECT_FALSE(rig.scraping());
}

TEST(PushSound, SoundOperationsReachTheRegistryOnlyWhenThereIsOne) {
    testing_support::TestWorld tw;
    SoundRig rig(tw);
    // As the sound animator's clips call them, by name.
    EXPECT_EQ(platform::callOperation(*rig.holder, platform::Name("playSound")), 1);
    EXPECT_TRUE(rig.scraping());
    EXPECT_EQ(platform::callOperation(*rig.holder, platform::Name("stopSound")), 1);
    EXPECT_FALSE(rig.scraping());

    // A detector on an object with no registry plays nothing, and says nothing.
    platform::destroy(rig.sounds);
    rig.direction->audioManager = nullptr;
    rig.direction->playSound();
    rig.walk(-0.01f, 10);
    EXPECT_FALSE(tw.logged("ERROR"));
    EXPECT_TRUE(rig.flag("pull2"));
}

}  // namespace
}  // namespace push_test
