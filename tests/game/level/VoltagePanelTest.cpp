// The voltage panel: slider snapping to whole volts, the terminal opening and closing the
// panel, and the solve with its door, next object and freed player.
#include <gtest/gtest.h>

#include <string>

#include "PartsFixture.h"
#include "game/level/doors.h"
#include "game/level/voltagePanel.h"
#include "platform/UI.h"
#include "runtime/random/Random.h"

using namespace partstest;

namespace {

std::string row(int i) {
    const std::string n = std::to_string(i);
    return R"({"id": "row)" + n + R"(", "name": "Row)" + n + R"(", "components": [
        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10}},
        {"type": "slider_sc", "fields": {"slider": {"ref": "row)" +
           n + R"(", "component": "Slider"},
          "target_text": {"ref": "target)" +
           n + R"("}, "current_text": {"ref": "current)" + n +
           R"("}, "main_sc": {"ref": "logic"}, "slider_index": )" + n + R"(}}],
        "children": [{"id": "target)" +
           n + R"(", "name": "Target", "components": [{"type": "Text"}]},
                     {"id": "current)" +
           n + R"(", "name": "Current", "components": [{"type": "Text"}]}]})";
}

// The panel hidden, its logic made before the rows (they are made when the panel opens), the
// terminal away from the player, the door and the box shown on success.
std::string panelScene() {
    return R"({"id": "panel", "name": "Panel", "active": false, "children": [)" + row(1) + "," +
           row(2) + "," + row(3) + "," + row(4) + R"(]},
      {"id": "logic", "name": "Logic", "components": [{"type": "Voltage_main", "fields": {
        "Volt_panel": {"ref": "panel"}, "nextBox": {"ref": "box"}}}]},
      {"id": "box", "name": "Box"},
      {"id": "door", "name": "Door", "components": [{"type": "FakeAnimator"},
        {"type": "doorCloseChangeBool", "fields": {"wareHouse_door": {"ref": "door"}}}]},
      {"id": "opener", "name": "Opener", "components": [{"type": "finalVoltage", "fields": {
        "v_main": {"ref": "logic"}, "dcb": {"ref": "door"}}}]},
      {"id": "terminal", "name": "Terminal", "transform": {"position": [0, 0, 50]}, "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true}},
        {"type": "Voltage_trigger", "fields": {"inputs": "input/PlayerInputs.json",
          "voltage_panel": {"ref": "panel"}}}]},)";
}

struct Panel : Stage {
    Panel() : Stage(panelScene()) {}
    game::slider_sc* row(int i) { return get<game::slider_sc>("row" + std::to_string(i)); }
    platform::Slider* slider(int i) { return get<platform::Slider>("row" + std::to_string(i)); }
    std::string text(const std::string& id) { return get<platform::Text>(id)->text; }
    game::Voltage_main* logic() { return get<game::Voltage_main>("logic"); }
    game::Voltage_trigger* terminal() { return get<game::Voltage_trigger>("terminal"); }
    bool open() { return obj("panel")->activeSelf(); }
    // Walks in, opens the panel and lets the rows take their first frame.
    void openPanel() {
        enter<game::Voltage_trigger>("terminal");
        pressE();
    }
    // As the player's drag would: the slider is set and tells its listeners.
    void drag(int i, float v) { slider(i)->setValue(v); }
};

TEST(VoltageSlider, SnapsToTheNearestVoltHalvesToEven) {
    struct Case {
        float dragged;
        int volts;
    };
    const Case cases[] = {{6.5f, 6},  {7.5f, 8}, {2.5f, 2}, {3.5f, 4},  {6.49f, 6},
                          {6.51f, 7}, {0.4f, 0}, {9.0f, 9}, {10.0f, 10}};
    Panel p;
    p.openPanel();
    for (const Case& c : cases) {
        p.drag(1, c.dragged);
        EXPECT_EQ(p.slider(1)->value(), static_cast<float>(c.volts)) << c.dragged;
        EXPECT_EQ(p.row(1)->current_val, c.volts) << c.dragged;
        EXPECT_EQ(p.text("current1"), std::to_string(c.volts)) << c.dragged;
    }
}

TEST(VoltageSlider, StaysOnWholeVoltsWhileDraggedWithinOne) {
    // A held drag sets the slider every frame: 7.39 snaps to 7, and 7.39 again (still 7
    // volts) must not leave it off the whole value.
    Panel p;
    p.openPanel();
    for (float v : {7.39f, 7.39f, 7.2f, 6.8f}) {
        p.drag(1, v);
        EXPECT_EQ(p.slider(1)->value(), 7.0f) << v;
        EXPECT_EQ(p.row(1)->current_val, 7) << v;
    }
}

