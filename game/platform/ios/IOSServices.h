// The three things the iOS services drive, as interfaces of our own: the platform's game services
// (local player, achievements, leaderboards), the advertising SDK with mediation, and the thin
// native layer InternalSDK. OffDeviceInternalSDK is the native layer anywhere but on iOS.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Supports {

class IGameServices {
public:
    virtual ~IGameServices() = default;
    // Signs the local player in; `done` gets whether that worked, on any thread.
    virtual void Authenticate(std::function<void(bool)> done) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void ReportAchievement(const std::string& achievementId, double percentComplete) = 0;
    virtual void ReportScore(const std::string& leaderboardId, int64_t score) = 0;
    virtual void ShowAchievementsView() = 0;
    virtual void ShowLeaderboardsView() = 0;
};

enum class AdsLogLevel { Debug, Info, None };

struct MediatedNetwork {
    std::string name;
    std::map<std::string, std::string> configuration;
};

struct AdsSdkSettings {
    std::string adUnitId;
    AdsLogLevel logLevel = AdsLogLevel::None;
    std::vector<MediatedNetwork> mediatedNetworks;  // in the order they are tried
};

struct RewardedVideoRequest {
    std::string adUnitId;
    std::vector<std::string> mediationSettings;
    std::string keywords;
    std::string userDataKeywords;
    double latitude = 99999;  // 99999: no location
    double longitude = 99999;
    std::string customerId;
};

// What the advertising SDK reports; it may call on any thread.
class IAdsSdkEvents {
public:
    virtual ~IAdsSdkEvents() = default;
    virtual void OnBannerLoaded(const std::string& unit, float height) = 0;
    virtual void OnBannerFailed(const std::string& unit, const std::string& error) = 0;
    virtual void OnBannerExpanded(const std::string& unit) = 0;
    virtual void OnBannerCollapsed(const std::string& unit) = 0;
    virtual void OnInterstitialLoaded(const std::string& unit) = 0;
    virtual void OnInterstitialShown(const std::string& unit) = 0;
    virtual void OnInterstitialDismissed(const std::string& unit) = 0;
    virtual void OnRewardedVideoLoaded(const std::string& unit) = 0;
    virtual void OnRewardedVideoShown(const std::string& unit) = 0;
    virtual void OnRewardedVideoReceivedReward(const std::string& unit, const std::string& currencyType, float amount) = 0;
    virtual void OnRewardedVideoClosed(const std::string& unit) = 0;
};

class IAdsSdk {
public:
    virtual ~IAdsSdk() = default;
    // The events go to `events` until another is set (null: nowhere).
    virtual void Subscribe(IAdsSdkEvents* events) = 0;
    virtual void Initialize(const AdsSdkSettings& settings) = 0;

    virtual void RefreshBanner(const std::string& unit, const std::string& keywords, const std::string& userDataKeywords) = 0;
    virtual void ShowBanner(const std::string& unit, bool shown) = 0;
    virtual void HideBanner() = 0;

    virtual void RequestInterstitial(const std::string& unit, const std::string& keywords,
                                     const std::string& userDataKeywords) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;
    virtual void DestroyInterstitial(const std::string& unit) = 0;

    virtual void RequestRewardedVideo(const RewardedVideoRequest& request) = 0;
    virtual bool HasRewardedVideo(const std::string& unit) = 0;
    virtual void ShowRewardedVideo(const std::string& unit, const std::optional<std::string>& customData) = 0;
};

enum class IOSVibrateType : int32_t { Light = 0, Medium = 1, Heavy = 2 };

// The iOS native layer's static operations.
class IInternalSDK {
public:
    virtual ~IInternalSDK() = default;
    // Names the object that receives the native layer's messages.
    virtual void Init(const std::string& receiverName) = 0;
    virtual bool isPad() = 0;
    virtual void NativeRateus() = 0;
    virtual void OpenRateus() = 0;
    virtual void LogEventWithName(const std::string& key, const std::map<std::string, std::string>& values) = 0;
    virtual void ShareToAll(const std::string& content, const std::string& url, const std::string& imgPath) = 0;
    virtual void Vibrate(IOSVibrateType type) = 0;
};

// Off iOS there is no native layer: every operation does nothing and no device is a tablet.
class OffDeviceInternalSDK : public IInternalSDK {
public:
    void Init(const std::string&) override {}
    bool isPad() override { return false; }
    void NativeRateus() override {}
    void OpenRateus() override {}
    void LogEventWithName(const std::string&, const std::map<std::string, std::string>&) override {}
    void ShareToAll(const std::string&, const std::string&, const std::string&) override {}
    void Vibrate(IOSVibrateType) override {}
};

#if defined(SUITSTORM_IOS_SDK)
// Made by the iOS build's native sources, over the platform's own frameworks.
std::shared_ptr<IGameServices> MakeIOSGameServices();
std::shared_ptr<IAdsSdk> MakeIOSAdsSdk();
std::shared_ptr<IInternalSDK> MakeIOSInternalSDK();
#endif

}  // namespace Supports
