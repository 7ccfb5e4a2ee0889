// The platform-services facade: the one door to the device's game services, ads, analytics,
// vibration, dialogs and sharing. At set-up it picks the running platform's ISDKImpl and forwards
// to it, with a few rules of its own (only rewarded videos are asked about or shown, vibration obeys
// the player's switch, shared images must lie in the writable data folder).
//
// Everything an implementation reports later reaches the game on the game thread: implementations
// hand it over with Post or PostAdsEvent from whatever thread the native side answers on, and it is
// delivered at the start of the next frame, in the order it was posted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/MonoSingleton.h"
#include "game/platform/AdsListener.h"
#include "game/platform/ISDKImpl.h"

namespace engine {
class MainThreadQueue;
}

namespace Supports {

class PlatformSDK : public MonoSingleton<PlatformSDK> {
public:
    // --- the hand-over to the game thread (safe on any thread) ---------------------------------
    // Runs `call` on the game thread at the start of the next frame. Dropped when there is no
    // facade any more (the world has ended).
    static void Post(std::function<void()> call);
    // An ad event for whichever listener the facade has when the event is delivered.
    static void PostAdsEvent(std::function<void(Supports::AdsListener&)> event);

    // --- forwarded as they are -------------------------------------------------------------------
    void SilentAuthenticate();
    bool SupportAchievement();
    void IncrementAchievementStep(const std::string& achievementId);
    void UnlockAchievement(const std::string& achievementId);
    void ShowAchievement();
    bool SupportLeaderboard();
    void SubmitScore(const std::string& leaderBoardId, int32_t score);
    void ShowLeaderboard(const std::string& leaderBoardId);
    void LoadAds(eAdsTypes adsType, const std::string& unitId);
    void HideAds(eAdsTypes adsType, const std::string& unitId);
    void EnableTestAds(bool enable);
    void LogEvent(const std::string& eventName, const EventArgs& args = std::nullopt);
    void DisplayMessageBoxOK(const std::string& title, const std::string& message, MessageBoxCallback callback,
                             const std::string& okText);
    void DisplayMessageBoxOKCancel(const std::string& title, const std::string& message, MessageBoxCallback callback,
                                   const std::string& okText, const std::string& cancelText);
    void ShowRateUsDialog(RateUsCallback callback);
    void RateUsNow();
    void ShareMessage(const std::string& shareTitle, const std::string& title, const std::string& message);
    bool HasRewardedVideo();
    bool ShowPage(const std::string& page);

    // --- with rules of their own -----------------------------------------------------------------
    // The game shows rewarded videos only: banners and interstitials are never available.
    bool IsAdsAvailable(eAdsTypes adsType, const std::string& unitId);
    // A rewarded video keeps `adsCallback` (replacing any earlier one, even with none) for the
    // default listener's next result; any other kind does nothing at all.
    void ShowAds(eAdsTypes adsType, const std::string& unitId, AdsResultCallback adsCallback = nullptr);
    // Both reach the implementation only while vibration is switched on.
    void Vibrate(eVibratePredefines predefind);
    void Vibrate(const std::vector<int64_t>& timings, const std::vector<int32_t>& amplitudes, int32_t repeat);
    // The switch is stored as "VibrateEnabled" (1 or 0) only when it changes.
    bool EnableVibrate() const { return enableVibrate_; }
    void EnableVibrate(bool enable);
    // `imageUrl` is relative to the writable data folder. A name that is missing there, or that
    // could reach outside it (absolute, "..", backslash), is refused with an error message box.
    void ShareImage(const std::string& shareTitle, const std::string& title, const std::string& message,
                    const std::string& imageUrl);

    // The listener implementations report ad events to; a DefaultAdsListener made on first read when
    // nobody installed one. Installing null goes back to that.
    std::shared_ptr<Supports::AdsListener> AdsListener();
    void AdsListener(std::shared_ptr<Supports::AdsListener> listener) { SetAdsListener(std::move(listener)); }
    void SetAdsListener(std::shared_ptr<Supports::AdsListener> listener) { adsListener_ = std::move(listener); }

    // The one-shot callback of the last rewarded ShowAds; the default listener empties it.
    const AdsResultCallback& AdsCallback() const { return adsCallback_; }
    void AdsCallback(AdsResultCallback callback) { adsCallback_ = std::move(callback); }

    ISDKImpl& impl() { return *impl_; }

    // Tests only: the implementation the next facade set-up takes instead of the platform's own.
    // An empty factory restores the platform's choice.
    using ImplFactory = std::function<std::unique_ptr<ISDKImpl>()>;
    static void SetImplFactory(ImplFactory factory);

protected:
    void OnAwake() override;
    void OnRelease() override;

private:
    std::unique_ptr<ISDKImpl> impl_;
    std::shared_ptr<Supports::AdsListener> adsListener_;
    bool enableVibrate_ = true;
    AdsResultCallback adsCallback_;
    std::shared_ptr<engine::MainThreadQueue> queue_;
};

}  // namespace Supports
