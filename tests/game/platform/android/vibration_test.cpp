// The Android services' vibration: the predefined table, the patterns built from the durations
// and amplitudes, and custom waveforms handed over unchanged. No JVM needed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/platform/android/AndroidSDKImpl.h"

using Supports::eVibratePredefines;

namespace {

// Answers nothing: the vibration path never reaches Java.
class SilentBridge : public Supports::JavaBridge {
public:
    // The fixture calls Initialize against this bridge, so the implementation has to get through
    // its binding with null handles before any vibration can be tested.
    Supports::JavaHandle FindClass(const std::string&) override { return nullptr; }
    void CallStatic(const Supports::JavaHandle&, const std::string&, const std::vector<Supports::JavaArg>&) override {}
    bool CallStaticBool(const Supports::JavaHandle&, const std::string&, const std::vector<Supports::JavaArg>&) override {
        return false;
    }
    Supports::JavaHandle NewHashMap(const std::map<std::string, std::string>&) override { return nullptr; }
    Supports::JavaHandle GetStaticField(const std::string&, const std::string&) override { return nullptr; }
    Supports::JavaHandle NewGlueObject(const std::string&) override { return nullptr; }
    Supports::JavaHandle NewGlueObject(const std::string&, int64_t) override { return nullptr; }
};

// Writes both kinds of request as text into one list, so their order and number are checked
// together with their values.
struct RecordingVibrator : Supports::Vibrator {
    std::vector<std::string> played;
    // Takes either vector type, 64-bit durations or 32-bit amplitudes. The comma is added only
    // once there is text before it, so {0, 20} becomes "0,20".
    static std::string Join(const auto& v) {
        std::string s;
        for (auto x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
        return s;
    }
    void OneShot(int64_t ms, int32_t amplitude) override {
        played.push_back("oneShot " + std::to_string(ms) + "@" + std::to_string(amplitude));
    }
    void Waveform(const std::vector<int64_t>& t, const std::vector<int32_t>& a, int32_t repeat) override {
        played.push_back("waveform " + Join(t) + " / " + Join(a) + " repeat " + std::to_string(repeat));
    }
};

class VibrationTest : public ::testing::Test {
protected:
    // The patterns are built during Initialize, so Vibrate needs it to have run first.
    void SetUp() override { impl.Initialize(); }
    // Must stay above impl: members are initialised in the order of declaration, and impl is given
    // this pointer.
    std::shared_ptr<RecordingVibrator> vibrator = std::make_shared<RecordingVibrator>();
    Supports::AndroidSDKImpl impl{std::make_shared<SilentBridge>(), vibrator};
};

TEST_F(VibrationTest, EachPredefinedVibrationPlaysItsRowOfTheTable) {
    struct Case {
        // A plain int, so the table can also hold values that the enum does not name.
        int value;
        std::string played;
    };
    const std::vector<Case> cases = {
        {0, "oneShot 20@40"},  // Selection
        {1, "waveform 0,20,20,80 / 0,40,0,255 repeat -1"},
        {2, "waveform 0,80,20,40 / 0,255,0,120 repeat -1"},
        {3, "waveform 0,40,20,40,20,80,20,20 / 0,120,0,120,0,255,0,40 repeat -1"},
        {4, "oneShot 20@40"},
        {5, "oneShot 40@120"},
        {6, "oneShot 80@255"},
        {7, "oneShot 20@40"},   // out of range: the light one-shot
        {-1, "oneShot 20@40"},
    };
    for (const Case& c : cases) {
        // All cases share one recorder, so it is emptied to compare each case by itself.
        vibrator->played.clear();
        impl.Vibrate(static_cast<eVibratePredefines>(c.value));
        EXPECT_EQ(vibrator->played, std::vector<std::string>{c.played}) << "value " << c.value;
    }
}

TEST_F(VibrationTest, PatternsFollowTheDurationsAndAmplitudesAtInitialise) {
    // A separate implementation, because the fixture's own has already built its patterns and
    // would not show durations changed afterwards.
    Supports::AndroidSDKImpl tuned(std::make_shared<SilentBridge>(), vibrator);
    tuned.lightDuration = 5;
    tuned.heavyAmplitude = 200;
    tuned.Initialize();
    // The light duration is used for the pulse and for the pause after it, so 5 appears twice,
    // while the heavy pulse keeps its 80.
    EXPECT_EQ(tuned.successPattern, (std::vector<int64_t>{0, 5, 5, 80}));
    // Silent entries stay 0 and the light pulse keeps 40; only the heavy one takes the new 200.
    EXPECT_EQ(tuned.successPatternAmplitude, (std::vector<int32_t>{0, 40, 0, 200}));
    // Android requires as many amplitudes as durations in a waveform, so the two must grow
    // together.
    EXPECT_EQ(tuned.failurePattern.size(), tuned.failurePatternAmplitude.size());
    EXPECT_EQ(tuned.warningPattern.size(), tuned.warningPatternAmplitude.size());
}

TEST_F(VibrationTest, ACustomWaveformIsHandedOverUnchanged) {
    // The amplitude of 1 and the repeat index of 2 occur in no predefined pattern, so rounding
    // them or falling back to a table row would show.
    impl.Vibrate({0, 100, 50, 100}, {0, 255, 0, 1}, 2);
    EXPECT_EQ(vibrator->played, std::vector<std::string>{"waveform 0,100,50,100 / 0,255,0,1 repeat 2"});
}

}  // namespace
