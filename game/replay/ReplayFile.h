// A recorded match: what shaped it, the finger as it reached the match frame by frame, a digest of
// the match every second and its final report. The file is small and binary (see Encode), and the
// reader takes nothing in it on trust: every length, count and frame number is checked against
// what is left of the file and against hard limits before anything is made from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

inline constexpr uint32_t kFormatVersion = 1;
inline constexpr size_t kMaxFileBytes = 4u << 20;        // a ten-minute match is a few tens of KB
inline constexpr uint32_t kMaxFrames = 60u * 60u * 30u;   // half an hour at 60 frames a second
inline constexpr uint32_t kDigestFrames = 60;             // a digest every 60 match frames
inline constexpr size_t kMaxText = 4096;                  // any one text in the header
inline constexpr size_t kMaxStreams = 256;                // random streams in the header

// The finger as the match takes it in one frame: pressed this frame (and whether that press landed
// on the interface), held (with its travel since the last frame, in quarter pixels), or lifted.
struct Finger {
    bool down = false;
    bool onUI = false;  // with down: the press landed on a button and steers nothing
    bool held = false;  // with down: still counts as held; alone: held from before
    bool up = false;
    int32_t dx = 0, dy = 0;  // travel while held, in quarter pixels
    bool operator==(const Finger&) const = default;
};

// One match frame: its length, the finger, and whether the world stood still (the player paused).
struct Frame {
    // Frame length in units of 1/10000 s, or kSimulatedTicks for the headless 1/60 s; a paused
    // frame's is the real time it lasted.
    uint32_t ticks = 0;
    Finger finger;
    bool paused = false;
    bool operator==(const Frame&) const = default;
};
inline constexpr uint32_t kSimulatedTicks = 0xFFFFFFFFu;
inline constexpr uint32_t kMaxTicks = 10000;  // a frame longer than a second is cut by the world anyway

struct StreamState {
    std::string purpose;
    std::array<uint64_t, 2> state{};
    bool operator==(const StreamState&) const = default;
};

struct Header {
    std::string programVersion;
    uint64_t filesChecksum = 0;  // the configuration that decides a match, as loaded
    uint64_t seed = 0;
    // The world's clocks when the match's scene was built.
    double clockTime = 0;
    uint64_t clockFrame = 0;
    uint64_t clockFixedSteps = 0;
    std::vector<StreamState> streams;
    // What shapes the match.
    uint8_t difficulty = 1;  // 0 easy, 1 normal, 2 hard
    int32_t aiCount = 3;
    bool zone = true;
    int32_t initSoldierCount = 6;
    int32_t showHoleCount = 2;
    bool overview = false;
    std::string heroSkin = "1", soldierSkin = "1", playerName = "Player";
    // For the record: who played and where.
    uint8_t player = 0;  // 0 a person, 1 the built-in bot, 2 the fair bot
    int32_t screenWidth = 0, screenHeight = 0;
    int64_t recordedAt = 0;  // seconds since 1970, UTC
    bool operator==(const Header&) const = default;
};

struct Replay {
    Header header;
    std::vector<Frame> frames;     // match frames from the first after the scene's build
    std::vector<uint64_t> digests; // after match frame 60, 120, ...
    std::string report;            // the final report, JSON; empty when the match did not end
    // From the report, for lists: place (1 = won), kills, crowd.
    bool operator==(const Replay&) const = default;
};

// The file's bytes.
std::string Encode(const Replay& replay);
// The replay, or nothing with `error` set to one line saying what is wrong.
std::optional<Replay> Decode(std::string_view bytes, std::string& error);

// The input alone, as it is stored (exposed for the size figures and tests).
std::string EncodeFrames(const std::vector<Frame>& frames);
bool DecodeFrames(std::string_view bytes, uint32_t frameCount, std::vector<Frame>& out, std::string& error);

// FNV-1a over bytes, continuing from `h`.
uint64_t Fnv1a(std::string_view bytes, uint64_t h = 1469598103934665603ull);

}  // namespace replay
