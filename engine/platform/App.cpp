// The desktop back end of the app: SDL2 window and GL ES context, event pumping, clocks, the
// screenshot.
#include "engine/platform/App.h"

#include <SDL2/SDL.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/Image.h"
#include "engine/platform/PointerMap.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"

#if __has_include("engine/input/Input.h")
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
// Gates the uses of Input below: the two screen-size calls and the pointer, touch, text and key
// cases of the event pump are compiled only when this is 1.
#define SUITSTORM_APP_FEEDS_INPUT 1
#else
#define SUITSTORM_APP_FEEDS_INPUT 0
#endif

namespace engine {

// The desktop passes its library's key codes through unchanged: they must be the engine's.
static_assert(SDLK_BACKSPACE == keys::Backspace && SDLK_TAB == keys::Tab && SDLK_RETURN == keys::Return &&
              SDLK_ESCAPE == keys::Escape && SDLK_SPACE == keys::Space && SDLK_DELETE == keys::Delete);
static_assert(SDLK_HOME == keys::Home && SDLK_END == keys::End && SDLK_RIGHT == keys::Right && SDLK_LEFT == keys::Left &&
              SDLK_DOWN == keys::Down && SDLK_UP == keys::Up && SDLK_KP_ENTER == keys::KeypadEnter &&
              SDLK_F11 == keys::F11 && SDLK_AC_BACK == keys::Back);
// SDL's code for a printable key is its unshifted character, so one letter is checked here instead
// of the whole alphabet.
static_assert(SDLK_LCTRL == keys::LeftControl && SDLK_LSHIFT == keys::LeftShift && SDLK_LALT == keys::LeftAlt &&
              SDLK_LGUI == keys::LeftMeta && SDLK_a == 'a');

namespace {
// The step length whenever the clock is simulated, and for a window's first frame when no target
// rate is set.
constexpr float kSimulatedFrame = 1.f / 60.f;

// A missing or unreadable icon is only logged; the window then keeps the system's default.
void setIcon(SDL_Window* window, const std::string& path) {
    if (path.empty()) return;
    std::string error;
    Image icon = Image::load(path, &error);
    if (icon.empty()) {
        logWarning("App: no window icon (" + path + ": " + error + ")");
        return;
    }
    // The surface borrows the image's pixels instead of copying them, so icon must outlive s. The
    // pitch is four bytes per pixel with no row padding. SDL takes its own copy when the icon is
    // set, which is why the surface can be freed straight afterwards.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
}
}  // namespace

// What the constructor, run() and the fullscreen switch share. Once the constructor is done,
// window and context are either both set or both null, because a failed attempt to open clears the
// two together.
struct App::Impl {
    // Taken as Impl is created, before SDL starts, so the "first frame shown" time includes
    // opening the window and whatever the program loads before run().
    std::chrono::steady_clock::time_point made = std::chrono::steady_clock::now();
    Mode mode = Mode::Headless;
    // True while this object holds an SDL video initialisation that it must give back. It also
    // decides whether run() polls events, so a purely headless run makes no SDL call.
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int windowW = 0, windowH = 0;  // in window points (mouse coordinates)
    int pixelW = 0, pixelH = 0;    // drawable size
    // run() asks only for 0 or 1, so the starting value differs from both and the first windowed
    // frame sets the interval.
    int swapInterval = -2;         // the last one set; -2: never
    PointerMap pointers;
    WindowRect place;              // the last place while windowed (not fullscreen, not minimised)
    bool fullscreen = false;
    // Leaves place untouched while the window is minimised, maximised or fullscreen, so it keeps
    // the last ordinary rectangle and not the size of the whole desktop.
    void notePlace() {
        if (!window || fullscreen) return;
        Uint32 flags = SDL_GetWindowFlags(window);
        if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) return;
        SDL_GetWindowPosition(window, &place.x, &place.y);
        SDL_GetWindowSize(window, &place.w, &place.h);
    }
};

