// The replay of the match being played: recorded from the scene's build to the match's end and
// put on the player's shelf (and wherever --record says), or, when a replay is being played back,
// the clocks, random streams and finger of the recording given back and every digest checked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/replay/ReplayFile.h"

namespace engine {
class World;
}
class GameSceneMgr;

class ReplaySession {
public:
    static ReplaySession& Get();

    // --- set by the program ---------------------------------------------------------------------
    // Record every match: kept on the shelf in `shelfDir` (none: not kept there) and also written
    // to `alsoTo` (none: nowhere else).
    void RecordMatches(std::string shelfDir, std::string alsoTo, uint8_t player, int width, int height);
    // The next match built is this replay, played back.
    void PlayBack(replay::Replay replay);
    void Reset();

    // The running program's version and the checksum of the configuration that decides a match.
    static std::string ProgramVersion();
    static uint64_t FilesChecksum();

    // --- called by the match ---------------------------------------------------------------------
    // First thing of the match scene's build, with the shape of the match about to be built.
    void SceneBuilding(engine::World& world, const replay::Header& shape);
    // Once a frame after the match's updates.
    void FrameDone(engine::World& world, const GameSceneMgr& mgr);
    // The match ended with this report (JSON, without what is stored afterwards).
    void MatchEnded(const GameSceneMgr& mgr, const std::string& report);

    // --- what happened --------------------------------------------------------------------------
    bool playing() const { return playing_; }
    bool playbackEnded() const { return playbackEnded_; }
    uint64_t matchFrames(const engine::World& world) const;
    const replay::Replay& replay() const { return replay_; }
    // Playback: the first second whose digest differs (0: none yet), and the state then in words.
    int firstDifferentSecond() const { return firstDifferent_; }
    const std::string& differentState() const { return differentState_; }
    uint64_t expectedDigest() const { return expected_; }
    uint64_t replayedDigest() const { return got_; }
    const std::string& replayedReport() const { return replayedReport_; }
    // The file a finished recording was written to (empty: none), and a failure to write it.
    const std::string& lastWritten() const { return lastWritten_; }
    const std::string& lastProblem() const { return lastProblem_; }

private:
    bool record_ = false;
    std::string shelfDir_, alsoTo_;
    uint8_t player_ = 0;
    int width_ = 0, height_ = 0;
    bool pending_ = false;   // a playback waits for the next build
    bool playing_ = false, playbackEnded_ = false, recordingNow_ = false;
    replay::Replay replay_;   // being recorded, or being played back
    std::vector<uint64_t> digests_;
    uint64_t startFrame_ = 0;
    int firstDifferent_ = 0;
    uint64_t expected_ = 0, got_ = 0;
    std::string differentState_, replayedReport_;
    std::string lastWritten_, lastProblem_;
};

// Added to the match scene: tells the session each frame's end.
class ReplayWatch : public engine::Component {
public:
    void lateUpdate() override;
};
