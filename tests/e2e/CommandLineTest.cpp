// The game binary end to end: command line, headless frames, overrides and the dump.
#include <gtest/gtest.h>

#include "support/Run.h"

using testing_support::dumpComponent;
using testing_support::dumpObject;
using testing_support::runGame;
using testing_support::testFile;

namespace {

// The override has to reach the Mover before the first frame runs. At 2 units a second, 60 frames
// of 1/60 s end at z 2.0, while an override that came even one frame late would miss that by far
// more than the 1e-4 allowed.
TEST(CommandLine, HeadlessRunWithOverrideEndsWithTheExpectedDump) {
    auto r = runGame({"--headless", "--scene", testFile("e2e/scenes/mover.json"), "--frames", "60",
                      "--set", "Mover.velocity=[0,0,2]", "--prefs", ":memory:"});
    // A fatal check, because the lines below index into the dump and would bury the real reason.
    // Streaming stderr puts the binary's own message into the failure.
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    EXPECT_EQ(r.dump["frame"], 60);
    EXPECT_NEAR(r.dump["time"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(r.dump["scene"]["name"], "Mover test");
    const auto& box = dumpObject(r.dump, "Box");
    // Stops before the lookups below, since nlohmann's const operator[] throws type_error on a
    // null value instead of giving a readable failure.
    ASSERT_FALSE(box.is_null());
    // The position is a sum of 60 steps and needs a tolerance. The velocity below is a stored
    // value that nothing adds to, and 2.0 has an exact binary form, so it is compared exactly.
    EXPECT_NEAR(box["position"][2].get<double>(), 2.0, 1e-4);
    EXPECT_EQ(dumpComponent(box, "Mover")["fields"]["velocity"][2], 2.0);
}

// Half a second at 60 frames a second is 30 frames, so the limit given in seconds has to show up
// in the dump as frame 30.
TEST(CommandLine, SecondsCountWholeFrames) {
    auto r = runGame({"--headless", "--scene", testFile("e2e/scenes/mover.json"), "--seconds",
                      "0.5", "--prefs", ":memory:"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["frame"], 30);
}

struct BadRun {
    // Becomes the last part of the gtest test name, so it must be unique among the rows and hold
    // only letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;
    // Searched for as a substring, so a row can quote just the part of the message that matters
    // and leave out details such as the full path of a scene file.
    const char* stderrHas;
};

class UnusableArguments : public ::testing::TestWithParam<BadRun> {};

// Both checks are non-fatal, so a wrong status still shows whether the message was right. The
// second argument is false, as in the other calls that do not read r.dump; the calls that do read
// it leave that argument at its default.
TEST_P(UnusableArguments, ExitWithStatusTwoAndTheReason) {
    auto r = runGame(GetParam().args, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().stderrHas), std::string::npos) << r.err;
}

// Each row breaks one rule and expects the message for that rule. The numeric rows sit just past a
// limit or far beyond it: 2147483648 is one more than the largest 32-bit int, 9223372036854775808
// is one more than the largest signed 64-bit value, and 1e400 overflows a double as 1e99 does a
// float. 4294967297 is 2^32 + 1, which would pass as a window width of 1 if it were cut to 32
// bits. A new row needs its own name, because the lambda at the end turns that into the test name.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, UnusableArguments,
    ::testing::Values(
        BadRun{"unknown_flag", {"--headless", "--fly"}, "unknown argument \"--fly\""},
        BadRun{"frames_not_number",
               {"--headless", "--frames", "ten"},
               "--frames expects a whole number"},
        BadRun{"both_limits", {"--headless", "--frames", "1", "--seconds", "1"}, "not both"},
        BadRun{"bad_set", {"--headless", "--set", "Mover=1"}, "--set expects Type.field=value"},
        BadRun{"set_unknown_field",
               {"--headless", "--scene", testFile("e2e/scenes/mover.json"), "--set",
                "Mover.speed=1", "--prefs", ":memory:"},
               "Mover has no field speed"},
        BadRun{"missing_scene",
               {"--headless", "--scene", "/nonexistent/scene.json", "--prefs", ":memory:"},
               "scene.json: /: a readable file"},
        BadRun{"bad_scene",
               {"--headless", "--scene", testFile("e2e/scenes/broken.json"), "--prefs", ":memory:"},
               "broken.json: /objects/0/transform/position: expected [x, y, z]"},
        BadRun{"bad_build_index",
               {"--headless", "--scene", "7", "--prefs", ":memory:"},
               "no scene with build index 7"},
        BadRun{"bad_ads_mode",
               {"--headless", "--ads", "always"},
               "--ads expects fill, nofill or fail"},
        BadRun{"ads_latency_zero",
               {"--headless", "--ads-latency", "0"},
               "--ads-latency expects a whole number of frames, 1 or more, got \"0\""},
        BadRun{"ads_latency_not_a_number",
               {"--headless", "--ads-latency", "soon"},
               "--ads-latency expects a whole number of frames"},
        // Numbers past what their field holds are refused, not thrown out of the parser.
        BadRun{"build_index_past_int",
               {"--headless", "--scene", "2147483648", "--prefs", ":memory:"},
               "--scene expects a build index or a scene file, got \"2147483648\""},
        BadRun{"build_index_past_long",
               {"--headless", "--scene", "99999999999999999999", "--prefs", ":memory:"},
               "--scene expects a build index"},
        BadRun{"frames_past_limit",
               {"--headless", "--frames", "9223372036854775808"},
               "--frames expects a whole number"},
        BadRun{"seed_past_limit",
               {"--headless", "--seed", "99999999999999999999"},
               "--seed expects a whole number"},
        BadRun{"seconds_past_limit",
               {"--headless", "--seconds", "1e400"},
               "--seconds expects a number"},
        BadRun{"window_past_int",
               {"--headless", "--window", "4294967297x720"},
               "--window expects WxH"},
        BadRun{"empty_scene", {"--headless", "--scene", ""}, "got an empty value"},
        BadRun{"empty_prefs", {"--headless", "--prefs", ""}, "got an empty path"},
        BadRun{"prefs_fifo_or_device",
               {"--headless", "--frames", "1", "--prefs", "/dev/null"},
               "is not a regular file"},
        BadRun{"dump_at_not_frames",
               {"--headless", "--dump-at", "10,,20", "--dump", "-"},
               "--dump-at expects frame numbers separated by commas"},
        BadRun{"dump_at_negative",
               {"--headless", "--dump-at", "-1", "--dump", "-"},
               "--dump-at expects frame numbers"},
        BadRun{"dump_every_zero",
               {"--headless", "--dump-every", "0", "--dump", "-"},
               "--dump-every expects a whole number of frames, 1 or more"},
        BadRun{"dump_at_without_dump",
               {"--headless", "--dump-at", "5"},
               "--dump-at and --dump-every write into the --dump FILE|-"},
        BadRun{"dump_lines_unwritable",
               {"--headless", "--scene", testFile("e2e/scenes/mover.json"), "--prefs",
                ":memory:", "--dump-every", "5", "--dump", "/nonexistent/dir/dump.jsonl"},
               "cannot write the dump to /nonexistent/dir/dump.jsonl"},
        BadRun{"pref_without_type",
               {"--headless", "--pref", "level=3"},
               "--pref expects KEY=TYPE:VALUE"},
        BadRun{"pref_unknown_type",
               {"--headless", "--pref", "level=long:3"},
               "--pref expects KEY=TYPE:VALUE"},
        BadRun{"pref_without_key",
               {"--headless", "--pref", "=int:3"},
               "--pref expects KEY=TYPE:VALUE"},
        BadRun{"pref_int_not_int",
               {"--headless", "--pref", "level=int:3.5"},
               "--pref level: \"3.5\" is not an int"},
        BadRun{"pref_float_not_finite",
               {"--headless", "--pref", "vol=float:1e99"},
               "--pref vol: \"1e99\" is not a float"}),
    [](const auto& info) { return std::string(info.param.name); });

// Asking for help is a success: status 0 with the text on standard output, where the unusable
// arguments above give status 2 and write to stderr.
TEST(CommandLine, HelpListsTheOptions) {
    auto r = runGame({"--help"}, false);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
    EXPECT_NE(r.out.find("--set T.f=V"), std::string::npos);
}

TEST(CommandLine, BuildListScenesLoad) {
    // The checks in the loop are non-fatal, so a failed status for one scene does not keep the
    // later ones from being tried. The index is streamed in to tell which scene it was.
    for (const char* index : {"0", "1", "2"}) {
        auto r = runGame({"--headless", "--scene", index, "--frames", "2", "--prefs", ":memory:"});
        EXPECT_EQ(r.status, 0) << index << r.err;
        // The command line takes the index as text but the dump holds a number, and a JSON string
        // never equals a JSON number, hence the conversion.
        EXPECT_EQ(r.dump["scene"]["index"], std::stoi(index));
    }
}

}  // namespace
