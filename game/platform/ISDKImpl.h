// The interface every platform's services implement behind the facade (desktop, Android, iOS).
// Calls come from the game thread. Anything an implementation reports later (ad events, message-box
// and rate-us answers) must reach the game through PlatformSDK::Post or PlatformSDK::PostAdsEvent,
// whatever thread the native side answers on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/platform/SDKTypes.h"

namespace Supports {

// The file:// address of a page in the shipped data folder, or empty when there is no such file.
std::string ShippedPageUrl(const std::string& page);

class ISDKImpl {
public:
    virtual ~ISDKImpl() = default;

    virtual void Initialize() = 0;
    virtual void SilentAuthenticate() = 0;
    virtual bool SupportAchievement() = 0;
    virtual void IncrementAchievementStep(const std::string& achievementId) = 0;
    virtual void UnlockAchievement(const std::string& achievementId) = 0;
    virtual void ShowAchievement() = 0;
    virtual bool SupportLeaderboard() = 0;
    virtual void SubmitScore(const std::string& leaderBoardId, int32_t score) = 0;
    virtual void ShowLeaderboard(const std::string& leaderBoardId) = 0;
    virtual bool IsAdsAvailable(eAdsTypes adsType, const std::string& unitId) = 0;
    virtual void LoadAds(eAdsTypes adsType, const std::string& unitId) = 0;
    virtual void ShowAds(eAdsTypes adsType, const std::string& unitId) = 0;
    virtual void HideAds(eAdsTypes adsType, const std::string& unitId) = 0;
    virtual void EnableTestAds(bool enable) = 0;
    virtual void LogEvent(const std::string& eventName, const EventArgs& args) = 0;
    virtual void Vibrate(eVibratePredefines predefind) = 0;
    // Timings in milliseconds (off, on, off, ...), one amplitude per timing; repeat -1 plays once.
    virtual void Vibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes,
                         int32_t repeat) = 0;
    virtual void DisplayMessageBoxOK(const std::string& title, const std::string& message, MessageBoxCallback callback,
                                     const std::string& okText) = 0;
    virtual void DisplayMessageBoxOKCancel(const std::string& title, const std::string& message,
                                           MessageBoxCallback callback, const std::string& okText,
                                           const std::string& cancelText) = 0;
    virtual void ShowRateUsDialog(RateUsCallback callback) = 0;
    virtual void RateUsNow() = 0;
    virtual void ShareMessage(const std::string& shareTitle, const std::string& title, const std::string& message) = 0;
    virtual void ShareImage(const std::string& shareTitle, const std::string& title, const std::string& message,
                            const std::string& imagePath) = 0;

    // Beyond the slots above, with the answers of a platform that has the service:
    // whether rewarded videos exist here at all (ready or not; a platform without them hides the
    // offer instead of saying, for ever, that none is ready).
    virtual bool HasRewardedVideo() { return true; }
    // Shows a page of the shipped data (GameConsts::PRIVACY, TERMS): in the system browser unless
    // the platform shows it otherwise. False when it could not be shown.
    virtual bool ShowPage(const std::string& page);
};

}  // namespace Supports
