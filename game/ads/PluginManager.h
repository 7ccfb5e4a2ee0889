// The game's ad coordinator: after the configuration loads it signs the player in, installs the
// game's ad listener, keeps the rewarded video loaded (a pass every 30 s) and shows it when the
// result screen asks, handing the outcome back through onRewardsCallback. It also owns a dimming
// "Loading..." overlay. One per process, on an object "[PluginManager]" kept across scenes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/MyAdsListener.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "game/platform/SDKTypes.h"

namespace Supports {

class PluginManager : public engine::Component {
public:
    // The single instance, made on first use; null when there is no world or it is quitting.
    static PluginManager* Instance();

    PluginManager();

    // Once, after the configuration has loaded; later calls do nothing.
    void Init(bool testMode);
    // Shows the last ready rewarded placement; false, showing nothing, when none is ready. The
    // outcome comes later through onRewardsCallback (set it first).
    bool ShowRewardVideo();
    // Asks for every rewarded placement, ready or not; nothing without a network.
    void PreloadAllAds();
    // Asks for the placements of the kind that are not ready; nothing without a network.
    void PreloadAds(eAdsTypes type);
    // Shows or hides the "Loading..." panel, once Init has built it.
    void ShowOrHideLoading(bool flag);

    // Called with each rewarded video's outcome (true: the reward was earned); stays set.
    std::function<void(bool)> onRewardsCallback;

    // The internet is reachable, by carrier data or a local network.
    static bool netAvailable();
    // The internet is reachable through a local network (Wi-Fi or cable).
    static bool isWifi();
    // Tests only: where reachability is read from instead of the device. Empty restores the device.
    static void SetReachabilitySource(std::function<engine::NetworkReachability()> source);

    bool isInited() const { return _isInited; }
    const std::vector<std::string>& rewardVideos() const { return _rewardvideos; }
    const std::shared_ptr<MyAdsListener>& adsListener() const { return _adsListener; }
    engine::Canvas* canvas() const { return _canvas.get(); }
    engine::Object* loading() const { return _loading.get(); }

    void awake() override;
    void onDestroy() override;

private:
    const std::vector<std::string>& Placements(eAdsTypes type) const;
    void BuildOverlay();
    void OnRewardResult(eAdsTypes type, bool ret);
    void OnAdsDismissed(eAdsTypes type);
    engine::Routine AutoLoad();

    static inline PluginManager* m_instance = nullptr;

    std::vector<std::string> _rewardvideos;
    std::shared_ptr<MyAdsListener> _adsListener;
    bool _isInited = false;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::Object> _loading;
};

}  // namespace Supports
