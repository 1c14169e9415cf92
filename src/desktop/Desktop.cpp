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
#include "runtime/driver/InputProfile.h"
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

// The step each frame advances by. A scripted, bounded or recorded run advances at the fixed
// step of the headless driver, so it reaches the same state frame for frame (and a
// recording replays exactly); a free run follows the real clock. A recording is also paced
// to real time, since a player is at the window.
class FrameClock {
  public:
    explicit FrameClock(const runtime::RunOptions& o)
        : fixedStep_(!o.record.empty() || !o.input.empty() || o.frames || o.seconds),
          paced_(!o.record.empty()),
          last_(SDL_GetPerformanceCounter()),
          ticks_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

    float next(int fps) {
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last_) / ticks_);
        // A stall (a debugger, a dragged window) must not become one huge step.
        if (fixedStep_) {
            dt = 1.0f / static_cast<float>(fps);
            // Without vsync a paced run waits out the rest of its step.
            if (paced_ && static_cast<double>(now - last_) / ticks_ < dt) {
                SDL_Delay(
                    static_cast<Uint32>((dt - static_cast<double>(now - last_) / ticks_) * 1000.0));
                now = SDL_GetPerformanceCounter();
            }
        } else {
            dt = std::clamp(dt, 0.0f, 0.25f);
        }
        last_ = now;
        return dt;
    }

  private:
    const bool fixedStep_;
    const bool paced_;
    Uint64 last_;
    const double ticks_;
};

// One run at the window: the session's frames with the devices fed in, the world, the UI and
// the inspector drawn and the sound out, until the session is done or the window closes.
class Frontend {
  public:
    Frontend(const runtime::RunOptions& o, Window& win, Renderer& renderer,
             runtime::RunSession& session)
        : options_(o), win_(win), renderer_(renderer), session_(session), world_(session.world()) {
        if (!o.record.empty()) feed_.recorder = &recorder_;
        inspectorFromEnvironment();
        ui_.recorder = feed_.recorder;
        UiLayer::waitForCloseButton(o.input.empty());
        if (std::string e = sound_.open(); !e.empty())
            std::cerr << "sidelane: no sound (" << e << ")\n";
    }
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Plays to the end; the run's exit status.
    int play() {
        FrameClock clock(options_);
        bool closed = false;
        while (!closed && !session_.done()) {
            takeWindowSize();
            closed = !pollEvents();
            if (closed) break;
            const int fps =
                world_.clock().targetFrameRate > 0 ? world_.clock().targetFrameRate : 60;
            session_.frame(clock.next(fps));
            drawFrame();
            sound_.update(world_);
            if (session_.done() && !options_.screenshot.empty()) lastFrameScreenshot();
            SDL_GL_SwapWindow(win_.window);
        }
        if (closed && !options_.screenshot.empty())
            std::cerr << "sidelane: the window closed before the last frame; no screenshot\n";
        return finish();
    }

  private:
    // SIDELANE_INSPECTOR=1 opens with the inspector shown, =Path/To/Object also selects that
    // object (screenshots, debugging sessions).
    void inspectorFromEnvironment() {
        if (const char* v = std::getenv("SIDELANE_INSPECTOR"); v && *v && std::string(v) != "0") {
            inspector_.open = true;
            if (std::string(v) != "1") inspector_.selectPath = v;
        }
    }

    void takeWindowSize() {
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(win_.window, &drawableWidth_, &drawableHeight_);
        SDL_GetWindowSize(win_.window, &ww, &wh);
        feed_.setSizes(drawableWidth_, drawableHeight_, ww, wh);
        world_.screenWidth = drawableWidth_;
        world_.screenHeight = drawableHeight_;
    }

    // Window events to the UI and the devices; false once the window is closed.
    bool pollEvents() {
        const int frame = world_.clock().frameCount;
        bool open = true;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            ImGui_ImplSDL2_ProcessEvent(&ev);
            if (ev.type == SDL_QUIT) {
                open = false;
            } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F1) {
                if (!ev.key.repeat) inspector_.open = !inspector_.open;
            } else if (ev.type == SDL_WINDOWEVENT &&
                       ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                feed_.releaseAll(frame);
            } else {
                feed_.handle(ev, frame, inspector_.wantsKeyboard(),
                             inspector_.wantsMouse() || ui_.wantsMouse());
            }
        }
        return open;
    }

    void drawFrame() {
        renderer_.draw(world_, drawableWidth_, drawableHeight_);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ui_.draw(world_, world_.clock().frameCount);
        inspector_.draw(world_, renderer_.drawnMeshes(), renderer_.drawnParticles());
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    void lastFrameScreenshot() {
        if (std::string e = saveScreenshot(options_.screenshot, drawableWidth_, drawableHeight_);
            !e.empty()) {
            std::cerr << "sidelane: " << e << "\n";
            status_ = 2;
        }
    }

    // Devices let go, the session finished and the recording saved.
    int finish() {
        feed_.releaseAll(world_.clock().frameCount);
        sound_.close();
        const int end = session_.finish();
        if (!options_.record.empty()) saveRecording();
        return end != 0 ? end : status_;
    }

    void saveRecording() {
        if (std::string e = recorder_.save(options_.record); !e.empty()) {
            std::cerr << "sidelane: " << e << "\n";
            status_ = 2;
        } else {
            std::cerr << "sidelane: recorded " << recorder_.size() << " input events over "
                      << world_.clock().frameCount << " frames to " << options_.record << "\n";
        }
    }

    const runtime::RunOptions& options_;
    Window& win_;
    Renderer& renderer_;
    runtime::RunSession& session_;
    runtime::World& world_;
    Recorder recorder_;
    DeviceFeed feed_;
    Inspector inspector_;
    UiLayer ui_;
    Sound sound_;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int status_ = 0;  // a failed screenshot or recording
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

    // Without a profile asked for, movement follows the machine: touch where a touch screen
    // is present, the keyboard otherwise.
    runtime::RunOptions windowed = options;
    if (windowed.inputProfile.empty())
        windowed.inputProfile = runtime::defaultWindowProfile(SDL_GetNumTouchDevices() > 0);
    runtime::RunSession session(windowed);
    if (std::string e = session.start(); !e.empty()) {
        std::cerr << "sidelane: " << e << "\n";
        return 2;
    }
    Frontend front(windowed, *win, *renderer, session);
    return front.play();
}

}  // namespace desktop
