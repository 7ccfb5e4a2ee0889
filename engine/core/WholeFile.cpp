/*
 * Replaces a file's contents in one step: the bytes go to a temporary beside the target, are
 * flushed to disk, and the temporary is then renamed over the target. Until that rename the old
 * file stays untouched. A failure before or at the rename returns false, with the system's message
 * in the optional outputs.
 */
#include "engine/core/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace engine {
namespace {

bool writeAll(int fd, std::string_view data) {
    size_t off = 0;
    // write() may take only part of the data: after 4096 of 10000 bytes the next round starts at
    // offset 4096.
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

bool writeFileWhole(const std::string& path, std::string_view bytes, std::string* error, std::string* reason) {
    std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    const std::string tmp = path + ".tmp." + std::to_string(static_cast<long>(::getpid()));
    auto fail = [&](const std::string& step, int err) {
        const std::string why = std::strerror(err);
        if (error) *error = step + ": " + why;
        if (reason) *reason = why;
        ::unlink(tmp.c_str());
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        if (error) *error = "cannot write " + tmp + ": " + std::strerror(err);
        if (reason) *reason = std::strerror(err);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved now because close() may overwrite it, and the first failure is the one to
    // report.
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) return fail("cannot save " + path, err);
    // Make the rename itself durable.
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // By now the new file is in place, so failing to open or sync the folder still counts as
    // success.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
