// Running the game: the world, the services' start-up from the command line, the first
// scene, the frame loop (headless: a fixed step), the quit path and the dump.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/driver/CommandLine.h"

namespace runtime {

class World;

// A service's part in a run: `start` runs before the first scene loads (an error message
// ends the run with status 2), `finish` after the last frame, in reverse order.
struct RunHook {
    std::function<std::string(const RunOptions&, World&)> start;
    std::function<void(World&)> finish;
};
bool registerRunHook(std::string name, int order, RunHook hook);

// Front ends (the desktop window) drive frames themselves through this session.
class RunSession {
  public:
    explicit RunSession(const RunOptions& o);
    ~RunSession();
    // Services start, the build list and first scene load. Error message, or empty.
    std::string start();
    // One frame of `realDelta` seconds.
    void frame(float realDelta);
    bool done() const;  // quit requested, or the frame / seconds limit reached
    // onQuit hooks, services finish (preferences flushed), the dump. Exit status.
    int finish();
    World& world();

  private:
    // --dump-at / --dump-every: the state after the frame that just ran, when listed.
    void dumpIfDue();
    void writeDumpLine();

    const RunOptions& options_;
    struct State;
    std::unique_ptr<State> s_;
};

// Headless run with the given options; returns the process exit status.
int runHeadless(const RunOptions& options);

// The time main() began (marked by its first statement), for start-up figures.
void markProcessStart();
double millisecondsSinceStart();

// --bake-nav: loads the scene headless (its mesh built live), writes the baked mesh and, with
// --bake-deps, the make rule of the files it came from. Returns the process exit status.
int bakeNavigation(const RunOptions& options);

}  // namespace runtime
