// What the program does with --replay: read the file, refuse one from other shipped files, set
// the match up as recorded, step the world as the recording says (at the speed the watcher picks,
// in the window), and with --verify say whether every digest and the report came out the same.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "game/replay/ReplayFile.h"

namespace engine {
class SettingsStore;
class World;
}  // namespace engine
struct GameSceneOptions;
class ReplaySession;

// Frames a verified replay may run past its recording before it counts as never ending.
inline constexpr int kReplayOverrunFrames = 600;

// The replay in `path`, or nothing with `why` set to one line.
std::optional<replay::Replay> ReadReplayFile(const std::string& path, std::string& why);
// The recorded player's name, skins and level, put into the (in-memory) store the replay plays with.
void ApplyReplaySettings(const replay::Replay& r, engine::SettingsStore& settings);
// The match's shape as recorded.
void ApplyReplayShape(const replay::Replay& r, GameSceneOptions& match);
// False, with `why`, when the configuration this program loaded is not the one recorded with.
bool ReplayFitsThisProgram(const replay::Replay& r, std::string& why);
// Exit status of --verify (0 all the same, 1 a difference), with its line on standard error.
int VerifyOutcome(const replay::Replay& r, const ReplaySession& session, const std::string& path, bool verbose);

// Steps the world through a replay: each recorded frame with its recorded length. Headless, one
// recorded frame per program frame, as fast as the machine goes; in the window, at the chosen
// speed of real time, with pause, the speed keys and seeking (a replay is seeked by playing it
// again from its start, as fast as the machine allows, to the chosen time).
class ReplayPlayer {
public:
    ReplayPlayer(engine::World& world, bool window);
    std::function<void(float)> stepper();

    // Speed in halves: 1 = 0.5x, 2 = 1x, 4 = 2x, 8 = 4x, 16 = 8x.
    static constexpr int kSpeeds[] = {1, 2, 4, 8, 16};

private:
    void windowFrame(float real);
    engine::World& world_;
    bool window_;
    double owed_ = 0;   // recorded seconds the player is behind real time x speed
};
