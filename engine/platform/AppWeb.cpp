// The browser back end of the app: a WebGL canvas sized to the page, touches, mouse and keys from
// the page's events, the frame loop on the browser's animation frames, and sound paused while the
// page is hidden. Headless runs (the bot under node) keep the desktop's simulated loop.
#include "engine/platform/App.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/input/TextEditing.h"
#include "engine/input/WebKeys.h"
#include "engine/platform/PointerMap.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
constexpr float kSimulatedFrame = 1.f / 60.f;
constexpr const char* kCanvas = "#canvas";

// Every OpenAL context is a Web Audio context: hidden pages fall silent, shown ones play on.
void setSoundRunning(bool running) {
    EM_ASM({
        if (typeof AL === 'undefined' || !AL.contexts) return;
        for (var id in AL.contexts) {
            var c = AL.contexts[id];
            if (!c || !c.audioCtx) continue;
            if ($0) c.audioCtx.resume(); else c.audioCtx.suspend();
        }
    }, running ? 1 : 0);
}
// The page's own text field: a real input element in the canvas's box, invisible, laid over the
// interface's field while that has focus. Typing, a phone's keyboard and its autocorrect, input
// methods and paste all edit it, and it hands its whole text to the game after every change; keys
// typed there stay there (the game's key handler lets them pass). Return, Escape and a blur end
// the editing.
EM_JS(void, makeTextProxy, (const char* selector), {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas || !canvas.parentElement || Module.suitstormText) return;
    var input = document.createElement("input");
    input.type = "text";
    input.id = "suitstormText";
    input.setAttribute("autocomplete", "off");
    input.setAttribute("autocapitalize", "words");
    input.setAttribute("enterkeyhint", "done");
    // Invisible but focusable, and 16 px so that a phone does not zoom the page to it.
    input.style.cssText = "position:absolute;display:none;margin:0;padding:0 4px;border:0;outline:none;" +
        "box-sizing:border-box;background:transparent;color:transparent;caret-color:transparent;" +
        "opacity:0;font:16px sans-serif;z-index:1;";
    canvas.parentElement.appendChild(input);
    var shown = false, composing = false, letting = false;
    function send() {
        if (!composing) Module.ccall("suitstorm_text_edited", null, ["string"], [input.value.slice(0, 4096)]);
    }
    input.addEventListener("compositionstart", function () { composing = true; });
    input.addEventListener("compositionend", function () { composing = false; send(); });
    input.addEventListener("input", send);
    input.addEventListener("keydown", function (e) {
        e.stopPropagation();
        if (e.key === "Enter" || e.key === "Escape") { e.preventDefault(); input.blur(); }
    });
    input.addEventListener("keyup", function (e) { e.stopPropagation(); });
    input.addEventListener("blur", function () {
        if (shown && !letting) Module.ccall("suitstorm_text_edit_ended", null, [], []);
    });
    Module.suitstormText = {
        // Left, top, width and height in CSS pixels of the canvas's box.
        show: function (left, top, width, height, text) {
            input.style.left = (canvas.offsetLeft + left) + "px";
            input.style.top = (canvas.offsetTop + top) + "px";
            input.style.width = width + "px";
            input.style.height = height + "px";
            if (!shown) {
                shown = true;
                input.style.display = "block";
                input.value = text;
                input.focus({preventScroll: true});
                input.setSelectionRange(text.length, text.length);
            } else if (!composing && input.value !== text) {
                input.value = text;  // the game cut it (its limit) or changed it
            }
        },
        hide: function () {
            if (!shown) return;
            letting = true;
            input.blur();
            letting = false;
            shown = false;
            input.style.display = "none";
        },
        // From inside a touch's or click's own handler, where a phone lets a page open its
        // keyboard: focus again what the game's frame could only show.
        refocus: function () {
            if (shown && document.activeElement !== input) input.focus({preventScroll: true});
        }
    };
});
}  // namespace

