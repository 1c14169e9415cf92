// Loader errors of input-action definitions and the interaction strings.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/input/Actions.h"

namespace {

// Feeds definition text to the loader and checks either the exact error or the parsed result. Each
// bad asset is one row pairing JSON with its full message, built as file name, JSON pointer and
// what was expected there. Further tests cover broken JSON, an unreadable file and the real player
// asset. A second table runs interaction strings through their own parser.
struct BadAsset {
    const char* json;
    const char* error;  // the whole message
};

class ActionsLoader : public ::testing::TestWithParam<BadAsset> {};

// Both entry points get the same text and must fail with the same message, one by returning false
// and the other by returning null.
TEST_P(ActionsLoader, NamesFilePointerAndExpectation) {
    runtime::ActionsDef def;
    std::string err;
    EXPECT_FALSE(runtime::parseActionsDef(GetParam().json, "bad.json", def, &err));
    EXPECT_EQ(err, GetParam().error);
    // A fresh string, so that the message of the first call cannot pass for that of the second.
    std::string err2;
    EXPECT_EQ(platform::InputActionAsset::parse(GetParam().json, "bad.json", &err2), nullptr);
    EXPECT_EQ(err2, err);
}

// These macros join adjacent string literals, so their arguments must be literals too. A comma
// between two actions is written as the literal ",", which keeps the whole list one macro
// argument. The wrapped actions belong to the map at index 0, so their pointers start with
// /maps/0/actions.
#define MAP(actions) "{\"version\":1,\"maps\":[{\"name\":\"P\",\"actions\":[" actions "]}]}"
#define ACT(name) "{\"name\":\"" name "\",\"type\":\"button\"}"
// An action "a" with the given bindings.
#define BINDS(bindings) MAP("{\"name\":\"a\",\"bindings\":[" bindings "]}")
// Shared ending of the messages for a bad control path, for plain bindings and composite parts
// alike; a change to the loader's wording needs changing here once.
#define PATHS                                                   \
    "a control path such as <Keyboard>/a, <Mouse>/leftButton, " \
    "<Touchscreen>/primaryTouch/press or <Gamepad>/buttonSouth"

// The pointer leads to the offending value, with indexes from 0: a clash of names is reported at
// the later one, so maps "P" and "p" fail at /maps/1/name. Names clash regardless of case, but the
// type is matched exactly and "Button" is refused. Unknown keys are errors at the key itself, and
// which keys are known depends on the object: path is fine in a plain binding but refused in a
// composite. A missing required key is reported at the place where it would stand.
INSTANTIATE_TEST_SUITE_P(
    Errors, ActionsLoader,
    ::testing::Values(
        BadAsset{"[1,2]", "bad.json: /: an object"},
        BadAsset{"{\"maps\":[]}", "bad.json: /version: the format version, a whole number"},
        BadAsset{"{\"version\":2,\"maps\":[]}",
                 "bad.json: /version: version 1 or older (a newer format than this build reads)"},
        BadAsset{"{\"version\":1}", "bad.json: /maps: an array of action maps"},
        BadAsset{"{\"version\":1,\"maps\":[],\"id\":\"x\"}",
                 "bad.json: /id: a key of an input definition: version, name, maps or "
                 "controlSchemes"},
        BadAsset{"{\"version\":1,\"maps\":[3]}", "bad.json: /maps/0: an action map object"},
        BadAsset{"{\"version\":1,\"maps\":[{\"actions\":[]}]}",
                 "bad.json: /maps/0/name: a string (required)"},
        BadAsset{"{\"version\":1,\"maps\":[{\"name\":\"P\",\"actions\":[]},{\"name\":\"p\","
                 "\"actions\":[]}]}",
                 "bad.json: /maps/1/name: a name no other map has"},
        BadAsset{"{\"version\":1,\"maps\":[{\"name\":\"P\"}]}",
                 "bad.json: /maps/0/actions: an array of actions"},
        BadAsset{"{\"version\":1,\"maps\":[{\"name\":\"P\",\"actions\":[],\"bindings\":[]}]}",
                 "bad.json: /maps/0/bindings: a key of a map: name or actions"},
        BadAsset{MAP("{\"name\":\"\"}"), "bad.json: /maps/0/actions/0/name: a non-empty string"},
        BadAsset{MAP("{\"name\":7}"), "bad.json: /maps/0/actions/0/name: a string"},
        BadAsset{MAP("{\"name\":\"a\",\"type\":\"Button\"}"),
                 "bad.json: /maps/0/actions/0/type: \"button\", \"value\" or \"passThrough\""},
        BadAsset{MAP("{\"name\":\"a\",\"processors\":\"\"}"),
                 "bad.json: /maps/0/actions/0/processors: a key of an action: name, type, "
                 "interactions, startIfHeld or bindings"},
        BadAsset{MAP(ACT("a") "," ACT("A")),
                 "bad.json: /maps/0/actions/1/name: a name no other action of the map has"},
        BadAsset{MAP("{\"name\":\"a\",\"interactions\":\"Tapp\"}"),
                 "bad.json: /maps/0/actions/0/interactions: an interaction Tap, Press or Hold, "
                 "not \"Tapp\""},
        BadAsset{MAP("{\"name\":\"a\",\"startIfHeld\":1}"),
                 "bad.json: /maps/0/actions/0/startIfHeld: true or false"},
        BadAsset{MAP("{\"name\":\"a\",\"bindings\":{}}"),
                 "bad.json: /maps/0/actions/0/bindings: an array of bindings"},
        BadAsset{BINDS("3"), "bad.json: /maps/0/actions/0/bindings/0: a binding object"},
        BadAsset{BINDS("{\"path\":\"<Keyboard>/a\",\"action\":\"a\"}"),
                 "bad.json: /maps/0/actions/0/bindings/0/action: a key of a binding: path, "
                 "groups or interactions (or composite and parts)"},
        BadAsset{BINDS("{\"path\":\"<Keyboard>/ctl\"}"),
                 "bad.json: /maps/0/actions/0/bindings/0/path: " PATHS},
        BadAsset{BINDS("{\"path\":\"Keyboard/a\"}"),
                 "bad.json: /maps/0/actions/0/bindings/0/path: " PATHS},
        BadAsset{BINDS("{\"composite\":\"1DAxis\",\"parts\":{}}"),
                 "bad.json: /maps/0/actions/0/bindings/0/composite: the composite \"2DVector\""},
        BadAsset{BINDS("{\"composite\":\"2DVector\"}"),
                 "bad.json: /maps/0/actions/0/bindings/0/parts: an object of parts: {\"up\": "
                 "\"<Keyboard>/w\", ...}"},
        BadAsset{BINDS("{\"composite\":\"2DVector\",\"parts\":{\"sideways\":\"<Keyboard>/a\"}}"),
                 "bad.json: /maps/0/actions/0/bindings/0/parts/sideways: a part of a 2D vector: "
                 "up, down, left or right"},
        BadAsset{BINDS("{\"composite\":\"2DVector\",\"parts\":{\"up\":{\"path\":\"<Keyboard>/"
                       "w\"}}}"),
                 "bad.json: /maps/0/actions/0/bindings/0/parts/up: a control path"},
        BadAsset{BINDS("{\"composite\":\"2DVector\",\"parts\":{\"up\":\"<Keyboard>/ww\"}}"),
                 "bad.json: /maps/0/actions/0/bindings/0/parts/up: " PATHS},
        BadAsset{BINDS("{\"composite\":\"2DVector\",\"path\":\"<Keyboard>/w\",\"parts\":{}}"),
                 "bad.json: /maps/0/actions/0/bindings/0/path: a key of a composite: composite, "
                 "name, groups, interactions or parts"},
        BadAsset{BINDS("{\"path\":\"<Keyboard>/a\",\"interactions\":\"Hold(duration=-1)\"}"),
                 "bad.json: /maps/0/actions/0/bindings/0/interactions: a non-negative number "
                 "for duration"},
        BadAsset{BINDS("{\"path\":\"<Keyboard>/a\",\"interactions\":\"Press(behavior=3)\"}"),
                 "bad.json: /maps/0/actions/0/bindings/0/interactions: a behavior of 0 (press), "
                 "1 (release) or 2 (both)"},
        BadAsset{BINDS("{\"path\":\"<Keyboard>/a\",\"groups\":[]}"),
                 "bad.json: /maps/0/actions/0/bindings/0/groups: a string"}));

TEST(ActionsLoader, ReportsSyntaxErrorsAsValues) {
    runtime::ActionsDef def;
    std::string err;
    EXPECT_FALSE(runtime::parseActionsDef("{\"version\":1,", "cut.json", def, &err));
    // Only the start is compared: what follows the bracket is the detail of the syntax error,
    // which this test leaves open.
    EXPECT_EQ(err.rfind("cut.json: /: valid JSON (", 0), 0u) << err;
    // A number too large for any type is refused the same way, not thrown out of the loader.
    EXPECT_FALSE(runtime::parseActionsDef("{\"version\":1" + std::string(400, '8') + "}",
                                          "big.json", def, &err));
    EXPECT_EQ(err.rfind("big.json: /: valid JSON (", 0), 0u) << err;
    // A file that cannot be read gives null and a message in the same form, with the given path as
    // the file name and the root as the pointer.
    EXPECT_EQ(runtime::loadInputActions("/nonexistent/actions.json", &err), nullptr);
    EXPECT_EQ(err, "/nonexistent/actions.json: /: a readable file");
}

TEST(ActionsLoader, ReadsThePlayerAssetAsWritten) {
    std::string err;
    const runtime::ActionAsset* a = runtime::loadInputActions(
        std::string(SIDELANE_ASSETS_DIR) + "/input/PlayerInputs.json", &err);
    // The error text is printed on failure, and the assert stops the test before the null pointer
    // would be used.
    ASSERT_NE(a, nullptr) << err;
    // Loaded once: the same instance for every look-up.
    EXPECT_EQ(a, runtime::loadInputActions(
                     std::string(SIDELANE_ASSETS_DIR) + "/input/PlayerInputs.json", &err));
    const runtime::ActionsDef& d = a->definition();
    EXPECT_EQ(d.name, "Player Inputs");
    ASSERT_EQ(d.maps.size(), 1u);
    const runtime::MapDef& m = d.maps[0];
    EXPECT_EQ(m.name, "Player");
    ASSERT_EQ(m.actions.size(), 7u);
    // Bindings of all actions lie in one flat list, where a composite takes one entry and each
    // part it has takes another. The indexes below are positions in that list, so adding or
    // removing a binding in the asset shifts the ones after it as well as this count.
    ASSERT_EQ(m.bindings.size(), 34u);
    // A composite comes first and its parts follow it, in up, down, left, right order.
    EXPECT_TRUE(m.bindings[0].isComposite);
    // Parts that are not given leave no gap: this composite has no up or down, so left follows it
    // directly at 1 and right comes at 2.
    EXPECT_EQ(m.bindings[1].part, runtime::CompositePart::Left);
    EXPECT_EQ(m.bindings[2].part, runtime::CompositePart::Right);
    // Parts carry the index of their action too, not only the composite entry does.
    EXPECT_EQ(m.bindings[2].actionIndex, 0);
    EXPECT_EQ(m.bindings[8].path, "<Gamepad>/leftStick/right");
    EXPECT_EQ(m.bindings[8].part, runtime::CompositePart::Right);
    EXPECT_EQ(m.bindings[33].action, "interact");
    EXPECT_EQ(m.bindings[33].path, "<Gamepad>/buttonNorth");
    // The last of the 34 bindings belongs to the last of the 7 actions, index 6.
    EXPECT_EQ(m.bindings[33].actionIndex, 6);
    EXPECT_EQ(m.bindings[16].path, "<Keyboard>/w");
    // Here the interaction is set on the binding; further down, Tap is set on the action. The two
    // are kept apart in the definition.
    EXPECT_EQ(m.bindings[16].interactions, "Press");
    // One path can stand for several controls, so a binding holds a list of them.
    EXPECT_EQ(m.bindings[22].controls.size(), 2u);  // ctrl: either control key
    EXPECT_EQ(m.actions[1].interactions, "Tap");
}

// One string for the interaction parser. The expected list is compared only when ok is true, so
// refused strings leave it empty.
struct InteractionCase {
    const char* text;
    bool ok;
    std::vector<runtime::InteractionDef> expect;
};

class Interactions : public ::testing::TestWithParam<InteractionCase> {};

TEST_P(Interactions, ParseWithDefaults) {
    std::vector<runtime::InteractionDef> out;
    std::string what;
    ASSERT_EQ(runtime::parseInteractions(GetParam().text, out, &what), GetParam().ok) << what;
    if (!GetParam().ok) {
        // A refusal must come with some explanation, but its wording is not fixed here.
        EXPECT_FALSE(what.empty());
        return;
    }
    // Checked first and fatally, since the loop indexes the expected list by the size of the
    // parsed one.
    ASSERT_EQ(out.size(), GetParam().expect.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].kind, GetParam().expect[i].kind);
        EXPECT_EQ(out[i].behavior, GetParam().expect[i].behavior);
        // Compared after defaults are applied: -1 in a row stands for a value not given, so a
        // plain Tap resolves to 0.2 s on both sides.
        EXPECT_FLOAT_EQ(out[i].durationOrDefault(), GetParam().expect[i].durationOrDefault());
        EXPECT_FLOAT_EQ(out[i].pressPointOrDefault(), GetParam().expect[i].pressPointOrDefault());
    }
}

