/*
 * Turns argument words into an Options value, or into one line saying what was refused. ParseFrom
 * walks the words from left to right, filling a local Options that leaves the function only when
 * every check has passed. Two indices tell where the refused option began and ended, and
 * ParseOptions makes a first word and a word count of them. ParseOptionsDroppingBad uses these to
 * cut the refused words out and parse the rest again. The usage text is written by hand, so a new
 * option belongs both there and in the parser.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "engine/input/Input.h"

namespace {

// The number must fill the whole text: "12" passes, while "", " 12", "+12" and "12x" fail, as does
// a value too large for T. After "12x" `out` already holds 12, so callers must not use it when
// this returns false.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// "--headless", "-h": what a value never is. A negative number ("-1") is left to the value's own
// check, which says what range it wants.
bool looksLikeOption(const std::string& v) {
    // A lone "-" has only one character and passes as a value, and so does "-1", while "-v" and
    // "--seed" are taken for options.
    return v.size() >= 2 && v[0] == '-' && (v[1] == '-' || (v[1] >= 'a' && v[1] <= 'z') || (v[1] >= 'A' && v[1] <= 'Z'));
}

}  // namespace

// Returns a string literal, so the pointer stays valid for the whole run and is not to be freed.
const char* UsageText() {
    return "usage: suitstorm [options]\n"
           "  --help              show this text\n"
           "  --headless          no window; a simulated clock of exactly 1/60 s per frame\n"
           "  --frames N          stop after N frames\n"
           "  --pause-at N        pause the match at frame N (or as soon after it as a match is\n"
           "                      played), as the pause button does: the panel, for tests and pictures\n"
           "  --seed N            seed every random source (default 0)\n"
           "  --data-dir DIR      keep settings and saved progress in DIR\n"
           "  --assets DIR        read the shipped pictures, sounds and configuration from DIR\n"
           "                      (default: $SUITSTORM_ASSETS, else the data folder beside the program)\n"
           "  --audio-out FILE    headless: render the whole mix, in simulated time, into a WAV file\n"
           "  --scene NAME        start in this scene (e.g. GameScene) instead of the launch scene;\n"
           "                      Empty draws nothing (the floor a frame is measured against)\n"
           "  --screenshot FILE   draw offscreen and write the last frame as a PNG\n"
           "  --pointer SCRIPT    pointer events by frame through the real input path, in pixels from the\n"
           "                      bottom left, e.g. \"100 down 60 80; 101 up 60 80\" (a tap at frame 100)\n"
           "  --bot               a built-in bot steers the player's hero (it sees the whole table)\n"
           "  --bot fair          a bot that knows only what the player's screen shows\n"
           "  --difficulty LEVEL  easy, normal or hard, for this run (default: the stored setting)\n"
           "  --report json       print one JSON line per match (with the medals stored on continuing)\n"
           "  --autoplay          play the screens too (implies --bot): tap play at home, continue on\n"
           "                      the result, and once try the double reward and close its alert\n"
           "  --matches K         exit after K finished matches and their return home\n"
           "  --size WxH          the window or offscreen picture in pixels (default 720x1280)\n"
           "  --safe-area L,T,R,B  the display's safe area as pixel distances from the left, top, right\n"
           "                      and bottom edges (default 0,0,0,0: a desktop window has no notch)\n"
           "  --ai-count N        number of computer heroes in a match (0 to 3)\n"
           "  --no-zone           play without the shrinking zone\n"
           "  --overview          the camera shows the whole table (for watching bots and screenshots)\n"
           "  --verbose           log debug lines too\n"
           "  --threads N         threads for the soldiers' steps and the grid's change scan (default:\n"
           "                      the cores, at most 8;\n"
           "                      the same match whatever the number)\n"
           "  --record FILE       also write each match's replay to FILE (every match is kept in the\n"
           "                      player's folder under replays/: the last 20 and the 5 best)\n"
           "  --replay FILE       play a replay (in the window: space pauses, 1-5 pick 0.5x to 8x,\n"
           "                      the bar seeks, O switches follow camera and whole table)\n"
           "  --verify            with --headless --replay: exit 0 when every per-second digest and\n"
           "                      the final report match, 1 naming the first second that differs\n"
           "  --platform-services KIND  platform (default), desktop, android or ios: the services layer\n"
           "                      to use; android and ios run against stand-ins of the phone's side\n"
           "                      (default: $SUITSTORM_PLATFORM_SERVICES)\n"
           "\n"
           "controls (window and browser):\n"
           "  drag (finger or mouse), arrow keys or W A S D   steer the hero; its crowd follows\n"
           "  pause button, Escape, Back, losing focus        pause the match\n"
           "  Escape / Enter      close / confirm the popup on top; Escape at home asks before quitting\n"
           "  F11, Alt+Enter      switch fullscreen\n";
}

namespace {

// The options one by one; on a refusal `start` is where the refused option began and `i` its last
// word read (its value, when it took one).
std::optional<Options> ParseFrom(const std::vector<std::string>& args, std::string& error, size_t& start, size_t& i) {
    // Starts from the defaults in Options.h, so an option that is not given keeps them; one given
    // twice keeps the later value.
    Options o;
    // `i` belongs to the caller and is also moved on inside the loop when an option takes a value,
    // so the ++i here lands on the next option.
    for (i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        start = i;
        // Takes the word after the option, or sets `error` and returns null. The pointer leads
        // into `args` and nothing is copied, so an option that keeps the value copies it into `o`.
        auto value = [&](const char* what) -> const std::string* {
            // With no word left `i` stays on the option itself, so the refusal covers one word.
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            // `i` moves before the checks, so a refused value counts as part of its option. In
            // "--frames abc" both words are then dropped together; otherwise "abc" would stay
            // behind and be refused again as an unknown option.
            const std::string& v = args[++i];
            // An empty value would quietly mean the default ("--data-dir ''" the real profile), and
            // a forgotten value would swallow the next option as a folder or file name.
            if (v.empty()) {
                error = a + " needs " + what + ", not an empty text";
                return nullptr;
            }
            if (looksLikeOption(v)) {
                error = a + " needs " + what + ", not the option \"" + v + "\" (write ./" + v +
                        " for a file or folder of that name)";
                return nullptr;
            }
            return &v;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--bot") {
            o.bot = true;
            // An optional kind may follow; anything starting with a dash is the next option.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                const std::string& kind = args[++i];
                if (kind != "fair") {
                    error = "--bot knows only \"fair\" after it, not \"" + kind + "\"";
                    return std::nullopt;
                }
                // `bot` was set above, so a fair bot always has both flags.
                o.fairBot = true;
            }
        } else if (a == "--difficulty") {
            auto v = value("easy, normal or hard");
            if (!v) return std::nullopt;
            // The comparison is exact, so "Easy" is refused.
            if (*v != "easy" && *v != "normal" && *v != "hard") {
                error = "--difficulty needs easy, normal or hard, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.difficulty = *v;
        } else if (a == "--autoplay") {
            o.autoplay = true;
            o.bot = true;
        } else if (a == "--matches") {
            auto v = value("a number of matches");
            if (!v) return std::nullopt;
            // The number is written straight into `o` before its range is checked. That does no
            // harm, because a refusal returns nothing and `o` is thrown away. The lower bound of 1
            // also keeps -1, which stands for no limit, from being typed.
            if (!parseNumber(*v, o.matches) || o.matches < 1) {
                error = "--matches needs a number of matches (1 or more), not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--size") {
            auto v = value("a size such as 720x1280");
            if (!v) return std::nullopt;
            // The first small x divides the text: "720x1280" gives "720" and "1280". In
            // "720x1280x2" the second part is "1280x2", which parseNumber refuses.
            size_t x = v->find('x');
            // The npos test has to come first, since it keeps the substr calls from working with a
            // position that does not exist.
            if (x == std::string::npos || !parseNumber(v->substr(0, x), o.width) || !parseNumber(v->substr(x + 1), o.height) ||
                o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192) {
                error = "--size needs a size such as 720x1280 (16 to 8192 pixels each way), not \"" + *v + "\"";
                return std::nullopt;
            }
            // Kept apart from the numbers, so that asking for exactly 720x1280 still differs from
            // not asking: main then leaves the stored window place alone.
            o.sizeGiven = true;
        } else if (a == "--safe-area") {
            auto v = value("four pixel distances such as 0,80,0,40");
            if (!v) return std::nullopt;
            // The added comma gives the last number an end like the others, so the loop needs no
            // special case for it.
            std::string rest = *v + ",";
            int got = 0;
            // For "0,80,0,40" the commas are at 1, 4, 6 and 9, so the pieces are 0, 80, 0 and 40;
            // the next search starts past the last comma, finds nothing and leaves `got` at 4.
            for (size_t at = 0, comma; got < 5 && (comma = rest.find(',', at)) != std::string::npos; at = comma + 1, ++got) {
                int px = -1;
                // A fifth piece is refused before anything is stored, because safeArea has only
                // four places. An empty piece, as in "0,,0,0", fails in parseNumber.
                if (got == 4 || !parseNumber(rest.substr(at, comma - at), px) || px < 0 || px > 4096) {
                    got = -1;
                    break;
                }
                o.safeArea[got] = px;
            }
            // One test catches both kinds of mistake: "1,2,3" ends with `got` at 3, and a bad or
            // surplus piece set it to -1.
            if (got != 4) {
                error = "--safe-area needs left,top,right,bottom in pixels (0 to 4096 each), such as 0,80,0,40, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--no-zone") {
            o.noZone = true;
        } else if (a == "--overview") {
            o.overview = true;
        } else if (a == "--record") {
            auto v = value("a file to write");
            if (!v) return std::nullopt;
            o.record = *v;
        } else if (a == "--replay") {
            auto v = value("a replay file");
            if (!v) return std::nullopt;
            o.replay = *v;
        } else if (a == "--verify") {
            o.verify = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--platform-services") {
            auto v = value("platform, desktop, android or ios");
            if (!v) return std::nullopt;
            if (*v != "platform" && *v != "desktop" && *v != "android" && *v != "ios") {
                error = "--platform-services needs platform, desktop, android or ios, not \"" + *v + "\"";
                return std::nullopt;
            }
            // Stays empty when the option is not given, which makes main look at the environment
            // variable instead.
            o.services = *v;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            if (!v) return std::nullopt;
            // 0 is a real limit here. Negative numbers are refused because the default -1 means
            // that no limit was given.
            if (!parseNumber(*v, o.frames) || o.frames < 0) {
                error = "--frames needs a number of frames (0 or more), not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--pause-at") {
            auto v = value("a frame number");
            if (!v) return std::nullopt;
            // Again -1 is kept for "not given"; 0 asks for a pause as soon as a match can be
            // paused.
            if (!parseNumber(*v, o.pauseAt) || o.pauseAt < 0) {
                error = "--pause-at needs a frame number (0 or more), not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            // The seed is an unsigned 64-bit number, so any minus sign is refused by from_chars
            // itself and no range check is needed.
            if (!parseNumber(*v, o.seed)) {
                error = "--seed needs a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.seedGiven = true;
        } else if (a == "--threads") {
            auto v = value("a number from 1 to 64");
            if (!v) return std::nullopt;
            // 0 is refused because it is the default by which main leaves the thread count alone.
            if (!parseNumber(*v, o.threads) || o.threads < 1 || o.threads > 64) {
                error = "--threads needs a number from 1 to 64, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--ai-count") {
            auto v = value("a number from 0 to 3");
            if (!v) return std::nullopt;
            // 0 means a match without computer heroes, unlike the default -1, which keeps the
            // scene's own number.
            if (!parseNumber(*v, o.aiCount) || o.aiCount < 0 || o.aiCount > 3) {
                error = "--ai-count needs a number from 0 to 3, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.assets = *v;
        } else if (a == "--audio-out") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            o.audioOut = *v;
        } else if (a == "--scene") {
            auto v = value("a scene name");
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (a == "--screenshot") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--pointer") {
            auto v = value("a pointer script");
            if (!v) return std::nullopt;
            // This script is only a trial, so that a mistake is told before the game starts. The
            // text itself is stored, and main parses it again when it hands the script to the
            // input.
            engine::PointerScript script;
            std::string why;
            if (!engine::PointerScript::parse(*v, script, why)) {
                error = "--pointer: " + why;
                return std::nullopt;
            }
            o.pointer = *v;
        } else if (a == "--report") {
            auto v = value("a format");
            if (!v) return std::nullopt;
            if (*v != "json") {
                error = "--report knows only \"json\", not \"" + *v + "\"";
                return std::nullopt;
            }
            o.report = *v;
        } else {
            // Stray words end here too, such as a second value after an option that takes one.
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    // Rules between options wait until all words are read, so --verify may stand before or after
    // --replay and --headless.
    if (o.verify && (o.replay.empty() || !o.headless)) {
        error = "--verify checks a replay headless: add --headless --replay FILE";
        return std::nullopt;
    }
    // `autoplay` already sets `bot`, but is tested by its own name to match the message.
    if (!o.replay.empty() && (o.bot || o.autoplay || !o.record.empty())) {
        error = "--replay plays what was recorded; it takes no --bot, --autoplay or --record";
        return std::nullopt;
    }
    return o;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error, OptionsFault* fault) {
    size_t start = 0, i = 0;
    auto o = ParseFrom(args, error, start, i);
    // For "--frames abc" at the front, start is 0 and i is 1, which makes 2 words. After a refusal
    // behind the loop `i` equals args.size(), one past the end, so it is cut back to the last
    // word. The test for an empty list keeps size() - 1 from wrapping around.
    if (!o && fault) *fault = OptionsFault{start, args.empty() ? 1 : std::min(i, args.size() - 1) - start + 1};
    return o;
}

// Works on its own copy of the words, since it erases from them. For "--seed x --headless" the
// first round drops "--seed x", and the second parses "--headless" and returns.
Options ParseOptionsDroppingBad(std::vector<std::string> args, std::vector<std::string>& dropped) {
    for (;;) {
        std::string error;
        OptionsFault fault;
        if (auto o = ParseOptions(args, error, &fault)) return *o;
        dropped.push_back(error);
        // Must come before size() - 1 is used below, which would wrap around for an empty list.
        if (args.empty()) return Options{};
        // At least one word goes each time, so this ends.
        size_t at = std::min(fault.at, args.size() - 1);
        // The end is held to the list's size and lies at least one past `at`, so the range to
        // erase is valid and not empty.
        size_t end = std::min(args.size(), at + std::max<size_t>(fault.words, 1));
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(at), args.begin() + static_cast<std::ptrdiff_t>(end));
    }
}
