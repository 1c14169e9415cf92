/*
 * Runs the game from start-up to exit status. A RunSession owns the World: start() applies the
 * options, starts the registered hooks and loads the first scene, frame() advances the world and
 * writes any state due, done() tests the limits, and finish() undoes the hooks and writes the
 * final dump. runHeadless makes these calls in that order with a fixed step. Hooks live in one
 * list for the whole process and must be registered before start().
 */
#include "runtime/driver/Runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

#include "platform/Log.h"
#include "runtime/core/Assets.h"
#include "runtime/core/World.h"
#include "runtime/driver/Dump.h"
#include "runtime/driver/InputProfile.h"
#include "runtime/log/Logger.h"
#include "runtime/navigation/NavBake.h"
#include "runtime/random/Random.h"
#include "runtime/scene/SceneManager.h"

namespace runtime {

namespace {
// Lower orders start earlier and finish later.
struct HookEntry {
    std::string name;
    int order;
    RunHook hook;
};
std::vector<HookEntry>& hooks() {
    static std::vector<HookEntry> h;
    return h;
}
// main() marks its own start; programs that do not (tests) count from the static set-up.
std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();
}  // namespace

void markProcessStart() {
    g_start = std::chrono::steady_clock::now();
}

// steady_clock does not jump when the system time is changed, and the double keeps fractions of a
// millisecond.
double millisecondsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start)
        .count();
}

bool registerRunHook(std::string name, int order, RunHook hook) {
    hooks().push_back({std::move(name), order, std::move(hook)});
    return true;
}

struct RunSession::State {
    std::unique_ptr<World> world;
    // Points into the vector behind hooks(), so that vector must not grow or be reordered between
    // start() and finish().
    std::vector<HookEntry*> started;
    long long framesRun = 0;
    double secondsRun = 0;
    // Several states, one a line: the stream they go to (standard output for "-").
    bool lines = false;
    std::ofstream file;
    std::ostream* out = nullptr;
    std::size_t nextAt = 0;  // first entry of dumpAt not yet reached
    int lastDumped = -1;     // frame count of the last state written
};

