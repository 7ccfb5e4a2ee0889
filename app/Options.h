// The program's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool headless = false;
    int frames = -1;  // -1: until the game ends by itself
    int pauseAt = -1;  // -1: never; else the match is paused from this frame on (headless: to draw the panel)
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;
    std::string assets;    // the shipped read-only data folder; "" = $SUITSTORM_ASSETS, else found
    std::string audioOut;  // headless: the whole mix rendered into this WAV file
    std::string scene;
    std::string screenshot;
    std::string pointer;  // a pointer script (engine::PointerScript's text form), checked when parsed
    bool bot = false;
    bool fairBot = false;    // --bot fair: the bot sees only the screen
    std::string difficulty;  // "" = the stored setting; else "easy", "normal" or "hard"
    std::string report;  // "" or "json"
    bool autoplay = false;  // also plays the screens (implies bot)
    int matches = -1;       // -1: no limit; else exit after that many matches and their return home
    int width = 720, height = 1280;  // the window, or the offscreen picture
    bool sizeGiven = false;          // --size: the window opens at that size, not where it was last
    // --safe-area L,T,R,B: the display's safe-area insets in pixels from each edge. A desktop window
    // has none (the window system reports no notch or rounded corner); this stands in for a
    // phone's to see the screens' shapes. The browser reads the page's own insets instead.
    int safeArea[4] = {0, 0, 0, 0};
    int aiCount = -1;    // -1: the scene's own
    bool noZone = false;
    bool overview = false;
    bool verbose = false;
    int threads = 0;  // worker threads for the soldiers' force step; 0: the machine's cores (at most 8)
    std::string record;    // --record FILE: each match's replay also written here
    std::string replay;    // --replay FILE: play this replay
    bool verify = false;   // with --replay and --headless: check every digest and the report
    std::string services;  // --platform-services: "" = $SUITSTORM_PLATFORM_SERVICES, else the platform's
};

// Where a refused command line went wrong: the first word of the refused option and how many
// words it took (its value too, when it had one).
struct OptionsFault {
    size_t at = 0;
    size_t words = 1;
};

// Parses argv; on a bad argument returns nothing and sets `error` to a line naming it (and
// `fault`, when given, to where it is).
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error,
                                    OptionsFault* fault = nullptr);
// The options with every refused one (and the value it took) left out, one line in `dropped` for
// each: for a command line nobody typed here, such as the one a browser page's address gives,
// which must still start the game.
Options ParseOptionsDroppingBad(std::vector<std::string> args, std::vector<std::string>& dropped);
const char* UsageText();
