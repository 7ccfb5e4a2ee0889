// The listeners' hand-over to the game thread and their peer numbers.
#include "game/platform/android/AndroidJ2C.h"

#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "game/platform/PlatformSDK.h"

namespace Supports {

namespace {

// Peer numbers are never reused, so a late answer cannot reach a newer listener by mistake.
template <class T>
class PeerTable {
public:
    // Numbers start at 1, so the 0 a listener holds before registration names no entry. The
    // counter moves under the same lock as the map, so two threads cannot draw the same number.
    int64_t Add(const std::shared_ptr<T>& listener) {
        std::lock_guard<std::mutex> lock(mutex_);
        const int64_t peer = ++last_;
        peers_[peer] = listener;
        return peer;
    }
    // Runs from the listeners' destructors; erasing a number that is not in the map does nothing.
    void Remove(int64_t peer) {
        std::lock_guard<std::mutex> lock(mutex_);
        peers_.erase(peer);
    }
    // An unknown number gives an empty weak pointer, whose lock() yields null, so callers treat it
    // like a listener that has died.
    std::weak_ptr<T> Find(int64_t peer) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = peers_.find(peer);
        return it == peers_.end() ? std::weak_ptr<T>() : it->second;
    }

private:
    std::mutex mutex_;
    int64_t last_ = 0;
    // Weak on purpose: a strong pointer here would keep the listener alive, and its destructor,
    // which removes the entry, would not run.
    std::map<int64_t, std::weak_ptr<T>> peers_;
};

// Built on first use. Each listener kind has its own table and counter, so a message box and a
// rate-us dialog may both hold peer 1.
PeerTable<MessageBoxJ2C>& messageBoxes() {
    static PeerTable<MessageBoxJ2C> table;
    return table;
}

PeerTable<RateUsDialogJ2C>& rateUsDialogs() {
    static PeerTable<RateUsDialogJ2C> table;
    return table;
}

// The number is not checked; an unknown one stays as it is and ToString prints it as digits.
eAdsTypes AdsType(int32_t value) { return static_cast<eAdsTypes>(value); }

}  // namespace

// --- ad events ------------------------------------------------------------------------------------

void AndroidPlatformJ2C::OnAdsResult(int32_t type, const std::string& unit, bool ret) {
    // The captures are copies, because the event runs later on the game thread, when the caller's
    // string may be gone.
    PlatformSDK::PostAdsEvent([type, unit, ret](AdsListener& l) { l.OnAdsResult(AdsType(type), unit, ret); });
}

void AndroidPlatformJ2C::OnAdsReady(int32_t type, const std::string& unit) {
    PlatformSDK::PostAdsEvent([type, unit](AdsListener& l) { l.OnAdsReady(AdsType(type), unit); });
}

void AndroidPlatformJ2C::OnAdsFailed(int32_t type, const std::string& unit) {
    PlatformSDK::PostAdsEvent([type, unit](AdsListener& l) { l.OnAdsFailed(AdsType(type), unit); });
}

void AndroidPlatformJ2C::OnAdsShown(int32_t type, const std::string& unit) {
    PlatformSDK::PostAdsEvent([type, unit](AdsListener& l) { l.OnAdsShown(AdsType(type), unit); });
}

void AndroidPlatformJ2C::OnAdsClicked(int32_t type, const std::string& unit) {
    PlatformSDK::PostAdsEvent([type, unit](AdsListener& l) { l.OnAdsClicked(AdsType(type), unit); });
}

void AndroidPlatformJ2C::OnAdsDismissed(int32_t type, const std::string& unit) {
    PlatformSDK::PostAdsEvent([type, unit](AdsListener& l) { l.OnAdsDismissed(AdsType(type), unit); });
}

// --- message boxes --------------------------------------------------------------------------------

std::shared_ptr<MessageBoxJ2C> MessageBoxJ2C::Create() {
    // The constructor is private, which rules out make_shared, and the table needs a finished
    // shared_ptr to take its weak pointer from.
    std::shared_ptr<MessageBoxJ2C> listener(new MessageBoxJ2C());
    listener->peer_ = messageBoxes().Add(listener);
    return listener;
}

MessageBoxJ2C::~MessageBoxJ2C() { messageBoxes().Remove(peer_); }

void MessageBoxJ2C::OnResult(bool accept) {
    engine::logDebug(std::string("#MessageBoxJ2C::OnResult, box result: ") + BoolText(accept));
    if (!callback) return;
    // Emptied first: the callback may open the next box and leave a fresh one.
    MessageBoxCallback cb = std::move(callback);
    // A moved-from std::function has an unspecified state, so it is set to null for the check
    // above to hold on a second answer.
    callback = nullptr;
    cb(accept);
}

void MessageBoxJ2C::Deliver(int64_t peer, bool accept) {
    // The lookup happens on the calling thread, the lock() on the game thread. A listener
    // destroyed between the two makes the answer vanish quietly.
    std::weak_ptr<MessageBoxJ2C> listener = messageBoxes().Find(peer);
    PlatformSDK::Post([listener, accept] {
        if (auto l = listener.lock()) l->OnResult(accept);
    });
}

// --- rate-us dialog -------------------------------------------------------------------------------

std::shared_ptr<RateUsDialogJ2C> RateUsDialogJ2C::Create() {
    std::shared_ptr<RateUsDialogJ2C> listener(new RateUsDialogJ2C());
    listener->peer_ = rateUsDialogs().Add(listener);
    return listener;
}

RateUsDialogJ2C::~RateUsDialogJ2C() { rateUsDialogs().Remove(peer_); }

void RateUsDialogJ2C::OnRateUsResult(int32_t option) {
    engine::logDebug("#RateUsDialogJ2C::OnRateUsResult, box result: " + std::to_string(option));
    if (!callback) return;
    RateUsCallback cb = std::move(callback);
    // Emptied before the call, as in the message box, so a callback that sets a new one does not
    // lose it.
    callback = nullptr;
    cb(option);
}

void RateUsDialogJ2C::Deliver(int64_t peer, int32_t option) {
    std::weak_ptr<RateUsDialogJ2C> listener = rateUsDialogs().Find(peer);
    PlatformSDK::Post([listener, option] {
        // The locked pointer also keeps the listener alive until its callback has returned.
        if (auto l = listener.lock()) l->OnRateUsResult(option);
    });
}

}  // namespace Supports
