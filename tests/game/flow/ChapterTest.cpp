// Chapters: the table and its look-ups, the chapter triggers, the title card that holds the
// player while it shows, and the restart at the chapter's start, on the short flow lane
// with a chapter manager, a title card and two chapter triggers added.
#include "FlowFixture.h"
#include "game/flow/ChapterManager.h"
#include "game/flow/ChapterTrigger.h"
#include "game/flow/ChapterUI.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "runtime/core/World.h"

namespace {

using namespace flowtest;
using game::ChapterManager;
using game::ChapterTrigger;
using game::ChapterUI;
using game::Life;
using platform::Quat;
using platform::Time;

// Stands in for the lives counter behind the death link: no game over is in progress and no life
// is ever lost, so what a test can observe is how many times the chapter code asks for full lives.
struct FakeLives : game::LivesLink {
    int resets = 0;
    bool isGameOverInProgress() const override { return false; }
    bool LoseLife() override { return false; }
    void OnGameOver() override {}
    void ResetLives() override { ++resets; }
};

// The manager (with `managerFields`), the card with its panel and two texts, and chapter
// triggers at z 12 (chapter 1, level 2) and z 16 (out of the default table).
std::string chapterObjects(const std::string& managerFields = "{}") {
    // The fragment opens with a comma because it continues the object list of the flow lane's
    // scene. `managerFields` is pasted in as the value of "fields", so it has to be a complete
    // JSON object, braces included.
    return R"(,
  {"id": "chapters", "name": "ChapterManager",
   "components": [{"type": "ChapterManager", "fields": )" +
           managerFields + R"(}]},
  {"id": "card", "name": "ChapterCard", "components": [{"type": "ChapterUI", "fields": {
     "chapterPanel": {"ref": "panel"},
     "chapterNumberText": {"ref": "number", "component": "Text"},
     "chapterNameText": {"ref": "name", "component": "Text"},
     "chapterAnimator": {"ref": "panel", "component": "Animator"}}}],
   "children": [{"id": "panel", "name": "Panel", "components": [
       {"type": "Image"}, {"type": "Animator", "fields": {"controller": "animators/chapter_card.json"}}],
     "children": [{"id": "number", "name": "Number", "components": [{"type": "Text"}]},
                  {"id": "name", "name": "Name", "components": [{"type": "Text"}]}]}]},
  {"id": "trigger", "name": "ChapterTrigger", "transform": {"position": [0, 1.5, 12]},
   "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 3, 1]}},
                  {"type": "ChapterTrigger", "fields": {"chapterIndex": 1, "levelIndex": 2}}]},
  {"id": "badTrigger", "name": "BadTrigger", "transform": {"position": [0, 1.5, 16]},
   "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 3, 1]}},
                  {"type": "ChapterTrigger", "fields": {"chapterIndex": 3, "levelIndex": 0}}]})";
}

// The flow lane with the chapter objects added. A test calls loadChapters() before anything else,
// because the accessors below go through instances and scene objects that exist only once the
// scene is loaded.
struct Chapters : Flow {
    FakeLives lives;

