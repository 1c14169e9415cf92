/*
 * Checks UI widgets at three levels: called directly from code, driven by path through
 * applyScriptEvent, and loaded from scene data. A change or click reaches two kinds of listener,
 * the bindings kept as data with the widget and the handlers added in code, and much of the
 * checking is about which of them run, in what order and with what value. UiProbe stands at the
 * receiving end of the bindings and keeps a log of calls. Tests set widgets up without
 * notification or before listening, so that the log holds just the calls under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/UI.h"
#include "runtime/core/World.h"
#include "runtime/ui/UiScript.h"

namespace {

using namespace platform;

// Receives widget bindings and records what reached it.
class UiProbe : public Behaviour {
    SL_TYPE(UiProbe)
  public:
    std::vector<std::string> calls;
    // std::to_string prints six decimals, which is why the expected entries read like "float
    // 5.000000".
    void onFloat(float v) { calls.push_back("float " + std::to_string(v)); }
    void onInt(int v) { calls.push_back("int " + std::to_string(v)); }
    void onBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
    void onNone() { calls.push_back("none"); }
    void onText(const std::string& s) { calls.push_back("text " + s); }
};
// Bindings find an operation by the name given here. There is one for each argument kind and one
// without an argument, so the log shows how a value was converted on its way.
void UiProbe::describe(TypeBuilder& t) {
    t.op("onFloat", &UiProbe::onFloat)
        .op("onInt", &UiProbe::onInt)
        .op("onBool", &UiProbe::onBool)
        .op("onNone", &UiProbe::onNone)
        .op("onText", &UiProbe::onText);
}
// Registration is what lets make() find the type by name, and lets the scene at the end of the
// file ask for a "UiProbe".
SL_REGISTER(UiProbe)

class UiTest : public ::testing::Test {
  protected:
    runtime::World world;

    // Creates an object with one component, going through the type registry as the component is
    // made from its TypeInfo. The look-up result is dereferenced directly, so T has to be
    // registered.
    template <class T>
    T* make(const char* name, Transform* parent = nullptr) {
        GameObject* go = world.createObject(name, parent);
        return static_cast<T*>(world.addComponent(*go, *findType(T::kTypeName)));
    }
    GameObject* object(const char* name, Transform* parent = nullptr) {
        return world.createObject(name, parent);
    }
    // Created on first use and then shared, so that all bindings of a test write to a single log
    // and the order between widgets can be checked.
    UiProbe* probe() {
        if (!probe_) probe_ = make<UiProbe>("Probe");
        return probe_;
    }
    // Leaves `component` unset; the operation is still found on the probe. With no argument given
    // the widget's own value is passed on, otherwise the fixed text is.
    UiBinding bind(const char* op, const char* argument = "") {
        UiBinding b;
        b.target = &probe()->gameObject();
        b.op = op;
        b.argument = argument;
        return b;
    }
    UiProbe* probe_ = nullptr;
};

// ---------------------------------------------------------------------------------------
TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float min, max;
        bool whole;
        float start, set, expected;
        bool notified;
    };
    // The range bounds the value, whole numbers round it, and the result is compared with the
    // current value to decide on a notification. So 7 on a slider from 0 to 1 arrives as 1 and
    // notifies, while 2 on a slider already at 1 also becomes 1 but stays silent.
    const Case cases[] = {
        {0, 1, false, 0.5f, 0.25f, 0.25f, true},
        {0, 1, false, 0.5f, 0.5f, 0.5f, false},  // same value
        {0, 1, false, 0.5f, 7, 1, true},         // above the range
        {0, 1, false, 0.5f, -3, 0, true},        // below
        {0, 1, false, 1, 2, 1, false},           // clamps onto the value it already has
        {0, 9, true, 0, 6.5f, 6, true},          // halves round to even
        {0, 9, true, 0, 7.5f, 8, true},
        {0, 9, true, 6, 6.4f, 6, false},  // rounds onto the same whole number
        {0, 9, true, 0, 8.6f, 9, true},
        {0, 80, false, 35, nan, 35, false},  // NaN is ignored
        {10, 0, false, 5, 20, 10, true},     // a reversed range still bounds it
    };
    for (const Case& c : cases) {
        auto* s = make<Slider>("Slider");
        s->setMinValue(c.min);
        s->setMaxValue(c.max);
        s->setWholeNumbers(c.whole);
        // The range and the start value are in place before the listener is added, so the count
        // covers the one setValue() call below.
        s->setValueWithoutNotify(c.start);
        int calls = 0;
        float got = -1;
        s->onValueChanged.add([&](float v) { ++calls, got = v; });
        s->setValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expected) << c.set;
        EXPECT_EQ(calls, c.notified ? 1 : 0) << c.set;
        if (c.notified) {
            // The listener gets the value after clamping and rounding, not the one that was asked
            // for.
            EXPECT_FLOAT_EQ(got, c.expected);
        }
    }
}

// The value must stay inside the range at all times, so moving a limit can change it. Lowering the
// maximum from 80 to 50 pulls 60 down to 50, and listeners hear of it as they would of a
// setValue().
TEST_F(UiTest, NarrowingTheRangeReclampsAndNotifies) {
    auto* s = make<Slider>("Slider");
    s->setMaxValue(80);
    s->setValue(60);
    std::vector<float> seen;
    s->onValueChanged.add([&](float v) { seen.push_back(v); });
    s->setMaxValue(50);
    s->setMinValue(0);  // no change of value: no call
    EXPECT_FLOAT_EQ(s->value(), 50);
    EXPECT_EQ(seen, std::vector<float>{50});
    // 50 in a range of 0 to 50 is the full length of the slider.
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1);
}

// Each widget carries one binding and one code handler, so a silent setter that skips just one of
// the two would be caught.
TEST_F(UiTest, SetWithoutNotifyNeverNotifiesAnyListener) {
    auto* s = make<Slider>("Slider");
    s->setMaxValue(10);
    s->valueChangedBindings.push_back(bind("onFloat"));
    auto* d = make<Dropdown>("Dropdown");
    d->addOptions({"a", "b", "c"});
    d->valueChangedBindings.push_back(bind("onInt"));
    auto* t = make<Toggle>("Toggle");
    t->valueChangedBindings.push_back(bind("onBool"));
    int code = 0;
    s->onValueChanged.add([&](float) { ++code; });
    d->onValueChanged.add([&](int) { ++code; });
    t->onValueChanged.add([&](bool) { ++code; });

    s->setValueWithoutNotify(4);
    d->setValueWithoutNotify(2);
    t->setIsOnWithoutNotify(true);
    EXPECT_FLOAT_EQ(s->value(), 4);
    EXPECT_EQ(d->value(), 2);
    // The shown text follows the silent change too; leaving out the notification does not leave
    // the display behind.
    EXPECT_EQ(d->shownText(), "c");
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(probe()->calls.empty());

    // The same changes made with notification reach both kinds of listener.
    s->setValue(5);
    d->setValue(1);
    t->setIsOn(false);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(probe()->calls, (std::vector<std::string>{"float 5.000000", "int 1", "bool false"}));
}

TEST_F(UiTest, DropdownOptionsAndValue) {
    auto* d = make<Dropdown>("Dropdown");
    std::vector<int> seen;
    d->onValueChanged.add([&](int v) { seen.push_back(v); });
    d->setValue(1);  // no options yet: ignored
    EXPECT_EQ(d->value(), 0);
    d->addOptions({"English", "Myanmar"});
    EXPECT_EQ(d->shownText(), "English");
    d->setValue(5);  // clamps to the last option
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(d->shownText(), "Myanmar");
    d->setValue(-2);
    EXPECT_EQ(d->value(), 0);
    d->setValue(1);
    d->clearOptions();  // back to 0 without notifying
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(d->optionCount(), 0);
    EXPECT_EQ(d->shownText(), "");
    d->addOption("Low");
    EXPECT_EQ(d->shownText(), "Low");
    // One entry for each of the three effective changes: 5 clamped to 1, -2 clamped to 0, and 1.
    // The early call without options, clearing and adding options leave no entry.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
}

TEST_F(UiTest, BindingsPassTheValueOrTheirOwnArgumentAndRunBeforeCodeHandlers) {
    auto* b = make<Button>("Button");
    // Mixes bindings that can run with ones that cannot. "x3" does not read as an int and
    // "missingOp" is not described by the probe; neither may stop the bindings after it.
    b->clickBindings = {bind("onNone"),         bind("onInt", "3"),  bind("onText", "hello"),
                        bind("onFloat", "2.5"), bind("onInt", "x3"), bind("missingOp")};
    UiBinding gone;  // a target that was destroyed
    GameObject* doomed = object("Doomed");
    gone.target = doomed;
    gone.op = "onNone";
    b->clickBindings.push_back(gone);
    // The binding was added while its target was alive. The click therefore has to notice that the
    // object is gone rather than follow the old pointer.
    world.destroyObject(doomed);
    // Writes to the same log as the bindings, which makes the order between the two kinds visible.
    b->onClick.add([&] { probe()->calls.push_back("code"); });

    EXPECT_TRUE(b->click());
    // The unreadable argument, the unknown operation and the missing target are skipped.
    EXPECT_EQ(probe()->calls,
              (std::vector<std::string>{"none", "int 3", "text hello", "float 2.500000", "code"}));

    // A slider's float reaches an int operation rounded, a bool one as "not zero".
    auto* s = make<Slider>("Slider");
    s->setMaxValue(10);
    s->valueChangedBindings = {bind("onInt"), bind("onBool"), bind("onNone")};
    probe()->calls.clear();
    s->setValue(6.5f);
    // The slider is not set to whole numbers, so its value is 6.5. The int operation gets 6, as
    // halves round to even, and the operation without an argument runs whatever the value is.
    EXPECT_EQ(probe()->calls, (std::vector<std::string>{"int 6", "bool true", "none"}));
}

TEST_F(UiTest, BindingCanShowAndHideAnObject) {
    GameObject* panel = object("Panel");
    auto* b = make<Button>("Close");
    UiBinding hide;
    hide.target = panel;
    // Names the object itself instead of one of its components, which is how a binding reaches
    // setActive. The argument is text and is read as a bool.
    hide.component = "GameObject";
    hide.op = "setActive";
    hide.argument = "false";
    b->clickBindings.push_back(hide);
    b->click();
    EXPECT_FALSE(panel->activeSelf());
}

// Three separate things block a click: an inactive parent, `interactable` turned off and a
// disabled component. Each is undone before the next, and click() reports through its result
// whether the click was taken.
TEST_F(UiTest, HiddenOrNonInteractableWidgetsIgnoreClicks) {
    GameObject* canvas = object("Canvas");
    auto* b = make<Button>("Button", &canvas->transform());
    int clicks = 0;
    b->onClick.add([&] { ++clicks; });
    auto* t = make<Toggle>("Toggle", &canvas->transform());

    canvas->setActive(false);  // hidden through its parent
    EXPECT_FALSE(b->click());
    EXPECT_FALSE(t->click());
    canvas->setActive(true);
    b->interactable = false;
    EXPECT_FALSE(b->click());
    b->interactable = true;
    b->setEnabled(false);
    EXPECT_FALSE(b->click());
    b->setEnabled(true);
    EXPECT_TRUE(b->click());
    EXPECT_TRUE(t->click());
    EXPECT_EQ(clicks, 1);
    // Also shows that the refused click changed nothing: had it flipped the toggle, the second
    // click would have turned it off again.
    EXPECT_TRUE(t->isOn());
}

// A listener that snaps the slider from inside its own notification, as the voltage panel
// does, and handlers that unsubscribe themselves or subscribe others mid-notification.
TEST_F(UiTest, ListenersMayChangeTheWidgetAndTheListenerListWhileNotified) {
    auto* s = make<Slider>("Slider");
    s->setMaxValue(9);
    std::vector<float> seen;
    s->onValueChanged.add([&](float v) {
        seen.push_back(v);
        // The nested call ends by itself. 6.7 is snapped to 7, which notifies once more; in that
        // second call 7 rounds to 7, there is no change and no further notification.
        s->setValue(std::nearbyint(v));
    });
    s->setValue(6.7f);
    EXPECT_FLOAT_EQ(s->value(), 7);
    EXPECT_EQ(seen, (std::vector<float>{6.7f, 7}));

    Event<> e;
    std::vector<int> order;
    // Declared ahead of the handler and captured by reference, because add() returns the id after
    // the handler has been built.
    Event<>::Id self = 0;
    self = e.add([&] {
        order.push_back(1);
        // The handler keeps using what it captured after removing itself, so the event must not
        // destroy a handler that is still running.
        e.remove(self);
        e.add([&] { order.push_back(3); });
    });
    e.add([&] { order.push_back(2); });
    e.invoke();
    e.invoke();
    // The first invoke gives 1 and 2: the handler added during it waits for the next one. The
    // second gives 2 and 3, as the first handler has removed itself.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2, 3}));
    int owned = 0;
    e.add([&] { ++owned; }, this);
    e.add([&] { ++owned; }, this);
    // Takes out both handlers added under this owner with one call. The two added without an owner
    // stay, which is the size checked below.
    e.removeOwner(this);
    e.invoke();
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(e.size(), 2u);
}

TEST_F(UiTest, CopiesKeepSceneDataButNotCodeHandlers) {
    auto* d = make<Dropdown>("Dropdown");
    d->addOptions({"Low", "Medium", "High"});
    d->setValueWithoutNotify(2);
    d->valueChangedBindings.push_back(bind("onInt"));
    int code = 0;
    d->onValueChanged.add([&](int) { ++code; });
    auto* s = make<Slider>("Slider");
    s->setMinValue(1);
    s->setMaxValue(9);
    s->setWholeNumbers(true);
    s->setValueWithoutNotify(4);

    // The originals differ from a fresh widget in each setting compared below, so a setting the
    // copy missed would show up as a default.
    auto* dc = instantiate(d->gameObject())->getComponent<Dropdown>();
    auto* sc = instantiate(s->gameObject())->getComponent<Slider>();
    ASSERT_TRUE(dc && sc);
    EXPECT_EQ(dc->options(), d->options());
    EXPECT_EQ(dc->value(), 2);
    EXPECT_EQ(dc->shownText(), "High");
    EXPECT_FLOAT_EQ(sc->minValue(), 1);
    EXPECT_FLOAT_EQ(sc->maxValue(), 9);
    EXPECT_TRUE(sc->wholeNumbers());
    EXPECT_FLOAT_EQ(sc->value(), 4);
    dc->setValue(0);
    EXPECT_EQ(code, 0);
    // The copied binding still calls the original probe, since the probe is not part of the copied
    // object. The original's code handler stays silent because handlers are not copied.
    EXPECT_EQ(probe()->calls, std::vector<std::string>{"int 0"});
}

// An anchor is a fraction of the parent's rectangle, with y upwards, and `position` moves the
// widget's centre away from that point. A parent widget takes the place of the screen for its
// children.
TEST_F(UiTest, ScreenRectIsPlacedInsideTheParentWidget) {
    auto* panel = make<Image>("Panel");
    panel->anchor = {0, 1};  // top-left corner of the screen
    panel->position = {200, -100};
    panel->size = {400, 200};
    auto* label = make<Text>("Label", &panel->transform());
    label->anchor = {1, 0};  // bottom-right of the panel
    label->position = {-20, 10};
    label->size = {40, 20};
    // The panel's centre is at (200, 980), so it covers x 0 to 400 and y 880 to 1080. Its
    // bottom-right corner is (400, 880), which puts the label's centre at (380, 890). Half of 40 x
    // 20 to each side gives x 360 to 400 and y 880 to 900.
    const UiRect r = label->screenRect();
    EXPECT_FLOAT_EQ(r.min.x, 400 - 20 - 20);
    EXPECT_FLOAT_EQ(r.min.y, 1080 - 200 + 10 - 10);
    EXPECT_FLOAT_EQ(r.max.x, 400);
    EXPECT_FLOAT_EQ(r.max.y, 1080 - 200 + 10 + 10);
}

// ---------------------------------------------------------------------------------------
class ScriptedUiTest : public UiTest {
  protected:
    // Builds one canvas with a widget of each kind the script can address. Play has a binding to
    // the probe, so a click that got through can be seen in the log.
    void SetUp() override {
        GameObject* canvas = object("Canvas");
        // A first "Panel" without the widgets: look-up must carry on to the second.
        object("Panel", &canvas->transform());
        GameObject* panel = object("Panel", &canvas->transform());
        volume = make<Slider>("Volume", &panel->transform());
        volume->setMaxValue(80);
        language = make<Dropdown>("Language", &panel->transform());
        language->addOptions({"English", "Myanmar"});
        title = make<Text>("Title", &panel->transform());
        play = make<Button>("Play", &panel->transform());
        play->clickBindings.push_back(bind("onNone"));
        mute = make<Toggle>("Mute", &panel->transform());
        hidden = make<Button>("Hidden", &panel->transform());
        // The object still exists and is found by its path, so a script gets the "is hidden" error
        // rather than "no object".
        hidden->gameObject().setActive(false);
    }
    Slider* volume = nullptr;
    Dropdown* language = nullptr;
    Text* title = nullptr;
    Button* play = nullptr;
    Toggle* mute = nullptr;
    Button* hidden = nullptr;
};

TEST_F(ScriptedUiTest, SetsAndClicksWidgetsByPath) {
    using runtime::ui::applyScriptEvent;
    using runtime::ui::ScriptInput;
    struct Case {
        const char* path;
        ScriptInput input;
        const char* error;  // expected start of the error, "" for success
    };
    // The cases share the same widgets and run in order, with the successes first. The refused
    // inputs come after them, so the checks behind the loop also show that no refusal disturbed a
    // value. The language list has two options, numbered 0 and 1, which makes 2 the first number
    // out of range.
    const Case cases[] = {
        {"Canvas/Panel/Volume", ScriptInput::ofNumber(35), ""},
        {"Canvas/Panel/Language", ScriptInput::ofNumber(1), ""},
        {"Canvas/Panel/Title", ScriptInput::ofText("Chapter 1"), ""},
        {"Canvas/Panel/Play", ScriptInput::click(), ""},
        {"Canvas/Panel/Mute", ScriptInput::ofBool(true), ""},
        {"Canvas/Panel/Nope", ScriptInput::click(), "ui: no object at 'Canvas/Panel/Nope'"},
        {"Panel/Volume", ScriptInput::ofNumber(1), "ui: no object at"},  // not a root
        {"Canvas//Volume", ScriptInput::ofNumber(1), "ui: no object at"},
        {"", ScriptInput::click(), "ui: no object at"},
        {"Canvas/Panel/Volume", ScriptInput::ofText("loud"),
         "ui: 'Canvas/Panel/Volume' has no text"},
        {"Canvas/Panel/Title", ScriptInput::click(), "ui: 'Canvas/Panel/Title' has no button"},
        {"Canvas/Panel/Language", ScriptInput::ofNumber(0.5),
         "ui: dropdown 'Canvas/Panel/Language' takes a whole"},
        {"Canvas/Panel/Language", ScriptInput::ofNumber(2),
         "ui: dropdown 'Canvas/Panel/Language' has no option 2"},
        {"Canvas/Panel/Language", ScriptInput::ofText("French"),
         "ui: dropdown 'Canvas/Panel/Language' has no option 'French'"},
        {"Canvas/Panel/Hidden", ScriptInput::click(), "ui: 'Canvas/Panel/Hidden' is hidden"},
        {"Canvas/Panel/Volume", ScriptInput::ofNumber(std::nan("")), "ui: the value for"},
    };
    for (const Case& c : cases) {
        const std::string e = applyScriptEvent(c.path, c.input);
        if (*c.error == '\0')
            EXPECT_EQ(e, "") << c.path;
        else
            EXPECT_EQ(e.rfind(c.error, 0), 0u) << c.path << " -> " << e;
    }
    EXPECT_FLOAT_EQ(volume->value(), 35);
    EXPECT_EQ(language->value(), 1);
    EXPECT_EQ(title->text, "Chapter 1");
    EXPECT_TRUE(mute->isOn());
    // The clicks on Nope, Title and Hidden left no trace; the one entry is from Play.
    EXPECT_EQ(probe()->calls, std::vector<std::string>{"none"});

    // Refused input changes nothing.
    volume->interactable = false;
    EXPECT_NE(applyScriptEvent("Canvas/Panel/Volume", ScriptInput::ofNumber(5)), "");
    EXPECT_FLOAT_EQ(volume->value(), 35);
}

TEST_F(ScriptedUiTest, ReadsScriptEventObjects) {
    using nlohmann::json;
    using runtime::ui::applyScriptEvent;
    // An event is an object with a path and either a value or a click. The value's JSON type
    // selects the input: a number sets the slider, a string picks the option with that text. A
    // click flips the toggle, which starts off.
    EXPECT_EQ(applyScriptEvent(json{{"path", "Canvas/Panel/Volume"}, {"value", 12.5}}), "");
    EXPECT_EQ(applyScriptEvent(json{{"path", "Canvas/Panel/Language"}, {"value", "Myanmar"}}), "");
    EXPECT_EQ(applyScriptEvent(json{{"path", "Canvas/Panel/Mute"}, {"click", true}}), "");
    EXPECT_EQ(applyScriptEvent(json{{"path", "Canvas/Panel/Play"}, {"click", true}}), "");
    EXPECT_FLOAT_EQ(volume->value(), 12.5f);
    EXPECT_EQ(language->value(), 1);
    EXPECT_TRUE(mute->isOn());
    // Play is the one widget here with a binding, so the other events add nothing.
    EXPECT_EQ(probe()->calls.size(), 1u);

    // In turn: not an object, no path, a path that is not a string, neither value nor click, both
    // at once, and a value of an unsupported type.
    for (const json& bad : {json::array(), json{{"value", 1}}, json{{"path", 3}, {"value", 1}},
                            json{{"path", "Canvas/Panel/Play"}},
                            json{{"path", "Canvas/Panel/Play"}, {"click", true}, {"value", 1}},
                            json{{"path", "Canvas/Panel/Volume"}, {"value", json::array()}}})
        EXPECT_NE(applyScriptEvent(bad), "") << bad.dump();
    // The event with both a click and a value is refused as a whole; it does not click first and
    // complain afterwards.
    EXPECT_EQ(probe()->calls.size(), 1u);
}

}  // namespace

// ---------------------------------------------------------------------------------------
#include "support/TestWorld.h"

namespace {

// Takes the same widgets through the scene loader, where their data may be out of range or name
// objects by id, and then plays script events on the result.
TEST(UiScene, WidgetsLoadFromSceneDataAndFireTheirBindings) {
    testing_support::TestWorld tw;
    const std::string error = tw.load(R"({
      "version": 1, "name": "Menu",
      "objects": [
        {"id": "probe", "name": "Probe", "components": [{"type": "UiProbe"}]},
        {"id": "canvas", "name": "Canvas", "children": [
          {"id": "vol", "name": "Volume", "components": [{"type": "Slider", "fields": {
             "anchor": [0.5, 0.25], "size": [300, 20], "minValue": 0, "maxValue": 80,
             "wholeNumbers": true, "value": 95,
             "onValueChanged": [{"target": {"ref": "probe"}, "op": "onFloat"}]}}]},
          {"id": "lang", "name": "Language", "components": [{"type": "Dropdown", "fields": {
             "options": ["English", "Myanmar"], "value": 1,
             "onValueChanged": [{"target": {"ref": "probe"}, "op": "onInt"}]}}]},
          {"id": "back", "name": "Back", "components": [{"type": "Button", "fields": {
             "onClick": [{"target": {"ref": "probe"}, "op": "onText", "argument": "back"},
                         {"target": {"ref": "canvas"}, "component": "GameObject", "op": "setActive", "argument": "false"}]}}]},
          {"id": "title", "name": "Title", "components": [{"type": "Text", "fields": {
             "text": "Sidelane", "fontSize": 48, "colour": {"r": 1, "g": 0.5, "b": 0, "a": 1}, "alignment": 1}}]},
          {"id": "hint", "name": "Hint", "components": [{"type": "Image", "fields": {
             "sprite": "hint_jump", "fillAmount": 1.5}}]}
        ]}
      ]})");
    ASSERT_EQ(error, "");
    auto* vol = tw.byId("vol")->getComponent<platform::Slider>();
    auto* lang = tw.byId("lang")->getComponent<platform::Dropdown>();
    auto* title = tw.byId("title")->getComponent<platform::Text>();
    auto* hint = tw.byId("hint")->getComponent<platform::Image>();
    auto* probe = tw.byId("probe")->getComponent<UiProbe>();
    ASSERT_TRUE(vol && lang && title && hint && probe);
    EXPECT_FLOAT_EQ(vol->value(), 80);  // brought into its range without a notification
    EXPECT_EQ(lang->shownText(), "Myanmar");
    EXPECT_EQ(title->fontSize, 48);
    // Enums are stored as numbers in scene data; 1 is Centre.
    EXPECT_EQ(title->alignment, platform::TextAlign::Centre);
    EXPECT_FLOAT_EQ(title->colour.g, 0.5f);
    EXPECT_EQ(hint->sprite, "hint_jump");
    EXPECT_FLOAT_EQ(hint->fillAmount(), 1);  // brought into 0..1
    // The anchor puts the centre at a quarter of the 1080 high screen, which is 270, and the
    // slider is 20 high.
    EXPECT_FLOAT_EQ(vol->screenRect().min.y, 270 - 10);
    // Clamping 95 to 80 and starting on option 1 both happen during loading and must not call the
    // bindings.
    EXPECT_TRUE(probe->calls.empty());

    using runtime::ui::applyScriptEvent;
    EXPECT_EQ(applyScriptEvent(nlohmann::json{{"path", "Canvas/Volume"}, {"value", 35.4}}), "");
    EXPECT_EQ(applyScriptEvent(nlohmann::json{{"path", "Canvas/Language"}, {"value", 0}}), "");
    EXPECT_EQ(applyScriptEvent(nlohmann::json{{"path", "Canvas/Back"}, {"click", true}}), "");
    // 35.4 is rounded to 35 because the slider takes whole numbers. Option 0 differs from the
    // loaded 1 and so notifies. Back runs its two bindings in order, the text first and then the
    // one that hides the canvas.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"float 35.000000", "int 0", "text back"}));
    EXPECT_FALSE(tw.byId("canvas")->activeSelf());
    // The canvas is hidden now: its widgets take no more input.
    EXPECT_NE(applyScriptEvent(nlohmann::json{{"path", "Canvas/Back"}, {"click", true}}), "");
}

}  // namespace
