// Scene files: loading, replacing, surviving objects, overrides and loader errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/Probes.h"
#include "runtime/scene/SceneManager.h"
#include "support/TestWorld.h"

using platform::GameObject;
using probes::Recorder;
using testing_support::TestWorld;

namespace {

// One scene text that must be rejected; the case runs it through a fresh world.
struct ErrorCase {
    // Used as the test name's suffix: unique, with letters, digits and underscores.
    const char* name;
    // The complete file text, not a fragment, so a case can also break the JSON itself or the
    // version.
    const char* scene;
    const char* message;  // the loader's whole error
};

class LoaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LoaderErrors, NameFilePointerAndWhatWasExpected) {
    TestWorld w;
    // A good scene has to be running first, or the check that it survives would mean nothing.
    ASSERT_EQ(w.load(R"({"version":1,"objects":[{"id":"keep","name":"Keep"}]})"), "");
    // The second argument is the file name the loader puts in front of its error, which is why the
    // messages begin with "broken.json".
    EXPECT_EQ(w.load(GetParam().scene, "broken.json"), GetParam().message);
    // The scene that was running is untouched.
    EXPECT_NE(platform::findByName("Keep"), nullptr);
}

// The numeric cases sit at different limits. The cut-off text is 13 bytes long, so the syntax
// error is at byte 14, just past its end. 1e400 is too large for a double and fails while the JSON
// is read; 1e39 fits a double but exceeds the float maximum of about 3.4e38, so it fails later, at
// the position. 4294967296 is 2 to the 32nd and does not fit an int. In the list [null,3] the null
// is allowed, so the pointer names item 1.
INSTANTIATE_TEST_SUITE_P(
    Scenes, LoaderErrors,
    ::testing::Values(
        ErrorCase{"not_json", "{\"version\":1,",
                  "broken.json: /: valid JSON (a syntax error at byte 14)"},
        ErrorCase{"no_version", "{}", "broken.json: /version: the format version, a whole number"},
        ErrorCase{
            "wrong_version", R"({"version":2})",
            "broken.json: /version: version 1 or older (a newer format than this build reads)"},
        ErrorCase{"objects_not_list", R"({"version":1,"objects":{}})",
                  "broken.json: /objects: expected a list of objects"},
        ErrorCase{"unknown_key", R"({"version":1,"objects":[{"nme":"x"}]})",
                  "broken.json: /objects/0/nme: unexpected key"},
        ErrorCase{"duplicate_id", R"({"version":1,"objects":[{"id":"a"},{"id":"a"}]})",
                  "broken.json: /objects/1/id: duplicate id \"a\""},
        ErrorCase{"bad_position", R"({"version":1,"objects":[{"transform":{"position":[1,2]}}]})",
                  "broken.json: /objects/0/transform/position: expected [x, y, z]"},
        ErrorCase{"unknown_type", R"({"version":1,"objects":[{"components":[{"type":"Nope"}]}]})",
                  "broken.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        ErrorCase{
            "unknown_field",
            R"({"version":1,"objects":[{"components":[{"type":"Recorder","fields":{"vale":1}}]}]})",
            "broken.json: /objects/0/components/0/fields/vale: Recorder has no field \"vale\""},
        ErrorCase{
            "wrong_field_type",
            R"({"version":1,"objects":[{"components":[{"type":"Recorder","fields":{"value":1.5}}]}]})",
            "broken.json: /objects/0/components/0/fields/value: expected a whole number"},
        ErrorCase{
            "dangling_ref",
            R"({"version":1,"objects":[{"components":[{"type":"Recorder","fields":{"target":{"ref":"ghost"}}}]}]})",
            "broken.json: /objects/0/components/0/fields/target: no object with id \"ghost\""},
        ErrorCase{
            "ref_to_missing_component",
            R"({"version":1,"objects":[{"id":"x","components":[{"type":"Recorder","fields":{"peer":{"ref":"y"}}}]},{"id":"y"}]})",
            "broken.json: /objects/0/components/0/fields/peer: object \"y\" has no component "
            "Recorder"},
        ErrorCase{
            "bad_list_item",
            R"({"version":1,"objects":[{"components":[{"type":"Recorder","fields":{"targets":[null,3]}}]}]})",
            "broken.json: /objects/0/components/0/fields/targets/1: expected {\"ref\": "
            "\"objectId\"} or null"},
        ErrorCase{"unknown_layer", R"({"version":1,"objects":[{"layer":"Lava"}]})",
                  "broken.json: /objects/0/layer: unknown layer \"Lava\""},
        ErrorCase{"number_beyond_json",
                  R"({"version":1,"objects":[{"transform":{"scale":1e400}}]})",
                  "broken.json: /: valid JSON (a number too large to hold)"},
        ErrorCase{"number_beyond_float",
                  R"({"version":1,"objects":[{"transform":{"position":[1e39,0,0]}}]})",
                  "broken.json: /objects/0/transform/position: expected [x, y, z]"},
        ErrorCase{
            "int_beyond_field",
            R"({"version":1,"objects":[{"components":[{"type":"Recorder","fields":{"value":4294967296}}]}]})",
            "broken.json: /objects/0/components/0/fields/value: expected a whole number that fits "
            "the field"},
        ErrorCase{"child_error_path",
                  R"({"version":1,"objects":[{"children":[{},{"active":"yes"}]}]})",
                  "broken.json: /objects/0/children/1/active: expected true or false"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two objects get the same component and the same delayed call, so the difference in their fate
// comes from keepOnLoad.
TEST(Scenes, LoadReplacesTheSceneWhileAKeptObjectSurvives) {
    TestWorld w;
    w.world().scenes().setBuildList({"a", "b"});
    ASSERT_EQ(w.load(R"({"version":1,"objects":[
        {"id":"k","name":"Kept","components":[{"type":"Recorder"}]},
        {"id":"g","name":"Gone","components":[{"type":"Recorder"}]}]})"),
              "");
    // These handles are tested after the load: one whose component was destroyed turns false
    // instead of dangling, which a raw pointer could not show.
    platform::Ref<Recorder> kept = w.byId("k")->getComponent<Recorder>();
    platform::Ref<Recorder> gone = w.byId("g")->getComponent<Recorder>();
    // Both calls are due half a second ahead, so they are still pending when the scene is replaced
    // after a single frame.
    kept->callLater("ping", 0.5f);
    gone->callLater("ping", 0.5f);
    platform::keepOnLoad(kept->gameObject());
    // Lets the start-up hooks run before the journal is cleared, so that what is compared later
    // comes from the load and the time after it.
    w.frame();
    probes::journal().clear();
    // Here the load is direct and replaces the scene before returning, so the handles can be
    // checked at once, without a frame in between.
    EXPECT_EQ(w.load(R"({"version":1,"objects":[{"name":"Fresh"}]})"), "");
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_NE(platform::findByName("Fresh"), nullptr);
    EXPECT_NE(platform::findByName("Kept"), nullptr);
    // One second is well past the half-second delay, so a call that was not dropped would have
    // shown up. The kept object adds no disable or destroy entry, only its ping.
    w.seconds(1);
    // The kept object's call still runs; the unloaded one's was dropped.
    EXPECT_EQ(probes::journal(),
              (std::vector<std::string>{"Gone:disable", "Gone:destroy", "Kept:ping"}));
}

// Requests made through Scenes wait for the end of the frame, unlike the direct loads of the test
// world.
TEST(Scenes, RequestsTakeEffectAtFrameEndAndTheFirstWins) {
    TestWorld w;
    auto& sm = w.world().scenes();
    // With an empty build list, index 5 has no scene behind it.
    sm.setBuildList({});
    ASSERT_EQ(w.load(R"({"version":1,"name":"first","objects":[{"name":"Old"}]})"), "");
    // A bad request is reported and the scene keeps running.
    platform::Scenes::load(5);
    platform::Scenes::load(0);  // dropped: the first request of the frame wins
    // Checked before a frame has run: asking for a load does not touch the scene by itself.
    EXPECT_NE(platform::findByName("Old"), nullptr);
    w.frame();
    EXPECT_NE(platform::findByName("Old"), nullptr);
    // The log names index 5, the first request, and not the 0 asked for after it.
    EXPECT_TRUE(w.logged("no scene with build index 5"));
    // The active name comes from the "name" key of the loaded scene, and the failed request leaves
    // it as it was.
    EXPECT_EQ(platform::Scenes::activeName(), "first");
}

TEST(Scenes, BrokenOrMissingFileRequestedWhileRunningIsLoggedAndTheSceneKeepsRunning) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test processes running side by side from sharing
    // files.
    const fs::path dir = fs::temp_directory_path() / ("sl_scene_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string broken = (dir / "broken.json").string();
    // The object is named "New" and its "active" is a string, so the file parses as JSON and fails
    // at a later check.
    std::ofstream(broken) << R"({"version":1,"objects":[{"name":"New","active":"yes"}]})";
    // A relative name that is not a file here is looked for among the assets' scenes; an
    // absolute one is reported as given.
    const std::string missing = "no_such_scene.json";
    // Nothing writes this file, so the load fails on reading it.
    const std::string missingAbsolute = (dir / "gone.json").string();
    // Pairs the file to request with the end of its log line.
    struct Case {
        std::string file;
        std::string error;  // how the log line ends
    };
    // The relative name is expected with "/scenes/" in front because the loader reports the place
    // it looked, while the text before that depends on the assets root. The absolute case starts
    // with ": " so that a folder put in front of the path would not match.
    const Case cases[] = {
        {broken, broken + ": /objects/0/active: expected true or false"},
        {missing, "/scenes/no_such_scene.json: /: a readable file"},
        {missingAbsolute, ": " + missingAbsolute + ": /: a readable file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestWorld w;
        ASSERT_EQ(w.load(R"({"version":1,"name":"running","objects":[{"name":"Old"}]})"), "");
        // This just files the request; the frame below carries it out.
        platform::Scenes::loadFile(c.file);
        w.frame();
        // A second frame gives a repeated attempt the chance to show up as another log line, which
        // the count below would catch.
        w.frame();
        EXPECT_NE(platform::findByName("Old"), nullptr);
        // The object's name was readable before the bad "active", yet no half-loaded object may be
        // left in the scene.
        EXPECT_EQ(platform::findByName("New"), nullptr);
        EXPECT_EQ(platform::Scenes::activeName(), "running");
        // One error line says the scene stays and ends with what was wrong with the file.
        const std::string opening = "ERROR Scene load failed, the current scene keeps running: ";
        int reported = 0;
        // Counting the matches, instead of looking for one, also catches the same failure being
        // logged twice.
        for (const std::string& l : w.logLines())
            if (l.find(opening) != std::string::npos && l.ends_with(c.error)) ++reported;
        EXPECT_EQ(reported, 1);
    }
    fs::remove_all(dir);
}

// The override's text is read according to the field: 42 becomes a number for an int, and the bare
// word is accepted for a string.
TEST(Scenes, OverridesApplyBeforeHooks) {
    TestWorld w;
    // The file below sets the same field to 1, so reading 42 afterwards shows that the override
    // wins over the file.
    w.world().scenes().addOverride({"Recorder", "value", "42"});
    w.world().scenes().addOverride({"Recorder", "label", "word"});
    ASSERT_EQ(
        w.load(
            R"({"version":1,"objects":[{"id":"r","components":[{"type":"Recorder","fields":{"value":1}}]}]})"),
        "");
    auto* r = w.byId("r")->getComponent<Recorder>();
    EXPECT_EQ(r->value, 42);
    EXPECT_EQ(r->label, "word");
    // A quoted string cannot fill an int. The next scene contains no Recorder, or any object, and
    // the load still fails, so a bad override is reported even where it would apply to nothing.
    // The error names the --set option and not the scene file.
    w.world().scenes().addOverride({"Recorder", "value", "\"text\""});
    EXPECT_EQ(w.load(R"({"version":1})"), "--set Recorder.value=\"text\": expected a whole number");
}

// A layer's number is its position in the list: Default 0, the empty name 1, Ignore Raycast 2,
// Ground 3. The empty entry must stay, or the names after it would move down by one.
TEST(Scenes, LayerNamesAndMasks) {
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version":1,"layers":["Default","","Ignore Raycast","Ground"],
        "objects":[{"id":"g","layer":"Ground"}]})"),
              "");
    EXPECT_EQ(w.byId("g")->layer(), 3);
    EXPECT_EQ(platform::Layers::nameToLayer("Ground"), 3);
    // An unknown name gives -1, which cannot be confused with a real layer since those start at 0.
    EXPECT_EQ(platform::Layers::nameToLayer("Water"), -1);
}