    void loadChapters(const std::string& managerFields = "{}") {
        // Keyboard movement, so that a held key would walk a player the card let go of.
        w.world().scenes().addOverride({"MobileInputAdapter", "autoDetectMobile", "false"});
        w.world().scenes().addOverride({"MobileInputAdapter", "useMobileInput", "false"});
        load("{}", chapterObjects(managerFields));
        // Set after the load, so that the counter replaces whatever link the scene has put there,
        // and before the first frame. That frame asks for no reset itself: a single SetChapter
        // afterwards leaves the count at exactly 1.
        game::deathLinks::lives = &lives;
        // The first frame is part of the set-up: by its end the manager has recorded its start
        // position and the card has hidden its panel, and the tests rely on both.
        w.frame();
    }
    ChapterManager* manager() { return ChapterManager::inst.get(); }
    ChapterUI* card() { return ChapterUI::inst.get(); }
    ChapterTrigger* trigger(const char* id = "trigger") {
        return w.byId(id)->getComponent<ChapterTrigger>();
    }
    platform::GameObject* panel() { return w.byId("panel"); }
    std::string text(const char* id) { return w.byId(id)->getComponent<platform::Text>()->text; }
    // Not the opposite of free(): with only one of controller and input enabled, both functions
    // answer false. A player who is half held or half released therefore fails whichever check a
    // test makes.
    bool frozen() {
        return !Life::inst->controller->enabled() && !Life::inst->playerInput->enabled();
    }
    bool free() { return Life::inst->controller->enabled() && Life::inst->playerInput->enabled(); }
    // Puts the player inside a trigger volume and lets a physics step see it.
    void stepInto(float z) {
        // The trigger boxes are 1 deep, so the one at z 12 spans 11.5 to 12.5 and the one at z 16
        // spans 15.5 to 16.5. A z of 5 or 18 is outside both, which is how tests leave a volume.
        place({0, -0.1f, z});
        w.frames(3);
    }
    // Matches a piece of the line, for tests that care that a kind of message appeared, or did
    // not, whatever names or positions it carries.
    int logsWith(const std::string& fragment) {
        int n = 0;
        for (const std::string& m : game_log::messages(w))
            n += m.find(fragment) != std::string::npos;
        return n;
    }
};

// --- the table ---------------------------------------------------------------------------

struct LookUp {
    // One pair of indices and the four strings the manager should give for it. The pair may lie
    // outside the table, in which case the strings are the fallbacks.
    int chapter, level;
    const char *fullName, *number, *name, *levelName;
};

TEST_F(Chapters, LookUpsInAndOutOfTheDefaultTable) {
    loadChapters();
    ASSERT_EQ(manager()->chapters.size(), 3u) << "an empty scene table becomes the default one";
    // The rows sit on both sides of each limit. Chapter 0 has levels 0 to 5, so 5 has a name while
    // 6 and -1 read empty and leave the chapter's strings intact. Chapters 3 and -1 miss the
    // three-entry table; "Chapter 0" is then a fixed fallback and not the index plus one, which
    // would give 4 for chapter 3.
    const LookUp cases[] = {
        {0, 0, "Chapter 1 - The Runaway", "Chapter 1", "The Runaway", "The runaway"},
        {0, 5, "Chapter 1 - The Runaway", "Chapter 1", "The Runaway", "The big eye"},
        {0, 6, "Chapter 1 - The Runaway", "Chapter 1", "The Runaway", ""},
        {0, -1, "Chapter 1 - The Runaway", "Chapter 1", "The Runaway", ""},
        {1, 2, "Chapter 2 - The Hollow Village", "Chapter 2", "The Hollow Village", "The gun man"},
        {2, 4, "Chapter 3 - The Core", "Chapter 3", "The Core", "Ending"},
        {2, 5, "Chapter 3 - The Core", "Chapter 3", "The Core", ""},
        {3, 0, "Unknown Chapter", "Chapter 0", "Unknown", ""},
        {-1, 0, "Unknown Chapter", "Chapter 0", "Unknown", ""},
    };
    for (const LookUp& c : cases) {
        SCOPED_TRACE(::testing::Message() << "chapter " << c.chapter << ", level " << c.level);
        // The fields are written directly because SetChapter ignores a chapter outside the table,
        // so the look-ups would never see 3 or -1 through it.
        manager()->currentChapterIndex = c.chapter;
        manager()->currentLevelInChapter = c.level;
        EXPECT_EQ(manager()->GetCurrentChapterFullName(), c.fullName);
        EXPECT_EQ(manager()->GetCurrentChapterNumber(), c.number);
        EXPECT_EQ(manager()->GetCurrentChapterName(), c.name);
        EXPECT_EQ(manager()->GetCurrentLevelName(), c.levelName);
    }
}

TEST_F(Chapters, ASceneTableIsUsedUnchanged) {
    loadChapters(R"({"chapters": [{"chapterNumber": "Prologue", "chapterName": "The Field",
                                    "levelNames": ["Gate"]}]})");
    ASSERT_EQ(manager()->chapters.size(), 1u);
    // The full name is joined from the entry's number and name with " - " between them; the scene
    // table gives only the two parts.
    EXPECT_EQ(manager()->GetCurrentChapterFullName(), "Prologue - The Field");
    EXPECT_EQ(manager()->GetCurrentLevelName(), "Gate");
    manager()->SetChapter(1, 0);
    EXPECT_EQ(manager()->currentChapterIndex, 0) << "chapter 1 is outside a one-entry table";
}

