// The desktop front end: a window with an OpenGL context, the game's frames driven at the
// real pace, devices fed in, the world drawn, the UI and the inspector on top, sound out.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/ControlsOverlay.h"
#include "desktop/DeviceFeed.h"
#include "desktop/GlApi.h"
#include "desktop/Inspector.h"
#include "desktop/Renderer.h"
#include "desktop/Screenshot.h"
#include "desktop/Sound.h"
#include "desktop/UiLayer.h"
#include "imgui_backends/imgui_impl_opengl3.h"
#include "imgui_backends/imgui_impl_sdl.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "runtime/ads/AdsSimulator.h"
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
    bool vsync = false;  // the driver accepted a swap interval of 1

    std::string open(const runtime::RunOptions& o) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
        sdl = true;
        // Game controllers are a bonus: without them the keyboard, mouse and touch still play.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            std::cerr << "sidelane: no game controllers (" << SDL_GetError() << ")\n";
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
        // The pace comes from the display where it has one; a failure just means no vsync,
        // and the frame cap below keeps the pace instead.
        vsync = SDL_GL_SetSwapInterval(1) == 0;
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

    // The display's refresh rate, or 60 where it does not say (virtual displays).
    int refreshRate() const {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
            return mode.refresh_rate;
        return 60;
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
// recording replays exactly); a free run follows the real clock.
class FrameClock {
  public:
    explicit FrameClock(const runtime::RunOptions& o)
        : fixedStep_(!o.record.empty() || !o.input.empty() || o.frames || o.seconds),
          last_(SDL_GetPerformanceCounter()),
          ticks_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

    float next(int fps) {
        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last_) / ticks_);
        last_ = now;
        if (fixedStep_) return 1.0f / static_cast<float>(fps);
        // A stall (a debugger, a dragged window) must not become one huge step.
        return std::clamp(dt, 0.0f, 0.25f);
    }

  private:
    const bool fixedStep_;
    Uint64 last_;
    const double ticks_;
};

// With SIDELANE_FRAME_TIMES set, the run ends by saying how long its frames took (the step,
// the drawing and the swap, the waits of the pacer left out), past the first second's
// frames, which still compile shaders and fill caches.
class FrameTimes {
  public:
    FrameTimes() : enabled_(std::getenv("SIDELANE_FRAME_TIMES") != nullptr) {}
    void add(Uint64 ticks) {
        if (!enabled_ || ++seen_ <= kWarmUp) return;
        const double ms = 1000.0 * static_cast<double>(ticks) /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        total_ += ms;
        worst_ = std::max(worst_, ms);
        ++counted_;
    }
    void report() const {
        if (!enabled_ || counted_ == 0) return;
        std::fprintf(stderr,
                     "sidelane: %d frames after the first %d: %.2f ms a frame, worst %.2f ms\n",
                     counted_, kWarmUp, total_ / counted_, worst_);
    }

  private:
    static constexpr int kWarmUp = 60;
    bool enabled_;
    int seen_ = 0, counted_ = 0;
    double total_ = 0, worst_ = 0;
};

// Keeps a run with a player at the window from drawing faster than the display shows
// frames. Vsync does this where the driver has it; where it has not (or accepts the swap
// interval and ignores it, as virtual displays do) the loop sleeps to a deadline every
// period, so the machine is not kept busy drawing frames nobody sees. With working vsync
// the swap already waits and the deadline has passed when it is checked.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // Never set: not paced (bounded and scripted runs draw as fast as they can). Called
    // every frame; a changed period starts counting from now.
    void setPeriod(double seconds) {
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        if (period == period_) return;
        period_ = period;
        next_ = Clock::now() + period_;
    }
    bool paced() const { return period_.count() > 0; }

    void wait() {
        if (!paced()) return;
        const Clock::time_point now = Clock::now();
        // Far behind (a stall, a slow frame): start counting again from now rather than
        // rushing frames out to catch up.
        if (now > next_ + period_) next_ = now;
        std::this_thread::sleep_until(next_);
        next_ += period_;
    }

  private:
    Clock::duration period_{};
    Clock::time_point next_{};
};

