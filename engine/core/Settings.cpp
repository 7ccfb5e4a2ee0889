/*
 * Keeps integer and text settings in a map in memory and stores them in one text file with a
 * header, length-prefixed entries and an end line holding a count and a checksum. Construction
 * loads the file; getters and setters touch only memory, and changes reach the disk when save
 * writes the whole map. A file that cannot be read sets refusal_, which makes later saves fail
 * without touching it. A file that reads but does not parse is renamed aside, and the map starts
 * empty. With an empty path the store lives in memory alone.
 */
#include "engine/core/Settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/WholeFile.h"

namespace engine {
namespace {

// parse wants this line exactly, newline included, so changing it makes existing files count as
// bad and be set aside.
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

// A cursor over the text. Each reading method either consumes what it matched and returns true, or
// returns false with the position unmoved, which lets parse try one literal after another at the
// same spot.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    bool atEnd() const { return pos_ >= s_.size(); }
    bool literal(std::string_view lit) {
        // substr shortens itself near the end of the text, so a cut-off literal compares unequal
        // instead of reading past the end.
        if (s_.substr(pos_, lit.size()) != lit) return false;
        pos_ += lit.size();
        return true;
    }
    template <class T>
    bool number(T& out) {
        const char* b = s_.data() + pos_;
        const char* e = s_.data() + s_.size();
        auto r = std::from_chars(b, e, out);
        // A number too large for T fails here too; from_chars also accepts no leading space or
        // plus sign.
        if (r.ec != std::errc() || r.ptr == b) return false;
        pos_ = static_cast<size_t>(r.ptr - s_.data());
        return true;
    }
    // A decimal integer; one beyond int's range is read as the nearest bound, `clamped` set.
    bool integer(int& out, bool& clamped) {
        const char* b = s_.data() + pos_;
        const char* e = s_.data() + s_.size();
        auto r = std::from_chars(b, e, out);
        if (r.ptr == b) return false;
        clamped = r.ec == std::errc::result_out_of_range;
        // On overflow from_chars leaves out untouched but still moves past all the digits, so the
        // sign picks the bound: 99999999999 becomes 2147483647 and reading goes on after it.
        if (clamped) out = *b == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        else if (r.ec != std::errc()) return false;
        pos_ = static_cast<size_t>(r.ptr - s_.data());
        return true;
    }
    bool bytes(size_t n, std::string& out) {
        // Compared with what is left rather than as pos_ + n, which could wrap around for a huge
        // length from a damaged file.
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

}  // namespace

SettingsStore::SettingsStore(std::string path, Access access) : path_(std::move(path)) { load(access); }

// An integer 80 under "volume" becomes "i 6 volume 80". Because lengths come first, keys and texts
// may hold spaces and newlines without escaping. The map's order makes equal contents give equal
// bytes.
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

// The reverse of serialize. On false, out may already hold the entries read before the fault, so
// the caller must discard it.
bool SettingsStore::parse(std::string_view text, std::map<std::string, std::variant<int, std::string>, std::less<>>& out,
                          std::string& error, std::map<std::string, std::string, std::less<>>* outOfRange) {
    out.clear();
    if (outOfRange) outOfRange->clear();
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
        // Marks where the body stops if this turns out to be the end line; the checksum covers the
        // entries but neither the header nor the end line.
        size_t lineStart = r.pos();
        // Entry contents are skipped by length, so a text that itself contains "end " is not taken
        // for the end line.
        if (r.literal("end ")) {
            size_t count = 0;
            uint32_t sum = 0;
            if (!r.number(count) || !r.literal(" ") || !r.number(sum) || !r.literal("\n") || !r.atEnd()) {
                error = "malformed end line";
                return false;
            }
            // out holds distinct keys, so a repeated key counts once here.
            if (count != out.size()) {
                error = "entry count does not match";
                return false;
            }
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
            bool clamped = false;
            // Remembered so that an out-of-range number can be reported with its original digits,
            // which v no longer holds.
            size_t digits = r.pos();
            if (!r.integer(v, clamped) || !r.literal("\n")) {
                error = "malformed integer for key";
                return false;
            }
            if (outOfRange) {
                // The position is already past the newline, hence the minus one in the length. If
                // a key is repeated, a later integer that fits removes the earlier note.
                if (clamped)
                    (*outOfRange)[key] = std::string(text.substr(digits, r.pos() - 1 - digits));
                else
                    outOfRange->erase(key);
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
    // exists follows links and reports a dangling one as absent, so links are tested separately.
    // The names run .bad, .bad.2, .bad.3.
    for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::is_symlink(name, ec); ++n)
        name = path + ".bad." + std::to_string(n);
    return name;
}
}  // namespace

namespace {
std::string describeKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Missing is a normal first start and still allows saving; Unreadable means something is there
// that must not be replaced, so load refuses saves.
enum class ReadResult { Missing, Read, Unreadable };

// The file's bytes, or why they cannot be had. Opened without blocking so a FIFO cannot hang the
// start, and never read past the size limit so an endless device or a huge sparse file cannot eat
// the memory.
ReadResult readSettingsFile(const std::string& path, std::string& text, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Only a path that does not exist counts as missing. Other failures, such as denied
        // permission, are reported as unreadable.
        if (errno == ENOENT) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    struct stat st {};
    // Asked of the open descriptor, not the path, so the checks below concern the same file that
    // is then read.
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return ReadResult::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is " + describeKind(st.st_mode) + ", not a file";
        ::close(fd);
        return ReadResult::Unreadable;
    }
    const std::string tooBig = "more than " + std::to_string(SettingsStore::kMaxFileBytes / 1024) +
                               " KiB, far larger than settings can be";
    if (st.st_size > SettingsStore::kMaxFileBytes) {
        why = std::to_string(static_cast<long long>(st.st_size)) + " bytes, " + tooBig;
        ::close(fd);
        return ReadResult::Unreadable;
    }
    text.clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before it delivered data; nothing is lost by trying
            // again.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return ReadResult::Unreadable;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Checked again while reading because the file can grow after fstat or report a smaller
        // size than it delivers. The text exceeds the limit by at most one buffer before this
        // stops it.
        if (text.size() > static_cast<size_t>(SettingsStore::kMaxFileBytes)) {
            why = tooBig;
            ::close(fd);
            return ReadResult::Unreadable;
        }
    }
    ::close(fd);
    return ReadResult::Read;
}
}  // namespace