TEST_F(Chapters, SetChapterSwitchesInRangeAndIgnoresTheRest) {
    loadChapters();
    // The first frame has already recorded z 1 as the start. Standing at 5 shows that SetChapter
    // records the position anew rather than leaving the old one.
    place({0, -0.1f, 5});
    manager()->SetChapter(1, 4);
    EXPECT_EQ(manager()->currentChapterIndex, 1);
    EXPECT_EQ(manager()->currentLevelInChapter, 4);
    EXPECT_EQ(lives.resets, 1);
    EXPECT_NEAR(manager()->chapterStartPosition.z, 5.0f, 1e-4f);
    EXPECT_EQ(logCount("INFO ChapterManager: Set to Chapter 2 - The Hollow Village"), 1);

    // Out of range: nothing changes and nothing is logged.
    const int linesBefore = static_cast<int>(game_log::messages(w).size());
    // Moved again so that a rejected call which still recorded the start would show: 7 would
    // replace the 5 checked below.
    place({0, -0.1f, 7});
    // The nearest values outside the valid range 0 to 2, one on each side.
    for (int bad : {3, -1}) manager()->SetChapter(bad, 0);
    EXPECT_EQ(manager()->currentChapterIndex, 1);
    EXPECT_EQ(manager()->currentLevelInChapter, 4);
    EXPECT_EQ(lives.resets, 1);
    EXPECT_NEAR(manager()->chapterStartPosition.z, 5.0f, 1e-4f);
    // The total is compared rather than one known text, so a new line of any level or wording from
    // a rejected call fails the test.
    EXPECT_EQ(static_cast<int>(game_log::messages(w).size()), linesBefore);

    // A level outside the chapter is taken as given; its name reads empty.
    manager()->SetCurrentLevel(9);
    EXPECT_EQ(manager()->currentLevelInChapter, 9);
    // The text stops after "to " because level 9 has no name to print; the trailing space belongs
    // to the expected line.
    EXPECT_EQ(logCount("INFO ChapterManager: Level set to "), 1);
}

TEST_F(Chapters, TheFirstFrameRecordsWhereThePlayerStandsAsTheChapterStart) {
    loadChapters();
    // The manager comes after the save slot, which has put a new game at its start (z 1).
    EXPECT_NEAR(manager()->chapterStartPosition.z, 1.0f, 1e-4f);
    EXPECT_EQ(logCount("INFO ChapterManager: Saved chapter start position at (0.00, -0.10, 1.00)"),
              1);
    EXPECT_EQ(game::deathLinks::chapters, manager()) << "the respawn's chapter restart";
}

TEST_F(Chapters, ASecondManagerOrCardRemovesItsOwnObject) {
    loadChapters();
    ChapterManager* first = manager();
    ChapterUI* firstCard = card();
    platform::GameObject* extra = w.object("Extra");
    w.add<ChapterManager>(extra);
    // Checked without running a frame: the duplicate has to be gone as soon as its component is
    // added, before it could do any work of its own.
    EXPECT_FALSE(extra->alive());
    platform::GameObject* extraCard = w.object("ExtraCard");
    w.add<ChapterUI>(extraCard);
    EXPECT_FALSE(extraCard->alive());
    EXPECT_EQ(manager(), first);
    EXPECT_EQ(card(), firstCard);
    // Removing the duplicate must not clear or replace the link. Only the end of the manager that
    // owns it does that, as the last step of this test shows.
    EXPECT_EQ(game::deathLinks::chapters, first);

    platform::destroy(w.byId("chapters"));
    w.frame();
    EXPECT_EQ(game::deathLinks::chapters, nullptr) << "no restart through a destroyed manager";
}

// --- the triggers ------------------------------------------------------------------------

