// Names of the platform-services enumerators, as the service log lines write them.
#include "game/platform/SDKTypes.h"

namespace Supports {

// Gives the platform enumerations a readable form for log lines, with one overload per
// enumeration. Each switch names its enumerators and has no default, so a value outside the list
// drops to the last line and comes out as its decimal number: an ad type of 7 gives "7".
std::string ToString(eAdsTypes type) {
    switch (type) {
        case eAdsTypes::BANNER: return "BANNER";
        case eAdsTypes::INTERSTITIAL: return "INTERSTITIAL";
        case eAdsTypes::REWARD_VIDEO: return "REWARD_VIDEO";
    }
    return std::to_string(static_cast<int32_t>(type));
}

std::string ToString(eVibratePredefines vibrate) {
    switch (vibrate) {
        case eVibratePredefines::Selection: return "Selection";
        case eVibratePredefines::Success: return "Success";
        case eVibratePredefines::Warning: return "Warning";
        case eVibratePredefines::Failure: return "Failure";
        case eVibratePredefines::LightImpact: return "LightImpact";
        case eVibratePredefines::MediumImpact: return "MediumImpact";
        case eVibratePredefines::HeavyImpact: return "HeavyImpact";
    }
    // Reached when a foreign integer was cast to the enumeration; the int32_t underlying type
    // keeps such a number intact.
    return std::to_string(static_cast<int32_t>(vibrate));
}

std::string ToString(eRateUsOptions option) {
    switch (option) {
        case eRateUsOptions::RATE_US: return "RATE_US";
        case eRateUsOptions::LATER: return "LATER";
        case eRateUsOptions::NO_THANKS: return "NO_THANKS";
    }
    return std::to_string(static_cast<int32_t>(option));
}

}  // namespace Supports
