// Recording stand-ins for the iOS game services, advertising SDK and native layer: each call is
// written as one line, and a test fires the SDK's events by hand.
#pragma once

#include <string>
#include <vector>

#include "game/platform/ios/IOSServices.h"

namespace ios_test {

// One list shared by the fakes of a test, so the order of calls across different services can be
// checked as well.
struct Calls {
    std::vector<std::string> lines;
    // Returns the lines and empties the list, so each check sees only what was called since the
    // previous Take. Tests also use it to drop the set-up line.
    std::vector<std::string> Take() {
        auto out = lines;
        lines.clear();
        return out;
    }
};

class FakeGameServices : public Supports::IGameServices {
public:
    // Keeps a reference, so the Calls object must outlive the fake.
    explicit FakeGameServices(Calls& c) : calls(c) {}
    void Authenticate(std::function<void(bool)> done) override {
        calls.lines.push_back("Authenticate");
        // Nothing is answered here. The test calls pending itself, from the thread it chooses; a
        // second Authenticate replaces the callback of the first.
        pending = std::move(done);
    }
    bool IsAuthenticated() const override { return authenticated; }
    void ReportAchievement(const std::string& id, double percent) override {
        // The cast cuts off the fraction, so 100.0 is written as "100" and 99.9 would be "99".
        calls.lines.push_back("ReportAchievement " + id + " " + std::to_string(static_cast<int>(percent)));
    }
    void ReportScore(const std::string& id, int64_t score) override {
        calls.lines.push_back("ReportScore " + id + " " + std::to_string(score));
    }
    void ShowAchievementsView() override { calls.lines.push_back("ShowAchievementsView"); }
    void ShowLeaderboardsView() override { calls.lines.push_back("ShowLeaderboardsView"); }

    Calls& calls;
    bool authenticated = false;
    std::function<void(bool)> pending;
};

class FakeAdsSdk : public Supports::IAdsSdk {
public:
    explicit FakeAdsSdk(Calls& c) : calls(c) {}
    // Holds one subscriber, without owning it and without writing a line. A null pointer here
    // means that the implementation has unsubscribed.
    void Subscribe(Supports::IAdsSdkEvents* e) override { events = e; }
    void Initialize(const Supports::AdsSdkSettings& s) override {
        // Any level other than Debug is written as "quiet".
        std::string line = "Initialize " + s.adUnitId + (s.logLevel == Supports::AdsLogLevel::Debug ? " debug" : " quiet");
        for (const auto& n : s.mediatedNetworks) {
            line += " " + n.name;
            // Each setting follows its network in braces, as in "mediation.network1{npa=1}"; a
            // network without settings is just its name.
            for (const auto& [k, v] : n.configuration) line += "{" + k + "=" + v + "}";
        }
        calls.lines.push_back(line);
    }
    void RefreshBanner(const std::string& u, const std::string& k, const std::string& d) override {
        // The brackets make empty arguments visible: two empty strings come out as "[][]".
        calls.lines.push_back("RefreshBanner " + u + " [" + k + "][" + d + "]");
    }
    void ShowBanner(const std::string& u, bool shown) override {
        calls.lines.push_back("ShowBanner " + u + (shown ? " shown" : " hidden"));
    }
    void HideBanner() override { calls.lines.push_back("HideBanner"); }
    void RequestInterstitial(const std::string& u, const std::string& k, const std::string& d) override {
        calls.lines.push_back("RequestInterstitial " + u + " [" + k + "][" + d + "]");
    }
    bool IsInterstitialReady(const std::string& u) override {
        // Questions are recorded too, so a test that asks about availability must expect this line
        // or take it away. The answer is the flag below, whatever the unit.
        calls.lines.push_back("IsInterstitialReady " + u);
        return interstitialReady;
    }
    void ShowInterstitial(const std::string& u) override { calls.lines.push_back("ShowInterstitial " + u); }
    void DestroyInterstitial(const std::string& u) override { calls.lines.push_back("DestroyInterstitial " + u); }
    void RequestRewardedVideo(const Supports::RewardedVideoRequest& r) override {
        // Writes only the number of mediation settings, not their content, and cuts the
        // coordinates to whole numbers.
        calls.lines.push_back("RequestRewardedVideo " + r.adUnitId + " settings " + std::to_string(r.mediationSettings.size()) +
                              " [" + r.keywords + "][" + r.userDataKeywords + "] " + std::to_string(static_cast<int>(r.latitude)) +
                              "," + std::to_string(static_cast<int>(r.longitude)) + " [" + r.customerId + "]");
    }
    bool HasRewardedVideo(const std::string& u) override {
        calls.lines.push_back("HasRewardedVideo " + u);
        return rewardedReady;
    }
    void ShowRewardedVideo(const std::string& u, const std::optional<std::string>& data) override {
        // Absent data is written as "no data", which keeps it apart from an empty string.
        calls.lines.push_back("ShowRewardedVideo " + u + (data ? " " + *data : " no data"));
    }

    Calls& calls;
    Supports::IAdsSdkEvents* events = nullptr;
    bool interstitialReady = false;
    bool rewardedReady = false;
};

class FakeInternalSDK : public Supports::IInternalSDK {
public:
    explicit FakeInternalSDK(Calls& c) : calls(c) {}
    void Init(const std::string& name) override { calls.lines.push_back("Init " + name); }
    bool isPad() override { return false; }
    void NativeRateus() override { calls.lines.push_back("NativeRateus"); }
    void OpenRateus() override { calls.lines.push_back("OpenRateus"); }
    void LogEventWithName(const std::string& key, const std::map<std::string, std::string>& values) override {
        std::string line = "LogEventWithName " + key;
        // std::map iterates in key order, so the line is the same whatever order the values were
        // added in.
        for (const auto& [k, v] : values) line += " " + k + "=" + v;
        calls.lines.push_back(line);
    }
    void ShareToAll(const std::string& content, const std::string& url, const std::string& img) override {
        calls.lines.push_back("ShareToAll [" + content + "][" + url + "][" + img + "]");
    }
    // Written as the enum's number, so the expected texts depend on the order of IOSVibrateType.
    void Vibrate(Supports::IOSVibrateType t) override { calls.lines.push_back("Vibrate " + std::to_string(static_cast<int>(t))); }

    Calls& calls;
};

}  // namespace ios_test