using K = runtime::InteractionDef::Kind;
// Blank text is valid and gives an empty list, but a separator with nothing after it is an error.
// Both ; and , separate interactions, while a comma inside the brackets separates parameters,
// which may come in any order. Parameters belong to their kind: behavior is refused on Tap and
// duration on Press. A press point of 0 is refused. The braces hold kind, behavior, duration and
// press point in that order.
INSTANTIATE_TEST_SUITE_P(
    Strings, Interactions,
    ::testing::Values(
        InteractionCase{"", true, {}}, InteractionCase{"  ", true, {}},
        InteractionCase{"Tap", true, {{K::Tap, 0, -1, -1}}},    // 0.2 s
        InteractionCase{"Hold", true, {{K::Hold, 0, -1, -1}}},  // 0.4 s
        InteractionCase{"Hold(duration=0.1)", true, {{K::Hold, 0, 0.1f, -1}}},
        InteractionCase{"Press(behavior=1)", true, {{K::Press, 1, -1, -1}}},
        InteractionCase{"Press(pressPoint=0.8, behavior=2)", true, {{K::Press, 2, -1, 0.8f}}},
        InteractionCase{
            "Tap(duration=0.3);Hold", true, {{K::Tap, 0, 0.3f, -1}, {K::Hold, 0, -1, -1}}},
        InteractionCase{"Tap,Press", true, {{K::Tap, 0, -1, -1}, {K::Press, 0, -1, -1}}},
        InteractionCase{"Tap,", false, {}}, InteractionCase{"Hold(duration=0.1", false, {}},
        InteractionCase{"Hold(duration)", false, {}},
        InteractionCase{"Hold(duration=x)", false, {}},
        InteractionCase{"Tap(behavior=1)", false, {}},
        InteractionCase{"Press(duration=1)", false, {}},
        InteractionCase{"Press(pressPoint=0)", false, {}}, InteractionCase{"Hold((x))", false, {}},
        InteractionCase{"Hold)", false, {}}, InteractionCase{"SlowTap", false, {}}));

}  // namespace
