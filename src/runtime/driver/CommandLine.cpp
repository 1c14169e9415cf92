/*
 * Turns argv into a RunOptions and reports the first problem as a message, where an empty string
 * means success. parseCommandLine walks the arguments from left to right: readFlag takes the bare
 * switches, and for the rest findValueOption finds the row of kValueOptions whose reader checks
 * and stores the argument that follows. Whole numbers go through parseInt, which tolerates no
 * leftover characters. checkCombination runs last, when all options are known, so their order on
 * the command line does not matter to it. After an error the RunOptions may be partly filled.
 */
#include "runtime/driver/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace runtime {

// The adjacent literals join into one string that lives as long as the program, so the caller must
// not free it. The limits and defaults quoted are plain text and have to be kept in step with the
// code by hand.
const char* usageText() {
    return "usage: sidelane [--headless] [--scene N|FILE] [--input FILE] [--frames N | --seconds "
           "S]\n"
           "                [--prefs FILE|:memory:] [--debug-logs] [--log FILE] [--dump FILE|-]\n"
           "                [--seed N] [--ads fill|nofill|fail] [--ads-latency FRAMES]\n"
           "                [--assets DIR]\n"
           "                [--set Type.field=value ...] [--record FILE] [--screenshot FILE]\n"
           "                [--window WxH] [--dump-at F1,F2,...] [--dump-every N]\n"
           "                [--pref KEY=TYPE:VALUE ...] [--input-profile touch|desktop]\n"
           "                [--nav-bakes DIR]\n"
           "       sidelane --bake-nav N|FILE [--nav-bakes DIR] [--bake-deps FILE] [--assets DIR]\n"
           "\n"
           "  --headless        run without window or sound device, at a fixed step\n"
           "  --scene N|FILE    start scene: a build index (default 0) or a scene file\n"
           "  --input FILE      scripted input (key, mouse, touch, drag, ui and call events)\n"
           "  --frames N        stop after N frames (headless default: 600)\n"
           "  --seconds S       stop after S seconds of frames\n"
           "  --prefs FILE      preferences store (default: "
           "$XDG_DATA_HOME/sidelane/prefs.sqlite3);\n"
           "                    :memory: keeps them in memory only\n"
           "  --debug-logs      open the game's logging gate at start\n"
           "  --log FILE        also write the log to FILE\n"
           "  --dump FILE|-     write the final state as JSON (- for standard output)\n"
           "  --dump-at F1,F2   also the state at these frames: the dump becomes JSON lines\n"
           "  --dump-every N    also the state at every N-th frame (JSON lines)\n"
           "  --seed N          seed of the game's random numbers (default 0)\n"
           "  --ads MODE        advertisement simulator: fill, nofill or fail (default fill)\n"
           "  --ads-latency F   frames the simulator takes to initialize, to load an ad, and\n"
           "                    to close a shown ad by itself (headless default 30; at a\n"
           "                    window, given: F/60 s, the card still waits for the player)\n"
           "  --assets DIR      assets folder\n"
           "  --set T.f=V       override field f of every component of type T as scenes load\n"
           "  --record FILE     write this run's input as an input script\n"
           "  --screenshot FILE save a PNG of the last frame (window only)\n"
           "  --window WxH      window size (default: the last run's, else 1280x720)\n"
           "  --pref K=T:V      seed preference K (T: int, float or string) before the first\n"
           "                    frame\n"
           "  --input-profile P movement from touch (the scenes' defaults) or the keyboard\n"
           "                    (desktop); default: the scenes' values headless, at a window\n"
           "                    touch where a touch screen is present, else desktop\n"
           "  --nav-bakes DIR   folder of baked navigation meshes (default: the build's);\n"
           "                    an empty value builds every mesh live\n"
           "  --bake-nav SCENE  build the navigation mesh of a build-list scene and write it\n"
           "                    to DIR/<scene>.navbake, then stop\n"
           "  --bake-deps FILE  with --bake-nav: write a make rule listing the scene and the\n"
           "                    templates it imports\n";
}

