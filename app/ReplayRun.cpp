/*
 * Reads a replay, fits the settings and the match to it, steps the world through its frames and
 * judges the result. main calls the functions in that order, stopping at the first refusal.
 * ReplayPlayer takes each frame's length and pause state from the world's MatchInput, and
 * VerifyOutcome reads what ReplaySession gathered meanwhile.
 */
#include "app/ReplayRun.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "game/foundation/GameTypes.h"
#include "game/match/Difficulty.h"
#include "game/replay/MatchInput.h"
#include "game/replay/ReplaySession.h"
#include "game/scenes/GameScene.h"

namespace {
constexpr float kFrame = 1.f / 60.f;
}

std::optional<replay::Replay> ReadReplayFile(const std::string& path, std::string& why) {
    std::error_code ec;
    // The error_code forms report failure without throwing, so a bad path ends in a message.
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        why = "no such file";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a file";
        return std::nullopt;
    }
    auto size = std::filesystem::file_size(path, ec);
    // Checked before reading, so an oversized file is never loaded into memory; one of exactly the
    // limit passes.
    if (ec || size > replay::kMaxFileBytes) {
        why = "too large for a replay (" + std::to_string(static_cast<unsigned long long>(size)) + " bytes)";
        return std::nullopt;
    }
    std::string error;
    auto bytes = engine::readFileBytes(path, &error);
    if (!bytes) {
        why = error.empty() ? "cannot be read" : error;
        return std::nullopt;
    }
    // Decode sees the bytes through a view and sets `why` itself when it refuses them.
    return replay::Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), why);
}

// Overwrites three keys, so main passes a store made without a file and calls this before the game
// gets the settings.
void ApplyReplaySettings(const replay::Replay& r, engine::SettingsStore& settings) {
    settings.setString(GameConsts::KEY_HERO_SKIN_NO, r.header.heroSkin);
    settings.setString(GameConsts::KEY_SOLDIER_SKIN_NO, r.header.soldierSkin);
    settings.setString(GameConsts::KEY_USERNAME, r.header.playerName);
}

// main calls this after copying the command line into `match`, so the recorded shape wins over
// --ai-count or --no-zone.
void ApplyReplayShape(const replay::Replay& r, GameSceneOptions& match) {
    const replay::Header& h = r.header;
    match.aiCount = h.aiCount;
    match.zone = h.zone;
    match.initSoldierCount = h.initSoldierCount;
    match.showHoleCount = h.showHoleCount;
    match.overview = h.overview;
    // 0 is easy and 2 is hard; any other number counts as normal.
    match.difficulty = h.difficulty == 0 ? Difficulty::Easy : h.difficulty == 2 ? Difficulty::Hard : Difficulty::Normal;
    match.bot = false;
    match.fairBot = false;
}

bool ReplayFitsThisProgram(const replay::Replay& r, std::string& why) {
    // Other files refuse the replay, while another program version only gets a line on standard
    // error.
    if (r.header.filesChecksum != ReplaySession::FilesChecksum()) {
        why = "recorded with other shipped files (GameConfig.json or aiNames.txt differ from these)";
        return false;
    }
    if (r.header.programVersion != ReplaySession::ProgramVersion())
        std::fprintf(stderr, "suitstorm: the replay was recorded by version %s; this is %s\n",
                     r.header.programVersion.c_str(), ReplaySession::ProgramVersion().c_str());
    return true;
}

int VerifyOutcome(const replay::Replay& r, const ReplaySession& s, const std::string& path, bool verbose) {
    const int seconds = static_cast<int>(r.digests.size());
    // Seconds count from 1 here, so 0 or less means that no digest differed.
    if (s.firstDifferentSecond() > 0) {
        std::fprintf(stderr, "suitstorm: %s differs at second %d (of %d)\n", path.c_str(), s.firstDifferentSecond(), seconds);
        if (verbose) {
            std::fprintf(stderr, "suitstorm: digest recorded %016llx, replayed %016llx; the replayed match then:\n%s",
                         static_cast<unsigned long long>(s.expectedDigest()),
                         static_cast<unsigned long long>(s.replayedDigest()), s.differentState().c_str());
        }
        return 1;
    }
    // Equal digests are not enough, since a run can stop before the match ends, for example at the
    // frame limit.
    if (!s.playbackEnded()) {
        std::fprintf(stderr, "suitstorm: %s: the replayed match did not end with its %zu frames\n", path.c_str(),
                     r.frames.size());
        return 1;
    }
    if (s.replayedReport() != r.report) {
        std::fprintf(stderr, "suitstorm: %s: every digest matches, but the final report differs\n", path.c_str());
        if (verbose)
            std::fprintf(stderr, "suitstorm: recorded %s\nsuitstorm: replayed %s\n", r.report.c_str(), s.replayedReport().c_str());
        return 1;
    }
    std::fprintf(stderr, "suitstorm: %s verified: %d seconds, every digest and the report match\n", path.c_str(), seconds);
    return 0;
}

ReplayPlayer::ReplayPlayer(engine::World& world, bool window) : world_(world), window_(window) {}

std::function<void(float)> ReplayPlayer::stepper() {
    // The function holds `this`, so the player must outlive the App it is given to and must not
    // move.
    return [this](float real) {
        if (!window_) {
            MatchInput& input = world_.service<MatchInput>();
            // The pause state is set before the step because it belongs to the frame about to be
            // played.
            world_.setPaused(input.nextFramePaused());
            world_.step(input.nextFrameSeconds(kFrame));
            return;
        }
        windowFrame(real);
    };
}

void ReplayPlayer::windowFrame(float real) {
    MatchInput& input = world_.service<MatchInput>();
    owed_ += real;
    // Never more than a few recorded frames behind: a stall is not caught up in a rush.
    int steps = 0;
    for (;;) {
        float next = input.nextFrameSeconds(kFrame);
        // The small tolerance keeps rounding from delaying a frame that is due: 0.05 s owed gives
        // three steps of 1/60 s. The limit of 8 also ends the loop if a frame has no length.
        if (owed_ + 1e-6 < next || steps >= 8) break;
        owed_ -= next;
        world_.setPaused(input.nextFramePaused());
        world_.step(next);
        ++steps;
    }
    // After a stall of 1 s, eight steps of 1/60 s use about 0.13 s, and the remaining 0.87 s is
    // cut to 0.1 s.
    if (owed_ > 0.1) owed_ = 0.1;
}