struct App::Impl {
    using Clock = std::chrono::steady_clock;
    Clock::time_point made = Clock::now();
    Mode mode = Mode::Headless;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    double cssW = 0, cssH = 0, ratio = 1;
    int pixelW = 0, pixelH = 0;
    PointerMap pointers;
    World* world = nullptr;
    App* app = nullptr;
    std::function<bool()> finished;
    // The frame loop's state between animation frames.
    double lastMs = 0;      // when the last step ran; 0: none yet (or the page was hidden since)
    bool hidden = false;

    bool mouseHeld = false;  // the left button went down on the canvas and is not up yet
    // What the page's text field was last told: shown over which rectangle, holding what.
    bool textShown = false;
    Rect textRect;
    std::string textHeld;

    Input& input() { return world->service<Input>(); }
    bool followPage();  // true when the drawable size changed
    // A position in the page's viewport (an event's clientX / clientY) as drawable pixels of the
    // canvas; `inside` tells whether it lies on the canvas.
    Vec2 fromClient(double clientX, double clientY, bool* inside = nullptr);
    void frame();

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user);
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user);
    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user);
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* user);
    static EM_BOOL onBlur(int type, const EmscriptenFocusEvent* e, void* user);
    static void frameThunk(void* user) { static_cast<Impl*>(user)->frame(); }
    void followTextEditing();
};

namespace {
World* drawingWorld = nullptr;  // the world of the app on the page, for the text field's calls
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void suitstorm_text_edited(const char* text) {
    if (drawingWorld && text) drawingWorld->service<TextEditing>().feedText(text);
}
EMSCRIPTEN_KEEPALIVE void suitstorm_text_edit_ended() {
    if (drawingWorld) drawingWorld->service<TextEditing>().feedEnd();
}
}

// Shows, moves or hides the page's text field after a frame, as the focused interface field is.
void App::Impl::followTextEditing() {
    const TextEditing::Field* f = world->service<TextEditing>().focused();
    if (!f) {
        if (textShown) EM_ASM({ if (Module.suitstormText) Module.suitstormText.hide(); });
        textShown = false;
        return;
    }
    if (textShown && f->screen == textRect && f->text == textHeld) return;
    textShown = true;
    textRect = f->screen;
    textHeld = f->text;
    // Drawable pixels (origin bottom-left) to CSS pixels of the canvas's box (origin top-left).
    double sx = pixelW > 0 ? cssW / pixelW : 1, sy = pixelH > 0 ? cssH / pixelH : 1;
    EM_ASM({ if (Module.suitstormText) Module.suitstormText.show($0, $1, $2, $3, UTF8ToString($4)); },
           f->screen.x * sx, (pixelH - f->screen.yMax()) * sy, f->screen.width * sx, f->screen.height * sy,
           f->text.c_str());
}

// The canvas fills its box in the page; its drawable is that box in device pixels, so a phone
// draws at its full resolution and a rotation or a resized window follows at the next frame.
bool App::Impl::followPage() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    double r = emscripten_get_device_pixel_ratio();
    if (!(w > 0) || !(h > 0)) return false;
    if (!(r > 0)) r = 1;
    if (w == cssW && h == cssH && r == ratio) return false;
    cssW = w;
    cssH = h;
    ratio = r;
    pixelW = std::max(1, static_cast<int>(std::lround(w * r)));
    pixelH = std::max(1, static_cast<int>(std::lround(h * r)));
    emscripten_set_canvas_element_size(kCanvas, pixelW, pixelH);
    world->service<Screen>().set(pixelW, pixelH, static_cast<float>(96.0 * r));
    input().setScreenSize(Vec2{static_cast<float>(pixelW), static_cast<float>(pixelH)});
    // The page's safe area (what a notch or rounded corners leave free, env(safe-area-inset-*))
    // measured on a hidden probe, less the part of it the canvas's own place already keeps clear.
    double in[6] = {0, 0, 0, 0, 0, 0};
    EM_ASM({
        var p = document.getElementById("suitstormSafeArea");
        if (!p) {
            p = document.createElement("div");
            p.id = "suitstormSafeArea";
            p.setAttribute("aria-hidden", "true");
            p.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
                "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
            document.body.appendChild(p);
        }
        var c = document.querySelector(UTF8ToString($1));
        if (!c) return;
        var s = getComputedStyle(p);
        var r = c.getBoundingClientRect();
        var at = $0 >> 3;
        HEAPF64[at] = Math.max(0, (parseFloat(s.paddingLeft) || 0) - r.left);
        HEAPF64[at + 1] = Math.max(0, (parseFloat(s.paddingTop) || 0) - r.top);
        HEAPF64[at + 2] = Math.max(0, (parseFloat(s.paddingRight) || 0) - (window.innerWidth - r.right));
        HEAPF64[at + 3] = Math.max(0, (parseFloat(s.paddingBottom) || 0) - (window.innerHeight - r.bottom));
        HEAPF64[at + 4] = window.innerWidth;
        HEAPF64[at + 5] = window.innerHeight;
    }, in, kCanvas);
    world->service<Screen>().setPageSize(Vec2{static_cast<float>(in[4] * r), static_cast<float>(in[5] * r)});
    world->service<Screen>().setSafeArea({static_cast<float>(in[0] * r), static_cast<float>(in[1] * r),
                                          static_cast<float>(in[2] * r), static_cast<float>(in[3] * r)});
    return true;
}