// Tries a window first unless headless was asked for, then an offscreen context if a picture is
// wanted. The mode stays Headless unless one of those attempts succeeds, so a failure here never
// stops the program; it only changes how run() behaves.
App::App(World& world, AppOptions options) : world_(world), options_(std::move(options)), impl_(new Impl) {
    // One bad side replaces both, to keep the shape: 0x900 becomes 720x1280, not 720x900.
    if (options_.width <= 0 || options_.height <= 0) {
        logWarning("App: window size " + std::to_string(options_.width) + "x" + std::to_string(options_.height) +
                   " is not valid; using 720x1280");
        options_.width = 720;
        options_.height = 1280;
    }
    Impl& m = *impl_;
    // The requested size stands in when nothing can be opened; a successful open overwrites it
    // with the real drawable size.
    m.pixelW = options_.width;
    m.pixelH = options_.height;
    Renderer& renderer = world_.service<Renderer>();
    std::string driverName;

    // Returns true with the context current and the renderer attached. On failure it undoes what
    // it started, so that a second call with the other argument begins from a clean state.
    auto open = [&](bool offscreen) -> bool {
        const char* what = offscreen ? "the offscreen GL context" : "a window";
        if (offscreen) {
            // Override priority makes this win over an SDL_VIDEODRIVER environment variable. The
            // hint holds for the whole process, so the offscreen failure paths below and the
            // destructor reset it.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        } else {
            // GLX cannot make ES contexts on these X servers; EGL can.
            SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        }
        // SDL chooses its video driver in this call, so the driver hint has to be set before it.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            logWarning(std::string("App: cannot start SDL video for ") + what + ": " + SDL_GetError());
            if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            return false;
        }
        m.videoUp = true;
        if (!offscreen) {
            // With no display SDL settles for a driver that shows nothing; that is no window.
            std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            if (driver == "offscreen" || driver == "dummy") {
                logWarning("App: cannot open a window: no display (SDL chose its " + driver + " video driver)");
                // SDL counts initialisations and keeps its driver while video is up. Giving this
                // one back lets a following offscreen attempt start video again under its own
                // hint.
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                m.videoUp = false;
                return false;
            }
        }
        // These attributes apply to windows and contexts created afterwards, so they must come
        // before SDL_CreateWindow. A depth size of 0 asks for no depth buffer.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        int w = options_.width, h = options_.height;
        Uint32 flags = SDL_WINDOW_OPENGL;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        // An offscreen window skips placement and high DPI and asks for exactly the size in the
        // options, which is what a screenshot should have.
        if (!offscreen) {
            flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            std::vector<WindowRect> displays;
            for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
                SDL_Rect r;
                // Prefers the area free of task bars and docks, then the full bounds. If both
                // queries fail an empty rectangle is still added, so that an entry's index stays
                // the display's index.
                if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) r = SDL_Rect{0, 0, 0, 0};
                displays.push_back({r.x, r.y, r.w, r.h});
            }
            // Keeps the portrait shape on a display shorter than the window.
            WindowRect at = PlaceWindow(displays, options_.place, w, h);
            if (at.valid()) {
                w = at.w;
                h = at.h;
                // The position is used only when the first display reported real bounds; otherwise
                // SDL centres the window and only the size is taken over.
                if (!displays.empty() && displays.front().valid()) {
                    x = at.x;
                    y = at.y;
                }
            }
        }
        m.window = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
        if (m.window) m.context = SDL_GL_CreateContext(m.window);
        // The tests stop at the first failure, so MakeCurrent is not called with a null window or
        // context.
        bool ok = m.window && m.context && SDL_GL_MakeCurrent(m.window, m.context) == 0;
        if (!ok) logWarning(std::string("App: cannot open ") + what + ": " + SDL_GetError());
        // The renderer comes last because GL calls act on the current context, which the line
        // before has just set up.
        if (ok && !renderer.attachContext()) ok = false;
        if (!ok) {
            // Undone in reverse order of creation: the context before its window, the window
            // before the video subsystem.
            if (m.context) SDL_GL_DeleteContext(m.context);
            if (m.window) SDL_DestroyWindow(m.window);
            m.context = nullptr;
            m.window = nullptr;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            m.videoUp = false;
            if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            return false;
        }
        // The two sizes differ on a high-DPI display: at a scale of 2, a window of 720 x 1280
        // points can have a drawable of 1440 x 2560 pixels. Mouse events use the first, drawing
        // the second, and the pointer map needs both.
        SDL_GetWindowSize(m.window, &m.windowW, &m.windowH);
        SDL_GL_GetDrawableSize(m.window, &m.pixelW, &m.pixelH);
        m.pointers.setSizes(m.windowW, m.windowH, m.pixelW, m.pixelH);
        m.mode = offscreen ? Mode::Offscreen : Mode::Window;
        if (!offscreen) {
            setIcon(m.window, options_.iconPath);
            m.notePlace();
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        driverName = driver ? driver : "?";
        return true;
    };

    if (!options_.headless && !open(false)) logInfo("App: no window; running the headless loop");
    // Reached both by runs that asked for headless and by those whose window failed. With a
    // screenshot path and no display, a windowed request therefore still gets its picture.
    if (m.mode == Mode::Headless && (!options_.screenshotPath.empty() || options_.drawHeadless) && !open(true))
        logError("App: no offscreen GL context; running headless without drawing");

    // Kept when there is no window or when SDL cannot tell the display's density.
    float dpi = 96.f;
    if (m.window) {
        float d = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m.window), &d, nullptr, nullptr) == 0 && d > 0) dpi = d;
    }
    // Done in all three modes, so code that runs between construction and the first frame already
    // finds a size.
    world_.service<Screen>().set(m.pixelW, m.pixelH, dpi);
