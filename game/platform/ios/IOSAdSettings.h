// The iOS services' ad settings: the test units of each ad kind and the mediated networks, read
// from the platform layer's settings file (shipped as Platform/AdUnits.json) with built-in values
// that are the same.
#pragma once

#include <array>
#include <string>

namespace Supports {

struct IOSAdSettings {
    // Two units per kind; the services use the second.
    std::array<std::string, 2> bannerTestAdUnits;
    std::array<std::string, 2> interstitialTestAdUnits;
    std::array<std::string, 2> rewardedVideoTestAdUnits;
    // Tried in this order; the first is also told "npa" = 1.
    std::array<std::string, 4> mediatedNetworks;

    static IOSAdSettings Defaults();
    // The file's settings, or the defaults when it is missing or anything in it is wrong (a
    // warning line names the file and the fault; a file is used whole or not at all).
    static IOSAdSettings Load(const std::string& path);
    // The shipped file's place inside the shipped data folder.
    static constexpr const char* kFileName = "Platform/AdUnits.json";
};

// 32 lower-case hexadecimal digits.
bool IsAdUnitId(const std::string& id);

}  // namespace Supports
