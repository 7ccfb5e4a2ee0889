// The claim one running copy lays on a player's data folder, so that two copies never write the
// same records over each other (the last writer would silently undo the other's matches).
//
// On the desktop it is an advisory lock (flock) on "suitstorm.lock" in the folder, held for the
// life of the object: the system drops it when the process ends in any way, so a crash never
// leaves the folder claimed. In the browser it is the page's Web Lock, taken before the program
// starts (web/pre.js); under node, with no other page to share with, the folder is always owned.
#pragma once

#include <string>

namespace engine {

class DataDirLock {
public:
    enum class State {
        Owned,        // this copy owns the folder and may write it
        Busy,         // another running copy owns it
        Unavailable,  // no lock could be made here (the folder cannot be written, say)
    };

    static constexpr const char* kFileName = "suitstorm.lock";

    explicit DataDirLock(const std::string& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    State state() const { return state_; }
    // Why the lock could not be made, for Unavailable.
    const std::string& problem() const { return problem_; }

private:
#ifndef __EMSCRIPTEN__
    int fd_ = -1;  // the open lock file; the browser's lock is the page's, held outside the program
#endif
    State state_ = State::Unavailable;
    std::string problem_;
};

}  // namespace engine
