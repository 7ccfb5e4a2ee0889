// The desktop stand-ins for the iOS game services and advertising SDK.
#include "game/platform/ios/DemoIOSServices.h"

#include "engine/core/Log.h"

namespace Supports {

// Plays both services in memory and makes its callbacks synchronously, so an event arrives before
// the call that caused it returns. Requesting an interstitial or rewarded video puts its unit in a
// set and showing takes it out, so every show needs a request before it. Ad events go to the one
// subscriber in events_ and are dropped while it is null, though the sets still change.
void DemoGameServices::Authenticate(std::function<void(bool)> done) {
    engine::logDebug("#DemoGameServices::Authenticate, the local player is signed in");
    authenticated_ = true;
    // An empty std::function throws when called, hence the test. The flag is set first so that
    // done already sees IsAuthenticated() return true.
    if (done) done(true);
}

void DemoGameServices::ReportAchievement(const std::string& id, double percent) {
    // The cast drops the fraction: 99.9 is logged as 99%.
    engine::logDebug("#DemoGameServices::ReportAchievement, " + id + " at " + std::to_string(static_cast<int>(percent)) + "%");
}

void DemoGameServices::ReportScore(const std::string& id, int64_t score) {
    engine::logDebug("#DemoGameServices::ReportScore, " + id + ": " + std::to_string(score));
}

void DemoGameServices::ShowAchievementsView() { engine::logDebug("#DemoGameServices::ShowAchievementsView"); }
void DemoGameServices::ShowLeaderboardsView() { engine::logDebug("#DemoGameServices::ShowLeaderboardsView"); }

void DemoAdsSdk::Initialize(const AdsSdkSettings& settings) {
    std::string networks;
    for (const MediatedNetwork& n : settings.mediatedNetworks) networks += (networks.empty() ? "" : ", ") + n.name;
    engine::logDebug("#DemoAdsSdk::Initialize, ad unit " + settings.adUnitId + ", networks " + networks);
}

void DemoAdsSdk::RefreshBanner(const std::string& unit, const std::string&, const std::string&) {
    engine::logDebug("#DemoAdsSdk::RefreshBanner, " + unit);
    if (events_) events_->OnBannerLoaded(unit, 50);
}

void DemoAdsSdk::ShowBanner(const std::string& unit, bool shown) {
    engine::logDebug("#DemoAdsSdk::ShowBanner, " + unit + (shown ? " shown" : " hidden"));
}

void DemoAdsSdk::HideBanner() { engine::logDebug("#DemoAdsSdk::HideBanner"); }

void DemoAdsSdk::RequestInterstitial(const std::string& unit, const std::string&, const std::string&) {
    engine::logDebug("#DemoAdsSdk::RequestInterstitial, " + unit);
    // Inserted before the event, so a handler that asks IsInterstitialReady gets true. A repeated
    // request leaves one entry in the set.
    interstitials_.insert(unit);
    if (events_) events_->OnInterstitialLoaded(unit);
}

void DemoAdsSdk::ShowInterstitial(const std::string& unit) {
    engine::logDebug("#DemoAdsSdk::ShowInterstitial, " + unit);
    // erase returns 0 for a unit that was not requested or was already shown, and no events
    // follow. It runs before the events, so a handler that requests the same unit again leaves it
    // ready for the next show.
    if (!interstitials_.erase(unit) || !events_) return;
    events_->OnInterstitialShown(unit);
    events_->OnInterstitialDismissed(unit);
}

void DemoAdsSdk::DestroyInterstitial(const std::string& unit) {
    engine::logDebug("#DemoAdsSdk::DestroyInterstitial, " + unit);
    interstitials_.erase(unit);
}

void DemoAdsSdk::RequestRewardedVideo(const RewardedVideoRequest& request) {
    engine::logDebug("#DemoAdsSdk::RequestRewardedVideo, " + request.adUnitId);
    rewarded_.insert(request.adUnitId);
    if (events_) events_->OnRewardedVideoLoaded(request.adUnitId);
}

void DemoAdsSdk::ShowRewardedVideo(const std::string& unit, const std::optional<std::string>&) {
    engine::logDebug("#DemoAdsSdk::ShowRewardedVideo, " + unit);
    // As with interstitials, the loaded ad is used up even when nobody is subscribed.
    if (!rewarded_.erase(unit) || !events_) return;
    events_->OnRewardedVideoShown(unit);
    // The reward comes between shown and closed, so a subscriber already has it when the close
    // arrives.
    events_->OnRewardedVideoReceivedReward(unit, "coins", 1);
    events_->OnRewardedVideoClosed(unit);
}

}  // namespace Supports
