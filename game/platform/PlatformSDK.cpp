// The facade's set-up, its forwarding and its own rules, and the hand-over of native answers to
// the game thread.
#include "game/platform/PlatformSDK.h"

#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Settings.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/SDKImplFactory.h"

namespace Supports {

namespace {

// The game thread's queue as native threads see it. Native code may answer at any moment, also
// while the facade is being made or torn down, so the pointer is only read under the lock, and a
// copy keeps the queue alive for the post (a closed queue drops it).
std::mutex g_queueMutex;
std::shared_ptr<engine::MainThreadQueue> g_queue;

PlatformSDK::ImplFactory& implFactoryOverride() {
    static PlatformSDK::ImplFactory factory;
    return factory;
}

}  // namespace

void PlatformSDK::SetImplFactory(ImplFactory factory) { implFactoryOverride() = std::move(factory); }

void PlatformSDK::Post(std::function<void()> call) {
    std::shared_ptr<engine::MainThreadQueue> queue;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        queue = g_queue;
    }
    if (!queue || !queue->post(std::move(call)))
        engine::logDebug("#PlatformSDK::Post, the game has ended; the call is dropped");
}

void PlatformSDK::PostAdsEvent(std::function<void(Supports::AdsListener&)> event) {
    if (!event) return;
    Post([event = std::move(event)] {
        if (PlatformSDK* sdk = PlatformSDK::Existing()) {
            // Held for the whole event: a handler may install another listener meanwhile.
            std::shared_ptr<Supports::AdsListener> listener = sdk->AdsListener();
            event(*listener);
        }
    });
}

void PlatformSDK::OnAwake() {
    // The facade lives for the process: a scene change must not make the implementation again.
    world().dontDestroyOnLoad(&object());
    enableVibrate_ = GameWorld::settings().getInt(GameConsts::KEY_VIBRATE_ENABLED, 1) > 0;
    if (implFactoryOverride())
        impl_ = implFactoryOverride()();
    if (!impl_) impl_ = MakeSDKImpl(world().service<engine::DeviceInfo>().platform());
    // Open the hand-over before Initialize: a native layer may report as soon as it starts.
    queue_ = world().service<engine::MainThread>().queue();
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_queue = queue_;
    }
    impl_->Initialize();
}

void PlatformSDK::OnRelease() {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    if (g_queue == queue_) g_queue = nullptr;
}

// --- forwarded ------------------------------------------------------------------------------------

void PlatformSDK::SilentAuthenticate() { impl_->SilentAuthenticate(); }
bool PlatformSDK::SupportAchievement() { return impl_->SupportAchievement(); }
void PlatformSDK::IncrementAchievementStep(const std::string& id) { impl_->IncrementAchievementStep(id); }
void PlatformSDK::UnlockAchievement(const std::string& id) { impl_->UnlockAchievement(id); }
void PlatformSDK::ShowAchievement() { impl_->ShowAchievement(); }
bool PlatformSDK::SupportLeaderboard() { return impl_->SupportLeaderboard(); }
void PlatformSDK::SubmitScore(const std::string& id, int32_t score) { impl_->SubmitScore(id, score); }
void PlatformSDK::ShowLeaderboard(const std::string& id) { impl_->ShowLeaderboard(id); }
void PlatformSDK::LoadAds(eAdsTypes type, const std::string& unitId) { impl_->LoadAds(type, unitId); }
void PlatformSDK::HideAds(eAdsTypes type, const std::string& unitId) { impl_->HideAds(type, unitId); }
void PlatformSDK::EnableTestAds(bool enable) { impl_->EnableTestAds(enable); }
void PlatformSDK::LogEvent(const std::string& name, const EventArgs& args) { impl_->LogEvent(name, args); }

void PlatformSDK::DisplayMessageBoxOK(const std::string& title, const std::string& message, MessageBoxCallback callback,
                                      const std::string& okText) {
    impl_->DisplayMessageBoxOK(title, message, std::move(callback), okText);
}

void PlatformSDK::DisplayMessageBoxOKCancel(const std::string& title, const std::string& message,
                                            MessageBoxCallback callback, const std::string& okText,
                                            const std::string& cancelText) {
    impl_->DisplayMessageBoxOKCancel(title, message, std::move(callback), okText, cancelText);
}

void PlatformSDK::ShowRateUsDialog(RateUsCallback callback) { impl_->ShowRateUsDialog(std::move(callback)); }
void PlatformSDK::RateUsNow() { impl_->RateUsNow(); }

void PlatformSDK::ShareMessage(const std::string& shareTitle, const std::string& title, const std::string& message) {
    impl_->ShareMessage(shareTitle, title, message);
}

bool PlatformSDK::HasRewardedVideo() { return impl_->HasRewardedVideo(); }
bool PlatformSDK::ShowPage(const std::string& page) { return impl_->ShowPage(page); }

// --- own rules ------------------------------------------------------------------------------------

bool PlatformSDK::IsAdsAvailable(eAdsTypes type, const std::string& unitId) {
    if (type != eAdsTypes::REWARD_VIDEO) return false;
    return impl_->IsAdsAvailable(type, unitId);
}

void PlatformSDK::ShowAds(eAdsTypes type, const std::string& unitId, AdsResultCallback adsCallback) {
    if (type != eAdsTypes::REWARD_VIDEO) return;
    adsCallback_ = std::move(adsCallback);
    impl_->ShowAds(type, unitId);
}

void PlatformSDK::Vibrate(eVibratePredefines predefind) {
    if (enableVibrate_) impl_->Vibrate(predefind);
}

void PlatformSDK::Vibrate(const std::vector<int64_t>& timings, const std::vector<int32_t>& amplitudes, int32_t repeat) {
    if (enableVibrate_) impl_->Vibrate(timings, amplitudes, repeat);
}

void PlatformSDK::EnableVibrate(bool enable) {
    if (enable == enableVibrate_) return;
    enableVibrate_ = enable;
    GameWorld::settings().setInt(GameConsts::KEY_VIBRATE_ENABLED, enable ? 1 : 0);
}

void PlatformSDK::ShareImage(const std::string& shareTitle, const std::string& title, const std::string& message,
                             const std::string& imageUrl) {
    const std::string fullPath = world().service<engine::Paths>().writableDataDir() + "/" + imageUrl;
    engine::logDebug("#PlatformSDK::ShareImage, want to share image at: " + fullPath);
    // The name comes from outside; one that could leave the folder is treated as not there at all.
    if (engine::isSafeRelativePath(imageUrl) && engine::fileExists(fullPath)) {
        impl_->ShareImage(shareTitle, title, message, fullPath);
        return;
    }
    DisplayMessageBoxOK("错误", "只能分享可读写路径下的图片", nullptr, "OK");
}

std::shared_ptr<Supports::AdsListener> PlatformSDK::AdsListener() {
    if (!adsListener_) adsListener_ = std::make_shared<DefaultAdsListener>();
    return adsListener_;
}

}  // namespace Supports