namespace {
using OptionsPref = RunOptions::PrefSeed;

// Succeeds only when the entire text is one decimal number that fits a long long. from_chars skips
// no spaces and takes no plus sign, so " 5", "+5" and "" fail, and the end check refuses "12x",
// where reading stops after 12. `out` may have been written even then, so use it only after true.
bool parseInt(const char* s, long long& out) {
    const char* end = s + std::strlen(s);
    auto r = std::from_chars(s, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Fits an int, so the casts from long long after a check against it lose nothing.
constexpr long long kMaxFrames = 100000000;

bool parseFrameList(const std::string& v, std::vector<int>& out) {
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = v.find(',', from);
        long long n;
        // For the last piece comma is npos, and the huge count from the subtraction makes substr
        // run to the end of the text. An empty piece fails parseInt, so "10," and "10,,20" are
        // refused.
        if (!parseInt(v.substr(from, comma - from).c_str(), n) || n < 0 || n > kMaxFrames)
            return false;
        out.push_back(static_cast<int>(n));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // Covers the whole vector, entries of an earlier --dump-at included: "30,10,10" followed by
    // "20" ends as 10, 20, 30. RunSession::dumpIfDue walks the list with an index that only moves
    // forward and depends on this order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

// Whether the text reads as a value of the type.
bool prefValueFits(const std::string& type, const std::string& value) {
    if (type == "string") return true;
    if (type == "int") {
        long long n;
        // Read wide, then held to 32 bits: 2147483648 parses but is refused.
        return parseInt(value.c_str(), n) && n >= INT32_MIN && n <= INT32_MAX;
    }
    if (type == "float") {
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it on success, so an old ERANGE
        // would reject a good value.
        errno = 0;
        const float f = std::strtof(value.c_str(), &end);
        // Some text must have been read and none left over. "1e50" fails through ERANGE, while
        // "inf" and "nan" parse without an error and are stopped by isfinite.
        return !value.empty() && end != value.c_str() && !*end && errno != ERANGE &&
               std::isfinite(f);
    }
    return false;
}

// Each option that takes a value reads it here; an empty answer means it was accepted.
std::string readScene(const std::string& v, RunOptions& o) {
    o.scene = v;
    long long n;
    // Tested first because all_of is true for empty text, which would then be handled as an index.
    if (o.scene.empty()) return "--scene expects a build index or a scene file, got an empty value";
    // Digits alone mean a build index, which must fit an int, so "2147483648" is refused. Other
    // text counts as a file name, "-1" and "12a" included, and is not checked here.
    if (std::all_of(o.scene.begin(), o.scene.end(), ::isdigit) &&
        (!parseInt(o.scene.c_str(), n) || n > INT_MAX))
        return "--scene expects a build index or a scene file, got \"" + o.scene + "\"";
    return {};
}

std::string readFrames(const std::string& v, RunOptions& o) {
    long long n;
    // Zero is accepted and still counts as given: RunSession::done is then true before the first
    // frame, and runHeadless does not apply its default.
    if (!parseInt(v.c_str(), n) || n < 0 || n > 100000000)
        return "--frames expects a whole number of frames, got \"" + v + "\"";
    o.frames = static_cast<int>(n);
    return {};
}

std::string readSeconds(const std::string& v, RunOptions& o) {
    char* end = nullptr;
    double s = std::strtod(v.c_str(), &end);
    // Refuses text with no number at the front and text with something after it, such as "5s".
    // strtod also reads "inf" and "nan", which isfinite turns away.
    if (end == v.c_str() || *end || !std::isfinite(s) || s < 0 || s > 1e6)
        return "--seconds expects a number of seconds, got \"" + v + "\"";
    o.seconds = s;
    return {};
}

std::string readPrefs(const std::string& v, RunOptions& o) {
    o.prefs = v;
    // Empty would silently mean "the default store".
    if (o.prefs.empty()) return "--prefs expects a file or :memory:, got an empty path";
    return {};
}

std::string readDumpAt(const std::string& v, RunOptions& o) {
    if (!parseFrameList(v, o.dumpAt))
        return "--dump-at expects frame numbers separated by commas, e.g. 10,20, got \"" + v + "\"";
    return {};
}

std::string readDumpEvery(const std::string& v, RunOptions& o) {
    long long n;
    // Zero is refused because a dumpEvery of 0 stands for no periodic dump.
    if (!parseInt(v.c_str(), n) || n < 1 || n > kMaxFrames)
        return "--dump-every expects a whole number of frames, 1 or more, got \"" + v + "\"";
    o.dumpEvery = static_cast<int>(n);
    return {};
}

std::string readPref(const std::string& v, RunOptions& o) {
    const auto eq = v.find('=');
    // Searching from the equals sign lets the key contain colons, and the value may hold more of
    // either character. Without an equals sign colon becomes npos too, so the single npos test
    // below catches both cases.
    const auto colon = eq == std::string::npos ? eq : v.find(':', eq);
    const std::string expected =
        "--pref expects KEY=TYPE:VALUE with TYPE int, float or string, got \"" + v + "\"";
    if (eq == 0 || colon == std::string::npos) return expected;
    // For "a:b=int:5", eq is 3 and colon is 7, which gives key "a:b", type "int" and value "5".
    OptionsPref p{v.substr(0, eq), v.substr(eq + 1, colon - eq - 1), v.substr(colon + 1)};
    if (p.type != "int" && p.type != "float" && p.type != "string") return expected;
    if (!prefValueFits(p.type, p.value))
        return "--pref " + p.key + ": \"" + p.value + "\" is not " +
               (p.type == "int" ? "an int" : "a " + p.type);
    // Seeds pile up in command-line order; a repeated key adds a second entry and does not replace
    // the first.
    o.prefSeeds.push_back(std::move(p));
    return {};
}

std::string readSeed(const std::string& v, RunOptions& o) {
    long long n;
    // Parsing goes through a signed type, so the largest seed is the long long maximum, half the
    // range of the field.
    if (!parseInt(v.c_str(), n) || n < 0) return "--seed expects a whole number, got \"" + v + "\"";
    o.seed = static_cast<std::uint64_t>(n);
    return {};
}

std::string readAds(const std::string& v, RunOptions& o) {
    o.ads = v;
    if (o.ads != "fill" && o.ads != "nofill" && o.ads != "fail")
        return "--ads expects fill, nofill or fail, got \"" + o.ads + "\"";
    return {};
}

std::string readAdsLatency(const std::string& v, RunOptions& o) {
    long long n;
    if (!parseInt(v.c_str(), n) || n < 1 || n > kMaxFrames)
        return "--ads-latency expects a whole number of frames, 1 or more, got \"" + v + "\"";
    o.adsLatency = static_cast<int>(n);
    return {};
}

std::string readInputProfile(const std::string& v, RunOptions& o) {
    o.inputProfile = v;
    if (v != "touch" && v != "desktop")
        return "--input-profile expects touch or desktop, got \"" + v + "\"";
    return {};
}

std::string readSet(const std::string& v, RunOptions& o) {
    auto eq = v.find('=');
    auto dot = v.find('.');
    // Type and field must both be non-empty and the first dot must come before the equals sign.
    // "speed=1.5" fails because its only dot belongs to the value, and "Player.=1" because nothing
    // stands between dot and equals sign. An empty value passes.
    if (eq == std::string::npos || dot == std::string::npos || dot > eq || dot == 0 ||
        dot + 1 == eq)
        return "--set expects Type.field=value, got \"" + v + "\"";
    // For "Player.speed=1.5", dot is 6 and eq is 12, so the parts are "Player", the 5 characters
    // "speed", and "1.5".
    o.sets.push_back({v.substr(0, dot), v.substr(dot + 1, eq - dot - 1), v.substr(eq + 1)});
    return {};
}

std::string readWindow(const std::string& v, RunOptions& o) {
    auto x = v.find('x');
    long long w, h;
    // Only the first x splits the text, so "1280x720x2" leaves "720x2" as the height and parseInt
    // refuses it. Each side must be from 64 to 16384.
    if (x == std::string::npos || !parseInt(v.substr(0, x).c_str(), w) ||
        !parseInt(v.substr(x + 1).c_str(), h) || w < 64 || h < 64 || w > 16384 || h > 16384)
        return "--window expects WxH, e.g. 1280x720, got \"" + v + "\"";
    o.windowWidth = static_cast<int>(w);
    o.windowHeight = static_cast<int>(h);
    // Needed because the size alone cannot tell a requested 1280x720 from the untouched defaults.
    o.windowGiven = true;
    return {};
}

std::string readBakeNav(const std::string& v, RunOptions& o) {
    // An empty bakeNav means the option was not given, as checkCombination reads it, so an empty
    // value has to be an error.
    if (v.empty()) return "--bake-nav expects a build index or a scene file, got an empty value";
    o.bakeNav = v;
    return {};
}

// One row of the option table. `read` is a plain function pointer, which lets named functions and
// captureless lambdas share a constexpr table; it stores the value and returns an error message or
// an empty string.
struct ValueOption {
    const char* name;
    std::string (*read)(const std::string& value, RunOptions& o);
};

// Options that are plain paths take any text; the others check theirs.
constexpr ValueOption kValueOptions[] = {
    {"--scene", readScene},
    {"--input", [](const std::string& v, RunOptions& o) { return o.input = v, std::string(); }},
    {"--frames", readFrames},
    {"--seconds", readSeconds},
    {"--prefs", readPrefs},
    {"--log", [](const std::string& v, RunOptions& o) { return o.logFile = v, std::string(); }},
    {"--dump", [](const std::string& v, RunOptions& o) { return o.dump = v, std::string(); }},
    {"--dump-at", readDumpAt},
    {"--dump-every", readDumpEvery},
    {"--pref", readPref},
    {"--seed", readSeed},
    {"--ads", readAds},
    {"--ads-latency", readAdsLatency},
    {"--assets", [](const std::string& v, RunOptions& o) { return o.assets = v, std::string(); }},
    {"--set", readSet},
    {"--input-profile", readInputProfile},
    {"--record", [](const std::string& v, RunOptions& o) { return o.record = v, std::string(); }},
    {"--screenshot",
     [](const std::string& v, RunOptions& o) { return o.screenshot = v, std::string(); }},
    {"--window", readWindow},
    {"--bake-nav", readBakeNav},
    {"--bake-deps",
     [](const std::string& v, RunOptions& o) { return o.bakeDeps = v, std::string(); }},
    {"--nav-bakes",
     [](const std::string& v, RunOptions& o) { return o.navBakes = v, std::string(); }},
};

// Matches the whole argument, so "--frames=5" finds nothing. The pointer refers to the static
// table and stays valid; nullptr means the name is unknown.
const ValueOption* findValueOption(const std::string& a) {
    for (const ValueOption& opt : kValueOptions)
        if (a == opt.name) return &opt;
    return nullptr;
}

// False means only that the argument is no bare switch; parseCommandLine then tries it as an
// option with a value.
bool readFlag(const std::string& a, RunOptions& o) {
    if (a == "--help" || a == "-h")
        o.help = true;
    else if (a == "--headless")
        o.headless = true;
    else if (a == "--debug-logs")
        o.debugLogs = true;
    else
        return false;
    return true;
}

// Options that make sense one by one but not together.
std::string checkCombination(const RunOptions& o) {
    // Tests whether the options were given, not their values, so "--frames 0 --seconds 5" is
    // refused as well.
    if (o.frames && o.seconds) return "give --frames or --seconds, not both";
    if ((!o.dumpAt.empty() || o.dumpEvery) && o.dump.empty())
        return "--dump-at and --dump-every write into the --dump FILE|-: give it too";
    if (!o.bakeDeps.empty() && o.bakeNav.empty()) return "--bake-deps goes with --bake-nav";
    return {};
}
}  // namespace

// Starts at 1 to skip the program name and stops at the first error. A repeated option overwrites
// its earlier value, except --dump-at, --pref and --set, which add to their lists. --help does not
// end the parsing, so a later mistake is still reported.
std::string parseCommandLine(int argc, const char* const* argv, RunOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (readFlag(a, o)) continue;
        const ValueOption* opt = findValueOption(a);
        if (!opt) return "unknown argument \"" + a + "\" (see --help)";
        if (i + 1 >= argc) return a + " needs a value";
        // The next argument is the value whatever it looks like: "--log --headless" names a log
        // file "--headless". The increment also keeps the loop from reading the value as an
        // option.
        if (std::string e = opt->read(argv[++i], o); !e.empty()) return e;
    }
    return checkCombination(o);
}

}  // namespace runtime
