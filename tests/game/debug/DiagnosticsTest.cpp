// The frame counter, the settings object that sets the gate, and the demonstration
// component's messages.
#include <gtest/gtest.h>

#include "game/debug/DebugManagerExample.h"
#include "game/debug/DebugSettings.h"
#include "game/debug/FPSCounter.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "runtime/input/Devices.h"
#include "support/GameLog.h"

using game::DebugManager;
using game::FPSCounter;
using game_log::messages;
using testing_support::TestWorld;
using Lines = std::vector<std::string>;

namespace {

// Loads a small scene holding a text label and a frame counter. Both pointers stay null until
// make() has run, so a test calls it before touching them.
struct Counter : ::testing::Test {
    TestWorld w;
    FPSCounter* fps = nullptr;
    platform::Text* text = nullptr;

    // The label is in the scene in either case; withText only decides whether the counter refers
    // to it or gets null. Its initial "-" lets a test tell a label that was never written from one
    // that was.
    void make(bool show, bool withText) {
        std::string scene = R"({"version": 1, "objects": [
          {"id": "label", "components": [{"type": "Text", "fields": {"text": "-"}}]},
          {"id": "fps", "components": [{"type": "FPSCounter", "fields": {"showFPS": )" +
                            std::string(show ? "true" : "false") + R"(, "m_FPSText": )" +
                            (withText ? R"({"ref": "label"})" : "null") + "}}]}]}";
        ASSERT_EQ(w.load(scene), "");
        fps = w.byId("fps")->getComponent<FPSCounter>();
        text = w.byId("label")->getComponent<platform::Text>();
    }
};

}  // namespace

TEST_F(Counter, SetsTheTargetFrameRateOnCreationEvenWhenHidden) {
    // Starts from a different rate, so the 120 read below can only come from creating the counter.
    platform::Time::setTargetFrameRate(60);
    make(false, true);
    EXPECT_EQ(platform::Time::targetFrameRate(), 120);
    // 100 frames of 0.125 s make 12.5 s, many times the half-second window, so a counter that was
    // running would have written the label by now.
    w.frames(100, 0.125f);
    EXPECT_EQ(fps->m_FrameCount, 0) << "no measuring while showFPS is off";
    EXPECT_EQ(fps->m_AccumulatedTime, 0.0f);
    EXPECT_EQ(fps->GetCurrentFPS(), 0.0f);
    EXPECT_EQ(text->text, "-");
}

TEST_F(Counter, AveragesOverTheFirstFrameAtOrAfterTheIntervalAndStartsANewWindow) {
    make(true, true);
    // 0.125 has an exact binary form, so four such frames add up to exactly 0.5 and the boundary
    // itself is tested: 4 frames / 0.5 s = 8.
    w.frames(3, 0.125f);
    EXPECT_EQ(fps->m_FrameCount, 3);
    EXPECT_EQ(text->text, "-") << "window still open at 0.375 s";
    w.frame(0.125f);  // exactly 0.5 s closes it
    EXPECT_FLOAT_EQ(fps->GetCurrentFPS(), 8.0f);
    EXPECT_EQ(text->text, "FPS: 8.0");
    EXPECT_EQ(fps->m_FrameCount, 0);
    EXPECT_EQ(fps->m_AccumulatedTime, 0.0f);
    // Uneven frames: 0.2 + 0.2 + 0.25 = 0.65 s over three frames.
    w.frame(0.2f);
    // The new window stands at 0.4 s, so the label still shows the previous result.
    w.frame(0.2f);
    EXPECT_EQ(text->text, "FPS: 8.0");
    w.frame(0.25f);
    // The divisor is the time really elapsed, 0.65 s, not the nominal 0.5 s, which would give 6.0.
    // 3 / 0.65 is about 4.615, shown with one decimal as 4.6.
    EXPECT_NEAR(fps->GetCurrentFPS(), 3 / 0.65f, 1e-4f);
    EXPECT_EQ(text->text, "FPS: 4.6");
}

TEST_F(Counter, MeasuresRealTimeWhileThePauseStopsTheGameClock) {
    make(true, true);
    // With the game clock at zero scale, scaled time would never fill the window; four real frames
    // still close it at 8.0. The scale is static, so it is put back to 1 before the check.
    platform::Time::setTimeScale(0);
    w.frames(4, 0.125f);
    platform::Time::setTimeScale(1);
    EXPECT_EQ(text->text, "FPS: 8.0");
}

// The label exists but is not wired to the counter, so its unchanged "-" shows that the counter
// does not go looking for one.
TEST_F(Counter, WithoutATextWidgetItStillMeasures) {
    make(true, false);
    w.frames(4, 0.125f);
    EXPECT_FLOAT_EQ(fps->GetCurrentFPS(), 8.0f);
    EXPECT_EQ(text->text, "-");
}

TEST(DebugSettingsTest, SetsTheGateSilentlyOnEnableAndThroughItsProperty) {
    game_log::GateReset reset;
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version": 1, "objects": [{"id": "debug", "components": [
      {"type": "DebugSettings", "fields": {"enableDebugLogs": true}}]}]})"),
              "");
    auto* settings = w.byId("debug")->getComponent<game::DebugSettings>();
    EXPECT_TRUE(DebugManager::EnableDebugLogs()) << "set when loaded";
    // The property writes through: both the component's own value and the shared gate must now
    // read false.
    settings->EnableDebugLogs(false);
    EXPECT_FALSE(settings->EnableDebugLogs());
    EXPECT_FALSE(DebugManager::EnableDebugLogs());
    // Someone else opens the gate; switching the settings back on sets it from the data again.
    DebugManager::EnableDebugLogs(true);
    // The component is already enabled, so it is switched off first to make the next call a real
    // change to enabled. That applies its stored false over the gate opened just above.
    settings->setEnabled(false);
    settings->setEnabled(true);
    EXPECT_FALSE(DebugManager::EnableDebugLogs());
    EXPECT_TRUE(messages(w).empty()) << "no ENABLED / DISABLED lines from the settings";
}

