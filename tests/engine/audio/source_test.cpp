// Sound sources and the output device: playing state against the world's clock, master volume,
// and what really reaches the device, heard through the wave-file recorder.
//
// The sound library reads its device choice once per process, so every check that needs a
// particular device runs in a fresh copy of this test program (see runChild below).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

extern char** environ;

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

AudioClipPtr sineClip(float seconds, int rate = 44100, float amplitude = 0.5f) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440.0 * i / rate)));
    return std::make_shared<AudioClip>("Audio/sine", 1, rate, std::move(s));
}

// --- the child side: runs before main() when this program is started as a helper ---------------

// Plays a 0.4 s tone through the device of SUITSTORM_AUDIO_CHILD_DRIVER at the master volume of
// SUITSTORM_AUDIO_CHILD_VOLUME, waits (on the wall clock) for the device to finish, then closes it.
// Exit status: 0 done, 2 no device, 3 source misbehaved, 4 not the driver expected by
// SUITSTORM_AUDIO_CHILD_EXPECT.
int childMain() {
    const char* driver = std::getenv("SUITSTORM_AUDIO_CHILD_DRIVER");
    const char* file = std::getenv("SUITSTORM_AUDIO_CHILD_FILE");
    const char* volume = std::getenv("SUITSTORM_AUDIO_CHILD_VOLUME");
    int status = 0;
    {
        World world;
        Audio& audio = world.service<Audio>(Audio::Options{driver ? driver : "", file ? file : ""});
        audio.setMasterVolume(volume ? std::strtof(volume, nullptr) : 1.f);
        AudioSource* src = world.createObject("speaker")->addComponent<AudioSource>();
        src->setClip(sineClip(0.4f));
        src->play();
        world.step(kFrame);
        if (!audio.hasDevice()) status = 2;
        const char* expected = std::getenv("SUITSTORM_AUDIO_CHILD_EXPECT");
        if (expected && audio.driver() != expected) status = 4;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio.devicePlayingCount() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Let the device record a little silence after the tone, so its end is seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 0; i < 30; ++i) world.step(kFrame);
        if (src->isPlaying()) status = 3;
    }  // the world closes the device; the wave file is complete from here
    return status;
}

const bool kRanAsChild = [] {
    if (!std::getenv("SUITSTORM_AUDIO_CHILD_DRIVER")) return false;
    std::_Exit(childMain());
}();

// --- the parent side -------------------------------------------------------------------------

// Runs childMain in a fresh copy of this program. `expect` (when given) is the driver the child must
// end up with, and its environment then has no ALSOFT_DRIVERS of its own.
int runChild(const std::string& driver, const std::string& file, float volume, const char* expect = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!expect || std::strncmp(*e, "ALSOFT_DRIVERS=", 15) != 0) env.emplace_back(*e);
    if (expect) env.push_back(std::string("SUITSTORM_AUDIO_CHILD_EXPECT=") + expect);
    env.push_back("SUITSTORM_AUDIO_CHILD_DRIVER=" + driver);
    env.push_back("SUITSTORM_AUDIO_CHILD_FILE=" + file);
    env.push_back("SUITSTORM_AUDIO_CHILD_VOLUME=" + std::to_string(volume));
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=NoTestAtAll";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a recorded WAV holds, read independently of the engine's decoder: per-frame peak of all
// channels, as a fraction of full scale.
struct Recording {
    int rate = 0;
    std::vector<float> frames;
};

bool readRecording(const std::string& path, Recording& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
    auto u16 = [&](size_t p) { return static_cast<unsigned>(b[p] | (b[p + 1] << 8)); };
    auto u32 = [&](size_t p) { return static_cast<unsigned>(u16(p) | (u16(p + 2) << 16)); };
    size_t pos = 12;
    unsigned tag = 0, channels = 0, bits = 0;
    while (pos + 8 <= b.size()) {
        size_t size = u32(pos + 4);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            tag = u16(pos + 8);
            channels = u16(pos + 10);
            out.rate = static_cast<int>(u32(pos + 12));
            bits = u16(pos + 22);
            if (tag == 0xFFFE) tag = u16(pos + 32);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            size = std::min(size, b.size() - pos - 8);
            size_t bytes = bits / 8;
            if (!channels || !bytes) return false;
            for (size_t f = pos + 8; f + bytes * channels <= pos + 8 + size; f += bytes * channels) {
                float peak = 0;
                for (unsigned c = 0; c < channels; ++c) {
                    float v = 0;
                    if (tag == 3 && bits == 32)
                        std::memcpy(&v, &b[f + c * 4], 4);
                    else if (tag == 1 && bits == 16)
                        v = static_cast<int16_t>(u16(f + c * 2)) / 32768.f;
                    else
                        return false;
                    peak = std::max(peak, std::abs(v));
                }
                out.frames.push_back(peak);
            }
            return out.rate > 0;
        }
        pos += 8 + size + (size & 1);
    }
    return false;
}

std::string tempPath(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / (std::to_string(::getpid()) + "-" + name)).string();
}

}  // namespace

