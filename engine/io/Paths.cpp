// Working out the shipped, writable and cache folders.
#include "engine/io/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

#ifndef SUITSTORM_SOURCE_DATA_DIR
#define SUITSTORM_SOURCE_DATA_DIR ""
#endif
#ifndef SUITSTORM_INSTALL_DATA_DIR
#define SUITSTORM_INSTALL_DATA_DIR ""
#endif

namespace engine {

namespace {

// getenv returns null for an unset variable, and a std::string must not be built from null.
// Callers therefore see unset and empty as the same thing.
std::string envVar(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool absolute(const std::string& p) { return !p.empty() && p.front() == '/'; }

// A relative home is passed over just like an empty one, because only a leading slash counts.
std::string homeDir(const Paths::Environment& env) {
    if (absolute(env.home)) return env.home;
    return "/tmp";  // no home at all (a bare service account): still somewhere writable
}

}  // namespace

Paths::Environment Paths::Environment::current() {
    Environment e;
    e.programDir = Paths::programDir();
    e.home = envVar("HOME");
    if (e.home.empty()) {
        // The password entry is asked only when HOME is unset or empty; a relative HOME stays as
        // it is and ends as /tmp in homeDir. getpwuid hands back storage that a later call may
        // overwrite, so the folder is copied out at once.
        if (const passwd* pw = ::getpwuid(::getuid())) e.home = pw->pw_dir ? pw->pw_dir : "";
    }
    e.xdgDataHome = envVar("XDG_DATA_HOME");
    e.xdgCacheHome = envVar("XDG_CACHE_HOME");
    e.installDataDir = SUITSTORM_INSTALL_DATA_DIR;
    e.sourceDataDir = SUITSTORM_SOURCE_DATA_DIR;
    return e;
}

std::string Paths::programDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return ".";
    // The link names the executable itself, so its last part is dropped: /opt/game/bin/run gives
    // /opt/game/bin.
    return exe.parent_path().string();
}

std::string Paths::normalise(std::string dir) {
    // Folders end up in file:// addresses, which need absolute paths.
    if (!dir.empty() && dir.front() != '/') {
        std::error_code ec;
        auto abs = std::filesystem::absolute(dir, ec);
        // Normalising "/home/u/." leaves "/home/u/", which is why the slash stripping comes after
        // this step. If the working folder cannot be read, the relative path is kept.
        if (!ec) dir = abs.lexically_normal().string();
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string Paths::findShippedDataDir(const Environment& env) {
    std::string nextToProgram = normalise(env.programDir) + "/data";
    // The order is the precedence: data beside the program wins over installed data, and that over
    // the source tree's.
    for (const std::string& candidate : {nextToProgram, env.installDataDir, env.sourceDataDir})
        if (!candidate.empty() && directoryExists(candidate)) return normalise(candidate);
    logWarning("paths: no shipped data folder found (looked in " + nextToProgram +
               (env.installDataDir.empty() ? "" : ", " + env.installDataDir) +
               (env.sourceDataDir.empty() ? "" : ", " + env.sourceDataDir) + ")");
    return nextToProgram;
}

std::string Paths::defaultWritableDataDir(const Environment& env) {
    if (absolute(env.xdgDataHome)) return normalise(env.xdgDataHome) + "/suitstorm";
    return normalise(homeDir(env)) + "/.local/share/suitstorm";
}

std::string Paths::defaultCacheDir(const Environment& env) {
    if (absolute(env.xdgCacheHome)) return normalise(env.xdgCacheHome) + "/suitstorm";
    return normalise(homeDir(env)) + "/.cache/suitstorm";
}

const Paths::Environment& Paths::env() {
    // A separate flag, since an Environment given to the constructor may hold nothing but empty
    // strings and must still not be replaced by the process's.
    if (!envSet_) {
        env_ = Environment::current();
        envSet_ = true;
    }
    return env_;
}

const std::string& Paths::shippedDataDir() {
    // An empty string means "not worked out yet", here and in the two getters below. The fallback
    // path is stored too, so later calls neither search nor warn again.
    if (shipped_.empty()) shipped_ = findShippedDataDir(env());
    return shipped_;
}

const std::string& Paths::writableDataDir() {
    if (writable_.empty()) writable_ = defaultWritableDataDir(env());
    return writable_;
}

const std::string& Paths::cacheDir() {
    if (cache_.empty()) cache_ = defaultCacheDir(env());
    return cache_;
}

// Setting an empty string brings the default back at the next getter call, as normalise leaves it
// empty.
void Paths::setShippedDataDir(std::string dir) { shipped_ = normalise(std::move(dir)); }
void Paths::setWritableDataDir(std::string dir) { writable_ = normalise(std::move(dir)); }
void Paths::setCacheDir(std::string dir) { cache_ = normalise(std::move(dir)); }

bool Paths::ensureWritableDataDir() {
    if (createDirectories(writableDataDir())) return true;
    logError("paths: cannot create the data folder " + writableDataDir());
    return false;
}

bool Paths::ensureCacheDir() {
    if (createDirectories(cacheDir())) return true;
    logError("paths: cannot create the cache folder " + cacheDir());
    return false;
}

}  // namespace engine