// Every pointer position is read against the canvas's own place in the page, whichever element
// reported the event: on a wide screen the canvas stands in a centred column, and a release
// reported by the document in page coordinates must land where its press did.
Vec2 App::Impl::fromClient(double clientX, double clientY, bool* inside) {
    double box[4] = {0, 0, cssW, cssH};
    EM_ASM({
        var c = document.querySelector(UTF8ToString($1));
        if (!c) return;
        var r = c.getBoundingClientRect();
        var at = $0 >> 3;
        HEAPF64[at] = r.left;
        HEAPF64[at + 1] = r.top;
        HEAPF64[at + 2] = r.width;
        HEAPF64[at + 3] = r.height;
    }, box, kCanvas);
    double x = clientX - box[0], y = clientY - box[1];
    if (inside) *inside = x >= 0 && y >= 0 && x < box[2] && y < box[3];
    // The box's own size, not the one of the last frame: a resize reported before the next frame
    // still maps onto the drawable the game draws now.
    double sx = box[2] > 0 ? pixelW / box[2] : 1, sy = box[3] > 0 ? pixelH / box[3] : 1;
    return {static_cast<float>(x * sx), static_cast<float>(pixelH - 1 - y * sy)};
}

EM_BOOL App::Impl::onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& m = *static_cast<Impl*>(user);
    Input& in = m.input();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Vec2 at = m.fromClient(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            in.feedTouchDown(m.pointers.fingerDown(t.identifier), at);
            continue;
        }
        int id = m.pointers.finger(t.identifier);
        if (id < 0) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            in.feedTouchMove(id, at);
        } else {
            if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
                in.feedTouchUp(id, at);
                EM_ASM({ if (Module.suitstormText) Module.suitstormText.refocus(); });
            } else {
                in.feedTouchCancel(id, at);
            }
            m.pointers.fingerUp(t.identifier);
        }
    }
    // Handled: no scrolling, no zoom, and no mouse events made up from the touch.
    return EM_TRUE;
}

// Presses start on the canvas only; moves and the release are heard on the whole document, so a
// drag that leaves the canvas keeps steering and its release outside still ends it.
EM_BOOL App::Impl::onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& m = *static_cast<Impl*>(user);
    bool inside = false;
    Vec2 at = m.fromClient(static_cast<double>(e->clientX), static_cast<double>(e->clientY), &inside);
    Input& in = m.input();
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (m.mouseHeld || inside) in.feedPointerMove(at);
        return EM_FALSE;
    }
    if (e->button != 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        m.mouseHeld = true;
        in.feedPointerDown(at);
        return EM_TRUE;
    }
    if (!m.mouseHeld) return EM_FALSE;
    m.mouseHeld = false;
    in.feedPointerUp(at);
    EM_ASM({ if (Module.suitstormText) Module.suitstormText.refocus(); });
    return EM_TRUE;
}

