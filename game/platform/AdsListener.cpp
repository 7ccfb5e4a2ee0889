// The ad listener's log lines and fan-out, and the default listener's one-shot callback.
#include "game/platform/AdsListener.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/platform/PlatformSDK.h"

namespace Supports {

namespace {
std::string Pair(eAdsTypes type, const std::string& unit) { return ToString(type) + "-" + unit; }
}  // namespace

// Shared by all the event methods, which pass a lambda making the matching handler call. Handlers
// run in the order they were added.
template <class Call>
void AdsListener::FanOut(Call call) {
    // A copy, so handlers may add or remove handlers; one removed meanwhile is skipped.
    const std::vector<IAdsHandler*> snapshot = adsHandlers_;
    // The live list is searched again before each call and only pointers are compared, so a
    // handler that an earlier one removed and destroyed is not touched. One added during the loop
    // first hears the next event.
    for (IAdsHandler* h : snapshot)
        if (std::find(adsHandlers_.begin(), adsHandlers_.end(), h) != adsHandlers_.end()) call(*h);
}

void AdsListener::OnAdsResult(eAdsTypes t, const std::string& unit, bool ret) {
    engine::logDebug("#AdsListener::OnAdsResult, dummy listener![" + Pair(t, unit) + "-" + BoolText(ret) + "]");
    FanOut([&](IAdsHandler& h) { h.OnAdsResult(t, unit, ret); });
}

void AdsListener::OnAdsReady(eAdsTypes t, const std::string& unit) {
    engine::logDebug("#AdsListener::OnAdsReady, dummy listener![" + Pair(t, unit) + "]");
    FanOut([&](IAdsHandler& h) { h.OnAdsReady(t, unit); });
}

void AdsListener::OnAdsFailed(eAdsTypes t, const std::string& unit) {
    engine::logDebug("#AdsListener::OnAdsFailed, dummy listener![" + Pair(t, unit) + "]");
    FanOut([&](IAdsHandler& h) { h.OnAdsFailed(t, unit); });
}

void AdsListener::OnAdsShown(eAdsTypes t, const std::string& unit) {
    engine::logDebug("#AdsListener::OnAdsShown, dummy listener![" + Pair(t, unit) + "]");
    FanOut([&](IAdsHandler& h) { h.OnAdsShown(t, unit); });
}

void AdsListener::OnAdsClicked(eAdsTypes t, const std::string& unit) {
    engine::logDebug("#AdsListener::OnAdsClicked, dummy listener![" + Pair(t, unit) + "]");
    FanOut([&](IAdsHandler& h) { h.OnAdsClicked(t, unit); });
}

void AdsListener::OnAdsDismissed(eAdsTypes t, const std::string& unit) {
    engine::logDebug("#AdsListener::OnAdsDismissed, dummy listener![" + Pair(t, unit) + "]");
    FanOut([&](IAdsHandler& h) { h.OnAdsDismissed(t, unit); });
}

// Null and repeated handlers are ignored, so a handler gets each event once however often it is
// added. The list does not own its handlers: one must be removed before it is destroyed.
void AdsListener::AddHandler(IAdsHandler* handler) {
    if (!handler) return;
    if (std::find(adsHandlers_.begin(), adsHandlers_.end(), handler) == adsHandlers_.end())
        adsHandlers_.push_back(handler);
}

// Does nothing for a handler that is not listed, and may be called from inside a handler, as
// FanOut walks its own copy.
void AdsListener::RemoveHandler(IAdsHandler* handler) {
    adsHandlers_.erase(std::remove(adsHandlers_.begin(), adsHandlers_.end(), handler), adsHandlers_.end());
}

// Handlers hear the result first, then the callback held by the SDK. It is looked up only after
// the fan-out, so one that a handler sets or clears during this event counts already.
void DefaultAdsListener::OnAdsResult(eAdsTypes t, const std::string& unit, bool ret) {
    AdsListener::OnAdsResult(t, unit, ret);
    PlatformSDK* sdk = PlatformSDK::Existing();
    if (!sdk || !sdk->AdsCallback()) return;
    // Emptied before the call: the callback may show the next video and set a fresh one.
    AdsResultCallback callback = sdk->AdsCallback();
    // With the slot empty, a second result arriving before a new callback is set reaches the
    // handlers alone.
    sdk->AdsCallback(nullptr);
    callback(t, unit, ret);
}

}  // namespace Supports
