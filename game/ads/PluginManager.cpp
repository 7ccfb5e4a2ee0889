// The ad coordinator: its single instance, the one-time set-up, loading and showing the rewarded
// video, the 30-second auto-load routine and the "Loading..." overlay.
#include "game/ads/PluginManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/PlatformSDK.h"

namespace Supports {

namespace {

std::function<engine::NetworkReachability()>& reachabilitySource() {
    static std::function<engine::NetworkReachability()> source;
    return source;
}

engine::NetworkReachability reachability() {
    if (auto& source = reachabilitySource()) return source();
    if (engine::World* w = GameWorld::current()) return w->service<engine::DeviceInfo>().internetReachability();
    return engine::internetReachability();
}

// How often the auto-load routine looks at the rewarded placements, as three waits of 10 s.
constexpr float kAutoLoadStep = 10.f;
constexpr int kAutoLoadSteps = 3;

}  // namespace

PluginManager* PluginManager::Instance() {
    if (m_instance) return m_instance;
    engine::World* w = GameWorld::current();
    if (!w || w->quitting()) return nullptr;
    engine::Object* o = w->createObject("PluginManager");
    // Registered at once: inside a scene build awake waits for the build's end, and every use until
    // then must reach this same manager.
    PluginManager* made = o->addComponent<PluginManager>();
    if (!m_instance) m_instance = made;
    return m_instance;
}

PluginManager::PluginManager() : _rewardvideos{"double_rewardvideo"} {}

void PluginManager::awake() {
    if (m_instance && m_instance != this) {
        world().destroy(&object());  // a second copy removes itself
        return;
    }
    object().setName("[PluginManager]");
    m_instance = this;
    world().dontDestroyOnLoad(&object());
}

void PluginManager::onDestroy() {
    if (m_instance != this) return;
    m_instance = nullptr;
    // The listener's handlers belong to this object; a facade that outlives it goes back to its own.
    if (PlatformSDK* sdk = PlatformSDK::Existing(); sdk && _adsListener && sdk->AdsListener() == _adsListener)
        sdk->SetAdsListener(nullptr);
}

bool PluginManager::netAvailable() { return reachability() != engine::NetworkReachability::NotReachable; }

bool PluginManager::isWifi() { return reachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork; }

void PluginManager::SetReachabilitySource(std::function<engine::NetworkReachability()> source) {
    reachabilitySource() = std::move(source);
}

void PluginManager::Init(bool testMode) {
    if (_isInited) return;
    PlatformSDK* sdk = PlatformSDK::Instance();
    if (!sdk) return;
    sdk->SilentAuthenticate();
    BuildOverlay();

    _adsListener = std::make_shared<MyAdsListener>();
    // Through a Ref: a listener event after this object is gone does nothing.
    engine::Ref<PluginManager> self = this;
    _adsListener->onRewardsCallback = [self](eAdsTypes type, const std::string&, bool ret) {
        if (PluginManager* p = self.get()) p->OnRewardResult(type, ret);
    };
    _adsListener->onAdsDismissedCallback = [self](eAdsTypes type, const std::string&) {
        if (PluginManager* p = self.get()) p->OnAdsDismissed(type);
    };
    sdk->SetAdsListener(_adsListener);
    sdk->EnableTestAds(testMode);

    PreloadAllAds();
    startRoutine(AutoLoad());
    _isInited = true;
}

const std::vector<std::string>& PluginManager::Placements(eAdsTypes type) const {
    static const std::vector<std::string> none;
    return type == eAdsTypes::REWARD_VIDEO ? _rewardvideos : none;
}

void PluginManager::PreloadAllAds() {
    if (!netAvailable()) return;
    PlatformSDK* sdk = PlatformSDK::Instance();
    if (!sdk) return;
    for (const std::string& name : _rewardvideos) sdk->LoadAds(eAdsTypes::REWARD_VIDEO, name);
}

void PluginManager::PreloadAds(eAdsTypes type) {
    if (!netAvailable()) return;
    PlatformSDK* sdk = PlatformSDK::Instance();
    if (!sdk) return;
    for (const std::string& name : Placements(type))
        if (!sdk->IsAdsAvailable(type, name)) sdk->LoadAds(type, name);
}

bool PluginManager::ShowRewardVideo() {
    PlatformSDK* sdk = PlatformSDK::Instance();
    if (!sdk) return false;
    for (auto it = _rewardvideos.rbegin(); it != _rewardvideos.rend(); ++it) {
        if (sdk->IsAdsAvailable(eAdsTypes::REWARD_VIDEO, *it)) {
            sdk->ShowAds(eAdsTypes::REWARD_VIDEO, *it, nullptr);
            return true;
        }
    }
    return false;
}

void PluginManager::OnRewardResult(eAdsTypes type, bool ret) {
    if (type != eAdsTypes::REWARD_VIDEO) return;
    if (onRewardsCallback) {
        auto callback = onRewardsCallback;  // it may be replaced while it runs
        callback(ret);
    }
    PreloadAds(eAdsTypes::REWARD_VIDEO);
}

void PluginManager::OnAdsDismissed(eAdsTypes type) {
    if (type == eAdsTypes::REWARD_VIDEO) PreloadAds(eAdsTypes::REWARD_VIDEO);
}

// Runs for the rest of the process: every 30 s (the first pass 30 s after Init) each rewarded
// placement that is not ready is asked for again, so a network that comes back is noticed.
engine::Routine PluginManager::AutoLoad() {
    for (;;) {
        for (int i = 0; i < kAutoLoadSteps; ++i) co_await engine::WaitSeconds{kAutoLoadStep};
        if (!netAvailable()) continue;
        PlatformSDK* sdk = PlatformSDK::Instance();
        if (!sdk) continue;
        for (const std::string& name : _rewardvideos)
            if (!sdk->IsAdsAvailable(eAdsTypes::REWARD_VIDEO, name)) sdk->LoadAds(eAdsTypes::REWARD_VIDEO, name);
    }
}

void PluginManager::ShowOrHideLoading(bool flag) {
    if (engine::Object* panel = _loading.get()) panel->setActive(flag);
}

// An overlay canvas over everything, fitted to 768 x 1136 so that area always fits the screen
// (factor: the smaller of width / 768 and height / 1136), with a dimming panel that takes every
// touch while shown and a centred "Loading..." text.
void PluginManager::BuildOverlay() {
    engine::World& w = world();
    object().getOrAddComponent<engine::RectTransform>();
    engine::Canvas* canvas = object().addComponent<engine::Canvas>();
    canvas->setRenderMode(engine::Canvas::RenderMode::ScreenSpaceOverlay);
    // Above the game's own canvases and popups.
    canvas->setSortingOrder(10000);
    canvas->setReceivesTouches(true);
    auto* scaler = object().addComponent<engine::CanvasScaler>();
    scaler->setScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution({768, 1136});
    scaler->setScreenMatch(engine::CanvasScaler::ScreenMatch::Expand);
    _canvas = canvas;

    engine::Object* panel = w.createObject("Loading", &transform());
    auto* panelRect = panel->addComponent<engine::RectTransform>();
    panelRect->set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {3000, 3000});
    panel->transform().setLocalScale({1, 1, 1});
    auto* dim = panel->addComponent<engine::UiImage>();
    dim->setColor(engine::Color{0, 0, 0, 0.6f});
    dim->setRaycastTarget(true);

    engine::Object* label = w.createObject("Loading", &panel->transform());
    auto* labelRect = label->addComponent<engine::RectTransform>();
    labelRect->set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 200});
    label->transform().setLocalScale({1, 1, 1});
    auto* text = label->addComponent<engine::Text>();
    text->setFontSize(24);
    text->setAlignment(engine::TextAnchor::MiddleCenter);
    // The first font the device lists; with none that loads, the toolkit's default font.
    std::vector<std::string> fonts = engine::Font::installedFontNames();
    if (!fonts.empty()) text->setFont(engine::Font::createDynamic(fonts.front()));
    text->setText("Loading...");

    panel->setActive(false);
    _loading = panel;
}

}  // namespace Supports
