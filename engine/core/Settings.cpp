/*
 * Stores integer and text settings in a sorted map and mirrors them to one file. The constructor
 * loads that file; getters and setters then touch only memory, and save writes the whole map back.
 * The file is a header, one length-prefixed entry per value, and an end line with the entry count
 * and a checksum, which parse verifies before accepting anything. A file that fails is moved aside
 * and the store starts empty, so callers see their own defaults.
 */
#include "engine/core/Settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::string_view kHeader = "suitstorm-settings 1\n";

uint32_t checksum(std::string_view data) {
    // FNV-1a over the entry lines: catches truncation and stray edits, not malice.
    uint32_t h = 2166136261u;
    for (unsigned char c : data) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// A cursor over the text being parsed. Each read moves the position only when it succeeds, so a
// failed literal can be followed by a try at another one from the same place.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    bool atEnd() const { return pos_ >= s_.size(); }
    bool literal(std::string_view lit) {
        // substr shortens itself at the end of the text, so a literal that would run past it
        // simply fails to match.
        if (s_.substr(pos_, lit.size()) != lit) return false;
        pos_ += lit.size();
        return true;
    }
    template <class T>
    bool number(T& out) {
        const char* b = s_.data() + pos_;
        const char* e = s_.data() + s_.size();
        // from_chars ignores the locale and skips no leading spaces; a value too large for T comes
        // back as an error instead of wrapping.
        auto r = std::from_chars(b, e, out);
        if (r.ec != std::errc() || r.ptr == b) return false;
        pos_ = static_cast<size_t>(r.ptr - s_.data());
        return true;
    }
    bool bytes(size_t n, std::string& out) {
        // Compared with what remains rather than as pos_ + n, which a huge length read from the
        // file could overflow.
        if (n > s_.size() - pos_) return false;
        out.assign(s_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    size_t pos() const { return pos_; }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

// write may accept only part of the data or be interrupted by a signal, so this goes on from the
// offset reached until all of it is out.
bool writeAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { load(); }

// Lengths come before keys and texts, so both may hold spaces or newlines without escaping. The
// integer 7 under "volume" becomes "i 6 volume 7"; the text "a b" under "name" becomes "s 4 name 3
// a b". Map order makes equal contents give equal bytes.
std::string SettingsStore::serialize(const std::map<std::string, std::variant<int, std::string>, std::less<>>& values) {
    std::string body;
    for (auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value)) {
            body += "i " + std::to_string(key.size()) + " " + key + " " + std::to_string(*i) + "\n";
        } else {
            const std::string& s = std::get<std::string>(value);
            body += "s " + std::to_string(key.size()) + " " + key + " " + std::to_string(s.size()) + " " + s + "\n";
        }
    }
    std::string out(kHeader);
    out += body;
    out += "end " + std::to_string(values.size()) + " " + std::to_string(checksum(body)) + "\n";
    return out;
}

// Fills out as it reads, so after a false return it may hold the entries before the bad one; the
// caller has to discard them.
bool SettingsStore::parse(std::string_view text, std::map<std::string, std::variant<int, std::string>, std::less<>>& out,
                          std::string& error) {
    out.clear();
    Reader r(text);
    if (!r.literal(kHeader)) {
        error = "unknown header";
        return false;
    }
    size_t bodyStart = r.pos();
    for (;;) {
        if (r.atEnd()) {
            error = "no end line (the file is cut short)";
            return false;
        }
        size_t lineStart = r.pos();
        // Looked for only at the start of an entry. A text value containing "end " is consumed by
        // its length and cannot be taken for the end line.
        if (r.literal("end ")) {
            size_t count = 0;
            uint32_t sum = 0;
            if (!r.number(count) || !r.literal(" ") || !r.number(sum) || !r.literal("\n") || !r.atEnd()) {
                error = "malformed end line";
                return false;
            }
            // A repeated key collapses to one map entry, so two lines for the same key closed by a
            // count of 2 are rejected here.
            if (count != out.size()) {
                error = "entry count does not match";
                return false;
            }
            // Sums the bytes from after the header up to the end line, the same span that
            // serialize sums as body.
            if (sum != checksum(text.substr(bodyStart, lineStart - bodyStart))) {
                error = "checksum does not match";
                return false;
            }
            return true;
        }
        bool isInt = r.literal("i ");
        if (!isInt && !r.literal("s ")) {
            error = "unknown entry kind";
            return false;
        }
        size_t keyLen = 0;
        std::string key;
        if (!r.number(keyLen) || !r.literal(" ") || !r.bytes(keyLen, key) || !r.literal(" ")) {
            error = "malformed key";
            return false;
        }
        if (isInt) {
            int v = 0;
            if (!r.number(v) || !r.literal("\n")) {
                error = "malformed integer for key";
                return false;
            }
            out[key] = v;
        } else {
            size_t len = 0;
            std::string v;
            if (!r.number(len) || !r.literal(" ") || !r.bytes(len, v) || !r.literal("\n")) {
                error = "malformed text for key";
                return false;
            }
            out[key] = std::move(v);
        }
    }
}

namespace {
// Every bad file is kept for whoever wants to recover it by hand: the first as <name>.bad, later
// ones numbered, never overwriting an earlier copy.
std::string freeAsideName(const std::string& path) {
    std::error_code ec;
    std::string name = path + ".bad";
    // exists follows links and reports a dangling one as absent; the is_symlink test makes such a
    // name count as taken too.
    for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::is_symlink(name, ec); ++n)
        name = path + ".bad." + std::to_string(n);
    return name;
}
}  // namespace

