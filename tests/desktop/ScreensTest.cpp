// The game's screens in a real window: the menu, a chapter title card, the HUD with its life
// icons and the pause screen each come out as a picture that is neither blank nor the same as
// another.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Run.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif

using testing_support::testFile;

namespace {

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Shot {
    const char* name;
    std::vector<std::string> args;
};

// RGB pixels of a PNG, empty when it cannot be read.
std::vector<unsigned char> pixels(const std::string& path, int& w, int& h) {
    int n = 0;
    unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!p) return {};
    std::vector<unsigned char> out(p, p + static_cast<std::size_t>(w) * h * 3);
    stbi_image_free(p);
    return out;
}

// Share of pixels that differ by more than a little in any channel.
double differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 24) {
                ++n;
                break;
            }
    return double(n) / double(a.size() / 3);
}

TEST(Screens, MenuTitleCardHudAndPauseScreenEachShowTheirOwnPicture) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual display to open a window on";
    char dir[] = "/tmp/sidelane-screens-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // A returning player: the first-launch controls overlay is no part of these screens.
    const std::vector<std::string> keyboard = {
        "--prefs",         ":memory:", "--window", "1280x720",
        "--input-profile", "desktop",  "--pref",   "desktop.controlsShown=int:1"};
    const Shot shots[] = {
        {"menu", {"--scene", "0", "--seconds", "1.5"}},
        // A new game opens on the first chapter's title card. The HUD and the pause screen are
        // taken with the card's hold at zero, so frames a busy machine draws slowly cannot keep
        // the card up over them.
        {"title", {"--scene", "2", "--seconds", "1.5"}},
        {"hud", {"--scene", "2", "--frames", "90", "--set", "ChapterUI.displayDuration=0"}},
        {"pause",
         {"--scene", "2", "--frames", "90", "--set", "ChapterUI.displayDuration=0", "--input",
          testFile("desktop/screens/pause.json")}},
    };
    std::string script;
    for (const Shot& s : shots) {
        std::string cmd = quote(SIDELANE_BINARY);
        for (const auto& a : keyboard) cmd += " " + quote(a);
        for (const auto& a : s.args) cmd += " " + quote(a);
        cmd += " --screenshot " + quote(std::string(dir) + "/" + s.name + ".png") + " >/dev/null";
        script += (script.empty() ? "" : " && ") + cmd;
    }
    const std::string cmd =
        "SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "
        "'-screen 0 1280x720x24' sh -c " +
        quote(script) + " 2>" + quote(std::string(dir) + "/err.txt");
    const int st = std::system(cmd.c_str());
    std::ifstream errFile(std::string(dir) + "/err.txt");
    std::stringstream err;
    err << errFile.rdbuf();
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << err.str();
    EXPECT_EQ(err.str().find("running headless"), std::string::npos) << err.str();

    std::vector<std::vector<unsigned char>> pics;
    for (const Shot& s : shots) {
        int w = 0, h = 0;
        pics.push_back(pixels(std::string(dir) + "/" + s.name + ".png", w, h));
        ASSERT_FALSE(pics.back().empty()) << "no picture for " << s.name;
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
        // Not blank: a screen of one colour differs from itself shifted by nothing at all, so
        // compare with a flat picture of its first pixel.
        std::vector<unsigned char> flat(pics.back().size());
        for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = pics.back()[i % 3];
        EXPECT_GT(differing(pics.back(), flat), 0.05) << s.name << " is nearly one colour";
    }
    for (std::size_t i = 0; i < pics.size(); ++i)
        for (std::size_t j = i + 1; j < pics.size(); ++j)
            EXPECT_GT(differing(pics[i], pics[j]), 0.02)
                << shots[i].name << " and " << shots[j].name << " look the same";
    if (const char* keep = std::getenv("SIDELANE_SCREENS_DIR"))
        for (const Shot& s : shots)
            std::system(("cp " + quote(std::string(dir) + "/" + s.name + ".png") + " " +
                         quote(std::string(keep) + "/screen-" + s.name + ".png"))
                            .c_str());
    std::system(("rm -rf " + quote(dir)).c_str());
}

}  // namespace

namespace {

// The keyboard alone starts a game: Down puts the focus on the menu's first button, Return
// presses it, and the opening follows. The run records its input, which paces it to the
// display like a player's, so the keys land while it runs.
TEST(Screens, TheKeyboardAloneStartsANewGameFromTheMenu) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0 ||
        std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run and python3 are needed for a window and its key presses";
    char dir[] = "/tmp/sidelane-menukeys-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d(dir);
    const std::string run = quote(SIDELANE_BINARY) +
                            " --scene 0 --window 1280x720 --prefs :memory: --pref "
                            "desktop.controlsShown=int:1 --seconds 5 --record " +
                            quote(d + "/keys.json") + " --dump " + quote(d + "/state.json");
    const std::string keys = "python3 " + quote(testFile("desktop/xinput.py")) +
                             " wait:1.5 key:Down:0.2 wait:0.4 key:Return:0.2";
    const std::string cmd =
        "SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "
        "'-screen 0 1280x720x24' sh -c " +
        quote(run + " & pid=$!; " + keys + "; wait $pid") + " 2>" + quote(d + "/err.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(d + "/state.json");
    std::stringstream state;
    state << in.rdbuf();
    // The opening is build index 1; the recording names the button the keys pressed.
    const auto dump = nlohmann::json::parse(state.str(), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << state.str().substr(0, 200);
    EXPECT_EQ(dump["scene"]["index"], 1) << dump["scene"];
    std::ifstream rec(d + "/keys.json");
    std::stringstream keysRecorded;
    keysRecorded << rec.rdbuf();
    EXPECT_NE(keysRecorded.str().find("Menu/NewGame"), std::string::npos) << keysRecorded.str();
    std::system(("rm -rf " + quote(d)).c_str());
}

}  // namespace
