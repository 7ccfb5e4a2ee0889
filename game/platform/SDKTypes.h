// The vocabulary shared by the platform-services facade, its implementations and the native side:
// the ad kinds, the predefined vibrations, the rate-us answers and the callback shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Supports {

// The values are fixed: implementations and the native side pass them as plain integers.
enum class eAdsTypes : int32_t {
    BANNER = 0,
    INTERSTITIAL = 1,
    REWARD_VIDEO = 2,
};

enum class eVibratePredefines : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
};

enum class eRateUsOptions : int32_t {
    RATE_US = 0,
    LATER = 1,
    NO_THANKS = 2,
};

// The enumerator's name ("REWARD_VIDEO"); a value the native side made up shows as its number.
std::string ToString(eAdsTypes type);
std::string ToString(eVibratePredefines vibrate);
std::string ToString(eRateUsOptions option);
// How the service lines write a bool: "True" or "False".
inline const char* BoolText(bool value) { return value ? "True" : "False"; }

// The outcome of a shown ad: its kind, its unit id and whether it succeeded (a rewarded video: the
// reward was earned).
using AdsResultCallback = std::function<void(eAdsTypes, const std::string&, bool)>;
// A message box's answer: true for OK.
using MessageBoxCallback = std::function<void(bool)>;
// A rate-us answer, an eRateUsOptions value as the native side sends it.
using RateUsCallback = std::function<void(int32_t)>;
// Analytics arguments; "absent" (nullopt) and "empty" differ on the native side.
using EventArgs = std::optional<std::map<std::string, std::string>>;

}  // namespace Supports
