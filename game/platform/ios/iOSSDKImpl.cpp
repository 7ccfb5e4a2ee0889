// The iOS services: game-service rules, the ad operations and event mapping, the native layer.
#include "game/platform/ios/iOSSDKImpl.h"

#include "engine/core/Log.h"
#include "game/platform/PlatformSDK.h"

namespace Supports {

// Turns the advertising SDK's events, from whatever thread, into the facade's ad events on the
// game thread.
class iOSSDKImpl::Events : public IAdsSdkEvents {
public:
    // The state is held weakly so that an event still queued when the implementation is destroyed
    // can tell; a shared pointer here would be copied into the queue and keep the state alive.
    explicit Events(std::weak_ptr<State> state) : state_(std::move(state)) {}

    // Load results go through Banner() instead of Post() because they also change the readiness
    // that IsAdsAvailable reads. The height is dropped.
    void OnBannerLoaded(const std::string& unit, float) override { Banner(unit, true); }
    void OnBannerFailed(const std::string& unit, const std::string&) override { Banner(unit, false); }
    void OnBannerExpanded(const std::string& unit) override {
        Post([unit](AdsListener& l) { l.OnAdsShown(eAdsTypes::BANNER, unit); });
    }
    void OnBannerCollapsed(const std::string& unit) override {
        Post([unit](AdsListener& l) { l.OnAdsDismissed(eAdsTypes::BANNER, unit); });
    }
    void OnInterstitialLoaded(const std::string& unit) override {
        Post([unit](AdsListener& l) { l.OnAdsReady(eAdsTypes::INTERSTITIAL, unit); });
    }
    void OnInterstitialShown(const std::string& unit) override {
        Post([unit](AdsListener& l) { l.OnAdsShown(eAdsTypes::INTERSTITIAL, unit); });
    }
    void OnInterstitialDismissed(const std::string& unit) override {
        Post([unit](AdsListener& l) { l.OnAdsDismissed(eAdsTypes::INTERSTITIAL, unit); });
    }
    void OnRewardedVideoLoaded(const std::string& unit) override {
        Post([unit](AdsListener& l) { l.OnAdsReady(eAdsTypes::REWARD_VIDEO, unit); });
    }
    void OnRewardedVideoShown(const std::string& unit) override {
        Post([unit](AdsListener& l) { l.OnAdsShown(eAdsTypes::REWARD_VIDEO, unit); });
    }
    // Any amount above zero counts as earned, so 0 is delivered as a result of false. The currency
    // type is not passed on.
    void OnRewardedVideoReceivedReward(const std::string& unit, const std::string&, float amount) override {
        const bool earned = amount > 0;
        Post([unit, earned](AdsListener& l) { l.OnAdsResult(eAdsTypes::REWARD_VIDEO, unit, earned); });
    }
    void OnRewardedVideoClosed(const std::string& unit) override {
        Post([unit](AdsListener& l) { l.OnAdsDismissed(eAdsTypes::REWARD_VIDEO, unit); });
    }

private:
    // Only while the implementation lives: its events die with it.
    void Post(std::function<void(AdsListener&)> event) {
        // The lambda gets its own copy of the weak pointer and does not capture this: the Events
        // object may be destroyed before the game thread runs the event.
        std::weak_ptr<State> state = state_;
        PlatformSDK::PostAdsEvent([state, event = std::move(event)](AdsListener& l) {
            // The check is made at delivery, not at posting, because the implementation can go
            // away between the two.
            if (state.lock()) event(l);
        });
    }
    void Banner(const std::string& unit, bool loaded) {
        std::weak_ptr<State> state = state_;
        PlatformSDK::PostAdsEvent([state, unit, loaded](AdsListener& l) {
            auto s = state.lock();
            if (!s) return;
            // The flag is set before the listener runs, so a listener that calls IsAdsAvailable
            // from OnAdsReady already gets true. The key is the unit the SDK reported, which in
            // test mode is the test unit, the same one Unit() gives the lookup. A failure also
            // clears the flag left by an earlier load.
            s->bannerEnabled[unit] = loaded;
            if (loaded)
                l.OnAdsReady(eAdsTypes::BANNER, unit);
            else
                l.OnAdsFailed(eAdsTypes::BANNER, unit);
        });
    }