void SettingsStore::removeLeftoverTemporaries() const {
    // A save killed between writing its temporary file and renaming it leaves the temporary
    // behind; the real file holds the old or the new values either way, so the leftover is litter.
    std::filesystem::path target(path_);
    // A bare file name has no parent path, so the current folder is searched.
    std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string prefix = target.filename().string() + ".tmp";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // For a file named "prefs", this accepts "prefs.tmp" and "prefs.tmp.7" but passes over
        // "prefs.tmpl".
        if (name.size() != prefix.size() && name[prefix.size()] != '.') continue;
        // Kept apart from ec, so that one failed removal does not end the loop.
        std::error_code rm;
        if (std::filesystem::remove(it->path(), rm))
            logInfo("settings: removed " + it->path().string() + " left by an interrupted save");
    }
}

void SettingsStore::load(Access access) {
    values_.clear();
    outOfRange_.clear();
    if (path_.empty()) return;
    // Other kinds of access leave temporaries alone, since one found now may belong to a save
    // still under way.
    if (access == Access::Owner) removeLeftoverTemporaries();
    std::string text, why;
    switch (readSettingsFile(path_, text, why)) {
    case ReadResult::Missing: return;
    case ReadResult::Unreadable:
        // A non-empty refusal_ is itself the flag that save and saveProblem test.
        refusal_ = "the settings file cannot be read (" + why + ")";
        logError("settings: " + path_ + " cannot be read (" + why +
                 "); it is left as it is, and this run plays from the defaults without saving");
        lastSaveOk_ = false;
        return;
    case ReadResult::Read: break;
    }
    std::string error;
    if (!parse(text, values_, error, &outOfRange_)) {
        std::error_code ec;
        std::string aside = freeAsideName(path_);
        // Moving the file away keeps its contents from being overwritten by the next save.
        std::filesystem::rename(path_, aside, ec);
        if (ec)
            logError("settings: " + path_ + ": " + error + "; could not be set aside as " + aside + " (" +
                     ec.message() + "), left as it is; starting from defaults");
        else
            logError("settings: " + path_ + ": " + error + "; set aside as " + aside + ", starting from defaults");
        // parse writes straight into values_, so entries read before the fault are dropped here;
        // otherwise the run would mix them with defaults.
        values_.clear();
        outOfRange_.clear();
        return;
    }
    for (auto& [key, digits] : outOfRange_)
        logWarning("settings: \"" + key + "\" holds " + digits + ", beyond what can be counted; read as the nearest sound value");
}

// Returns true only when a value was changed; a missing key, a text value or a number within
// bounds gives false. With bounds 0 and 100, 150 becomes 100 and -5 becomes 0. The caller must
// pass lo no greater than hi.
bool SettingsStore::clampInt(std::string_view key, int lo, int hi) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    int* v = std::get_if<int>(&it->second);
    if (!v || (*v >= lo && *v <= hi)) return false;
    const int sound = *v < lo ? lo : hi;
    // load has already warned about keys listed here, so a second warning is skipped.
    if (outOfRange_.find(key) == outOfRange_.end())
        logWarning("settings: \"" + std::string(key) + "\" holds " + std::to_string(*v) + ", out of its range; read as " +
                   std::to_string(sound));
    *v = sound;
    dirty_ = true;
    return true;
}

// A refusal outranks the last write error, as it blocks saving altogether. An empty answer means
// there is no problem to show.
std::string SettingsStore::saveProblem() const {
    if (!refusal_.empty()) return refusal_;
    return lastSaveOk_ ? std::string() : lastError_;
}

void SettingsStore::refuseSaves(std::string reason) {
    // The first reason stands, including one set by load.
    if (!refusal_.empty()) return;
    refusal_ = std::move(reason);
    lastSaveOk_ = false;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // A text value is not converted: asking for it as an integer gives the default, and getString
    // treats integers likewise.
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(defaultValue);
}

// True for either kind of value, so getInt can still answer its default for a key that exists.
bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::setInt(std::string_view key, int value) {
    // Replaces whatever the key held, even a text. The store is marked dirty even when the value
    // is the same.
    values_[std::string(key)] = value;
    dirty_ = true;
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
}

void SettingsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an absent key changes nothing and leaves dirty_ as it was.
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
    // A store without a path has nothing to write, so this counts as success and is left out of
    // the save counters.
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    // Counts refused and failed attempts too, so it can run ahead of savesWritten_.
    ++savesTried_;
    if (!refusal_.empty()) {
        lastSaveOk_ = false;
        return false;
    }
    // Set before the write so that a failure leaves it false. dirty_ also stays set then, and a
    // later save can try the same values again.
    lastSaveOk_ = false;
    std::string error;
    if (!writeFileWhole(path_, serialize(values_), &error, &lastError_)) {
        logError("settings: " + error);
        return false;
    }
    dirty_ = false;
    lastSaveOk_ = true;
    ++savesWritten_;
    return true;
}

}  // namespace engine
