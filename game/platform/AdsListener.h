// Ad events on their way from an implementation into the game: the handler interface, the listener
// that implementations call (it logs each event and fans it out to its handlers), and the default
// listener that also answers the facade's one-shot AdsCallback.
#pragma once

#include <string>
#include <vector>

#include "game/platform/SDKTypes.h"

namespace Supports {

class IAdsHandler {
public:
    virtual ~IAdsHandler() = default;
    // Whether a rewarded video earned its reward.
    virtual void OnAdsResult(eAdsTypes adsType, const std::string& adsUnitId, bool ret) = 0;
    virtual void OnAdsReady(eAdsTypes adsType, const std::string& adsUnitId) = 0;
    virtual void OnAdsFailed(eAdsTypes adsType, const std::string& adsUnitId) = 0;
    virtual void OnAdsShown(eAdsTypes adsType, const std::string& adsUnitId) = 0;
    virtual void OnAdsClicked(eAdsTypes adsType, const std::string& adsUnitId) = 0;
    virtual void OnAdsDismissed(eAdsTypes adsType, const std::string& adsUnitId) = 0;
};

// Runs on the game thread only (the facade hands native events over first). Each event writes one
// debug line and then reaches every handler in the order they were added.
class AdsListener {
public:
    virtual ~AdsListener() = default;

    virtual void OnAdsResult(eAdsTypes adsType, const std::string& adsUnitId, bool ret);
    virtual void OnAdsReady(eAdsTypes adsType, const std::string& adsUnitId);
    virtual void OnAdsFailed(eAdsTypes adsType, const std::string& adsUnitId);
    virtual void OnAdsShown(eAdsTypes adsType, const std::string& adsUnitId);
    virtual void OnAdsClicked(eAdsTypes adsType, const std::string& adsUnitId);
    virtual void OnAdsDismissed(eAdsTypes adsType, const std::string& adsUnitId);

    // Handlers are not owned: one that goes away removes itself first. A handler already in the
    // list is not added twice. A handler removed during an event is not called for it any more.
    void AddHandler(IAdsHandler* handler);
    void RemoveHandler(IAdsHandler* handler);
    const std::vector<IAdsHandler*>& adsHandlers() const { return adsHandlers_; }

private:
    template <class Call>
    void FanOut(Call call);

    std::vector<IAdsHandler*> adsHandlers_;
};

// What the facade installs when nobody else did: the first result after a rewarded ShowAds is also
// handed to the callback given to that ShowAds, once.
class DefaultAdsListener : public AdsListener {
public:
    void OnAdsResult(eAdsTypes adsType, const std::string& adsUnitId, bool ret) override;
};

}  // namespace Supports