TEST(VoltageSlider, TargetsAreDrawnOnceFromTheSeededRandom) {
    auto targets = [] {
        runtime::GameRandom::seed(42);
        Panel p;
        p.openPanel();
        std::string out;
        for (int i = 1; i <= 4; ++i) {
            const int t = p.row(i)->target;
            EXPECT_GE(t, 1);
            EXPECT_LE(t, 9);
            EXPECT_EQ(p.text("target" + std::to_string(i)), std::to_string(t) + " Volts");
            out += std::to_string(t);
        }
        EXPECT_EQ(p.text("current1"), "0 Volts") << "the row's first frame shows its value";
        p.pressE();  // closed
        p.pressE();  // and open again: the targets stay
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(std::to_string(p.row(i)->target)[0], out[i - 1]);
        return out;
    };
    EXPECT_EQ(targets(), targets());
    runtime::GameRandom::seed(0);
}

TEST(VoltageTerminal, OpensFreezesAndOnlyInteractInsideCloses) {
    Panel p;
    p.pressE();
    EXPECT_FALSE(p.open()) << "interact away from the terminal";
    p.openPanel();
    EXPECT_TRUE(p.open());
    EXPECT_EQ(p.logCount("Opened Panel!!"), 1);
    EXPECT_FALSE(p.life().controller->enabled());
    EXPECT_FALSE(p.life().canHideCursor);
    EXPECT_TRUE(p.flag("interIcon", "fade"));

    p.leave<game::Voltage_trigger>("terminal");
    p.tw.frames(3);
    EXPECT_TRUE(p.open()) << "leaving does not close it";
    p.pressE();
    EXPECT_TRUE(p.open()) << "interact outside does not close it";

    p.enter<game::Voltage_trigger>("terminal");
    p.pressE();
    EXPECT_FALSE(p.open());
    EXPECT_TRUE(p.life().controller->enabled());
    EXPECT_TRUE(p.life().canHideCursor);
    EXPECT_FALSE(p.terminal()->Triggererd);
}

TEST(VoltageTerminal, ATapOpensButTapsOnTheOpenPanelDoNotCloseIt) {
    Panel p;
    p.enter<game::Voltage_trigger>("terminal");
    p.tw.seconds(0.6f);
    p.tap();
    ASSERT_TRUE(p.open());
    p.tap();  // a tap on a slider
    EXPECT_TRUE(p.open());
    EXPECT_FALSE(game::MobileInputAdapter::interactInputThisFrame) << "taken, not left for others";

    p.terminal()->leavePanel();  // the panel's leave button
    EXPECT_FALSE(p.open());
    EXPECT_TRUE(p.life().controller->enabled());
    p.tap();  // the same press reaching the recognizer
    EXPECT_FALSE(p.open());
    p.tw.seconds(0.6f);
    p.tap();
    EXPECT_TRUE(p.open());
}

TEST(VoltagePanel, SolvesInTheFirstFrameAllFourMatchAndOpensTheDoorEveryFrame) {
    Panel p;
    p.openPanel();
    EXPECT_FALSE(p.obj("box")->activeSelf()) << "hidden until solved";
    for (int i = 1; i <= 3; ++i) p.drag(i, static_cast<float>(p.row(i)->target));
    p.tw.frame();
    const int last = p.row(4)->target;
    // A matched row that leaves its target again clears its flag.
    p.drag(1, static_cast<float>(p.row(1)->target == 9 ? 8 : p.row(1)->target + 1));
    p.drag(4, static_cast<float>(last));
    p.tw.frame();
    EXPECT_TRUE(p.open());
    EXPECT_FALSE(p.logic()->one_equal);
    EXPECT_TRUE(p.logic()->four_equal);
    EXPECT_TRUE(p.row(1)->isEqualVal) << "kept once matched";
    EXPECT_FALSE(p.logic()->allEqual);

    p.drag(4, last == 9 ? 1.0f : 9.0f);  // the fourth moves away again
    p.drag(1, static_cast<float>(p.row(1)->target));
    p.tw.frame();
    EXPECT_FALSE(p.logic()->allEqual);
    p.drag(4, static_cast<float>(last));
    p.tw.frame();
    EXPECT_TRUE(p.logic()->allEqual) << "solved in the frame all four matched";
    EXPECT_FALSE(p.open());
    EXPECT_FALSE(p.obj("logic")->activeSelf());
    EXPECT_TRUE(p.obj("box")->activeSelf());
    EXPECT_TRUE(p.life().controller->enabled());
    EXPECT_TRUE(p.life().canHideCursor);
    EXPECT_FALSE(p.anim("door")->has("open"));
    p.tw.frame();
    EXPECT_TRUE(p.flag("door", "open")) << "the frame after the solve";
    EXPECT_GT(p.logCount("Value Equal"), 0);

    p.anim("door")->setBool(platform::Animator::hash("open"), false);
    p.tw.frame();
    EXPECT_TRUE(p.flag("door", "open")) << "opened again in every frame";
    const int done = p.logCount("fuck All done");
    p.tw.frames(3);
    EXPECT_EQ(p.logCount("fuck All done"), done + 3);

    // Still marked open: the next interact runs the closing branch, the one after opens.
    EXPECT_TRUE(p.terminal()->Triggererd);
    p.pressE();
    EXPECT_FALSE(p.open());
    p.pressE();
    EXPECT_TRUE(p.open());
}

}  // namespace
