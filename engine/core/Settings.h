// The settings store: integers and texts by key, kept in one file in the writable data folder.
//
// File format (text, every string length-prefixed so any byte may appear in keys and values):
//   suitstorm-settings 1
//   i <keylen> <key> <value>
//   s <keylen> <key> <valuelen> <value>
//   end <entry count> <checksum>
// A file is accepted only whole: a missing end line, a wrong count or checksum, or anything
// unparsable means it is set aside beside the original (name + ".bad", then ".bad.2", ... so no
// earlier copy is lost) with an error line, and the store starts from the defaults. An integer
// beyond the 32-bit range is read as the nearest one, with a warning, rather than losing the file.
//
// Only a regular file of at most kMaxFileBytes is read. One that cannot be read (no permission,
// an I/O error, a directory, a FIFO, a device, an absurd size) is not damaged: it is left exactly
// as it is, the store starts from the defaults and refuses every save, so the player's real file
// is never overwritten by a run that could not see it.
//
// save() is atomic: the new contents go to a temporary file of this process's own (name + ".tmp."
// + pid) that is flushed to disk and then renamed over the old one, so a crash at any moment
// leaves either the old or the new values. The owner of the data folder (see engine/io/DataLock.h)
// removes temporaries left by an interrupted save when it loads; a store opened as a guest leaves
// them, since they may be another live copy's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class SettingsStore {
public:
    static constexpr long kMaxFileBytes = 1 << 20;

    enum class Access { Owner, Guest };
    SettingsStore() = default;  // in memory only: save() does nothing and succeeds
    explicit SettingsStore(std::string path, Access access = Access::Owner);

    const std::string& path() const { return path_; }

    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();
    // Writes the file; false (with an error line) when it could not be written or saves are refused.
    bool save();
    bool dirty() const { return dirty_; }

    // From now on every save fails, for `reason` (the caller tells the player): another copy owns
    // the folder, say.
    void refuseSaves(std::string reason);
    // Why saves are refused; empty while they go to the file.
    const std::string& refusal() const { return refusal_; }
    // Whether the latest save reached the file (true before any save is tried, when refused false).
    bool lastSaveOk() const { return lastSaveOk_; }
    // In a few words, why the latest save did not reach the file; empty when it did.
    std::string saveProblem() const;
    int savesTried() const { return savesTried_; }
    int savesWritten() const { return savesWritten_; }

    // Holds the integer under `key` to [lo, hi]: a value outside is replaced by the nearest bound,
    // with one warning naming what was stored (a value beyond 32 bits was already warned about).
    // True when it had to.
    bool clampInt(std::string_view key, int lo, int hi);

    // Exposed for tests and tools.
    static std::string serialize(const std::map<std::string, std::variant<int, std::string>, std::less<>>& values);
    static bool parse(std::string_view text, std::map<std::string, std::variant<int, std::string>, std::less<>>& out,
                      std::string& error, std::map<std::string, std::string, std::less<>>* outOfRange = nullptr);

private:
    void load(Access access);
    void removeLeftoverTemporaries() const;
    std::string path_;
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> outOfRange_;  // key -> the digits as stored
    std::string refusal_;
    std::string lastError_;
    bool dirty_ = false;
    bool lastSaveOk_ = true;
    int savesTried_ = 0;
    int savesWritten_ = 0;
};

}  // namespace engine
