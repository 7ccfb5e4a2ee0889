// Stand-ins for the iOS game services and advertising SDK, for showing the iOS services on the
// desktop (--platform-services ios): the player is signed in, every ad loads at once and a shown
// rewarded video pays. Each call writes a debug line, so --verbose shows what iOS would be asked.
#pragma once

#include <set>
#include <string>

#include "game/platform/ios/IOSServices.h"

namespace Supports {

class DemoGameServices : public IGameServices {
public:
    void Authenticate(std::function<void(bool)> done) override;
    bool IsAuthenticated() const override { return authenticated_; }
    void ReportAchievement(const std::string& achievementId, double percentComplete) override;
    void ReportScore(const std::string& leaderboardId, int64_t score) override;
    void ShowAchievementsView() override;
    void ShowLeaderboardsView() override;

private:
    bool authenticated_ = false;
};

class DemoAdsSdk : public IAdsSdk {
public:
    void Subscribe(IAdsSdkEvents* events) override { events_ = events; }
    void Initialize(const AdsSdkSettings& settings) override;
    void RefreshBanner(const std::string& unit, const std::string& keywords, const std::string& userDataKeywords) override;
    void ShowBanner(const std::string& unit, bool shown) override;
    void HideBanner() override;
    void RequestInterstitial(const std::string& unit, const std::string& keywords,
                             const std::string& userDataKeywords) override;
    bool IsInterstitialReady(const std::string& unit) override { return interstitials_.count(unit) > 0; }
    void ShowInterstitial(const std::string& unit) override;
    void DestroyInterstitial(const std::string& unit) override;
    void RequestRewardedVideo(const RewardedVideoRequest& request) override;
    bool HasRewardedVideo(const std::string& unit) override { return rewarded_.count(unit) > 0; }
    void ShowRewardedVideo(const std::string& unit, const std::optional<std::string>& customData) override;

private:
    IAdsSdkEvents* events_ = nullptr;
    std::set<std::string> interstitials_;
    std::set<std::string> rewarded_;
};

}  // namespace Supports