// SIDELANE_VIRTUAL_PAD="FRAME:STEP,...": a controller made up inside the process and worked
// at those frames, so a test at a window without a real pad can still plug one in. A STEP is
// "plug", "unplug", "bN+" / "bN-" (SDL's controller button N down / up) or "aN=V" (SDL's
// axis N at V, -32768..32767).
class VirtualPad {
  public:
    VirtualPad() {
        const char* v = std::getenv("SIDELANE_VIRTUAL_PAD");
        if (!v) return;
        std::string all = v;
        for (std::size_t at = 0; at < all.size();) {
            std::size_t end = all.find(',', at);
            if (end == std::string::npos) end = all.size();
            const std::string step = all.substr(at, end - at);
            at = end + 1;
            const std::size_t colon = step.find(':');
            if (colon == std::string::npos) continue;
            steps_.push_back({std::atoi(step.c_str()), step.substr(colon + 1)});
        }
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void step(int frame) {
        for (; next_ < steps_.size() && steps_[next_].frame <= frame; ++next_) {
            const std::string& s = steps_[next_].what;
            if (s == "plug") {
                SDL_VirtualJoystickDesc desc;
                SDL_zero(desc);
                desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
                desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
                desc.naxes = SDL_CONTROLLER_AXIS_MAX;
                desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
                desc.name = "virtual pad";
                index_ = SDL_JoystickAttachVirtualEx(&desc);
                if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
            } else if (s == "unplug") {
                unplug();
            } else if (joystick_ && s.size() > 2 && s[0] == 'b') {
                SDL_JoystickSetVirtualButton(joystick_, std::atoi(s.c_str() + 1),
                                             s.back() == '+' ? SDL_PRESSED : SDL_RELEASED);
            } else if (const auto eq = s.find('='); joystick_ && s[0] == 'a' && eq != s.npos) {
                SDL_JoystickSetVirtualAxis(joystick_, std::atoi(s.c_str() + 1),
                                           static_cast<Sint16>(std::atoi(s.c_str() + eq + 1)));
            }
        }
    }

  private:
    void unplug() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        joystick_ = nullptr;
        index_ = -1;
    }
    struct Step {
        int frame;
        std::string what;
    };
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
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
        controls_.firstLaunch();
        ui_.recorder = feed_.recorder;
        UiLayer::waitForCloseButton(o.input.empty());
        if (std::string e = sound_.open(); !e.empty())
            std::cerr << "sidelane: no sound (" << e << ")\n";
        restoreWindow();
        renderer_.drawFigures = platform::Prefs::getInt(kFiguresKey, 1) != 0;
    }
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Plays to the end; the run's exit status.
    int play() {
        FrameClock clock(options_);
        FramePacer pacer;
        const bool freeRun = options_.record.empty() && options_.input.empty() &&
                             !options_.frames && !options_.seconds;
        const bool recording = !options_.record.empty();
        const int refresh = win_.refreshRate();
        bool closed = false;
        bool drawn = false;
        static bool shownOnce = false;
        FrameTimes times;
        while (!closed && !session_.done()) {
            const Uint64 frameStart = SDL_GetPerformanceCounter();
            takeWindowSize();
            virtualPad_.step(world_.clock().frameCount);
            closed = !pollEvents();
            if (closed) break;
            updateCursor();
            const int fps =
                world_.clock().targetFrameRate > 0 ? world_.clock().targetFrameRate : 60;
            // A free run shows at most the display's rate (or a lower rate the game asks
            // for); a recording is paced to its fixed step, since a player is at the window.
            if (freeRun)
                pacer.setPeriod(1.0 / std::min(refresh, fps));
            else if (recording)
                pacer.setPeriod(1.0 / fps);
            session_.frame(clock.next(fps));
            drawFrame();
            drawn = true;
            sound_.update(world_);
            if (session_.done() && !options_.screenshot.empty()) lastFrameScreenshot();
            SDL_GL_SwapWindow(win_.window);
            if (!shownOnce) {
                // Cold start: how long the player waited for the first picture.
                shownOnce = true;
                char ms[32];
                std::snprintf(ms, sizeof ms, "%.1f", runtime::millisecondsSinceStart());
                platform::logInfo(std::string("First frame shown ") + ms +
                                  " ms after the program started");
            }
            times.add(SDL_GetPerformanceCounter() - frameStart);
            pacer.wait();
        }
        times.report();
        // Closed by the player (the close button, a quit signal): the last frame is drawn
        // once more, without a step, so the picture is the one that was on screen.
        if (closed && drawn && !options_.screenshot.empty()) {
            takeWindowSize();
            drawFrame();
            lastFrameScreenshot();
        } else if (closed && !options_.screenshot.empty()) {
            std::cerr << "sidelane: the window closed before the first frame; no screenshot\n";
        }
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
        // SIDELANE_INSPECTOR_FIELD=Component.field puts the keyboard in that field's box.
        if (const char* f = std::getenv("SIDELANE_INSPECTOR_FIELD"); f && *f)
            inspector_.focusField = f;
    }

    // The window as the last run left it (the store is open by now), unless --window says.
    void restoreWindow() {
        if (options_.windowGiven) return;
        SDL_GetWindowSize(win_.window, &windowedW_, &windowedH_);
        if (platform::Prefs::hasKey(kWindowWidthKey) && platform::Prefs::hasKey(kWindowHeightKey)) {
            windowedW_ = std::clamp(platform::Prefs::getInt(kWindowWidthKey), 64, 16384);
            windowedH_ = std::clamp(platform::Prefs::getInt(kWindowHeightKey), 64, 16384);
        }
        // A fullscreen start keeps the windowed size for later: resizing a window and making
        // it fullscreen at once leaves some window systems at the old size.
        if (platform::Prefs::getInt(kFullscreenKey) == 1) {
            SDL_SetWindowFullscreen(win_.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowSize(win_.window, windowedW_, windowedH_);
            SDL_SetWindowPosition(win_.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }

    bool fullscreen() const {
        return (SDL_GetWindowFlags(win_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }

    // Fullscreen at the desktop's own resolution (no mode change), noted in the store; back
    // in a window, the size it had before.
    void setFullscreen(bool on) {
        if (on && !fullscreen()) {
            SDL_GetWindowSize(win_.window, &windowedW_, &windowedH_);
            SDL_SetWindowFullscreen(win_.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (!on && fullscreen()) {
            SDL_SetWindowFullscreen(win_.window, 0);
            if (windowedW_ >= 64 && windowedH_ >= 64)
                SDL_SetWindowSize(win_.window, windowedW_, windowedH_);
        }
        platform::Prefs::setInt(kFullscreenKey, on ? 1 : 0);
    }

    // The window's size and mode for the next launch; a fullscreen window keeps the size it
    // had before, so leaving fullscreen next time comes back to it.
    void rememberWindow() {
        int w = 0, h = 0;
        if (fullscreen()) {
            w = windowedW_, h = windowedH_;
        } else {
            SDL_GetWindowSize(win_.window, &w, &h);
        }
        if (w >= 64 && h >= 64) {
            platform::Prefs::setInt(kWindowWidthKey, w);
            platform::Prefs::setInt(kWindowHeightKey, h);
        }
        platform::Prefs::setInt(kFullscreenKey, fullscreen() ? 1 : 0);
    }

    // The cursor is out of the way while the game is played with keys or the pad; it is back
    // for the mouse, in menus (nobody reads the player's actions), on the pause screen, over
    // an advertisement card and while the inspector or the controls list is up.
    void updateCursor() {
        const platform::PlayerInput* actions = platform::findFirst<platform::PlayerInput>();
        const bool playing = actions && actions->enabled() && platform::Time::timeScale() != 0;
        const Source s = feed_.source();
        const bool hide = playing && (s == Source::Keyboard || s == Source::Pad) &&
                          !inspector_.open && !controls_.open &&
                          !runtime::AdsSimulator::currentAd();
        if (hide != cursorHidden_) {
            SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
            // With --debug-logs each change is told (the window tests follow it).
            if (options_.debugLogs)
                std::cerr << "sidelane: cursor " << (hide ? "hidden" : "shown") << "\n";
            cursorHidden_ = hide;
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
        // The UI layer sees keys as held or not once a frame: a release that arrives in the
        // same batch as its press (a quick tap on a slow frame) reaches it a frame later, or
        // the press (an Enter in a text box) would be lost.
        std::uint64_t pressedNow[(SDL_NUM_SCANCODES + 63) / 64] = {};
        for (int i = 0; i < deferredCount_; ++i) ImGui_ImplSDL2_ProcessEvent(&deferredUps_[i]);
        deferredCount_ = 0;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            const int code = ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP
                                 ? static_cast<int>(ev.key.keysym.scancode)
                                 : -1;
            const bool known = code >= 0 && code < SDL_NUM_SCANCODES;
            const std::uint64_t bit = known ? std::uint64_t{1} << (code % 64) : 0;
            if (known && ev.type == SDL_KEYUP && (pressedNow[code / 64] & bit) &&
                deferredCount_ < kMaxDeferred) {
                deferredUps_[deferredCount_++] = ev;
            } else {
                if (known && ev.type == SDL_KEYDOWN) pressedNow[code / 64] |= bit;
                ImGui_ImplSDL2_ProcessEvent(&ev);
            }
            const bool altEnter = ev.type == SDL_KEYDOWN && (ev.key.keysym.mod & KMOD_ALT) &&
                                  (ev.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                   ev.key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
            if (ev.type == SDL_QUIT) {
                open = false;
            } else if (altEnter) {
                // Alt+Enter is the window's: it never reaches the game as an Enter.
                if (!ev.key.repeat) setFullscreen(!fullscreen());
            } else if (UiLayer::closesAdCard(ev)) {
                // The press went to the card; the game under it never sees it.
            } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F1) {
                if (!ev.key.repeat) inspector_.open = !inspector_.open;
            } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F2) {
                // F2 itself never reaches the game either: it shows the trigger volumes.
                if (!ev.key.repeat) volumesKey_ = !volumesKey_;
            } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_H &&
                       !inspector_.wantsKeyboard()) {
                // H shows the controls, unless it is typed into an inspector box.
                if (!ev.key.repeat) controls_.toggle();
            } else if (ev.type == SDL_WINDOWEVENT &&
                       ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                feed_.releaseAll(frame);
                pauseForFocus(frame, true);
            } else if (ev.type == SDL_WINDOWEVENT &&
                       ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                pauseForFocus(frame, false);
            } else {
                feed_.handle(ev, frame, inspector_.wantsKeyboard(),
                             inspector_.wantsMouse() || ui_.wantsMouse() || controls_.wantsMouse());
            }
        }
        return open;
    }

    // A game in play pauses when the window loses the focus, through the game's own pause
    // (the key a player pauses with), and resumes on return if it was this that paused it
    // and nothing has resumed it since. Menus, with nobody reading the action map, are left.
    void pauseForFocus(int frame, bool lost) {
        const platform::PlayerInput* actions = platform::findFirst<platform::PlayerInput>();
        const bool playing = actions && actions->enabled();
        if (lost && playing && platform::Time::timeScale() != 0) {
            feed_.tapKey(frame, "escape");
            pausedForFocus_ = true;
        } else if (!lost && pausedForFocus_) {
            if (playing && platform::Time::timeScale() == 0) feed_.tapKey(frame, "escape");
            pausedForFocus_ = false;
        }
    }

    void drawFrame() {
        renderer_.showVolumes = volumesKey_ || (inspector_.open && inspector_.showVolumes);
        const auto drawStart = std::chrono::steady_clock::now();
        renderer_.draw(world_, drawableWidth_, drawableHeight_);
        // The renderer's own CPU time, past the first frames (shaders, buffers warming up).
        if (++drawnFrames_ > kWarmFrames)
            drawSeconds_ +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStart).count();
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ui_.draw(world_, world_.clock().frameCount);
        controls_.draw(world_, feed_.source() == Source::Pad);
        ui_.drawAd();
        inspector_.draw(world_, renderer_.drawnMeshes(), renderer_.drawnParticles(),
                        renderer_.volumeKinds());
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
        rememberWindow();
        sound_.close();
        const int end = session_.finish();
        if (options_.debugLogs && drawnFrames_ > kWarmFrames)
            std::cerr << "sidelane: renderer "
                      << drawSeconds_ * 1000.0 / (drawnFrames_ - kWarmFrames)
                      << " ms of CPU a frame over " << drawnFrames_ - kWarmFrames
                      << " frames, figures " << (renderer_.drawFigures ? "on" : "off") << "\n";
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
    VirtualPad virtualPad_;  // before the feed: the feed closes its controllers first
    DeviceFeed feed_;
    Inspector inspector_;
    ControlsOverlay controls_;
    bool volumesKey_ = false;      // F2: trigger volumes shown without the inspector
    bool pausedForFocus_ = false;  // the game was paused because the window lost the focus
    UiLayer ui_;
    Sound sound_;
    static constexpr int kMaxDeferred = 32;
    SDL_Event deferredUps_[kMaxDeferred];
    int deferredCount_ = 0;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int windowedW_ = 0, windowedH_ = 0;  // the size before fullscreen
    bool cursorHidden_ = false;
    int status_ = 0;  // a failed screenshot or recording
    static constexpr const char* kWindowWidthKey = "desktop.windowWidth";
    static constexpr const char* kWindowHeightKey = "desktop.windowHeight";
    static constexpr const char* kFullscreenKey = "desktop.fullscreen";
    // 0 draws the characters as their templates' plain meshes instead of posed figures.
    static constexpr const char* kFiguresKey = "desktop.figures";
    static constexpr int kWarmFrames = 10;
    int drawnFrames_ = 0;
    double drawSeconds_ = 0;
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
