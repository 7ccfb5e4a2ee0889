/*
 * Records a match as it is played, or feeds a stored one back in and checks it against its
 * digests. SceneBuilding picks the mode and captures or restores the start state, FrameDone adds a
 * digest at every 60th match frame while the match runs, and MatchEnded closes the playback or
 * encodes the recording and writes it out. They must run in that order, since the later two act on
 * the flags, start frame and digest list that SceneBuilding sets. One replay_ serves both modes,
 * as the recording being built or the replay being compared.
 */
#include "game/replay/ReplaySession.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/foundation/GameUtil.h"
#include "game/match/GameSceneMgr.h"
#include "game/replay/MatchDigest.h"
#include "game/replay/MatchInput.h"
#include "game/replay/ReplayShelf.h"

#ifndef SUITSTORM_VERSION
#define SUITSTORM_VERSION "0.1"
#endif

ReplaySession& ReplaySession::Get() {
    static ReplaySession session;
    return session;
}

std::string ReplaySession::ProgramVersion() { return SUITSTORM_VERSION; }

uint64_t ReplaySession::FilesChecksum() {
    // What the shipped files put into a match, as loaded (an overriding copy in the player's folder
    // counts as what it says, and so do the built-in defaults that stand in for a broken file).
    const GameConfigEntity& c = GameUtil::Instance().GameConfig();
    std::string text = std::string(c.testMode ? "1" : "0") + "\n" + std::to_string(c.initMedal) + "\n";
    // The length prefix keeps the borders between names: "ab", "c" gives 2:ab and 1:c, while "a",
    // "bc" gives 1:a and 2:bc, so the two lists cannot yield the same text.
    for (const std::string& n : c.aiNames) text += std::to_string(n.size()) + ":" + n + "\n";
    for (const SkinEntity& s : c.heroSkins) text += std::to_string(s.unlockMedal) + "=" + s.heroNO + "\n";
    return replay::Fnv1a(text);
}

void ReplaySession::RecordMatches(std::string shelfDir, std::string alsoTo, uint8_t player, int width, int height) {
    record_ = true;
    shelfDir_ = std::move(shelfDir);
    alsoTo_ = std::move(alsoTo);
    player_ = player;
    width_ = width;
    height_ = height;
}

// Only parks the replay, in place of whatever replay_ held; the world is untouched until the next
// SceneBuilding.
void ReplaySession::PlayBack(replay::Replay r) {
    replay_ = std::move(r);
    pending_ = true;
}

// Recording settings go too, so RecordMatches has to be called again before another match is
// recorded.
void ReplaySession::Reset() { *this = ReplaySession(); }

uint64_t ReplaySession::matchFrames(const engine::World& world) const { return world.frameCount() - startFrame_; }

void ReplaySession::SceneBuilding(engine::World& world, const replay::Header& shape) {
    MatchInput& input = world.service<MatchInput>();
    // A recording whose match never reached MatchEnded is given up here.
    recordingNow_ = false;
    digests_.clear();
    if (pending_) {
        // The clocks and every random stream as they stood when the recording began.
        pending_ = false;
        playing_ = true;
        playbackEnded_ = false;
        firstDifferent_ = 0;
        const replay::Header& h = replay_.header;
        if (!world.setClockState({h.clockTime, h.clockFrame, h.clockFixedSteps}))
            engine::logError("replay: the file's clocks cannot be taken; the match plays on from this run's");
        std::vector<engine::RandomStreams::StreamState> streams;
        for (const replay::StreamState& s : h.streams) streams.push_back({s.purpose, s.state});
        if (!world.randomStreams().restore(h.seed, streams)) engine::logError("replay: a random stream of the file is all zero");
        // Read back from the world rather than copied from the header, so matchFrames starts at 0
        // even when the clocks were not taken.
        startFrame_ = world.frameCount();
        input.startPlayback(replay_.frames);
        // Leaving here keeps a playback from being recorded again when record_ is on.
        return;
    }
    if (playing_) {
        // A match after the replayed one (the window's home screen leads to another) is played.
        playing_ = false;
        input.startRecording();
        input.takeRecording();
    }
    if (!record_) return;
    replay::Replay r;
    r.header = shape;
    r.header.programVersion = ProgramVersion();
    r.header.filesChecksum = FilesChecksum();
    r.header.seed = world.randomStreams().seed();
    engine::World::ClockState clock = world.clockState();
    r.header.clockTime = clock.time;
    r.header.clockFrame = clock.frame;
    r.header.clockFixedSteps = clock.fixedSteps;
    for (const auto& s : world.randomStreams().snapshot()) r.header.streams.push_back({s.purpose, s.state});
    r.header.player = player_;
    r.header.screenWidth = width_;
    r.header.screenHeight = height_;
    replay_ = std::move(r);
    startFrame_ = clock.frame;
    recordingNow_ = true;
    input.startRecording();
}

