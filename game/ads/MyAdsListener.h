// The game's ad listener: the facade's usual logging and fan-out, then a callback of its owner's
// for each event it cares about.
#pragma once

#include <functional>
#include <string>

#include "game/platform/AdsListener.h"

namespace Supports {

class MyAdsListener : public AdsListener {
public:
    using ResultCallback = std::function<void(eAdsTypes, const std::string&, bool)>;
    using EventCallback = std::function<void(eAdsTypes, const std::string&)>;

    // Each optional; an unset one is skipped.
    ResultCallback onRewardsCallback;
    EventCallback onAdsReadyCallback;
    EventCallback onAdsFailedCallback;
    EventCallback onAdsShowedCallback;
    EventCallback onAdsDismissedCallback;

    void OnAdsResult(eAdsTypes adsType, const std::string& adsUnitId, bool ret) override;
    void OnAdsReady(eAdsTypes adsType, const std::string& adsUnitId) override;
    void OnAdsFailed(eAdsTypes adsType, const std::string& adsUnitId) override;
    void OnAdsShown(eAdsTypes adsType, const std::string& adsUnitId) override;
    void OnAdsDismissed(eAdsTypes adsType, const std::string& adsUnitId) override;
};

}  // namespace Supports
