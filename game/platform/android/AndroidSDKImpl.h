// The Android implementation of the platform services: every call becomes a static call of the
// platform library's com.zentrok.plexory.Plexory through the Java bridge; answers come back through
// the three J2C listeners; vibration goes to the device vibrator directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/platform/ISDKImpl.h"
#include "game/platform/android/AndroidJ2C.h"
#include "game/platform/android/JavaBridge.h"
#include "game/platform/android/Vibrator.h"

namespace Supports {

class AndroidSDKImpl : public ISDKImpl {
public:
    static constexpr const char* kBridgeClass = "com.zentrok.plexory.Plexory";
    // The engine's player class, whose static field "currentActivity" is the running activity.
    static constexpr const char* kPlayerClass = "com.suitstorm.engine.SuitstormPlayer";

    // Without a vibrator the Java glue's device vibrator is used.
    explicit AndroidSDKImpl(std::shared_ptr<JavaBridge> javaBridge, std::shared_ptr<Vibrator> vibrator = nullptr);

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
    void EnableTestAds(bool enable) override;
    // Absent arguments pass null, not an empty map.
    void LogEvent(const std::string& eventName, const EventArgs& args) override;
    void Vibrate(eVibratePredefines predefind) override;
    void Vibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes, int32_t repeat) override;
    void DisplayMessageBoxOK(const std::string& title, const std::string& message, MessageBoxCallback callback,
                             const std::string& okText) override;
    void DisplayMessageBoxOKCancel(const std::string& title, const std::string& message, MessageBoxCallback callback,
                                   const std::string& okText, const std::string& cancelText) override;
    void ShowRateUsDialog(RateUsCallback callback) override;
    void RateUsNow() override;
    void ShareMessage(const std::string& shareTitle, const std::string& title, const std::string& message) override;
    void ShareImage(const std::string& shareTitle, const std::string& title, const std::string& message,
                    const std::string& imagePath) override;

    const JavaHandle& bridge() const { return bridge_; }
    const std::shared_ptr<MessageBoxJ2C>& mbj2c() const { return mbj2c_; }
    const std::shared_ptr<RateUsDialogJ2C>& rudj2c() const { return rudj2c_; }

    // Set at construction; the patterns are built from them in Initialize.
    int64_t lightDuration = 20;
    int64_t mediumDuration = 40;
    int64_t heavyDuration = 80;
    int32_t lightAmplitude = 40;
    int32_t mediumAmplitude = 120;
    int32_t heavyAmplitude = 255;

    std::vector<int64_t> successPattern, warningPattern, failurePattern;
    std::vector<int32_t> successPatternAmplitude, warningPatternAmplitude, failurePatternAmplitude;

private:
    void Call(const char* method, std::vector<JavaArg> args = {});
    bool CallBool(const char* method, std::vector<JavaArg> args = {});
    static std::vector<JavaArg> Ad(eAdsTypes type, const std::string& unitId);

    std::shared_ptr<JavaBridge> java_;
    std::shared_ptr<Vibrator> vibrator_;
    JavaHandle bridge_;
    std::shared_ptr<MessageBoxJ2C> mbj2c_;
    std::shared_ptr<RateUsDialogJ2C> rudj2c_;
    JavaHandle mbj2cJava_;
    JavaHandle rudj2cJava_;
};

}  // namespace Supports
