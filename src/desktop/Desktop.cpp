// The desktop front end: a window with an OpenGL context, the game's frames driven at the
// real pace, devices fed in, the world drawn, the UI and the inspector on top, sound out.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "desktop/DeviceFeed.h"
#include "desktop/GlApi.h"
#include "desktop/Inspector.h"
#include "desktop/Renderer.h"
#include "desktop/Screenshot.h"
#include "desktop/Sound.h"
#include "desktop/UiLayer.h"
#include "imgui_backends/imgui_impl_opengl3.h"
#include "imgui_backends/imgui_impl_sdl.h"
#include "runtime/core/World.h"
#include "runtime/driver/CommandLine.h"
#include "runtime/driver/Runner.h"

namespace desktop {

namespace {

// The window, its GL context and the ImGui back ends, torn down in reverse.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool imgui = false, imguiSdl = false, imguiGl = false;
    bool sdl = false;

    std::string open(const runtime::RunOptions& o) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
        sdl = true;
        // SDL falls back to drivers that show nothing when the display is unusable; a window
        // nobody sees is worse than the headless run, unless those were asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (!asked || !*asked) &&
            (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
             SDL_strcmp(driver, "evdev") == 0))
            return std::string("no usable display (only the ") + driver + " video driver)";
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // Phones and desktops alike send real touch events; the mouse stays the mouse.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        window = SDL_CreateWindow(
            "sidelane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.windowWidth,
            o.windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return SDL_GetError();
        context = SDL_GL_CreateContext(window);
        if (!context) return std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_GL_MakeCurrent(window, context);
        if (std::string e = gl::load(); !e.empty()) return e;
        // The pace comes from the display where it has one; a failure just means no vsync.
        SDL_GL_SetSwapInterval(1);
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        imgui = true;
        ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the game
        ImGui::StyleColorsDark();
        imguiSdl = ImGui_ImplSDL2_InitForOpenGL(window, context);
        if (!imguiSdl) return "the UI layer cannot use the window";
        imguiGl = ImGui_ImplOpenGL3_Init("#version 330 core");
        if (!imguiGl) return "the UI layer cannot use OpenGL";
        return {};
    }

    ~Window() {
        if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
        if (imguiSdl) ImGui_ImplSDL2_Shutdown();
        if (imgui) ImGui::DestroyContext();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (sdl) SDL_Quit();
    }
};

}  // namespace

int run(const runtime::RunOptions& options) {
    auto win = std::make_unique<Window>();
    std::string error = win->open(options);
    auto renderer = std::make_unique<Renderer>();
    if (error.empty()) error = renderer->init();
    if (!error.empty()) {
        renderer.reset();
        win.reset();
        std::cerr << "sidelane: cannot open a window (" << error << "), running headless\n";
        return runtime::runHeadless(options);
    }

    runtime::RunSession session(options);
    if (std::string e = session.start(); !e.empty()) {
        std::cerr << "sidelane: " << e << "\n";
        return 2;
    }
    runtime::World& world = session.world();

    Recorder recorder;
    DeviceFeed feed;
    if (!options.record.empty()) feed.recorder = &recorder;
    Inspector inspector;
    // SIDELANE_INSPECTOR=1 opens with the inspector shown, =Path/To/Object also selects that
    // object (screenshots, debugging sessions).
    if (const char* v = std::getenv("SIDELANE_INSPECTOR"); v && *v && std::string(v) != "0") {
        inspector.open = true;
        if (std::string(v) != "1") inspector.selectPath = v;
    }
    UiLayer ui;
    ui.recorder = feed.recorder;
    UiLayer::waitForCloseButton(options.input.empty());
    Sound sound;
    if (std::string e = sound.open(); !e.empty()) std::cerr << "sidelane: no sound (" << e << ")\n";

    // A scripted, bounded or recorded run advances at the fixed step of the headless driver,
    // so it reaches the same state frame for frame (and a recording replays exactly); a
    // free run follows the real clock. A recording is also paced to real time, since a
    // player is at the window.
    const bool fixedStep =
        !options.record.empty() || !options.input.empty() || options.frames || options.seconds;
    const bool paced = !options.record.empty();
    Uint64 last = SDL_GetPerformanceCounter();
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    bool closed = false;
    int status = 0;
    while (!closed && !session.done()) {
        int dw = 0, dh = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(win->window, &dw, &dh);
        SDL_GetWindowSize(win->window, &ww, &wh);
        feed.setSizes(dw, dh, ww, wh);
        world.screenWidth = dw;
        world.screenHeight = dh;

        const int frame = world.clock().frameCount;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            ImGui_ImplSDL2_ProcessEvent(&ev);
            if (ev.type == SDL_QUIT) {
                closed = true;
            } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F1) {
                if (!ev.key.repeat) inspector.open = !inspector.open;
            } else if (ev.type == SDL_WINDOWEVENT &&
                       ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                feed.releaseAll(frame);
            } else {
                feed.handle(ev, frame, inspector.wantsKeyboard(),
                            inspector.wantsMouse() || ui.wantsMouse());
            }
        }
        if (closed) break;

        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / ticks);
        const int fps = world.clock().targetFrameRate > 0 ? world.clock().targetFrameRate : 60;
        // A stall (a debugger, a dragged window) must not become one huge step.
        if (fixedStep) {
            dt = 1.0f / static_cast<float>(fps);
            // Without vsync a paced run waits out the rest of its step.
            if (paced && static_cast<double>(now - last) / ticks < dt) {
                SDL_Delay(
                    static_cast<Uint32>((dt - static_cast<double>(now - last) / ticks) * 1000.0));
                now = SDL_GetPerformanceCounter();
            }
        } else {
            dt = std::clamp(dt, 0.0f, 0.25f);
        }
        last = now;
        session.frame(dt);

        renderer->draw(world, dw, dh);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ui.draw(world, world.clock().frameCount);
        inspector.draw(world, renderer->drawnMeshes(), renderer->drawnParticles());
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        sound.update(world);

        if (session.done() && !options.screenshot.empty()) {
            if (std::string e = saveScreenshot(options.screenshot, dw, dh); !e.empty()) {
                std::cerr << "sidelane: " << e << "\n";
                status = 2;
            }
        }
        SDL_GL_SwapWindow(win->window);
    }
    if (closed && !options.screenshot.empty())
        std::cerr << "sidelane: the window closed before the last frame; no screenshot\n";

    feed.releaseAll(world.clock().frameCount);
    sound.close();
    int end = session.finish();
    if (!options.record.empty()) {
        if (std::string e = recorder.save(options.record); !e.empty()) {
            std::cerr << "sidelane: " << e << "\n";
            status = 2;
        } else {
            std::cerr << "sidelane: recorded " << recorder.size() << " input events over "
                      << world.clock().frameCount << " frames to " << options.record << "\n";
        }
    }
    return end != 0 ? end : status;
}

}  // namespace desktop
