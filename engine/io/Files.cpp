// Plain file reads, relative-address checks and file:// addresses.
#include "engine/io/Files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Splits on '/' and answers whether any segment is "..".
bool hasParentSegment(std::string_view path) {
    size_t start = 0;
    // The bound is inclusive so that an empty last segment is visited too; the step past it makes
    // start size + 1 and ends the loop. In "a/.." the segments are "a" and then "..".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Whole segments are compared, so names such as "a..b" or "..." are not taken for a
        // parent.
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool fileExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts, while a directory or a pipe does
    // not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, std::string* error) {
    if (path.empty()) {
        setError(error, "no path given");
        return std::nullopt;
    }
    // Checked before opening: opening a pipe would block until someone writes to it.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        setError(error, "file not found: " + path);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        setError(error, "not a regular file: " + path);
        return std::nullopt;
    }
    // A file of exactly kMaxReadFileSize bytes is still accepted.
    if (static_cast<uint64_t>(st.st_size) > kMaxReadFileSize) {
        setError(error, "file too large: " + path);
        return std::nullopt;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        setError(error, "cannot open " + path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // The reported size only reserves memory; the loop below decides the real length, so a file
    // that shrinks or grows meanwhile is returned as read.
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[65536];
    size_t n;
    bool tooLarge = false;
    // fread gives 0 both at the end and on an error, which is why ferror is asked after the loop.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // The file may grow while it is read.
        if (bytes.size() > kMaxReadFileSize) {
            tooLarge = true;
            break;
        }
    }
    // Must come before fclose, after which the stream can no longer be queried.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        setError(error, "cannot read " + path);
        return std::nullopt;
    }
    if (tooLarge) {
        setError(error, "file too large: " + path);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> readFileText(const std::string& path, std::string* error) {
    auto bytes = readFileBytes(path, error);
    if (!bytes) return std::nullopt;
    // The bytes are copied unchanged: no encoding check, no line-end conversion, and NUL bytes are
    // kept.
    return std::string(bytes->begin(), bytes->end());
}

bool createDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The error code is ignored and the end state tested instead, so a directory that already
    // existed counts as success.
    return directoryExists(path);
}

// Judges only the text as given: the disk is not touched and percent escapes are not decoded.
bool isSafeRelativePath(std::string_view address, std::string* why) {
    if (address.empty()) {
        setError(why, "empty address");
        return false;
    }
    if (address.front() == '/') {
        setError(why, "absolute address");
        return false;
    }
    if (address.find('\\') != std::string_view::npos) {
        setError(why, "backslash in address");
        return false;
    }
    // System calls stop at the first NUL, so the path opened would be shorter than the one
    // checked.
    if (address.find('\0') != std::string_view::npos) {
        setError(why, "NUL byte in address");
        return false;
    }
    if (hasParentSegment(address)) {
        setError(why, "\"..\" leaves the folder");
        return false;
    }
    return true;
}

// On false, out holds what was decoded before the bad escape. A '+' is kept as it is, and "%2F"
// becomes 2 * 16 + 15 = 47, a slash.
bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.push_back(in[i]);
            continue;
        }
        if (i + 2 >= in.size()) return false;
        int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

std::string fileUrl(const std::string& absolutePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Bytes are taken unsigned so that those from 0x80 up give table indexes of 0 to 15. A space
    // (32) yields digits 2 and 0, so "%20"; a multi-byte UTF-8 character becomes one escape per
    // byte.
    for (unsigned char c : absolutePath) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::optional<std::string> filePathOfUrl(std::string_view url, std::string* error) {
    constexpr std::string_view kScheme = "file://";
    if (url.size() < kScheme.size() || url.substr(0, kScheme.size()) != kScheme) {
        size_t colon = url.find(':');
        std::string scheme = colon == std::string_view::npos ? std::string() : std::string(url.substr(0, colon));
        setError(error, scheme.empty() ? "not an address with a scheme: \"" + std::string(url) + "\""
                                       : "unsupported scheme \"" + scheme + "\" in \"" + std::string(url) + "\"");
        return std::nullopt;
    }
    std::string_view rest = url.substr(kScheme.size());
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (slash == std::string_view::npos || (!host.empty() && host != "localhost")) {
        setError(error, "a file address needs an absolute path: \"" + std::string(url) + "\"");
        return std::nullopt;
    }
    // The slash stays in, so the resulting path is absolute.
    std::string_view encoded = rest.substr(slash);
    // A query or fragment has no meaning for a file; it is cut off as browsers do.
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    std::string path;
    // Decoding follows the cut at '?' and '#', so a file name containing "%3F" keeps its question
    // mark.
    if (!percentDecode(encoded, path)) {
        setError(error, "malformed escape in \"" + std::string(url) + "\"");
        return std::nullopt;
    }
    if (path.find('\0') != std::string::npos) {
        setError(error, "NUL byte in \"" + std::string(url) + "\"");
        return std::nullopt;
    }
    if (hasParentSegment(path)) {
        setError(error, "refused \"" + std::string(url) + "\": \"..\" leaves the folder");
        return std::nullopt;
    }
    return path;
}

}  // namespace engine
