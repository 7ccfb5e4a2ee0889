// The desktop implementation's log lines.
#include "game/platform/DefaultSDKImpl.h"

#include "engine/core/Log.h"
#include "game/platform/LocalViews.h"

namespace Supports {

// Answers the platform services on the desktop, mostly by writing one debug line and returning.
// The achievement, leaderboard and page methods go further: each one looks up
// LocalViews::Current() when it is called and keeps no copy. Screens installed after this object
// was made therefore take effect at the next call. No method here posts an event or an answer back
// to the facade.
void DefaultSDKImpl::Initialize() { engine::logDebug("#DefaultSDKImpl::Initialize, do nothing here"); }

void DefaultSDKImpl::SilentAuthenticate() { engine::logDebug("#DefaultSDKImpl::SilentAuthenticate, do nothing here"); }

void DefaultSDKImpl::IncrementAchievementStep(const std::string& id) {
    engine::logDebug("#DefaultSDKImpl::IncrementAchievementStep, id: " + id);
}

void DefaultSDKImpl::UnlockAchievement(const std::string& id) {
    engine::logDebug("#DefaultSDKImpl::UnlockAchievement, id: " + id);
}

// installed() needs all three screens, so with only showAchievements set this still answers false.
bool DefaultSDKImpl::SupportAchievement() { return LocalViews::Current().installed(); }

bool DefaultSDKImpl::SupportLeaderboard() { return LocalViews::Current().installed(); }

void DefaultSDKImpl::ShowAchievement() {
    engine::logDebug("#DefaultSDKImpl::ShowAchievement, want to show achievement");
    LocalViews& views = LocalViews::Current();
    // Calling an empty std::function throws, so without the screens the request ends at the log
    // line.
    if (views.installed()) views.showAchievements();
}

void DefaultSDKImpl::ShowLeaderboard(const std::string& id) {
    LocalViews& views = LocalViews::Current();
    if (views.installed()) views.showLeaderboard(id);
}

// Without the installed screens the base class takes over: it opens the shipped file in the system
// browser and returns false when there is no such file.
bool DefaultSDKImpl::ShowPage(const std::string& page) {
    LocalViews& views = LocalViews::Current();
    if (!views.installed()) return ISDKImpl::ShowPage(page);
    views.showPage(page);
    // showPage returns nothing, so true means the page was handed to the game's screen, not that
    // it was found.
    return true;
}

void DefaultSDKImpl::SubmitScore(const std::string& id, int32_t score) {
    engine::logDebug("#DefaultSDKImpl::SubmitScore, leaderboard: " + id + ", score: " + std::to_string(score));
}

void DefaultSDKImpl::LoadAds(eAdsTypes, const std::string&) { engine::logDebug("#DefaultSDKImpl::LoadAds, want to show ads"); }

// The facade stores its one-shot callback before calling this. No result is posted from here, so
// that callback stays stored until another ShowAds replaces it or someone empties it.
void DefaultSDKImpl::ShowAds(eAdsTypes, const std::string&) { engine::logDebug("#DefaultSDKImpl::ShowAds, want to show ads"); }

void DefaultSDKImpl::HideAds(eAdsTypes, const std::string&) { engine::logDebug("#DefaultSDKImpl::HideAds, want to hdie ads"); }

void DefaultSDKImpl::EnableTestAds(bool enable) {
    engine::logDebug(std::string("#DefaultSDKImpl::EnableTestAds, want to enable test ads: ") + BoolText(enable));
}

void DefaultSDKImpl::LogEvent(const std::string&, const EventArgs&) {
    engine::logDebug("#DefaultSDKImpl::LogEvent, want to log event!");
}

// Calls through the facade arrive only while its vibration switch is on, so a missing line can
// simply mean that the switch is off.
void DefaultSDKImpl::Vibrate(eVibratePredefines) { engine::logDebug("#DefaultSDKImpl::Vibrate, want to log vibrate!"); }

void DefaultSDKImpl::Vibrate(const std::vector<int64_t>&, const std::vector<int32_t>&, int32_t) {
    engine::logDebug("#DefaultSDKImpl::Vibrate, want to log vibrate!");
}

// The callback is destroyed on return without being called, so a caller must not wait for an
// answer.
void DefaultSDKImpl::ShowRateUsDialog(RateUsCallback) {
    engine::logDebug("#DefaultSDKImpl::ShowRateUsDialog, want to log show rateus!");
}

void DefaultSDKImpl::RateUsNow() { engine::logDebug("#DefaultSDKImpl::RateUsNow, want to log show rateus!"); }

void DefaultSDKImpl::ShareMessage(const std::string&, const std::string&, const std::string&) {
    engine::logDebug("#DefaultSDKImpl::ShareMessage, want to log share message!");
}

void DefaultSDKImpl::ShareImage(const std::string&, const std::string&, const std::string&, const std::string&) {
    engine::logDebug("#DefaultSDKImpl::ShareImage, want to log share image!");
}

}  // namespace Supports
