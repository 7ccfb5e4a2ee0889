// A platform implementation for tests: it records every call it receives, answers availability
// from a table the test fills in, and keeps the callbacks it was handed so a test can answer them.
// Shared by the facade and the ad coordinator tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/platform/ISDKImpl.h"
#include "game/platform/PlatformSDK.h"

namespace sdk_test {

// Outlives the implementation (the facade owns that), so a test reads it after the world is gone.
struct Record {
    // In order of arrival. An entry is the method's name followed by its arguments, and tests
    // compare the text literally, so changing a format here breaks their expectations.
    std::vector<std::string> calls;
    // A pair that was never set counts as unavailable.
    std::map<std::pair<Supports::eAdsTypes, std::string>, bool> available;
    bool supportAchievement = true;
    bool supportLeaderboard = true;
    bool hasRewardedVideo = true;
    // Both kinds of message box store here, so only the latest box's callback can be answered.
    Supports::MessageBoxCallback messageBoxCallback;
    Supports::RateUsCallback rateUsCallback;

    // The whole text must match, arguments included: "SubmitScore" alone does not count
    // "SubmitScore id 5".
    int count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls)
            if (c == call) ++n;
        return n;
    }
    // Calls whose text starts with `prefix`.
    int countPrefix(const std::string& prefix) const {
        // rfind with position 0 can only match at the start, so text further in is not counted. A
        // prefix also catches longer names: "DisplayMessageBoxOK" counts the OKCancel boxes too,
        // unless a space follows it.
        int n = 0;
        for (auto& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

class RecordingSDKImpl : public Supports::ISDKImpl {
public:
    explicit RecordingSDKImpl(std::shared_ptr<Record> r) : r_(std::move(r)) {}

    // Gives the ad calls one shape, operation, type, unit, so a test can build the expected entry
    // with the same function.
    static std::string Ad(const char* op, Supports::eAdsTypes t, const std::string& unit) {
        return std::string(op) + " " + Supports::ToString(t) + " " + unit;
    }

    void Initialize() override { r_->calls.push_back("Initialize"); }
    void SilentAuthenticate() override { r_->calls.push_back("SilentAuthenticate"); }
    bool SupportAchievement() override {
        // The question itself is recorded, whichever answer the test has set.
        r_->calls.push_back("SupportAchievement");
        return r_->supportAchievement;
    }
    void IncrementAchievementStep(const std::string& id) override { r_->calls.push_back("IncrementAchievementStep " + id); }
    void UnlockAchievement(const std::string& id) override { r_->calls.push_back("UnlockAchievement " + id); }
    void ShowAchievement() override { r_->calls.push_back("ShowAchievement"); }
    bool SupportLeaderboard() override {
        r_->calls.push_back("SupportLeaderboard");
        return r_->supportLeaderboard;
    }
    void SubmitScore(const std::string& id, int32_t score) override {
        r_->calls.push_back("SubmitScore " + id + " " + std::to_string(score));
    }
    void ShowLeaderboard(const std::string& id) override { r_->calls.push_back("ShowLeaderboard " + id); }
    bool IsAdsAvailable(Supports::eAdsTypes t, const std::string& unit) override {
        r_->calls.push_back(Ad("IsAdsAvailable", t, unit));
        // Uses find rather than operator[], so asking about an unknown unit adds no entry to the
        // test's table.
        auto it = r_->available.find({t, unit});
        return it != r_->available.end() && it->second;
    }
    void LoadAds(Supports::eAdsTypes t, const std::string& unit) override { r_->calls.push_back(Ad("LoadAds", t, unit)); }
    void ShowAds(Supports::eAdsTypes t, const std::string& unit) override { r_->calls.push_back(Ad("ShowAds", t, unit)); }
    void HideAds(Supports::eAdsTypes t, const std::string& unit) override { r_->calls.push_back(Ad("HideAds", t, unit)); }
    void EnableTestAds(bool enable) override {
        r_->calls.push_back(std::string("EnableTestAds ") + Supports::BoolText(enable));
    }
    void LogEvent(const std::string& name, const Supports::EventArgs& args) override {
        // Absent arguments and an empty set stay distinguishable: the first ends in "no args", the
        // second in "args 0".
        r_->calls.push_back("LogEvent " + name + (args ? " args " + std::to_string(args->size()) : " no args"));
    }
    void Vibrate(Supports::eVibratePredefines v) override { r_->calls.push_back("Vibrate " + Supports::ToString(v)); }
    // Only the pattern's length and the repeat value are kept; the second list is ignored. The
    // entry starts with "VibratePattern" to tell it from the predefined overload.
    void Vibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>&, int32_t repeat) override {
        r_->calls.push_back("VibratePattern " + std::to_string(pattern.size()) + " " + std::to_string(repeat));
    }
    void DisplayMessageBoxOK(const std::string& title, const std::string& message, Supports::MessageBoxCallback cb,
                             const std::string& ok) override {
        // Whether a callback came must be noted before the move below, which may leave cb empty.
        r_->calls.push_back("DisplayMessageBoxOK " + title + "|" + message + "|" + ok + (cb ? "|callback" : "|none"));
        r_->messageBoxCallback = std::move(cb);
    }
    void DisplayMessageBoxOKCancel(const std::string& title, const std::string& message, Supports::MessageBoxCallback cb,
                                   const std::string& ok, const std::string& cancel) override {
        // Unlike the OK box, the entry does not say whether a callback was given; a test looks at
        // messageBoxCallback for that.
        r_->calls.push_back("DisplayMessageBoxOKCancel " + title + "|" + message + "|" + ok + "|" + cancel);
        r_->messageBoxCallback = std::move(cb);
    }
    void ShowRateUsDialog(Supports::RateUsCallback cb) override {
        r_->calls.push_back("ShowRateUsDialog");
        // Kept, not called: the dialog stays unanswered until the test invokes it.
        r_->rateUsCallback = std::move(cb);
    }
    void RateUsNow() override { r_->calls.push_back("RateUsNow"); }
    void ShareMessage(const std::string& shareTitle, const std::string& title, const std::string& message) override {
        r_->calls.push_back("ShareMessage " + shareTitle + "|" + title + "|" + message);
    }
    void ShareImage(const std::string& shareTitle, const std::string& title, const std::string& message,
                    const std::string& path) override {
        r_->calls.push_back("ShareImage " + shareTitle + "|" + title + "|" + message + "|" + path);
    }

    // The one override that leaves no entry, so asking it does not shift the counts or positions
    // in calls.
    bool HasRewardedVideo() override { return r_->hasRewardedVideo; }

private:
    std::shared_ptr<Record> r_;
};

// Makes every facade set up while it lives take a recording implementation writing to `record`.
class InstallRecordingImpl {
public:
    // The factory captures its own shared pointer, not this object, so an implementation may
    // outlive the installer and still have a record to write to. Implementations made by one
    // installer share one record, their calls interleaved.
    InstallRecordingImpl() : record(std::make_shared<Record>()) {
        auto r = record;
        Supports::PlatformSDK::SetImplFactory([r] { return std::make_unique<RecordingSDKImpl>(r); });
    }
    // Clears the factory instead of restoring an earlier one, so installers should not be nested:
    // the inner one's end would also end the outer one's effect.
    ~InstallRecordingImpl() { Supports::PlatformSDK::SetImplFactory(nullptr); }
    // A copy's destructor would clear the factory while the original still relied on it.
    InstallRecordingImpl(const InstallRecordingImpl&) = delete;
    InstallRecordingImpl& operator=(const InstallRecordingImpl&) = delete;

    std::shared_ptr<Record> record;
};

}  // namespace sdk_test