TEST(AudioDevice, ToneThroughTheWaveRecorderLandsInTheFile) {
    ASSERT_FALSE(kRanAsChild);
    // Peaks of the same tone at two master volumes: the recording must follow the volume.
    float peaks[2] = {0, 0};
    const float volumes[2] = {1.f, 0.25f};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::string file = tempPath("mix" + std::to_string(run) + ".wav");
        std::filesystem::remove(file);
        ASSERT_EQ(runChild("wave", file, volumes[run]), 0);
        Recording rec;
        ASSERT_TRUE(readRecording(file, rec)) << file;
        // The tone's span: from the first to the last clearly sounding frame.
        const float threshold = 0.02f;
        size_t first = rec.frames.size(), last = 0;
        for (size_t i = 0; i < rec.frames.size(); ++i)
            if (rec.frames[i] > threshold) {
                first = std::min(first, i);
                last = i;
                peaks[run] = std::max(peaks[run], rec.frames[i]);
            }
        ASSERT_LT(first, rec.frames.size()) << "the recording is silent";
        double span = static_cast<double>(last - first + 1) / rec.rate;
        EXPECT_NEAR(span, 0.4, 0.02);
        std::filesystem::remove(file);
    }
    EXPECT_GT(peaks[0], 0.1f);  // a 0.5 amplitude tone, spread over two speakers
    EXPECT_NEAR(peaks[1] / peaks[0], 0.25f, 0.03f);
}

TEST(AudioDevice, AHeadlessWorldIsSilentUnlessToldOtherwise) {
    EXPECT_EQ(runChild("", "", 1.f, "null"), 0);
}

TEST(AudioDevice, NoDeviceRunsSilentlyWithTheSameBehaviour) {
    // A back end that does not exist: no device opens, and the source still keeps its state.
    EXPECT_EQ(runChild("no_such_backend", "", 1.f), 2);
}

class AudioSourceTest : public ::testing::Test {
protected:
    World world;
    AudioSource* src = nullptr;
    void SetUp() override {
        world.service<Audio>(Audio::Options{"null", ""});
        src = world.createObject("speaker")->addComponent<AudioSource>();
    }
    int framesUntilSilent(int limit = 1000) {
        int n = 0;
        while (src->isPlaying() && n < limit) {
            world.step(kFrame);
            ++n;
        }
        return n;
    }
};

TEST_F(AudioSourceTest, OneShotPlaysForItsLengthOnTheWorldClock) {
    src->setClip(sineClip(0.5f));
    src->play();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(framesUntilSilent(), 30);  // 0.5 s of 1/60 s frames after the one it started in
    EXPECT_FLOAT_EQ(src->time(), 0.f);
}

TEST_F(AudioSourceTest, LoopPlaysOnAndTimeWraps) {
    src->setClip(sineClip(0.25f));
    src->setLoop(true);
    src->play();
    for (int i = 0; i < 40; ++i) world.step(kFrame);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), std::fmod(40 * kFrame, 0.25f), 1e-4);
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->time(), 0.f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayRestarts) {
    src->setClip(sineClip(1.f));
    src->play();
    for (int i = 0; i < 10; ++i) world.step(kFrame);
    src->pause();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    float held = src->time();
    for (int i = 0; i < 10; ++i) world.step(kFrame);
    EXPECT_FLOAT_EQ(src->time(), held);
    src->resume();
    world.step(kFrame);
    world.step(kFrame);
    EXPECT_NEAR(src->time(), held + 2 * kFrame, 1e-5);
    src->play();
    EXPECT_FLOAT_EQ(src->time(), 0.f);
}

TEST_F(AudioSourceTest, NothingToPlayAndVolumeLimits) {
    src->play();  // no clip
    EXPECT_FALSE(src->isPlaying());
    const float cases[][2] = {{0.5f, 0.5f}, {-1.f, 0.f}, {3.f, 1.f}, {NAN, 0.f}};
    for (auto& c : cases) {
        src->setVolume(c[0]);
        EXPECT_FLOAT_EQ(src->volume(), c[1]);
        world.service<Audio>().setMasterVolume(c[0]);
        EXPECT_FLOAT_EQ(world.service<Audio>().masterVolume(), c[1]);
    }
    // Changing the clip stops the old one.
    src->setClip(sineClip(1.f));
    src->play();
    src->setClip(sineClip(1.f));
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingStopsAndOutlivingTheWorldIsSafe) {
    src->setClip(sineClip(1.f));
    src->play();
    src->object().setActive(false);
    EXPECT_FALSE(src->isPlaying());
    src->object().setActive(true);
    src->play();
    world.destroy(&src->object());
    world.step(kFrame);
    // Many sources, some still playing, torn down with the world: no dangling service use.
    for (int i = 0; i < 20; ++i) {
        auto* s = world.createObject("s")->addComponent<AudioSource>();
        s->setClip(sineClip(0.1f));
        s->play();
    }
    world.step(kFrame);
}
