#include "engine/io/DataLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

DataDirLock::DataDirLock(const std::string&) {
    // pre.js sets suitstormDataBusy when another tab holds the page's lock.
    const int busy = EM_ASM_INT({ return (typeof Module !== 'undefined' && Module.suitstormDataBusy) ? 1 : 0; });
    state_ = busy ? State::Busy : State::Owned;
}

DataDirLock::~DataDirLock() = default;

#else

DataDirLock::DataDirLock(const std::string& dir) {
    const std::string path = dir + "/" + kFileName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    const int createError = errno;
    // A lock file this user may only read still carries the lock; a read-only folder leaves none.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        problem_ = path + ": " + std::strerror(createError);
        return;
    }
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::Owned;
            // Who holds it, for a person looking: the lock itself is the flock, not this text.
            const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
            if (::ftruncate(fd_, 0) == 0 && ::write(fd_, pid.data(), pid.size()) < 0) {
                // The lock is held all the same.
            }
            return;
        }
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            state_ = State::Busy;
        } else {
            problem_ = path + ": " + std::strerror(errno);
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

#endif

}  // namespace engine
