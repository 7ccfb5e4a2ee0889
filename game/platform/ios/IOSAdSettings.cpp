// Reading the iOS ad settings file, all or nothing.
#include "game/platform/ios/IOSAdSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace Supports {

namespace {

// Each problem names where in the file it is.
template <size_t N>
bool ReadArray(const nlohmann::json& ios, const char* key, bool unitIds, std::array<std::string, N>& out,
               std::string& problem) {
    auto it = ios.find(key);
    // N is deduced from the array passed in, so the list must match it exactly. With N of 2, a
    // list of one or three entries is refused.
    if (it == ios.end() || !it->is_array() || it->size() != N) {
        problem = std::string("\"") + key + "\" must be a list of " + std::to_string(N) + " entries";
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        const nlohmann::json& v = (*it)[i];
        // The type test has to come first, because get<std::string>() throws on a value that is
        // not a string.
        if (!v.is_string() || (unitIds && !IsAdUnitId(v.get<std::string>())) || (!unitIds && v.get<std::string>().empty())) {
            // Entries are counted from 1 in the message, so a bad v at i = 0 is reported as entry
            // 1.
            problem = std::string("\"") + key + "\" entry " + std::to_string(i + 1) +
                      (unitIds ? " is not 32 lower-case hex digits" : " is not a name");
            return false;
        }
        // Entries before a bad one have already been written to out when false is returned, so a
        // caller must discard the array on failure.
        out[i] = v.get<std::string>();
    }
    return true;
}

}  // namespace

// Upper-case hex is refused, and an empty id fails on its length.
bool IsAdUnitId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Load returns these values without passing them through ReadArray, so its checks do not cover an
// id edited here.
IOSAdSettings IOSAdSettings::Defaults() {
    IOSAdSettings s;
    // The same as the shipped Platform/AdUnits.json: a missing file changes nothing.
    s.bannerTestAdUnits = {"06d6f88935a352c11a0df6ae169bf92a", "39938b88011c7e6a4da1949809e93a2a"};
    s.interstitialTestAdUnits = {"54923835c5fa8eb0a74907e15e3a4e51", "ca733c868c56fc71f0bcddd985180631"};
    s.rewardedVideoTestAdUnits = {"0ae1a6a3f059b8e1a777f5521a6c9f7c", "33cdff17e9869b4a545e4a2a2d1f0b06"};
    s.mediatedNetworks = {"mediation.network1", "mediation.network2", "mediation.network3", "mediation.network4"};
    return s;
}

IOSAdSettings IOSAdSettings::Load(const std::string& path) {
    // Every failure leaves through here with a complete set of defaults, so values from the file
    // are never mixed with built-in ones.
    auto fallback = [&](const std::string& problem) {
        engine::logWarning("#iOSSDKImpl::Settings, " + path + ": " + problem + "; using the built-in ad units");
        return Defaults();
    };
    std::string error;
    std::optional<std::string> text = engine::readFileText(path, &error);
    if (!text) return fallback("cannot be read");
    // The false turns exceptions off: bad JSON comes back as a discarded value, which the next
    // line tests.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return fallback("is not JSON");
    // The order matters: contains keeps the non-const doc["ios"] from adding a null member when
    // the key is absent.
    if (!doc.is_object() || !doc.contains("ios") || !doc["ios"].is_object()) return fallback("has no \"ios\" object");
    const nlohmann::json& ios = doc["ios"];
    IOSAdSettings s;
    std::string problem;
    // || stops at the first list that fails, so problem describes that one, and the partly filled
    // s is dropped.
    if (!ReadArray(ios, "bannerTestAdUnits", true, s.bannerTestAdUnits, problem) ||
        !ReadArray(ios, "interstitialTestAdUnits", true, s.interstitialTestAdUnits, problem) ||
        !ReadArray(ios, "rewardedVideoTestAdUnits", true, s.rewardedVideoTestAdUnits, problem) ||
        !ReadArray(ios, "mediatedNetworks", false, s.mediatedNetworks, problem))
        return fallback(problem);
    engine::logDebug("#iOSSDKImpl::Settings, ad units read from " + path);
    return s;
}

}  // namespace Supports