#if SUITSTORM_APP_FEEDS_INPUT
    world_.service<Input>().setScreenSize(Vec2{static_cast<float>(m.pixelW), static_cast<float>(m.pixelH)});
#endif
    if (m.mode != Mode::Headless)
        logInfo("App: drawing " + std::to_string(m.pixelW) + "x" + std::to_string(m.pixelH) +
                (m.mode == Mode::Window ? " in a window" : " offscreen") + " (SDL video driver " + driverName + ")");
}

// Takes things down in the reverse of how they were opened. The context is made current first so
// that the renderer can let go of it while GL calls still reach it. The renderer is looked up
// without being required, and skipped when there is none.
App::~App() {
    Impl& m = *impl_;
    if (m.context) {
        SDL_GL_MakeCurrent(m.window, m.context);
        if (Renderer* r = world_.findService<Renderer>()) r->detachContext();
        SDL_GL_DeleteContext(m.context);
    }
    if (m.window) SDL_DestroyWindow(m.window);
    if (m.videoUp) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Only a successful offscreen start leaves the hint set; a failed one has already reset
        // it.
        if (m.mode == Mode::Offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
}

App::Mode App::mode() const { return impl_->mode; }

// Reads the window once more before answering, so a move whose event has not been polled yet is
// included. While fullscreen, minimised or maximised, the answer is the last ordinary place noted.
WindowRect App::windowPlace() const {
    impl_->notePlace();
    return impl_->place;
}

bool App::fullscreen() const { return impl_->fullscreen; }

// Does nothing without a window or when already in the state asked for. If SDL refuses, the flag
// keeps its old value and so still describes the window.
void App::setFullscreen(bool on) {
    Impl& m = *impl_;
    if (!m.window || on == m.fullscreen) return;
    // Must come before the switch: afterwards the window has the desktop's size, and the place to
    // return to would be lost.
    if (on) m.notePlace();
    if (SDL_SetWindowFullscreen(m.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning(std::string("App: cannot switch fullscreen ") + (on ? "on" : "off") + ": " + SDL_GetError());
        return;
    }
    m.fullscreen = on;
    // Leaving, the window goes back to the place it had: without a window manager nothing else
    // restores it, and the desktop's size would be drawn into, and remembered as, the window's.
    if (!on && m.place.w > 0 && m.place.h > 0) {
        SDL_SetWindowSize(m.window, m.place.w, m.place.h);
        SDL_SetWindowPosition(m.window, m.place.x, m.place.y);
    }
    logInfo(std::string("App: fullscreen ") + (on ? "on" : "off"));
}
bool App::drawing() const { return impl_->context != nullptr; }

// A pass of the loop polls events, chooses the time step, steps the game, takes the screenshot if
// this is the last frame, presents, and then sleeps off the rest of the frame. The frame count and
// statistics start afresh with each call, while the window, swap interval and pointer map carry
// over in Impl.
int App::run(std::function<bool()> finished) {
    Impl& m = *impl_;
    framesRun_ = 0;
    const bool wantShot = !options_.screenshotPath.empty();
    bool shotWritten = false;
    // Offscreen and headless runs advance by a fixed step however long a frame takes, so their
    // result does not depend on the machine's speed.
    bool realClock = m.mode == Mode::Window;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Renderer& renderer = world_.service<Renderer>();

    // Screen, Input and the pointer map are updated together; if one kept the old size, presses
    // would no longer land where things are drawn.
    auto resized = [&]() {
        SDL_GetWindowSize(m.window, &m.windowW, &m.windowH);
        SDL_GL_GetDrawableSize(m.window, &m.pixelW, &m.pixelH);
        m.pointers.setSizes(m.windowW, m.windowH, m.pixelW, m.pixelH);
        world_.service<Screen>().set(m.pixelW, m.pixelH);
#if SUITSTORM_APP_FEEDS_INPUT
        world_.service<Input>().setScreenSize(Vec2{static_cast<float>(m.pixelW), static_cast<float>(m.pixelH)});
#endif
    };

    // Empties the whole queue even after a close request, so events behind it are still handled.
    // The caller then leaves before stepping another frame.
    auto pump = [&]() -> bool {  // false when the window was closed
        bool open = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
#if SUITSTORM_APP_FEEDS_INPUT
            Input& in = world_.service<Input>();
#endif
            switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                // SDL can send both events for one resize; the second call just measures the same
                // sizes again.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) resized();
                if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m.notePlace();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                // Only a window the player can turn away from says so; an offscreen run never does.
                if (m.mode == Mode::Window &&
                    (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                     e.window.event == SDL_WINDOWEVENT_HIDDEN))
                    world_.interrupted().emit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (m.mode == Mode::Window) world_.interrupted().emit();
                break;
#if SUITSTORM_APP_FEEDS_INPUT
            // Mouse events that SDL makes up from touches are dropped: touches arrive as such.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    in.feedPointerDown(m.pointers.fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    in.feedPointerUp(m.pointers.fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                // Passed on with or without a button held, so hovering moves the pointer too. The
                // press and release cases accept the left button only.
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    in.feedPointerMove(m.pointers.fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
                // SDL gives touch positions as fractions of the window, from 0 to 1, so they take
                // a different conversion from the mouse's window points.
                in.feedTouchDown(m.pointers.fingerDown(e.tfinger.fingerId),
                                 m.pointers.fromNormalised(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION: {
                int id = m.pointers.finger(e.tfinger.fingerId);
                // A negative id means the map has no such finger down, and the motion is dropped.
                if (id >= 0) in.feedTouchMove(id, m.pointers.fromNormalised(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERUP: {
                int id = m.pointers.finger(e.tfinger.fingerId);
                // The id is looked up and used before fingerUp forgets the finger; the other way
                // round the release could not be matched to its press.
                if (id >= 0) in.feedTouchUp(id, m.pointers.fromNormalised(e.tfinger.x, e.tfinger.y));
                m.pointers.fingerUp(e.tfinger.fingerId);
                break;
            }
            case SDL_TEXTINPUT:
                // Text comes apart from the key events because it has already been through the
                // keyboard layout and input method; one key press need not make one character.
                in.feedText(e.text.text);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Keycode sym = e.key.keysym.sym;
                // The window's own keys: F11 and Alt+Enter switch fullscreen and reach no game.
                const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
                if (m.mode == Mode::Window && (sym == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT)))) {
                    // Acts on the first press only, since the repeats of a held key would flip the
                    // window back and forth. Repeats and the release still end at the break below
                    // and are not fed to the game.
                    if (e.type == SDL_KEYDOWN && !e.key.repeat) setFullscreen(!m.fullscreen);
                    break;
                }
                // Automatic repeats of a held key arrive as further presses and are passed on as
                // such.
                in.feedKey(static_cast<int>(sym), e.type == SDL_KEYDOWN);
                break;
            }
#endif
            default:
                break;
            }
        }
        return open;
    };

    if (options_.frames == 0 && wantShot) logWarning("App: 0 frames asked for; nothing drawn, no screenshot");
    bool first = true;
    double workTotal = 0, workWorst = 0;
    // What the shown frames asked of the GPU, for the closing line.
    double drawCalls = 0, triangles = 0, overdraw = 0;
    size_t textureBytes = 0, texturePeak = 0;
    int overBudget = 0;
    // Each shown frame's work, for the median and 95th percentile of the closing line. The first
    // second (loading, the first uploads) is counted in the totals but not as over budget.
    std::vector<float> works;
    const Clock::time_point runStart = Clock::now();
    while (options_.frames < 0 || framesRun_ < options_.frames) {
        // Offscreen runs poll as well, so a quit event ends them too. Leaving here skips the
        // screenshot, which is taken only further down.
        if (m.videoUp && !pump()) {
            logInfo("App: the window was closed");
            break;
        }
        float dt = kSimulatedFrame;
        // Read anew each frame, so a change of target during the game takes effect at the next
        // one.
        int target = world_.targetFrameRate();
        Clock::time_point frameStart = Clock::now();
        if (realClock) {
            // With a target rate the sleep at the end of the loop does the pacing, and waiting for
            // the display as well would add a second delay. Without one, vsync is the only brake.
            int interval = target > 0 ? 0 : 1;
            if (interval != m.swapInterval) {
                SDL_GL_SetSwapInterval(interval);
                m.swapInterval = interval;
            }
            // There is no earlier frame to measure from, so the nominal length is used: a target
            // of 50 gives 0.02 s.
            if (first)
                dt = target > 0 ? 1.f / static_cast<float>(target) : kSimulatedFrame;
            else
                dt = std::chrono::duration<float>(frameStart - last).count();
            // After a stall the game advances by at most this much. The excess is dropped and not
            // caught up later, because last moves on to this frame's start regardless.
            dt = std::min(dt, World::kMaxDeltaTime);
            last = frameStart;
        }
        first = false;
        if (options_.step)
            options_.step(dt);
        else
            world_.step(dt);
        ++framesRun_;
        // Tested after counting, so with frames = 120 the 120th pass is the last. The caller's
        // finished() is asked only if neither the count nor the world has ended the run already.
        bool end = (options_.frames >= 0 && framesRun_ >= options_.frames) || world_.quitting() ||
                   (finished && finished());
        // Has to come before the swap, after which the back buffer's contents are undefined.
        if (end && wantShot && renderer.hasContext()) {
            Image shot = renderer.readPixels();
            shotWritten = !shot.empty() && shot.savePng(options_.screenshotPath);
            if (shotWritten)
                logInfo("App: screenshot written to " + options_.screenshotPath);
            else
                logError("App: cannot write the screenshot " + options_.screenshotPath);
        }
        // Nothing presents an offscreen frame, and the software renderer keeps every unfinished
        // frame's buffers alive until something waits for it: without this, a long offscreen
        // recording grows by each frame's geometry until memory runs out.
        if (m.mode == Mode::Offscreen) glFinish();
        if (m.mode == Mode::Window) {
            SDL_GL_SwapWindow(m.window);
            // What the window costs, apart from the pacing sleep: the first frame's delay, and how
            // many frames took longer than the 60 Hz budget.
            double work = std::chrono::duration<double>(Clock::now() - frameStart).count();
            if (framesRun_ == 1)
                logInfo("App: first frame shown " +
                        std::to_string(static_cast<int>(std::chrono::duration<double>(Clock::now() - m.made).count() * 1000)) +
                        " ms after the app was made");
            // The time runs from after event polling to after the swap, so with vsync on it can
            // include waiting for the display.
            workTotal += work;
            workWorst = std::max(workWorst, work);
            const Renderer::Stats& st = renderer.stats();
            drawCalls += st.drawCalls;
            triangles += st.triangles;
            // Shaded pixels per pixel of the drawable: 1,843,200 shaded at 720 x 1280 (921,600
            // pixels) counts as 2. The lower bound of 1 avoids dividing by zero, and the product
            // is formed in double so that it cannot overflow an int.
            overdraw += st.shadedPixels / std::max(1.0, static_cast<double>(m.pixelW) * m.pixelH);
            // Overwritten and not summed: the closing line reports the last frame's value and the
            // peak.
            textureBytes = st.textureBytes;
            texturePeak = std::max(texturePeak, textureBytes);
            works.push_back(static_cast<float>(work));
            // The budget is 16.67 ms whatever the target rate, so a 20 ms frame counts even in a
            // game that runs at 30.
            if (work > 1.0 / 60.0 && frameStart - runStart > std::chrono::seconds(1)) ++overBudget;
        }
        // After the swap, so the last frame is still shown, but before the sleep, so the run does
        // not end with a needless wait.
        if (end) break;
        if (realClock && target > 0) {
            // Counted from the frame's start, so the work done comes off the sleep: at 60 frames
            // per second, 5 ms of work leaves about 11.7 ms. If the frame overran, the moment has
            // passed and the sleep returns at once.
            auto next = frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
            std::this_thread::sleep_until(next);
        }
    }
    if (m.mode == Mode::Window && !works.empty()) {
        // Cuts to five characters without rounding: 0.0123456 s becomes "12.345600" and then
        // "12.34".
        auto ms = [](double s) { return std::to_string(s * 1000).substr(0, 5); };
        auto rank = [&](double q) {
            // With 10 frames, 0.5 picks index 5 and 0.95 gives 9.5, cut to 9. The size minus one
            // cannot wrap round, because this block is entered only with at least one entry.
            const size_t k = std::min(works.size() - 1, static_cast<size_t>(q * static_cast<double>(works.size())));
            // Puts only the k-th smallest value in its place and shuffles the rest, so works no
            // longer follows the order of the frames after this. A second call is unaffected by
            // that.
            std::nth_element(works.begin(), works.begin() + static_cast<std::ptrdiff_t>(k), works.end());
            return static_cast<double>(works[k]);
        };
        const double median = rank(0.5), p95 = rank(0.95);
        const double n = static_cast<double>(works.size());
        auto fixed = [](double v, int digits) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.*f", digits, v);
            return std::string(buf);
        };
        logInfo("App: " + std::to_string(framesRun_) + " frames, " + ms(workTotal / static_cast<double>(works.size())) +
                " ms of work per frame on average, median " + ms(median) + " ms, 95th percentile " + ms(p95) +
                " ms, worst " + ms(workWorst) + " ms, " + std::to_string(overBudget) +
                " over the 60 Hz budget after the first second; per frame " + fixed(drawCalls / n, 1) + " draw calls, " +
                fixed(triangles / n, 0) + " triangles, overdraw " + fixed(overdraw / n, 2) + "; textures " +
                fixed(static_cast<double>(textureBytes) / (1024.0 * 1024.0), 1) + " MiB resident at the end, " +
                fixed(static_cast<double>(texturePeak) / (1024.0 * 1024.0), 1) + " MiB at most");
    }
    // Also the result when no frame ran, when the window was closed early, or when there was no
    // context to read from.
    if (wantShot && !shotWritten) {
        logError("App: no screenshot was written to " + options_.screenshotPath);
        return 1;
    }
    return 0;
}

}  // namespace engine
