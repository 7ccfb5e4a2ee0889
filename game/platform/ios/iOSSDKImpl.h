// The iOS implementation of the platform services: the platform's game services for the local
// player, the advertising SDK (its events become the facade's ad events, on the game thread), and
// the native layer for rating, sharing, analytics and impacts.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "game/platform/ISDKImpl.h"
#include "game/platform/ios/IOSAdSettings.h"
#include "game/platform/ios/IOSServices.h"

namespace Supports {

// What the three unsupported operations raise.
class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class iOSSDKImpl : public ISDKImpl {
public:
    iOSSDKImpl(std::shared_ptr<IGameServices> gameServices, std::shared_ptr<IAdsSdk> adsSdk,
               std::shared_ptr<IInternalSDK> internalSdk, const IOSAdSettings& settings = IOSAdSettings::Defaults());
    ~iOSSDKImpl() override;

    void Initialize() override;
    void SilentAuthenticate() override;
    bool SupportAchievement() override;
    void IncrementAchievementStep(const std::string& achievementId) override;
    void UnlockAchievement(const std::string& achievementId) override;
    void ShowAchievement() override;
    bool SupportLeaderboard() override;
    void SubmitScore(const std::string& leaderBoardId, int32_t score) override;
    void ShowLeaderboard(const std::string& leaderBoardId) override;
    bool IsAdsAvailable(eAdsTypes adsType, const std::string& unitId) override;
    void LoadAds(eAdsTypes adsType, const std::string& unitId) override;
    void ShowAds(eAdsTypes adsType, const std::string& unitId) override;
    void HideAds(eAdsTypes adsType, const std::string& unitId) override;
    void EnableTestAds(bool enable) override { _isTest = enable; }
    void LogEvent(const std::string& eventName, const EventArgs& args) override;
    void Vibrate(eVibratePredefines predefind) override;
    // Not on iOS: raises NotImplementedError("#iOSSDKImpl::Vibrate not implemented!").
    void Vibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes, int32_t repeat) override;
    void DisplayMessageBoxOK(const std::string& title, const std::string& message, MessageBoxCallback callback,
                             const std::string& okText) override;
    void DisplayMessageBoxOKCancel(const std::string& title, const std::string& message, MessageBoxCallback callback,
                                   const std::string& okText, const std::string& cancelText) override;
    // The system's prompt tells nobody what the player chose: the callback hears NO_THANKS at once.
    void ShowRateUsDialog(RateUsCallback callback) override;
    void RateUsNow() override;
    void ShareMessage(const std::string& shareTitle, const std::string& title, const std::string& message) override;
    void ShareImage(const std::string& shareTitle, const std::string& title, const std::string& message,
                    const std::string& imagePath) override;

    bool isTest() const { return _isTest; }
    const std::array<std::string, 2>& bannerTestAdUnits() const { return _bannerTestAdUnits; }
    const std::array<std::string, 2>& interstitialTestAdUnits() const { return _interstitialTestAdUnits; }
    const std::array<std::string, 2>& rewardedVideoTestAdUnits() const { return _rewardedVideoTestAdUnits; }

private:
    class Events;
    // The SDK's events are delivered on the game thread; this state is shared with them and is
    // only touched there, and an event arriving after the implementation is gone finds none.
    struct State {
        std::map<std::string, bool> bannerEnabled;
    };
    // In test mode the given unit gives way to the second test unit of its kind.
    std::string Unit(eAdsTypes type, const std::string& unitId) const;

    bool _isTest = true;
    std::array<std::string, 2> _bannerTestAdUnits;
    std::array<std::string, 2> _interstitialTestAdUnits;
    std::array<std::string, 2> _rewardedVideoTestAdUnits;
    std::array<std::string, 4> mediatedNetworks_;
    std::shared_ptr<State> state_;
    std::unique_ptr<Events> events_;
    std::shared_ptr<IGameServices> gameServices_;
    std::shared_ptr<IAdsSdk> adsSdk_;
    std::shared_ptr<IInternalSDK> internalSdk_;
};

}  // namespace Supports