// options_ is a reference, so the caller's RunOptions must outlive the session.
RunSession::RunSession(const RunOptions& o) : options_(o), s_(std::make_unique<State>()) {
    s_->world = std::make_unique<World>();
    s_->world->screenWidth = o.windowWidth;
    s_->world->screenHeight = o.windowHeight;
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
RunSession::~RunSession() = default;

World& RunSession::world() {
    return *s_->world;
}

std::string RunSession::start() {
    World& w = *s_->world;
    Logger::setStderr(true);
    if (!options_.logFile.empty()) {
        std::string e = Logger::openFile(options_.logFile);
        if (!e.empty()) return e;
    }
    Logger::setDebugLogsRequested(options_.debugLogs);
    GameRandom::seed(options_.seed);
    if (!options_.assets.empty()) Assets::setRoot(options_.assets);
    // Tests whether the option was given, so an empty folder name is passed on too.
    if (options_.navBakes) setNavBakeFolder(*options_.navBakes);
    // The profile first, so a --set of the same field still has the last word.
    for (auto& o : inputProfileOverrides(options_.inputProfile)) w.scenes().addOverride(o);
    for (const auto& o : options_.sets) w.scenes().addOverride(o);
    auto& hs = hooks();
    // Stable, so hooks of equal order start in the order they were registered.
    std::stable_sort(hs.begin(), hs.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& h : hs) {
        if (h.hook.start) {
            std::string e = h.hook.start(options_, w);
            if (!e.empty()) return e;
        }
        // Reached also by hooks without a start function, so their finish still runs. A hook whose
        // start failed is not recorded.
        s_->started.push_back(&h);
    }
    std::string e = w.scenes().loadBuildList(Assets::resolve("scenes/build.json"));
    if (!e.empty()) return e;
    const std::string& scene = options_.scene;
    bool isIndex = !scene.empty() && std::all_of(scene.begin(), scene.end(), ::isdigit);
    if (scene.empty() || isIndex) {
        int index = 0;
        const auto r = std::from_chars(scene.data(), scene.data() + scene.size(), index);
        // Empty text makes from_chars fail and leaves index at 0, the default scene, so only
        // non-empty text is held to the result. This catches an index too large for an int.
        if (!scene.empty() && (r.ec != std::errc() || r.ptr != scene.data() + scene.size()))
            return "--scene: no build index " + scene;
        e = w.scenes().loadNow(index);
    } else
        e = w.scenes().loadFileNow(scene);
    if (!e.empty()) return e;
    if (!options_.dumpAt.empty() || options_.dumpEvery > 0) {
        s_->lines = true;
        if (options_.dump == "-") {
            s_->out = &std::cout;
        } else {
            // Found out now rather than after a whole run.
            s_->file.open(options_.dump, std::ios::trunc);
            if (!s_->file) return "cannot write the dump to " + options_.dump;
            s_->out = &s_->file;
        }
        dumpIfDue();  // frame 0: the scene as loaded, before its first frame
    }
    return {};
}

void RunSession::frame(float realDelta) {
    s_->world->frame(realDelta);
    ++s_->framesRun;
    s_->secondsRun += realDelta;
    if (s_->lines) dumpIfDue();
}

void RunSession::dumpIfDue() {
    const int f = s_->world->clock().frameCount;
    const std::vector<int>& at = options_.dumpAt;
    // The f > 0 test keeps frame 0 out of the periodic dumps, though dumpAt may list it. The loop
    // then moves past all entries up to f and marks the frame due only on an exact match. With
    // dumpAt 10, 20 and dumpEvery 10, frame 20 is due twice over but gets one line.
    bool due = options_.dumpEvery > 0 && f > 0 && f % options_.dumpEvery == 0;
    while (s_->nextAt < at.size() && at[s_->nextAt] <= f) due |= at[s_->nextAt++] == f;
    if (due) writeDumpLine();
}

void RunSession::writeDumpLine() {
    *s_->out << dumpState(*s_->world).dump() << "\n";
    // Lines written so far reach the output even if the run is cut short.
    s_->out->flush();
    s_->lastDumped = s_->world->clock().frameCount;
}

// A quit request wins over both limits. A sum of seconds short of the limit by no more than 1e-9
// counts as reached, which absorbs small rounding in the additions.
bool RunSession::done() const {
    if (s_->world->quitRequested()) return true;
    if (options_.frames) return s_->framesRun >= *options_.frames;
    if (options_.seconds) return s_->secondsRun >= *options_.seconds - 1e-9;
    return false;
}

int RunSession::finish() {
    World& w = *s_->world;
    // Quit hooks come first, then the services in reverse start order, so a service can still use
    // those started before it. The dump follows and shows what they changed.
    w.runQuitHooks();
    for (auto it = s_->started.rbegin(); it != s_->started.rend(); ++it)
        if ((*it)->hook.finish) (*it)->hook.finish(w);
    int status = 0;
    if (s_->lines) {
        // The final state closes the list, unless the last frame was listed already.
        if (s_->lastDumped != w.clock().frameCount) writeDumpLine();
        // A stream keeps its failed state, so an error on an earlier line is noticed here as well.
        if (!*s_->out) {
            std::cerr << "sidelane: cannot write the dump to " << options_.dump << "\n";
            status = 2;
        }
    } else if (!options_.dump.empty()) {
        std::string text = dumpState(w).dump(1);
        if (options_.dump == "-") {
            std::cout << text << "\n";
        } else {
            std::ofstream out(options_.dump);
            out << text << "\n";
            if (!out) {
                std::cerr << "sidelane: cannot write the dump to " << options_.dump << "\n";
                status = 2;
            }
        }
    }
    return status;
}

// Works on a copy so the default limit can be filled in: 600 frames, or 10 seconds at 60 frames
// per second. The copy is declared before the session, which refers to it, and so is destroyed
// after it.
int runHeadless(const RunOptions& options) {
    RunOptions o = options;
    if (!o.frames && !o.seconds) o.frames = 600;
    RunSession session(o);
    std::string e = session.start();
    if (!e.empty()) {
        std::cerr << "sidelane: " << e << "\n";
        return 2;
    }
    World& w = session.world();
    while (!session.done()) {
        // Read anew for each frame because the game may change its target rate. At 30 the step is
        // 1/30 s; zero or a negative rate falls back to 60.
        int fps = w.clock().targetFrameRate > 0 ? w.clock().targetFrameRate : 60;
        session.frame(1.0f / static_cast<float>(fps));
    }
    return session.finish();
}

}  // namespace runtime
