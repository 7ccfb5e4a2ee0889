// The suitstorm program: reads the command line, sets up the world, the stored settings and the
// scenes, and runs the frame loop in a window or headless.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "app/Options.h"
#include "engine/input/Input.h"
#include "game/audio/AudioManager.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/core/Workers.h"
#include "engine/audio/Audio.h"
#include "engine/io/DataLock.h"
#include "engine/io/Files.h"
#include "engine/io/LaterData.h"
#include "engine/io/Device.h"
#include "engine/io/Paths.h"
#include "engine/platform/App.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#if defined(__SANITIZE_ADDRESS__)
#include "engine/platform/GlLeakSuppressions.h"  // the GL driver's own leaks are not ours
#endif
#include "game/foundation/Counters.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/SDKImplFactory.h"
#include "game/scenes/Scenes.h"
#include "game/match/GameSceneMgr.h"
#include "game/match/MatchReport.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SheetLoader.h"
#include "game/screens/Autoplay.h"
#include "game/screens/GameResultPopCtr.h"
#include "game/screens/GameUICtr.h"
#include "game/screens/SaveNotice.h"
#include "game/screens/TurnPhoneHint.h"
#include "game/screens/PauseCtr.h"
#include "game/replay/MatchInput.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplaySession.h"
#include "app/ReplayRun.h"

