// The player's replays folder: every finished match is put there, and only the last 20 matches and
// the player's 5 best stay. Files are written whole or not at all (a temporary file, flushed, then
// renamed), so a full disk or a crash never leaves a torn replay behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

inline constexpr size_t kKeepLast = 20;
inline constexpr size_t kKeepBest = 5;
inline constexpr const char* kExtension = ".replay";

// One saved replay as a list shows it.
struct ShelfEntry {
    std::string path;
    int64_t recordedAt = 0;
    int place = 0;   // 1 = won; 0 = unknown
    int players = 0;
    int kills = 0;
    int crowd = 0;   // as the screens show it (three times the soldiers)
    uint32_t frames = 0;
    bool won = false;
};

// Writes `bytes` to `path` whole, or not at all; false with `error` set.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string& error);
// The replays in `dir`, newest first; files that are not readable replays are left out.
std::vector<ShelfEntry> ListShelf(const std::string& dir);
// Puts `bytes` in `dir` under a name made from `recordedAt` and keeps the last 20 and best 5.
// The path written, or empty with `error` set.
std::string Shelve(const std::string& dir, int64_t recordedAt, const std::string& bytes, std::string& error);
// Removes every replay of `dir` beyond the last 20 and the best 5; the number removed.
int PruneShelf(const std::string& dir);
// Whether `a` is a better match than `b`: won, then a better place, a bigger crowd, more kills.
bool Better(const ShelfEntry& a, const ShelfEntry& b);
// The place, players, kills and crowd of a report.
void ReadReport(const std::string& json, ShelfEntry& entry);

}  // namespace replay