// The starting gate state only affects the lines before the sequence enables logging itself.
// Started closed, six lines are expected; started open, ten.
TEST(DebugExample, FirstFrameRunsItsSequence) {
    for (bool startOpen : {false, true}) {
        game_log::GateReset reset;
        TestWorld w;
        DebugManager::EnableDebugLogs(startOpen);
        ASSERT_EQ(
            w.load(R"({"version": 1, "objects": [{"id": "ex", "transform": {"position": [1, 2, 3]},
          "components": [{"type": "DebugManagerExample"}]}]})"),
            "");
        w.frame();
        Lines want;
        if (startOpen)
            want = {"INFO Game started!", "INFO This object started",
                    "WARNING This is a warning message"};
        // Expected in both runs, because errors pass a closed gate.
        want.push_back("ERROR This is an error and will always show");
        if (startOpen) want.push_back("INFO Player health: 100, Position: (1.00, 2.00, 3.00)");
        // From here both runs agree. The DISABLED line is followed directly by ENABLED, so the
        // sequence ends with the gate open.
        for (const char* l :
             {"INFO Debug logs ENABLED", "INFO This will show because we just enabled logs",
              "INFO Debug logs DISABLED", "INFO Debug logs ENABLED",
              "INFO Debug logs are currently enabled"})
            want.push_back(l);
        EXPECT_EQ(messages(w), want) << "gate open at start: " << startOpen;
        EXPECT_TRUE(DebugManager::EnableDebugLogs());
    }
}

TEST(DebugExample, SpaceLogsF12TogglesAndDoSomethingWarnsOrErrs) {
    game_log::GateReset reset;
    TestWorld w;
    ASSERT_EQ(
        w.load(
            R"({"version": 1, "objects": [{"id": "ex", "components": [{"type": "DebugManagerExample"}]}]})"),
        "");
    auto& dev = runtime::inputDevices();
    dev.reset();
    w.frame();  // the first-frame sequence leaves the gate open
    // Drops the lines of the first-frame sequence, so the list compared at the end holds only what
    // the keys and calls below produce.
    runtime::Logger::clear();
    dev.queueKey(platform::Key::Space, true);
    w.frame();
    w.frame();  // held: no new press
    dev.queueKey(platform::Key::Space, false);
    // The press closes the gate, yet its own DISABLED confirmation is still logged.
    dev.queueKey(platform::Key::F12, true);
    w.frame();
    dev.queueKey(platform::Key::F12, false);
    w.frame();
    auto* ex = w.byId("ex")->getComponent<game::DebugManagerExample>();
    ex->DoSomething(5);  // gate closed by F12: only errors
    ex->DoSomething(5000);
    DebugManager::EnableDebugLogs(true);
    // With the gate open again, a negative value gives the plain line and a warning. 1000 gives
    // the plain line alone, so it still counts as within the limit, while 5000 did not.
    ex->DoSomething(-3);
    ex->DoSomething(1000);
    dev.reset();
    EXPECT_EQ(
        messages(w),
        (Lines{"INFO Space key pressed!", "INFO Debug logs DISABLED", "ERROR Value too high: 5000",
               "INFO DoSomething called with value: -3", "WARNING Negative value received: -3",
               "INFO DoSomething called with value: 1000"}));
}

TEST(DebugExample, TriggerEnterNamesTheOtherObject) {
    game_log::GateReset reset;
    TestWorld w;
    platform::GameObject* zone = w.object("zone");
    w.add<platform::BoxCollider>(zone)->isTrigger = true;
    w.add<game::DebugManagerExample>(zone);
    platform::GameObject* crate = w.object("crate");
    // Starts the crate well away from the zone, so that the later move is what brings them
    // together.
    crate->transform().setPosition({5, 0, 0});
    w.add<platform::BoxCollider>(crate);
    w.add<platform::RigidBody>(crate)->isKinematic = true;
    // Lets the component's first-frame sequence pass before the log is cleared; otherwise its
    // lines would mix with the trigger message.
    w.frames(2);
    DebugManager::EnableDebugLogs(true);
    runtime::Logger::clear();
    crate->transform().setPosition({0, 0, 0});
    // The crate stays inside for two frames but is named once: the message belongs to entering,
    // not to each frame of overlap.
    w.frames(2);
    EXPECT_EQ(messages(w), Lines{"INFO Collided with crate"});
}
