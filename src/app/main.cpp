// sidelane: the game. A window where a display exists, the headless driver otherwise.
#include <cstdlib>
#include <iostream>

#include "runtime/driver/CommandLine.h"
#include "runtime/driver/Runner.h"

#ifdef SIDELANE_HAVE_DESKTOP
namespace desktop {
int run(const runtime::RunOptions& options);
}
#endif

int main(int argc, char** argv) {
    // Runs before the options are parsed, so the mark comes ahead of all other work in main().
    runtime::markProcessStart();
    runtime::RunOptions options;
    std::string error = runtime::parseCommandLine(argc, argv, options);
    if (!error.empty()) {
        std::cerr << "sidelane: " << error << "\n";
        // Exit code 2 tells a bad command line apart from the 0 that help returns.
        return 2;
    }
    if (options.help) {
        std::cout << runtime::usageText();
        return 0;
    }
    // Tested ahead of the display check, so a bake request wins whether or not headless was asked
    // for.
    if (!options.bakeNav.empty()) return runtime::bakeNavigation(options);
#ifdef SIDELANE_HAVE_DESKTOP
    if (!options.headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // A variable that is set but empty counts as no display: DISPLAY="" without Wayland falls
        // through to the headless run.
        if ((display && *display) || (wayland && *wayland)) return desktop::run(options);
        std::cerr << "sidelane: no display found, running headless\n";
    }
#else
    if (!options.headless) std::cerr << "sidelane: built without a window, running headless\n";
#endif
    return runtime::runHeadless(options);
}