EM_BOOL App::Impl::onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto& m = *static_cast<Impl*>(user);
    // Keys typed into the page's text field are its own: it hands the game the text they make.
    if (m.textShown && EM_ASM_INT({ return document.activeElement && document.activeElement.id === "suitstormText" ? 1 : 0; }))
        return EM_FALSE;
    Input& in = m.input();
    int code = webKeyCode(e->key);
    bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (code != 0 && !e->repeat) in.feedKey(code, down);
    bool text = down && webKeyTypesText(e->key, e->ctrlKey, e->altKey, e->metaKey);
    if (text) in.feedText(e->key);
    // Typing and the game's own keys (steering, Escape, Enter) stay with the game, so the arrows
    // never scroll the page; the browser's shortcuts (reload, tabs, fullscreen) stay with the browser.
    bool gameKey = code == keys::Backspace || code == keys::Escape || code == keys::Return || code == keys::Left ||
                   code == keys::Right || code == keys::Up || code == keys::Down;
    return (text || gameKey) ? EM_TRUE : EM_FALSE;
}

EM_BOOL App::Impl::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto& m = *static_cast<Impl*>(user);
    m.hidden = e->hidden;
    // The clock stands still while nobody watches: the next frame after the page shows again
    // starts afresh instead of catching up on the time away.
    m.lastMs = 0;
    setSoundRunning(!e->hidden);
    if (e->hidden) m.world->interrupted().emit();
    logDebug(std::string("App: the page is ") + (e->hidden ? "hidden; sound and clock paused" : "shown again"));
    return EM_FALSE;
}

// The page lost the keyboard's focus (another window, the address bar): the player looked away.
EM_BOOL App::Impl::onBlur(int, const EmscriptenFocusEvent*, void* user) {
    static_cast<Impl*>(user)->world->interrupted().emit();
    return EM_FALSE;
}

App::App(World& world, AppOptions options) : world_(world), options_(std::move(options)), impl_(new Impl) {
    if (options_.width <= 0 || options_.height <= 0) {
        logWarning("App: window size " + std::to_string(options_.width) + "x" + std::to_string(options_.height) +
                   " is not valid; using 720x1280");
        options_.width = 720;
        options_.height = 1280;
    }
    Impl& m = *impl_;
    m.world = &world_;
    m.app = this;
    m.pixelW = options_.width;
    m.pixelH = options_.height;
    if (!options_.screenshotPath.empty() || options_.drawHeadless)
        logWarning("App: the browser build draws only on its page; running headless without drawing");
    if (!options_.headless) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.alpha = EM_FALSE;
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        attrs.antialias = EM_FALSE;
        attrs.majorVersion = 1;
        attrs.minorVersion = 0;
        m.context = emscripten_webgl_create_context(kCanvas, &attrs);
        if (m.context <= 0 || emscripten_webgl_make_context_current(m.context) != EMSCRIPTEN_RESULT_SUCCESS) {
            logError("App: the page gives no WebGL context; running headless without drawing");
            if (m.context > 0) emscripten_webgl_destroy_context(m.context);
            m.context = 0;
        } else if (!world_.service<Renderer>().attachContext()) {
            emscripten_webgl_destroy_context(m.context);
            m.context = 0;
        } else {
            m.mode = Mode::Window;
        }
    }
    if (m.mode == Mode::Window) {
        m.followPage();
        drawingWorld = &world_;
        makeTextProxy(kCanvas);
        emscripten_set_touchstart_callback(kCanvas, &m, EM_TRUE, Impl::onTouch);
        emscripten_set_touchmove_callback(kCanvas, &m, EM_TRUE, Impl::onTouch);
        emscripten_set_touchend_callback(kCanvas, &m, EM_TRUE, Impl::onTouch);
        emscripten_set_touchcancel_callback(kCanvas, &m, EM_TRUE, Impl::onTouch);
        emscripten_set_mousedown_callback(kCanvas, &m, EM_TRUE, Impl::onMouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, Impl::onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, Impl::onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, Impl::onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, Impl::onKey);
        emscripten_set_visibilitychange_callback(&m, EM_TRUE, Impl::onVisibility);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, Impl::onBlur);
        logInfo("App: drawing " + std::to_string(m.pixelW) + "x" + std::to_string(m.pixelH) +
                " on the page (WebGL, device pixel ratio " + std::to_string(m.ratio).substr(0, 4) + ")");
    } else {
        world_.service<Screen>().set(m.pixelW, m.pixelH, 96.f);
        world_.service<Input>().setScreenSize(Vec2{static_cast<float>(m.pixelW), static_cast<float>(m.pixelH)});
    }
}

