// The three folder bases the asset loader reads from, worked out once per loader from the world's
// folders.
#pragma once

#include <string>

namespace engine {
class Paths;
}

struct PathUtil {
    // The shipped read-only folder + "/", a plain path on this build.
    std::string streamingAssetPath;
    // "file://" + the writable per-user data folder + "/".
    std::string persistentDataPath;
    // "file://" + the temporary cache folder + "/".
    std::string temporaryCachePath;
    // The writable data folder as a plain path (no trailing slash), for the override check.
    std::string persistentDataDir;

    static PathUtil From(engine::Paths& paths);
};

// The address a request can take: "file://" addresses are rebuilt with the escapes a path needs,
// plain absolute paths become "file://" addresses, anything else is passed on as it is (and the
// request refuses what it cannot read).
std::string RequestAddress(const std::string& address);
