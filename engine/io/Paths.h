// The three folders of a running game: the shipped read-only data (the game's data/), the writable
// per-user data, and the cache.
//
//   shipped data   set explicitly, else the first folder that exists of: <program dir>/data,
//                  <install prefix>/share/suitstorm/data, the source tree's data/ (compiled in);
//                  none existing gives <program dir>/data with a warning line
//   writable data  set explicitly (the program's --data-dir), else $XDG_DATA_HOME/suitstorm, else
//                  $HOME/.local/share/suitstorm
//   cache          set explicitly, else $XDG_CACHE_HOME/suitstorm, else $HOME/.cache/suitstorm
// XDG variables count only when they hold an absolute path, as the XDG rules say. Folders are
// worked out on first use and kept; nothing is created until asked (ensureWritableDataDir...).
// Paths are absolute (a relative one given is taken from the working folder) and never end
// with a slash.
#pragma once

#include <string>

#include "engine/core/World.h"

namespace engine {

class Paths : public Service {
public:
    // What the folders are worked out from; current() reads the process's.
    struct Environment {
        std::string programDir;
        std::string home;
        std::string xdgDataHome;
        std::string xdgCacheHome;
        std::string installDataDir;
        std::string sourceDataDir;
        static Environment current();
    };

    Paths() = default;
    explicit Paths(World&) {}
    explicit Paths(Environment env) : env_(std::move(env)), envSet_(true) {}

    const std::string& shippedDataDir();
    const std::string& writableDataDir();
    const std::string& cacheDir();
    void setShippedDataDir(std::string dir);
    void setWritableDataDir(std::string dir);
    void setCacheDir(std::string dir);

    // Creates the folder if needed; false (with an error line) when it cannot be made.
    bool ensureWritableDataDir();
    bool ensureCacheDir();

    static std::string findShippedDataDir(const Environment& env);
    static std::string defaultWritableDataDir(const Environment& env);
    static std::string defaultCacheDir(const Environment& env);
    // The folder of the running program (from /proc/self/exe); "." if unknown.
    static std::string programDir();

private:
    const Environment& env();
    static std::string normalise(std::string dir);

    Environment env_;
    bool envSet_ = false;
    std::string shipped_, writable_, cache_;
};

}  // namespace engine