    std::weak_ptr<State> state_;
};

// Makes no call on the SDKs; events start to flow in Initialize. Members are built in the order
// the header declares them, so state_ must stay declared before events_, which is constructed from
// it. A null internalSdk is replaced by the do-nothing layer, so internalSdk_ can be used without
// a check.
iOSSDKImpl::iOSSDKImpl(std::shared_ptr<IGameServices> gameServices, std::shared_ptr<IAdsSdk> adsSdk,
                       std::shared_ptr<IInternalSDK> internalSdk, const IOSAdSettings& settings)
    : _bannerTestAdUnits(settings.bannerTestAdUnits),
      _interstitialTestAdUnits(settings.interstitialTestAdUnits),
      _rewardedVideoTestAdUnits(settings.rewardedVideoTestAdUnits),
      mediatedNetworks_(settings.mediatedNetworks),
      state_(std::make_shared<State>()),
      events_(std::make_unique<Events>(state_)),
      gameServices_(std::move(gameServices)),
      adsSdk_(std::move(adsSdk)),
      internalSdk_(internalSdk ? std::move(internalSdk) : std::make_shared<OffDeviceInternalSDK>()) {}

iOSSDKImpl::~iOSSDKImpl() {
    // The SDK holds a plain pointer to events_, which is destroyed right after this body, so it
    // has to be withdrawn first. The SDK object is shared and may outlive this one.
    if (adsSdk_) adsSdk_->Subscribe(nullptr);
}

void iOSSDKImpl::Initialize() {
    // Subscribed before the SDK is initialized, so that events raised during its start already
    // have a receiver.
    adsSdk_->Subscribe(events_.get());
    AdsSdkSettings settings;
    settings.adUnitId = _bannerTestAdUnits[1];
    settings.logLevel = AdsLogLevel::Debug;
    settings.mediatedNetworks.push_back({mediatedNetworks_[0], {{"npa", "1"}}});
    // Starts at 1 because network 0 was added above with its own configuration; pushing in array
    // order keeps the order in which they are tried.
    for (size_t i = 1; i < mediatedNetworks_.size(); ++i) settings.mediatedNetworks.push_back({mediatedNetworks_[i], {}});
    adsSdk_->Initialize(settings);
}

// --- game services --------------------------------------------------------------------------------

void iOSSDKImpl::SilentAuthenticate() {
    // The answer may come on any thread, so the logging is posted. The callback captures nothing
    // of this object and may therefore arrive after it is gone.
    gameServices_->Authenticate([](bool ok) {
        PlatformSDK::Post([ok] { engine::logDebug(std::string("#iOSSDKImpl::SilentAuthenticate ") + BoolText(ok)); });
    });
}

// Support here means signed in at this moment, so the answer can turn from false to true once
// SilentAuthenticate has succeeded.
bool iOSSDKImpl::SupportAchievement() { return gameServices_->IsAuthenticated(); }
bool iOSSDKImpl::SupportLeaderboard() { return gameServices_->IsAuthenticated(); }

void iOSSDKImpl::IncrementAchievementStep(const std::string& id) {
    if (gameServices_->IsAuthenticated()) gameServices_->ReportAchievement(id, 100);
}

// The game services take a percentage, so unlocking is a report of 100. With no player signed in
// the call is dropped, not kept for later.
void iOSSDKImpl::UnlockAchievement(const std::string& id) {
    if (gameServices_->IsAuthenticated()) gameServices_->ReportAchievement(id, 100);
}

void iOSSDKImpl::ShowAchievement() {
    if (gameServices_->IsAuthenticated()) gameServices_->ShowAchievementsView();
}

void iOSSDKImpl::SubmitScore(const std::string& id, int32_t score) {
    if (gameServices_->IsAuthenticated()) gameServices_->ReportScore(id, score);
}

// The leaderboard id is ignored: the view that opens takes none.
void iOSSDKImpl::ShowLeaderboard(const std::string&) {
    if (gameServices_->IsAuthenticated()) gameServices_->ShowLeaderboardsView();
}

// --- ads ------------------------------------------------------------------------------------------

std::string iOSSDKImpl::Unit(eAdsTypes type, const std::string& unitId) const {
    // With test mode on, asking for an INTERSTITIAL gives _interstitialTestAdUnits[1] whatever
    // unitId says. The SDK then reports events under that test unit, so listeners hear its id and
    // not the one they passed. Switching the mode also switches which banner entry is looked up.
    if (!_isTest) return unitId;
    switch (type) {
        case eAdsTypes::BANNER: return _bannerTestAdUnits[1];
        case eAdsTypes::INTERSTITIAL: return _interstitialTestAdUnits[1];
        case eAdsTypes::REWARD_VIDEO: return _rewardedVideoTestAdUnits[1];
    }
    return unitId;
}

// The SDK interface has no readiness query for banners, so theirs is remembered from load events,
// while the other two kinds are asked directly. The map has no lock, so call this on the game
// thread.
bool iOSSDKImpl::IsAdsAvailable(eAdsTypes type, const std::string& unitId) {
    const std::string unit = Unit(type, unitId);
    switch (type) {
        case eAdsTypes::BANNER: {
            // find() is used because operator[] would insert an entry for each unit merely asked
            // about; a unit with no load result yet counts as unavailable.
            auto it = state_->bannerEnabled.find(unit);
            return it != state_->bannerEnabled.end() && it->second;
        }
        case eAdsTypes::INTERSTITIAL: return adsSdk_->IsInterstitialReady(unit);
        case eAdsTypes::REWARD_VIDEO: return adsSdk_->HasRewardedVideo(unit);
    }
    return false;
}

// Only starts the request. The outcome arrives later through Events, and for a banner that is also
// what makes IsAdsAvailable true.
void iOSSDKImpl::LoadAds(eAdsTypes type, const std::string& unitId) {
    const std::string unit = Unit(type, unitId);
    switch (type) {
        case eAdsTypes::BANNER: adsSdk_->RefreshBanner(unit, "", ""); return;
        case eAdsTypes::INTERSTITIAL: adsSdk_->RequestInterstitial(unit, "", ""); return;
        case eAdsTypes::REWARD_VIDEO: {
            // Fields not set here keep their defaults, so both coordinates stay at 99999 and no
            // location is given.
            RewardedVideoRequest request;
            request.adUnitId = unit;
            adsSdk_->RequestRewardedVideo(request);
            return;
        }
    }
}

// Does not test readiness itself; IsAdsAvailable answers that for the same type and unit.
void iOSSDKImpl::ShowAds(eAdsTypes type, const std::string& unitId) {
    const std::string unit = Unit(type, unitId);
    switch (type) {
        case eAdsTypes::BANNER: adsSdk_->ShowBanner(unit, true); return;
        case eAdsTypes::INTERSTITIAL: adsSdk_->ShowInterstitial(unit); return;
        case eAdsTypes::REWARD_VIDEO: adsSdk_->ShowRewardedVideo(unit, std::nullopt); return;
    }
}

// HideBanner takes no unit, so unitId matters only for an interstitial, which is destroyed, not
// hidden. The remembered banner flag is left alone: a hidden banner still counts as available.
void iOSSDKImpl::HideAds(eAdsTypes type, const std::string& unitId) {
    switch (type) {
        case eAdsTypes::BANNER: adsSdk_->HideBanner(); return;
        case eAdsTypes::INTERSTITIAL: adsSdk_->DestroyInterstitial(Unit(type, unitId)); return;
        case eAdsTypes::REWARD_VIDEO: return;
    }
}

// --- the native layer -----------------------------------------------------------------------------

void iOSSDKImpl::LogEvent(const std::string& name, const EventArgs& args) {
    // Null arguments are sent as an empty map, since the native layer takes a reference.
    internalSdk_->LogEventWithName(name, args ? *args : std::map<std::string, std::string>{});
}

void iOSSDKImpl::Vibrate(eVibratePredefines predefind) {
    switch (predefind) {
        case eVibratePredefines::LightImpact: internalSdk_->Vibrate(IOSVibrateType::Light); return;
        case eVibratePredefines::MediumImpact: internalSdk_->Vibrate(IOSVibrateType::Medium); return;
        case eVibratePredefines::HeavyImpact: internalSdk_->Vibrate(IOSVibrateType::Heavy); return;
        // Other predefined effects have no impact type here and are silently ignored, unlike the
        // pattern overload, which throws.
        default: return;
    }
}

void iOSSDKImpl::Vibrate(const std::vector<int64_t>&, const std::vector<int32_t>&, int32_t) {
    throw NotImplementedError("#iOSSDKImpl::Vibrate not implemented!");
}

// Throws before anything is shown, so the callback is not called; the same holds for the OK/Cancel
// version.
void iOSSDKImpl::DisplayMessageBoxOK(const std::string&, const std::string&, MessageBoxCallback, const std::string&) {
    throw NotImplementedError("#iOSSDKImpl::DisplayMessageBoxOK not implemented!");
}

void iOSSDKImpl::DisplayMessageBoxOKCancel(const std::string&, const std::string&, MessageBoxCallback,
                                           const std::string&, const std::string&) {
    throw NotImplementedError("#iOSSDKImpl::DisplayMessageBoxOKCancel not implemented!");
}

void iOSSDKImpl::ShowRateUsDialog(RateUsCallback callback) {
    internalSdk_->NativeRateus();
    // The callback runs inside this call, before it returns, and may be empty.
    if (callback) callback(static_cast<int32_t>(eRateUsOptions::NO_THANKS));
}

void iOSSDKImpl::RateUsNow() { internalSdk_->OpenRateus(); }

void iOSSDKImpl::ShareMessage(const std::string&, const std::string& title, const std::string& message) {
    // Title "A" and message "B" are shared as "A", a line break and "B"; without a title the
    // message goes alone, so there is no leading blank line. The share title is not used.
    internalSdk_->ShareToAll(title.empty() ? message : title + "\n" + message, "", "");
}

void iOSSDKImpl::ShareImage(const std::string&, const std::string& title, const std::string& message,
                            const std::string& imagePath) {
    internalSdk_->ShareToAll(title.empty() ? message : title + "\n" + message, "", imagePath);
}

}  // namespace Supports
