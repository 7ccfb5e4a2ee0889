// The game's ad listener: base behaviour first, then the owner's callback.
#include "game/ads/MyAdsListener.h"

namespace Supports {

namespace {
// Copied before the call, so a callback that replaces itself runs to its end.
template <class F, class... Args>
void Call(const F& callback, Args&&... args) {
    if (!callback) return;
    F copy = callback;
    copy(std::forward<Args>(args)...);
}
}  // namespace

void MyAdsListener::OnAdsResult(eAdsTypes t, const std::string& unit, bool ret) {
    AdsListener::OnAdsResult(t, unit, ret);
    Call(onRewardsCallback, t, unit, ret);
}

void MyAdsListener::OnAdsReady(eAdsTypes t, const std::string& unit) {
    AdsListener::OnAdsReady(t, unit);
    Call(onAdsReadyCallback, t, unit);
}

void MyAdsListener::OnAdsFailed(eAdsTypes t, const std::string& unit) {
    AdsListener::OnAdsFailed(t, unit);
    Call(onAdsFailedCallback, t, unit);
}

void MyAdsListener::OnAdsShown(eAdsTypes t, const std::string& unit) {
    AdsListener::OnAdsShown(t, unit);
    Call(onAdsShowedCallback, t, unit);
}

void MyAdsListener::OnAdsDismissed(eAdsTypes t, const std::string& unit) {
    AdsListener::OnAdsDismissed(t, unit);
    Call(onAdsDismissedCallback, t, unit);
}

}  // namespace Supports
