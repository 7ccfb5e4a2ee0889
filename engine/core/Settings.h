// The settings store: integers and texts by key, kept in one file in the writable data folder.
//
// File format (text, every string length-prefixed so any byte may appear in keys and values):
//   suitstorm-settings 1
//   i <keylen> <key> <value>
//   s <keylen> <key> <valuelen> <value>
//   end <entry count> <checksum>
// A file is accepted only whole: a missing end line, a wrong count or checksum, or anything
// unparsable means it is set aside beside the original (name + ".bad", then ".bad.2", ... so no
// earlier copy is lost) with an error line, and the store starts from the defaults. A leftover
// temporary file of an interrupted save is removed on load.
//
// save() is atomic: the new contents go to a temporary file that is flushed to disk and then
// renamed over the old one, so a crash at any moment leaves either the old or the new values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class SettingsStore {
public:
    SettingsStore() = default;  // in memory only: save() does nothing
    explicit SettingsStore(std::string path);

    const std::string& path() const { return path_; }

    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();
    // Writes the file; false (with an error line) when it could not be written.
    bool save();
    bool dirty() const { return dirty_; }

    // Exposed for tests and tools.
    static std::string serialize(const std::map<std::string, std::variant<int, std::string>, std::less<>>& values);
    static bool parse(std::string_view text, std::map<std::string, std::variant<int, std::string>, std::less<>>& out,
                      std::string& error);

private:
    void load();
    std::string path_;
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace engine