void ReplaySession::FrameDone(engine::World& world, const GameSceneMgr& mgr) {
    if (!recordingNow_ && !playing_) return;
    if (mgr.IsGameOver()) return;
    uint64_t frame = matchFrames(world);
    // Frame 0 needs its own test, because 0 % 60 is 0 as well.
    if (frame == 0 || frame % replay::kDigestFrames != 0) return;
    uint64_t digest = MatchDigest(mgr);
    digests_.push_back(digest);
    if (!playing_ || firstDifferent_) return;
    // At match frame 180 the third digest has just been added, so k is 2 and digests[2] of the
    // recording is compared; a mismatch stores 3. Running past the recording's last digest also
    // counts as different, with 0 as the expected value. Once a difference is stored the return
    // above skips the rest, so the state text stays that of the first one.
    size_t k = digests_.size() - 1;
    uint64_t want = k < replay_.digests.size() ? replay_.digests[k] : 0;
    if (k >= replay_.digests.size() || want != digest) {
        firstDifferent_ = static_cast<int>(digests_.size());
        expected_ = want;
        got_ = digest;
        differentState_ = MatchStateText(mgr);
    }
}

void ReplaySession::MatchEnded(const GameSceneMgr& mgr, const std::string& report) {
    engine::World& world = const_cast<GameSceneMgr&>(mgr).world();
    if (playing_) {
        replayedReport_ = report;
        playbackEnded_ = true;
        // A recording with more digests than the replay reached differs where the replay stopped.
        if (!firstDifferent_ && digests_.size() < replay_.digests.size()) {
            // With 3 digests reached and 5 recorded, the first one missing is second 4, found at
            // index 3.
            firstDifferent_ = static_cast<int>(digests_.size()) + 1;
            expected_ = replay_.digests[digests_.size()];
            got_ = 0;
            differentState_ = MatchStateText(mgr);
        }
        return;
    }
    if (!recordingNow_) return;
    // With the flag down, a second call for the same match returns above and writes nothing.
    recordingNow_ = false;
    replay_.frames = world.service<MatchInput>().takeRecording();
    // The frames up to and including the one the match ended in.
    uint64_t frames = matchFrames(world);
    if (replay_.frames.size() > frames) replay_.frames.resize(frames);
    replay_.digests = digests_;
    replay_.report = report;
    // Set before Encode, so the time inside the file is the same one Shelve puts into its name.
    replay_.header.recordedAt = static_cast<int64_t>(std::time(nullptr));
    std::string bytes = replay::Encode(replay_);
    lastWritten_.clear();
    lastProblem_.clear();
    std::string error;
    if (!shelfDir_.empty()) {
        std::string path = replay::Shelve(shelfDir_, replay_.header.recordedAt, bytes, error);
        if (path.empty()) {
            lastProblem_ = error;
            engine::logWarning("replay: not kept: " + error);
        } else {
            lastWritten_ = path;
            engine::logDebug("replay: kept as " + path + " (" + std::to_string(bytes.size()) + " bytes)");
        }
    }
    // Tried even when shelving failed. On success this path replaces the shelf's in lastWritten_,
    // while an earlier shelf failure stays in lastProblem_, so both can be set at once.
    if (!alsoTo_.empty()) {
        if (replay::WriteWhole(alsoTo_, bytes, error)) {
            lastWritten_ = alsoTo_;
        } else {
            lastProblem_ = error;
            engine::logError("replay: cannot write " + alsoTo_ + ": " + error);
        }
    }
}

void ReplayWatch::lateUpdate() {
    if (GameSceneMgr* mgr = GameSceneMgr::Instance) ReplaySession::Get().FrameDone(world(), *mgr);
}