TEST_F(Chapters, ATriggerFiresOnceUntilReset) {
    loadChapters();
    stepInto(12);
    EXPECT_TRUE(trigger()->hasTriggered);
    EXPECT_EQ(manager()->currentChapterIndex, 1);
    EXPECT_EQ(manager()->currentLevelInChapter, 2);
    EXPECT_NEAR(manager()->chapterStartPosition.z, 12.0f, 1e-3f);
    EXPECT_TRUE(card()->isShowing);
    // The manager's reset and the trigger's own, for one firing (both player colliders enter).
    EXPECT_EQ(lives.resets, 2);
    EXPECT_EQ(logCount("INFO ChapterTrigger: Triggered chapter 1, level 2"), 1);
    // Lets go of the player before it is moved out of the volume and back in.
    card()->HideChapterTitle();

    // Firing follows an entry, so the player first has to leave the box; placing it at 12 again
    // without this step would be no new entry.
    stepInto(5);
    stepInto(12);
    EXPECT_EQ(logCount("INFO ChapterTrigger: Triggered chapter 1, level 2"), 1) << "second entry";

    trigger()->ResetTrigger();
    EXPECT_FALSE(trigger()->hasTriggered);
    // The player still stands in the volume when the trigger is reset, so it goes out and in once
    // more to give the cleared flag an entry to act on.
    stepInto(5);
    stepInto(12);
    EXPECT_EQ(logCount("INFO ChapterTrigger: Triggered chapter 1, level 2"), 2);
}

TEST_F(Chapters, ATriggerNotOnceFiresOnEveryEntryAndManualTriggerIgnoresOnce) {
    loadChapters();
    // With the flag off, hasTriggered no longer turns away the second collider of the same entry.
    // Two entries by two colliders give the four lines expected below, where a once-only trigger
    // logs one per firing.
    trigger()->triggerOnce = false;
    for (int entry = 0; entry < 2; ++entry) {
        stepInto(5);
        stepInto(12);
        card()->HideChapterTitle();
    }
    // Each entry is heard by both of the player's colliders.
    EXPECT_EQ(logCount("INFO ChapterTrigger: Triggered chapter 1, level 2"), 4);

    // Once-only again, after it has already fired. The direct call still goes through and adds one
    // line, not two, since no colliders are involved: 4 becomes 5.
    trigger()->triggerOnce = true;
    trigger()->ManualTrigger();
    EXPECT_EQ(logCount("INFO ChapterTrigger: Triggered chapter 1, level 2"), 5);
    EXPECT_TRUE(trigger()->hasTriggered);
}

TEST_F(Chapters, OtherBodiesDoNotFireATrigger) {
    loadChapters();
    platform::GameObject* box = w.object("Box");
    box->transform().setPosition({0, 1.5f, 12});
    w.add<platform::BoxCollider>(box);
    // With a RigidBody as well as a collider the box is a simulated body at the trigger's centre.
    // A bare collider would leave open whether the trigger turned the box away or never heard of
    // it.
    w.add<platform::RigidBody>(box);
    w.frames(5);
    EXPECT_FALSE(trigger()->hasTriggered);
    EXPECT_EQ(manager()->currentChapterIndex, 0);
}

TEST_F(Chapters, AnOutOfRangeTriggerStillRecordsTheStartAndShowsTheCurrentChapter) {
    loadChapters();
    // This trigger asks for chapter 3, one past the table, so SetChapter ignores it and resets no
    // lives. The trigger's own steps still run, which is why one reset is counted here and two for
    // a valid trigger.
    stepInto(16);
    EXPECT_EQ(manager()->currentChapterIndex, 0);
    EXPECT_NEAR(manager()->chapterStartPosition.z, 16.0f, 1e-3f);
    EXPECT_EQ(logCount("INFO ChapterManager: Set to Chapter 1 - The Runaway"), 0);
    EXPECT_EQ(lives.resets, 1) << "only the trigger's own reset";
    // The card writes its texts a frame after it is asked to show, so one more frame makes sure
    // they are up even if the entry was noticed late in stepInto.
    w.frame();
    EXPECT_EQ(text("number"), "Chapter 1");
    EXPECT_EQ(text("name"), "The Runaway");
}

// --- the title card ----------------------------------------------------------------------

