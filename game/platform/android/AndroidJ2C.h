// The three listeners the Java platform library answers through: ad events (AndroidPlatformJ2C),
// message-box answers (MessageBoxJ2C) and rate-us answers (RateUsDialogJ2C). Java calls their glue
// classes on a thread of its own choosing; every answer is handed to the game thread first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/platform/SDKTypes.h"

namespace Supports {

// No state: each event goes, on the game thread, to the facade's listener of that moment.
class AndroidPlatformJ2C {
public:
    static constexpr const char* kJavaClass = "com.suitstorm.platform.AndroidPlatformJ2C";
    static constexpr const char* kJavaInterface = "com.zentrok.plexory.listeners.IJava2Host";

    // Safe on any thread.
    static void OnAdsResult(int32_t adsType, const std::string& unitId, bool ret);
    static void OnAdsReady(int32_t adsType, const std::string& unitId);
    static void OnAdsFailed(int32_t adsType, const std::string& unitId);
    static void OnAdsShown(int32_t adsType, const std::string& unitId);
    static void OnAdsClicked(int32_t adsType, const std::string& unitId);
    static void OnAdsDismissed(int32_t adsType, const std::string& unitId);
};

// The Java glue object only knows our listener by its peer number: an answer for a listener that
// is gone is dropped, never delivered to freed memory.
class MessageBoxJ2C {
public:
    static constexpr const char* kJavaClass = "com.suitstorm.platform.MessageBoxJ2C";
    static constexpr const char* kJavaInterface = "com.zentrok.plexory.listeners.IMessageBoxJ2C";

    static std::shared_ptr<MessageBoxJ2C> Create();
    ~MessageBoxJ2C();
    MessageBoxJ2C(const MessageBoxJ2C&) = delete;
    MessageBoxJ2C& operator=(const MessageBoxJ2C&) = delete;

    int64_t peer() const { return peer_; }
    // Replaces any callback still waiting: only the last box opened is answered.
    void SetCallback(MessageBoxCallback cb) { callback = std::move(cb); }
    // Game thread: logs the answer, then hands it to the waiting callback once.
    void OnResult(bool accept);
    // Safe on any thread: the glue's answer for the listener `peer`, delivered next frame.
    static void Deliver(int64_t peer, bool accept);

    MessageBoxCallback callback;

private:
    MessageBoxJ2C() = default;
    int64_t peer_ = 0;
};

class RateUsDialogJ2C {
public:
    static constexpr const char* kJavaClass = "com.suitstorm.platform.RateUsDialogJ2C";
    static constexpr const char* kJavaInterface = "com.zentrok.plexory.listeners.IRateUsDialogJ2C";

    static std::shared_ptr<RateUsDialogJ2C> Create();
    ~RateUsDialogJ2C();
    RateUsDialogJ2C(const RateUsDialogJ2C&) = delete;
    RateUsDialogJ2C& operator=(const RateUsDialogJ2C&) = delete;

    int64_t peer() const { return peer_; }
    void SetCallback(RateUsCallback cb) { callback = std::move(cb); }
    // Game thread: logs the answer (an eRateUsOptions value), then hands it to the waiting
    // callback once; with none waiting it is only logged.
    void OnRateUsResult(int32_t option);
    static void Deliver(int64_t peer, int32_t option);

    RateUsCallback callback;

private:
    RateUsDialogJ2C() = default;
    int64_t peer_ = 0;
};

}  // namespace Supports
