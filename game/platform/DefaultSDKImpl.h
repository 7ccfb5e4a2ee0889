// The desktop and editor implementation of the platform services (the browser's too): no device
// service exists here, so requests are only written to the debug log, there are no rewarded
// videos, and the leaderboard, the achievements and the shipped pages are the game's own screens
// (LocalViews) once those are installed; without them the queries answer no.
#pragma once

#include "game/platform/ISDKImpl.h"

namespace Supports {

class DefaultSDKImpl : public ISDKImpl {
public:
    void Initialize() override;
    void SilentAuthenticate() override;
    bool SupportAchievement() override;
    void IncrementAchievementStep(const std::string& achievementId) override;
    void UnlockAchievement(const std::string& achievementId) override;
    void ShowAchievement() override;
    bool SupportLeaderboard() override;
    void SubmitScore(const std::string& leaderBoardId, int32_t score) override;
    void ShowLeaderboard(const std::string& leaderBoardId) override;
    bool IsAdsAvailable(eAdsTypes, const std::string&) override { return false; }
    void LoadAds(eAdsTypes adsType, const std::string& unitId) override;
    void ShowAds(eAdsTypes adsType, const std::string& unitId) override;
    void HideAds(eAdsTypes adsType, const std::string& unitId) override;
    void EnableTestAds(bool enable) override;
    void LogEvent(const std::string& eventName, const EventArgs& args) override;
    void Vibrate(eVibratePredefines predefind) override;
    void Vibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes, int32_t repeat) override;
    // No dialog to show: the callbacks are never called.
    void DisplayMessageBoxOK(const std::string&, const std::string&, MessageBoxCallback, const std::string&) override {}
    void DisplayMessageBoxOKCancel(const std::string&, const std::string&, MessageBoxCallback, const std::string&,
                                   const std::string&) override {}
    void ShowRateUsDialog(RateUsCallback callback) override;
    void RateUsNow() override;
    void ShareMessage(const std::string& shareTitle, const std::string& title, const std::string& message) override;
    void ShareImage(const std::string& shareTitle, const std::string& title, const std::string& message,
                    const std::string& imagePath) override;
    bool HasRewardedVideo() override { return false; }
    bool ShowPage(const std::string& page) override;
};

}  // namespace Supports