TEST_F(Chapters, TheCardHoldsThePlayerForItsDurationThenLetsGo) {
    loadChapters();
    EXPECT_FALSE(panel()->activeSelf()) << "hidden from the first frame";
    card()->ShowChapterTitle("Chapter 2", "The Hollow Village");
    // No frame has run since the call: the hold on controller, input and speed starts inside
    // ShowChapterTitle, leaving no frame in which the player could still move.
    EXPECT_TRUE(card()->isShowing);
    EXPECT_TRUE(frozen());
    EXPECT_FLOAT_EQ(Life::inst->playerSpeed, 0.0f);
    EXPECT_FALSE(panel()->activeSelf()) << "the texts go up a frame later";
    w.frame();
    EXPECT_TRUE(panel()->activeSelf());
    EXPECT_EQ(text("number"), "Chapter 2");
    EXPECT_EQ(text("name"), "The Hollow Village");
    EXPECT_TRUE(w.byId("panel")->getComponent<platform::Animator>()->isInState(
        platform::Animator::hash("ShowLevelStart")));

    // Keys do not move a held player.
    runtime::inputDevices().queueKey(platform::Key::D, true);
    // Together with the 0.2 s step below this brackets the card's duration: still up after 2.9 s
    // and gone by about 3.1 s. A change of the default duration has to move both steps.
    w.seconds(2.9f);
    EXPECT_NEAR(playerAt().z, 1.0f, 1e-3f);
    EXPECT_TRUE(card()->isShowing);
    EXPECT_TRUE(frozen());
    w.seconds(0.2f);
    EXPECT_FALSE(card()->isShowing);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(free());
    EXPECT_EQ(logCount("INFO ChapterUI: Displayed Chapter 2 - The Hollow Village"), 1);
    w.seconds(1.0f);
    EXPECT_GT(playerAt().z, 1.5f) << "walks with the key held through the card";
}

TEST_F(Chapters, ASecondCardWhileOneIsUpIsIgnored) {
    loadChapters();
    card()->ShowChapterTitle("Chapter 1", "The Runaway");
    w.frame();
    card()->ShowChapterTitle("Chapter 3", "The Core");
    w.frame();
    EXPECT_EQ(text("number"), "Chapter 1");
    EXPECT_EQ(text("name"), "The Runaway");
    // Longer than one card lasts. A single "Displayed" line afterwards shows that the second
    // request neither ran beside the first nor waited for its turn.
    w.seconds(3.1f);
    EXPECT_EQ(logsWith("ChapterUI: Displayed"), 1);
}

TEST_F(Chapters, PausingKeepsTheCardUpUntilPlayResumes) {
    loadChapters();
    card()->ShowChapterTitle("Chapter 1", "The Runaway");
    w.seconds(1.0f);
    Time::setTimeScale(0);
    w.seconds(5.0f);
    EXPECT_TRUE(card()->isShowing);
    EXPECT_TRUE(panel()->activeSelf());
    Time::setTimeScale(1);
    // Game time so far is 1.0 + 0 + 1.9 = 2.9 s, just short of the end, and the next 0.2 s passes
    // it. Counted in real time, the card would have gone during the 5 s pause.
    w.seconds(1.9f);
    EXPECT_TRUE(card()->isShowing);
    w.seconds(0.2f);
    EXPECT_FALSE(card()->isShowing);
    EXPECT_TRUE(free());
}

TEST_F(Chapters, HidingTheCardLetsGoAtOnceAndEndsItsRoutine) {
    loadChapters();
    card()->ShowChapterTitle("Chapter 1", "The Runaway");
    w.frames(10);
    card()->HideChapterTitle();
    EXPECT_FALSE(card()->isShowing);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(free());
    EXPECT_FLOAT_EQ(Life::inst->playerSpeed, 2.4f);
    // More than a whole card's duration. The "Displayed" line is written when the routine ends by
    // itself, so a routine that survived the hide would have logged it by now.
    w.seconds(4.0f);
    EXPECT_EQ(logsWith("ChapterUI: Displayed"), 0) << "the stopped routine does not finish";
    // A new card can come up.
    card()->ShowChapterTitle("Chapter 2", "The Hollow Village");
    w.frame();
    EXPECT_EQ(text("number"), "Chapter 2");
}

// --- the restart -------------------------------------------------------------------------

