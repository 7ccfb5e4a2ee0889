// The device vibrator as the Android services use it: a one-shot buzz or a waveform, amplitudes
// 1-255 (0 is silence). JavaVibrator reaches the device through the game's Java glue.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/platform/android/JavaBridge.h"

namespace Supports {

class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual void OneShot(int64_t milliseconds, int32_t amplitude) = 0;
    // Timings alternate off/on starting with an off time, one amplitude per timing; repeat is the
    // index to loop from, -1 plays once.
    virtual void Waveform(const std::vector<int64_t>& timings, const std::vector<int32_t>& amplitudes, int32_t repeat) = 0;
};

// Calls com.suitstorm.platform.DeviceVibrator, which asks the activity's system vibrator.
class JavaVibrator : public Vibrator {
public:
    static constexpr const char* kJavaClass = "com.suitstorm.platform.DeviceVibrator";

    explicit JavaVibrator(std::shared_ptr<JavaBridge> bridge) : bridge_(std::move(bridge)) {}
    void OneShot(int64_t milliseconds, int32_t amplitude) override;
    void Waveform(const std::vector<int64_t>& timings, const std::vector<int32_t>& amplitudes, int32_t repeat) override;

private:
    const JavaHandle& Class();

    std::shared_ptr<JavaBridge> bridge_;
    JavaHandle class_;
};

}  // namespace Supports