App::~App() {
    Impl& m = *impl_;
    if (m.mode == Mode::Window && drawingWorld == &world_) drawingWorld = nullptr;
    if (m.context > 0) {
        emscripten_cancel_main_loop();
        emscripten_webgl_make_context_current(m.context);
        if (Renderer* r = world_.findService<Renderer>()) r->detachContext();
        emscripten_webgl_destroy_context(m.context);
    }
}

App::Mode App::mode() const { return impl_->mode; }
bool App::drawing() const { return impl_->context > 0; }

// A page has no window of its own: the page lays out the canvas, and the browser's own fullscreen
// is the player's to use, so there is no place to remember and nothing to switch.
WindowRect App::windowPlace() const { return {}; }
bool App::fullscreen() const { return false; }
void App::setFullscreen(bool) {}

void App::Impl::frame() {
    if (hidden) return;
    double now = emscripten_get_now();
    int target = world->targetFrameRate();
    // Animation frames come at the display's rate; a lower target skips frames instead of
    // sleeping (a 120 Hz phone steps a 60 Hz game every other frame). The slack keeps a 60 Hz
    // display from skipping every other frame over timer jitter.
    if (lastMs > 0 && target > 0 && now - lastMs < 1000.0 / target - 2.0) return;
    float dt = lastMs > 0 ? static_cast<float>((now - lastMs) / 1000.0)
                          : (target > 0 ? 1.f / static_cast<float>(target) : kSimulatedFrame);
    dt = std::min(dt, World::kMaxDeltaTime);
    lastMs = now;
    followPage();
    world->step(dt);
    followTextEditing();
    int& framesRun = app->framesRun_;
    ++framesRun;
    if (framesRun == 1) {
        logInfo("App: first frame shown " +
                std::to_string(static_cast<int>(std::chrono::duration<double>(Clock::now() - made).count() * 1000)) +
                " ms after the app was made");
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    }
    const AppOptions& o = app->options_;
    bool end = (o.frames >= 0 && framesRun >= o.frames) || world->quitting() || (finished && finished());
    if (end) {
        emscripten_cancel_main_loop();
        logInfo("App: the frame loop stopped after " + std::to_string(framesRun) + " frames");
        EM_ASM({ if (Module.onStopped) Module.onStopped(); });
    }
}

int App::run(std::function<bool()> finished) {
    Impl& m = *impl_;
    framesRun_ = 0;
    if (options_.frames == 0) return 0;
    if (m.mode == Mode::Window) {
        m.finished = std::move(finished);
        // The browser calls back once per animation frame; this call does not return (the caller's
        // stack, and all it holds, stays as it is for the frames to come).
        emscripten_set_main_loop_arg(Impl::frameThunk, &m, 0, EM_TRUE);
        return 0;
    }
    while (options_.frames < 0 || framesRun_ < options_.frames) {
        if (options_.step)
            options_.step(kSimulatedFrame);
        else
            world_.step(kSimulatedFrame);
        ++framesRun_;
        if (world_.quitting() || (finished && finished())) break;
    }
    // A screenshot asked for and never written is a failed run, as on the desktop.
    if (!options_.screenshotPath.empty()) {
        logError("App: no screenshot was written to " + options_.screenshotPath);
        return 1;
    }
    return 0;
}

}  // namespace engine
