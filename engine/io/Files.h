// Plain file access at plain paths, the checks that keep relative asset addresses inside their
// folder, and the file:// address form used by requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Largest file read whole (bigger ones are refused rather than risking the memory of a phone).
constexpr uint64_t kMaxReadFileSize = 512ull << 20;

// A regular file exists at the path (directories, devices and pipes do not count).
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// The whole content of a regular file; nothing (with the reason in `error`) when it is missing, not
// a regular file, unreadable or larger than kMaxReadFileSize. Never logs: callers decide whether a
// missing file is worth a line. Safe on any thread.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, std::string* error = nullptr);
std::optional<std::string> readFileText(const std::string& path, std::string* error = nullptr);

// Creates the folder and its parents; true when it exists afterwards.
bool createDirectories(const std::string& path);

// Whether `address` is a safe relative address inside some folder: not empty, not absolute, no
// backslash, no ".." segment, no NUL byte. On refusal `why` says what is wrong.
bool isSafeRelativePath(std::string_view address, std::string* why = nullptr);

// Decodes %XX escapes; false when an escape is malformed.
bool percentDecode(std::string_view in, std::string& out);

// "file://" + the absolute path, with the bytes an address cannot hold as they are escaped.
std::string fileUrl(const std::string& absolutePath);

// The absolute path a "file://" address names (an empty host or "localhost", then an absolute,
// percent-decoded path). Refused, with the reason in `error`: other schemes, other hosts, relative
// paths, malformed escapes, NUL bytes, and any ".." segment — an address never climbs out of the
// folder it names.
std::optional<std::string> filePathOfUrl(std::string_view url, std::string* error = nullptr);

}  // namespace engine