TEST_F(Chapters, RestartPutsThePlayerBackAtTheChapterStartWithFullLives) {
    loadChapters();
    stepInto(12);
    card()->HideChapterTitle();
    const Quat facing = player()->transform().rotation();
    // The trigger's firing has already counted two resets; starting from zero leaves only the
    // restart's own.
    lives.resets = 0;
    // Dead further on, on a paused game, turned round and mid-push.
    place({0, -0.1f, 18});
    player()->transform().setRotation(Quat::euler({0, 180, 0}));
    Life::inst->dead = true;
    Life::inst->isPushing = true;
    w.frames(3);
    // Input off, a reduced camera mask and a stopped clock are all states the restart has to undo.
    // Each is set to something other than its normal value, so a step left out of RestartChapter
    // shows in the checks below.
    Life::inst->playerInput->setEnabled(false);
    platform::Camera::main()->cullingMask = platform::LayerMask(1);
    Time::setTimeScale(0);

    manager()->RestartChapter();
    // No frame runs between the call and these checks, so the whole restart has to happen inside
    // RestartChapter. It could not wait for game time anyway, with the time scale at 0 until it is
    // restored.
    EXPECT_NEAR(playerAt().z, 12.0f, 1e-3f);
    EXPECT_TRUE(player()->transform().rotation() == facing);
    EXPECT_FALSE(Life::inst->dead);
    EXPECT_FALSE(Life::inst->isPushing);
    EXPECT_FLOAT_EQ(Life::inst->playerSpeed, 2.4f);
    EXPECT_TRUE(Life::inst->playDeadSound);
    EXPECT_TRUE(free());
    EXPECT_EQ(lives.resets, 1);
    EXPECT_EQ(platform::Camera::main()->cullingMask, platform::LayerMask::all());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(manager()->currentChapterIndex, 1);
    // The start was recorded by level 2's trigger: the level index stays with the place.
    EXPECT_EQ(manager()->currentLevelInChapter, 2);
    EXPECT_EQ(logCount("INFO ChapterManager: Restarting chapter..."), 1);
    // The height of -0.10 is the player's; the trigger object sits at 1.5. What was recorded is
    // where the player stood on entry, not the trigger's position.
    EXPECT_EQ(
        logCount("INFO ChapterManager: Player respawned at chapter start (0.00, -0.10, 12.00)"), 1);
    // The controller is enabled again during these frames, so a position it had kept from z 18
    // would pull the player away from the start.
    w.frames(5);
    EXPECT_NEAR(playerAt().z, 12.0f, 0.05f) << "the move holds";
    EXPECT_EQ(logCount("INFO ChapterTrigger: Triggered chapter 1, level 2"), 1)
        << "put back inside its once-only trigger";
}

TEST_F(Chapters, RestartWithoutAPlayerStillResetsLivesLevelAndTimeScale) {
    loadChapters();
    manager()->currentLevelInChapter = 3;
    platform::destroy(player());
    Time::setTimeScale(0);
    manager()->RestartChapter();
    EXPECT_EQ(lives.resets, 1);
    // The start here was recorded on the first frame, at level 0, and the index goes back to that.
    // In the test above it was recorded at level 2 and stays 2.
    EXPECT_EQ(manager()->currentLevelInChapter, 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(logsWith("Player respawned at chapter start"), 0);
}

TEST_F(Chapters, TheGameOverRestartWithNoCheckpointGoesToTheChapterStart) {
    loadChapters();
    stepInto(12);
    card()->HideChapterTitle();
    place({0, -0.1f, 18});
    Life::inst->dead = true;
    w.frames(3);
    // No checkpoint reached since the scene loaded: the flow falls back to the chapter.
    respawn()->RestartChapter();
    // Back from 18 to the start the trigger recorded, not to the level's own start at z 1.
    EXPECT_NEAR(playerAt().z, 12.0f, 1e-3f);
    EXPECT_FALSE(Life::inst->dead);
    EXPECT_EQ(logCount("INFO ChapterManager: Restarting chapter..."), 1);
    // The flag has to be down again once the restart is done, on this path through the chapter
    // manager too.
    EXPECT_FALSE(respawn()->isRespawning);
}

}  // namespace
