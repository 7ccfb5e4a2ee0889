/*
 * Keeps a folder of replay files: names and writes new ones, lists those that decode, and deletes
 * the ones that no longer earn a place. Shelve writes a file and then calls PruneShelf, which
 * takes the newest-first list from ListShelf and ranks a copy of it with Better. ListShelf decodes
 * each candidate in full and has ReadReport fill in the result figures, so there is no separate
 * index to keep in step.
 */
#include "game/replay/ReplayShelf.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/WholeFile.h"
#include "engine/io/Files.h"
#include "game/replay/ReplayFile.h"

namespace replay {

namespace fs = std::filesystem;

bool WriteWhole(const std::string& path, const std::string& bytes, std::string& error) {
    return engine::writeFileWhole(path, bytes, &error);
}

void ReadReport(const std::string& json, ShelfEntry& e) {
    // The false turns exceptions off: text that does not parse, such as the empty report of an
    // unfinished match, gives a non-object and leaves the entry's defaults.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return;
    e.kills = j.value("kills", 0);
    const auto& ranking = j.contains("ranking") && j["ranking"].is_array() ? j["ranking"] : nlohmann::json::array();
    e.players = static_cast<int>(ranking.size());
    // The first entry marked as not AI is the player; one without the mark counts as AI. Found at
    // index 2 with 5 soldiers, it gives place 3 and crowd 15.
    for (size_t i = 0; i < ranking.size(); ++i)
        if (ranking[i].is_object() && !ranking[i].value("ai", true)) {
            e.place = static_cast<int>(i) + 1;
            e.crowd = 3 * ranking[i].value("soldiers", 0);
            e.won = j.value("ending", std::string()) == "None" && !ranking[i].value("dead", false);
            break;
        }
}

bool Better(const ShelfEntry& a, const ShelfEntry& b) {
    if (a.won != b.won) return a.won;
    // An unknown place (0) becomes 1000, so it ranks behind every real one instead of ahead of
    // first.
    int pa = a.place > 0 ? a.place : 1000, pb = b.place > 0 ? b.place : 1000;
    if (pa != pb) return pa < pb;
    if (a.crowd != b.crowd) return a.crowd > b.crowd;
    if (a.kills != b.kills) return a.kills > b.kills;
    return a.recordedAt > b.recordedAt;
}

std::vector<ShelfEntry> ListShelf(const std::string& dir) {
    std::vector<ShelfEntry> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != kExtension || !it->is_regular_file(ec)) continue;
        // A failed size query returns the largest possible value, so such a file is skipped here
        // too.
        if (it->file_size(ec) > kMaxFileBytes) continue;
        auto bytes = engine::readFileBytes(p.string());
        if (!bytes) continue;
        std::string error;
        auto r = Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
        if (!r) {
            engine::logWarning("replays: " + p.string() + " is left alone: " + error);
            continue;
        }
        ShelfEntry e;
        e.path = p.string();
        e.recordedAt = r->header.recordedAt;
        e.frames = static_cast<uint32_t>(r->frames.size());
        ReadReport(r->report, e);
        out.push_back(e);
    }
    std::sort(out.begin(), out.end(), [](const ShelfEntry& a, const ShelfEntry& b) {
        // Within one second the higher path comes first, which puts number 001 ahead of 000.
        return a.recordedAt != b.recordedAt ? a.recordedAt > b.recordedAt : a.path > b.path;
    });
    return out;
}

int PruneShelf(const std::string& dir) {
    std::vector<ShelfEntry> all = ListShelf(dir);
    // The union of the newest and the best; a replay in both groups takes one slot, and no other
    // moves up for it. Files that ListShelf could not decode are not in the list and so are never
    // deleted.
    std::set<std::string> keep;
    for (size_t i = 0; i < all.size() && i < kKeepLast; ++i) keep.insert(all[i].path);
    std::vector<ShelfEntry> best = all;
    std::stable_sort(best.begin(), best.end(), Better);
    for (size_t i = 0; i < best.size() && i < kKeepBest; ++i) keep.insert(best[i].path);
    int removed = 0;
    for (const ShelfEntry& e : all) {
        if (keep.count(e.path)) continue;
        std::error_code ec;
        if (fs::remove(e.path, ec)) ++removed;
    }
    return removed;
}

std::string Shelve(const std::string& dir, int64_t recordedAt, const std::string& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::time_t t = static_cast<std::time_t>(recordedAt);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // Matches of one second (headless runs) are numbered in the order they ended.
    std::string path;
    for (int n = 0; n < 1000; ++n) {
        std::string number = std::to_string(n);
        // Padded to three digits, 7 as 007 and 42 as 042, so that path order follows number order,
        // as ListShelf's tie-break needs.
        path = dir + "/" + stamp + "-" + std::string(3 - std::min<size_t>(3, number.size()), '0') + number + kExtension;
        if (!fs::exists(path, ec)) break;
    }
    // Pruning waits for a successful write, so a failed one costs no older replay.
    if (!WriteWhole(path, bytes, error)) return {};
    PruneShelf(dir);
    return path;
}

}  // namespace replay