void SettingsStore::load() {
    values_.clear();
    std::error_code ec;
    // An empty path means a store held in memory only; save then succeeds without writing.
    if (path_.empty()) return;
    // A save killed between writing the temporary file and renaming it leaves the temporary behind;
    // the real file holds the old or the new values either way, so the leftover is only litter.
    if (std::filesystem::remove(path_ + ".tmp", ec)) logInfo("settings: removed " + path_ + ".tmp left by an interrupted save");
    // A missing file is the normal first run, so it is not logged.
    if (!std::filesystem::exists(path_, ec)) return;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::string error;
    if (in.bad() || !parse(text, values_, error)) {
        // Still empty only when the stream failed and parse was skipped, since each failure in
        // parse sets its own text.
        if (error.empty()) error = "could not be read";
        std::string aside = freeAsideName(path_);
        std::filesystem::rename(path_, aside, ec);
        if (ec)
            logError("settings: " + path_ + ": " + error + "; could not be set aside as " + aside + " (" +
                     ec.message() + "), left as it is; starting from defaults");
        else
            logError("settings: " + path_ + ": " + error + "; set aside as " + aside + ", starting from defaults");
        // Drops the entries parse had stored before it met the error, so no half-read settings are
        // used.
        values_.clear();
    }
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // A value stored as text is not converted; asking for it as an integer gives the default, and
    // getString does likewise for integers.
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(defaultValue);
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::setInt(std::string_view key, int value) {
    // Replaces any earlier value, even one of the other type.
    values_[std::string(key)] = value;
    dirty_ = true;
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
}

void SettingsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an absent key changes nothing, so it does not mark the store as needing a save.
    if (it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

void SettingsStore::deleteAll() {
    values_.clear();
    dirty_ = true;
}

bool SettingsStore::save() {
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    std::filesystem::path target(path_);
    std::error_code ec;
    // An error here is not checked: if the directory is really unavailable, the open below fails
    // and reports it.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // Placed beside the target so that the rename stays within one file system, where it replaces
    // the old file in a single step.
    std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("settings: cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    // Flushed before the rename; otherwise a power loss could leave the final name pointing at
    // data that never reached the disk.
    bool ok = writeAll(fd, serialize(values_)) && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when writing
    // failed.
    ok = (::close(fd) == 0) && ok;
    // The rename is tried only after a complete write, so on failure the previous file stays as it
    // was and dirty_ keeps its value.
    if (!ok || ::rename(tmp.c_str(), path_.c_str()) != 0) {
        logError("settings: cannot save " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so failing to open or flush the directory
    // does not make the save fail.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    dirty_ = false;
    return true;
}

}  // namespace engine