// Nesting past the limit is refused at the deepest object's pointer by a pass that does not
// recurse, so a hostile depth cannot overflow the stack of the passes that do; the limit
// itself loads.
TEST(Scenes, NestingDeeperThanTheLimitIsRefusedAtItsPointer) {
    // Builds a chain of objects, one inside the other. For depth 2 it opens two objects with their
    // child lists, closes both, and then closes the "objects" list and the file.
    const auto nested = [](int depth) {
        std::string s = R"({"version": 1, "objects": [)";
        for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
        for (int i = 0; i < depth; ++i) s += "]}";
        return s + "]}";
    };
    TestWorld w;
    EXPECT_EQ(w.load(nested(runtime::kMaxSceneDepth)), "");
    // The first object is /objects/0 and the loop adds one step for each further level. With the
    // limit at 256 it adds 256 steps, which names object 257, the first one too deep.
    std::string pointer = "/objects/0";
    for (int i = 1; i < runtime::kMaxSceneDepth + 1; ++i) pointer += "/children/0";
    EXPECT_EQ(w.load(nested(runtime::kMaxSceneDepth + 1), "deep.json"),
              "deep.json: " + pointer + ": objects nested at most 256 deep");
    // Far past it (a depth whose recursive check used to overflow the stack).
    const std::string e = w.load(nested(20000), "deeper.json");
    // A partial match is enough here; the full pointer is checked above at one level past the
    // limit.
    EXPECT_NE(e.find("objects nested at most 256 deep"), std::string::npos);
}

}  // namespace