namespace {

// Headless runs without --frames stop here at the latest, so a scene that never ends cannot hang a
// bot or a test: ten simulated minutes (a match).
constexpr int kHeadlessFrameLimit = 60 * 60 * 10;

// Where the desktop window was when it closed, in desktop coordinates.
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowW = "WindowW";
constexpr const char* kWindowH = "WindowH";

// False when the line did not reach the stream's file (a full disk, a closed pipe).
bool PrintLine(std::FILE* to, const std::string& line) {
    bool ok = std::fwrite(line.data(), 1, line.size(), to) == line.size();
    ok = std::fputc('\n', to) != EOF && ok;
    return std::fflush(to) == 0 && ok;
}

#if defined(__EMSCRIPTEN__)
// The browser build runs in a page, or headless under node (where a bad option is refused as on
// the desktop).
bool InBrowserPage() { return EM_ASM_INT({ return typeof window === 'object' ? 1 : 0; }) != 0; }
void TellPageOptionDropped(const std::string& line) {
    EM_ASM({ if (Module.onOptionDropped) Module.onOptionDropped(UTF8ToString($0)); }, line.c_str());
}
#else
bool InBrowserPage() { return false; }
void TellPageOptionDropped(const std::string&) {}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options opts;
    if (InBrowserPage()) {
        // In a page the options come from its address, typed or linked by someone who sees no
        // usage text: an option the program refuses is told on the page and left out, and the
        // game starts without it.
        std::vector<std::string> dropped;
        opts = ParseOptionsDroppingBad(std::move(args), dropped);
        for (const std::string& line : dropped) {
            std::fprintf(stderr, "suitstorm: %s; started without it\n", line.c_str());
            TellPageOptionDropped(line);
        }
    } else {
        std::string error;
        auto parsed = ParseOptions(args, error);
        if (!parsed) {
            std::fprintf(stderr, "suitstorm: %s\n%s", error.c_str(), UsageText());
            return 2;
        }
        opts = *parsed;
    }
    if (opts.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    engine::setLogLevel(opts.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);
    // A replay is read before anything else: its seed is the world's.
    std::optional<replay::Replay> watched;
    if (!opts.replay.empty()) {
        std::string why;
        watched = ReadReplayFile(opts.replay, why);
        if (!watched) {
            std::fprintf(stderr, "suitstorm: cannot replay %s: %s\n", opts.replay.c_str(), why.c_str());
            return 1;
        }
        opts.seed = watched->header.seed;
        opts.scene = "GameScene";
    }

    engine::World world(engine::World::Options{opts.seed, opts.headless});
    GameWorld::set(&world);
    if (opts.threads > 0) world.service<engine::Workers>().setThreads(opts.threads);
    // The folders (shipped data, the player's data) are the world's; the resource store finds the
    // shipped pictures and sounds through the same service.
    auto& paths = world.service<engine::Paths>();
    if (!opts.dataDir.empty()) paths.setWritableDataDir(opts.dataDir);
    std::string assets = opts.assets;
    if (assets.empty()) {
        const char* env = std::getenv("SUITSTORM_ASSETS");
        if (env && *env) assets = env;
    }
    if (!assets.empty()) {
        if (!engine::directoryExists(assets)) {
            std::fprintf(stderr, "suitstorm: the assets folder \"%s\" does not exist\n", assets.c_str());
            GameWorld::set(nullptr);
            return 1;
        }
        paths.setShippedDataDir(assets);
    }
    paths.ensureWritableDataDir();
    engine::logDebug("suitstorm: shipped data in " + paths.shippedDataDir() + ", player data in " + paths.writableDataDir());
    if (!opts.audioOut.empty()) {
        if (!opts.headless) {
            std::fprintf(stderr, "suitstorm: --audio-out renders a headless run; add --headless\n");
            GameWorld::set(nullptr);
            return 2;
        }
        // Opened now, so a file that cannot be written stops the run before it starts.
        auto& audio = world.service<engine::Audio>();
        audio.configure(engine::Audio::Options{"loopback", opts.audioOut, true});
        if (!audio.ensureDevice() || !audio.outputError().empty()) {
            GameWorld::set(nullptr);
            return 1;
        }
    }
    // One running copy owns the data folder; a second one would write its own idea of the records
    // over the first's. A window refuses to start; a headless run (and a second browser tab, whose
    // page tells the player) plays on without saving.
    engine::DataDirLock dataLock(paths.writableDataDir());
#ifdef __EMSCRIPTEN__
    const bool refuseToStart = false;
    const std::string busyText = "Suitstorm is already running in another tab";
#else
    const bool refuseToStart = !opts.headless && !watched;  // watching a replay writes nothing
    const std::string busyText = "Suitstorm is already running with this data folder";
#endif
    if (dataLock.state() == engine::DataDirLock::State::Busy) {
        if (refuseToStart) {
            std::fprintf(stderr, "suitstorm: %s (%s)\n", busyText.c_str(), paths.writableDataDir().c_str());
            GameWorld::set(nullptr);
            return 1;
        }
        std::fprintf(stderr, "suitstorm: %s (%s); this run plays without saving\n", busyText.c_str(),
                     paths.writableDataDir().c_str());
    }
    if (dataLock.state() == engine::DataDirLock::State::Unavailable)
        engine::logWarning("suitstorm: the data folder cannot be locked (" + dataLock.problem() +
                           "); nothing keeps a second copy from saving over this one");
    const bool owner = dataLock.state() != engine::DataDirLock::State::Busy;
    // A replay plays with the recorded player's name and skins, in memory: watching one never
    // touches the player's own records.
    auto settingsStore =
        watched ? std::make_unique<engine::SettingsStore>()
                : std::make_unique<engine::SettingsStore>(paths.writableDataDir() + "/settings.txt",
                                                          owner ? engine::SettingsStore::Access::Owner
                                                                : engine::SettingsStore::Access::Guest);
    engine::SettingsStore& settings = *settingsStore;
    if (!owner && !watched) settings.refuseSaves(busyText);
    if (watched) ApplyReplaySettings(*watched, settings);
    Counters::Sanitize(settings);
    GameWorld::setSettings(&settings);
    // Which services layer the facade will make: the desktop one, or a phone's for demonstration.
    std::string services = opts.services;
    if (services.empty())
        if (const char* env = std::getenv("SUITSTORM_PLATFORM_SERVICES")) services = env;
    auto choice = Supports::ParseServicesChoice(services);
    if (!choice) {
        std::fprintf(stderr, "suitstorm: SUITSTORM_PLATFORM_SERVICES needs platform, desktop, android or ios, not \"%s\"\n",
                     services.c_str());
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
        return 2;
    }
    Supports::ChooseServices(*choice);
    RegisterScenes(world);
    // A match cannot be played with invisible crowds or table: refuse at once, naming what is missing
    // (the browser's match files, still downloading, are waited for when a match begins).
    std::vector<std::string> missing;
    if (engine::laterData() == engine::LaterData::Here) missing = MissingMatchAssets();
    if (!missing.empty()) {
        for (const std::string& m : missing)
            std::fprintf(stderr, "suitstorm: cannot play without %s (not found under %s)\n", m.c_str(),
                         paths.shippedDataDir().c_str());
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
        return 1;
    }
    // A run started straight in a scene reads the configuration first, so a match sees the shipped
    // names and skins as a player arriving from the home screen would. The normal start leaves it
    // to the launch scene: the logo is up before the configuration, and with it the sign-in and
    // the first ad request, begins to load.
    if (!opts.scene.empty()) GameUtil::CreateLoaded();
    if (watched) {
        std::string why;
        if (!ReplayFitsThisProgram(*watched, why)) {
            std::fprintf(stderr, "suitstorm: %s: %s; not replayed\n", opts.replay.c_str(), why.c_str());
            GameWorld::set(nullptr);
            GameWorld::setSettings(nullptr);
            return 1;
        }
    }
    if (opts.verbose)
        if (AudioManager* audio = AudioManager::Instance())
            audio->soundStarted().subscribe([](const AudioManager::SoundStarted& s) {
                const char* kind = s.kind == AudioManager::SoundKind::Effect    ? "effect"
                                   : s.kind == AudioManager::SoundKind::BgMusic ? "background"
                                                                                 : "loop";
                engine::logDebug(std::string("sound: ") + kind + " " + s.path);
            });

    bool matchOver = false;
    // Without --frames, --autoplay or --matches a headless run stops when its match ends (or at the
    // latest after ten simulated minutes); a window runs until it is closed.
    bool stopAtMatchEnd = opts.frames < 0 && opts.headless && !opts.autoplay && opts.matches < 0;
    GameSceneOptions& match = CurrentGameSceneOptions();
    if (opts.aiCount >= 0) match.aiCount = opts.aiCount;
    if (opts.noZone) match.zone = false;
    match.bot = opts.bot;
    match.fairBot = opts.fairBot;
    if (!opts.difficulty.empty()) match.difficulty = ParseDifficulty(opts.difficulty);
    match.overview = opts.overview;
    ReplaySession& replays = ReplaySession::Get();
    if (watched) {
        ApplyReplayShape(*watched, match);
        replays.PlayBack(*watched);
    } else {
        replays.RecordMatches(paths.writableDataDir() + "/replays", opts.record,
                              opts.fairBot ? 2 : (opts.bot || opts.autoplay) ? 1 : 0, opts.width, opts.height);
    }
    // A match's JSON line waits for the player to continue, since it carries the medals stored
    // then; a run that stops at the match's end, or ends before the player continues, prints it
    // with what is stored at that moment. Headless runs also tell a person, on standard error, how
    // each match went.
    std::optional<MatchReport> pending;
    int matchNumber = 0;
    uint64_t matchStartFrame = 0;
    world.sceneLoaded().subscribe([&](engine::Scene& scene, engine::LoadSceneMode) {
        if (scene.name() == "GameScene") matchStartFrame = world.frameCount();
    });
    // A report that cannot be written is lost output: the run says so once and stops.
    bool reportLost = false;
    auto printPending = [&] {
        if (!pending) return;
        // Every save writes the whole store: when the latest one reached the file and nothing
        // changed since, this match's records are in it.
        pending->saved = settings.lastSaveOk() && !settings.dirty();
        if (opts.report == "json" && !reportLost) {
            errno = 0;
            if (!PrintLine(stdout, MatchReportJson(*pending))) {
                reportLost = true;
                std::fprintf(stderr, "suitstorm: the match report could not be written to standard output (%s)\n",
                             std::strerror(errno ? errno : EIO));
            }
        }
        pending.reset();
    };
    GameSceneMgr::OnMatchEnded = [&](GameSceneMgr& mgr, HeroDeadWay ending) {
        printPending();
        pending = MakeMatchReport(mgr, opts.seed, world.frameCount(), ending);
        replays.MatchEnded(mgr, MatchReportJson(*pending));
        // The result display has just stored the match's records and medals.
        pending->medals = GameUICtr::Instance ? GameUICtr::Instance->medalsStored : 0;
        pending->totalMedals = settings.getInt(GameConsts::KEY_MEDAL, 0);
        ++matchNumber;
        // The line carries the heroes' names, which come from files: shown escaped, as log lines are.
        if (opts.headless)
            PrintLine(stderr, engine::escapeForLog(MatchReportLine(*pending, matchNumber, world.frameCount() - matchStartFrame)));
        matchOver = true;
        if (stopAtMatchEnd) printPending();
    };
    GameResultPopCtr::OnRewardDoubled = [&](int medals, int total) {
        if (!pending) return;
        pending->medals = medals;
        pending->totalMedals = total;
    };
    GameResultPopCtr::OnContinued = [&](int reward, int total) {
        if (!pending) return;
        pending->medals = reward;
        pending->totalMedals = total;
        printPending();
    };
    std::optional<Autoplay> autoplay;
    if (opts.autoplay || opts.matches > 0) {
        autoplay.emplace(world, opts.matches);
        autoplay->setTapping(opts.autoplay);
    }

    int limit = opts.frames >= 0 ? opts.frames : (opts.headless ? kHeadlessFrameLimit * std::max(1, opts.matches) : -1);
    if (watched && opts.headless && opts.frames < 0)
        limit = static_cast<int>(watched->frames.size()) + kReplayOverrunFrames;
    std::optional<ReplayPlayer> player;
    if (watched) player.emplace(world, !opts.headless);
    world.service<engine::DeviceInfo>().setConfiguredScreenSize(opts.width, opts.height);
    world.service<engine::Renderer>().setScreenSize(opts.width, opts.height);
    // The window opens where it was last closed (unless a size is asked for), with our icon.
    engine::WindowRect lastPlace;
    if (!opts.headless && !opts.sizeGiven)
        lastPlace = {settings.getInt(kWindowX, 0), settings.getInt(kWindowY, 0), settings.getInt(kWindowW, 0),
                     settings.getInt(kWindowH, 0)};
    engine::App app(world, engine::AppOptions{.headless = opts.headless,
                                              .frames = limit,
                                              .screenshotPath = opts.screenshot,
                                              .width = opts.width,
                                              .height = opts.height,
                                              .iconPath = paths.shippedDataDir() + "/UI/icon.png",
                                              .place = lastPlace,
                                              .step = player ? player->stepper() : std::function<void(float)>()});
    if (!opts.headless && app.mode() != engine::App::Mode::Window) stopAtMatchEnd = opts.frames < 0;
    // Only when asked: the browser's page measures its own.
    if (opts.safeArea[0] || opts.safeArea[1] || opts.safeArea[2] || opts.safeArea[3])
        world.service<engine::Screen>().setSafeArea({static_cast<float>(opts.safeArea[0]), static_cast<float>(opts.safeArea[1]),
                                                     static_cast<float>(opts.safeArea[2]), static_cast<float>(opts.safeArea[3])});

    TurnPhoneHint::Install(world);
    bool loaded = opts.scene.empty() ? world.loadScene(0) : world.loadScene(opts.scene);
    if (!loaded) {
        std::fprintf(stderr, "suitstorm: no scene named \"%s\"\n", opts.scene.c_str());
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
        return 2;
    }
    world.applyPendingLoads();
    // Frame 1 of the script is the run's first frame.
    if (!opts.pointer.empty()) world.service<engine::Input>().setScript(engine::PointerScript::parse(opts.pointer));

    // The player hears once, on screen and in the log, that progress is not being kept.
    bool toldNotSaved = false;
    auto tellIfNotSaved = [&] {
        const std::string problem = settings.saveProblem();
        if (toldNotSaved || problem.empty()) return;
        toldNotSaved = true;
        // A refusal (the folder taken, the file unreadable) was said where it was found.
        if (settings.refusal().empty()) engine::logWarning("suitstorm: progress cannot be saved (" + problem + ")");
        SaveNotice::Show(world, "Progress cannot be saved:\n" + problem);
    };

    // The first scene is built before any frame: a match that cannot be drawn stops here.
    engine::Audio* mix = opts.audioOut.empty() ? nullptr : &world.service<engine::Audio>();
    auto outputLost = [&] { return reportLost || (mix && !mix->outputError().empty()); };
    int code = 0;
    bool pausedAsked = false;  // --pause-at pauses once; the panel then works as a player's pause
    if (SceneAssetProblems().empty())
        code = app.run([&] {
            tellIfNotSaved();
            if (!pausedAsked && opts.pauseAt >= 0 && world.frameCount() >= static_cast<uint64_t>(opts.pauseAt))
                if (PauseCtr* pause = PauseCtr::Instance; pause && pause->CanPause()) pausedAsked = pause->Pause();
            bool done = autoplay && autoplay->afterFrame();
            return done || (matchOver && stopAtMatchEnd) || !SceneAssetProblems().empty() || outputLost() ||
                   (opts.verify && replays.playbackEnded());
        });
    printPending();
    if (mix) mix->finishOutput();
    if (outputLost()) code = 1;
    if (opts.verify && code == 0) code = VerifyOutcome(*watched, replays, opts.replay, opts.verbose);
    if (autoplay && opts.headless && opts.matches > 0 && autoplay->arrivalsHome() < opts.matches && !outputLost()) {
        std::fprintf(stderr, "suitstorm: stopped after %d of %d matches\n", autoplay->arrivalsHome(), opts.matches);
        code = 1;  // not what was asked for
    }
    if (!SceneAssetProblems().empty()) {
        for (const std::string& m : SceneAssetProblems())
            std::fprintf(stderr, "suitstorm: cannot play without %s\n", m.c_str());
        code = 1;
    }
    GameSceneMgr::OnMatchEnded = nullptr;
    GameResultPopCtr::OnContinued = nullptr;
    GameResultPopCtr::OnRewardDoubled = nullptr;
    if (app.mode() == engine::App::Mode::Window)
        if (engine::WindowRect place = app.windowPlace(); place.valid()) {
            settings.setInt(kWindowX, place.x);
            settings.setInt(kWindowY, place.y);
            settings.setInt(kWindowW, place.w);
            settings.setInt(kWindowH, place.h);
        }
    replays.Reset();

    if (settings.dirty()) settings.save();
    // A headless run is a script's: one that meant to keep something and kept nothing has failed.
    if (opts.headless && settings.savesTried() > 0 && settings.savesWritten() == 0) {
        std::fprintf(stderr, "suitstorm: nothing of this run could be saved (%s)\n", settings.saveProblem().c_str());
        if (code == 0) code = 1;
    }
    world.quit();
    GameWorld::set(nullptr);
    GameWorld::setSettings(nullptr);
    return code;
}
