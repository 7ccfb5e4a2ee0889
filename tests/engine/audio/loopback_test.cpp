// The rendered mix of a headless world: exact sample counts per frame, what is heard against the
// world's clock, identical files from identical runs, and the failures that leave a world silent.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SampleClock.h"
#include "engine/audio/WavStream.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

extern char** environ;

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr size_t kSamplesPerFrame = 800;

AudioClipPtr toneClip(const std::string& name, float seconds, double hz, int rate = 44100, float amplitude = 0.5f) {
    std::vector<int16_t> s(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
    return std::make_shared<AudioClip>(name, 1, rate, std::move(s));
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t u32At(const std::vector<uint8_t>& b, size_t p) {
    return static_cast<uint32_t>(b[p] | (b[p + 1] << 8) | (b[p + 2] << 16)) | (static_cast<uint32_t>(b[p + 3]) << 24);
}

// The file as the engine's own decoder reads it, after checking that the header's sizes are the
// file's: a reader that trusts the sizes must see every sample and nothing past them.
AudioClipPtr readMix(const std::string& path) {
    std::vector<uint8_t> b = readBytes(path);
    if (b.size() < 44) {
        ADD_FAILURE() << path << " is too short to be a WAV file";
        return nullptr;
    }
    EXPECT_EQ(u32At(b, 4), b.size() - 8) << "RIFF size";
    EXPECT_EQ(u32At(b, 40), b.size() - 44) << "data size";
    std::string error;
    AudioClipPtr clip = AudioClip::decodeWav(b.data(), b.size(), path, &error);
    EXPECT_TRUE(clip) << error;
    if (clip) {
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->frequency(), 48000);
    }
    return clip;
}

// Per-frame peak over both channels, in full-scale units.
std::vector<int> peaks(const AudioClip& clip) {
    std::vector<int> out(clip.samples());
    const auto& d = clip.data();
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::max(std::abs(int{d[2 * i]}), std::abs(int{d[2 * i + 1]}));
    return out;
}

std::string tempPath(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / ("loopback-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// A little scene of sounds over 90 frames: overlapping tones at different volumes, a pause and
// resume, a loop that is stopped, a master volume change. Returns nothing; the file is the result.
void renderScene(const std::string& file) {
    World world;
    world.service<Audio>().configure(Audio::Options{"loopback", file});
    auto* a = world.createObject("a")->addComponent<AudioSource>();
    auto* b = world.createObject("b")->addComponent<AudioSource>();
    auto* c = world.createObject("c")->addComponent<AudioSource>();
    a->setClip(toneClip("a", 0.5f, 440));
    b->setClip(toneClip("b", 0.3f, 660, 22050));
    c->setClip(toneClip("c", 0.1f, 880));
    c->setLoop(true);
    for (int f = 0; f < 90; ++f) {
        if (f == 3) a->play();
        if (f == 10) {
            b->setVolume(0.4f);
            b->play();
        }
        if (f == 20) a->pause();
        if (f == 27) a->resume();
        if (f == 30) c->play();
        if (f == 40) world.service<Audio>().setMasterVolume(0.6f);
        if (f == 70) c->stop();
        world.step(kFrame);
    }
}

// --- the child side: renders the scene in a fresh process -----------------------------------

const bool kRanAsChild = [] {
    const char* file = std::getenv("SUITSTORM_LOOPBACK_CHILD_FILE");
    if (!file) return false;
    renderScene(file);
    std::_Exit(0);
}();

// Renders the scene in a fresh copy of this program whose environment names `drivers` in
// ALSOFT_DRIVERS, so the sound library starts up there with the loopback device as its first.
int renderSceneInChild(const std::string& file, const std::string& drivers) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ALSOFT_DRIVERS=", 15) != 0) env.emplace_back(*e);
    env.push_back("ALSOFT_DRIVERS=" + drivers);
    env.push_back("SUITSTORM_LOOPBACK_CHILD_FILE=" + file);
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

}  // namespace

TEST(SampleClock, FrameTimesGiveExactSampleCounts) {
    struct Case {
        int rate;
        float dt;
        uint64_t frames;
        uint64_t total;
    };
    const Case cases[] = {
        {48000, 1.f / 60.f, 60, 48000},
        {48000, 1.f / 60.f, 10'000'000, 8'000'000'000},  // 46 hours of frames, not one sample off
        {48000, 1.f / 144.f, 144, 48000},
        {48000, 1.f / 144.f, 1'440'000, 480'000'000},
        {48000, 0.02f, 50, 48000},
        {48000, 1.f / 30.f, 30, 48000},
        {48000, 1.f / 3.f, 3, 48000},
        {44100, 1.f / 60.f, 60, 44100},
        {48000, 0.f, 100, 0},
        {48000, -kFrame, 100, 0},
        {48000, NAN, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, dt " << c.dt);
        SampleClock clock(c.rate);
        uint64_t sum = 0, least = UINT64_MAX, most = 0;
        for (uint64_t i = 0; i < c.frames; ++i) {
            uint64_t n = clock.advance(c.dt);
            sum += n;
            least = std::min(least, n);
            most = std::max(most, n);
        }
        EXPECT_EQ(sum, c.total);
        EXPECT_EQ(clock.total(), c.total);
        // The count never wobbles by more than the one sample the carried fraction allows.
        EXPECT_LE(most - least, 1u);
    }
}

TEST(SampleClock, VaryingAndUnevenFrameTimes) {
    SampleClock clock(48000);
    // Alternating steady rates stay exact; a change of rate carries the owed fraction along.
    for (int i = 0; i < 600; ++i) clock.advance(i % 2 ? 1.f / 60.f : 1.f / 30.f);
    EXPECT_EQ(clock.total(), 300u * 800 + 300u * 1600);
    for (int i = 0; i < 144; ++i) clock.advance(1.f / 144.f);
    EXPECT_EQ(clock.total(), 300u * 800 + 300u * 1600 + 48000);
    // Measured frame times that are no simple fraction: the total follows their sum.
    SampleClock measured(48000);
    double seconds = 0;
    for (int i = 0; i < 10000; ++i) {
        float dt = 0.016f + 0.0001f * static_cast<float>((i * 7919) % 37);
        seconds += dt;
        measured.advance(dt);
    }
    EXPECT_NEAR(static_cast<double>(measured.total()), seconds * 48000, 1.0);
    // The simplest fractions behind common float times.
    const struct {
        float dt;
        uint64_t p, q;
    } fractions[] = {{1.f / 60.f, 1, 60}, {0.02f, 1, 50}, {1.f / 144.f, 1, 144}, {1.5f, 3, 2}, {0.1f, 1, 10}};
    for (auto& f : fractions) {
        uint64_t p = 0, q = 0;
        ASSERT_TRUE(SampleClock::fraction(f.dt, p, q)) << f.dt;
        EXPECT_EQ(p, f.p) << f.dt;
        EXPECT_EQ(q, f.q) << f.dt;
    }
    uint64_t p = 0, q = 0;
    EXPECT_FALSE(SampleClock::fraction(INFINITY, p, q));
}

TEST(WavStream, HeaderIsValidWhileWritingAndAfterClose) {
    const std::string file = tempPath("stream.wav");
    std::string error;
    {
        WavStream wav;
        ASSERT_TRUE(wav.open(file, 2, 1000, error)) << error;
        EXPECT_EQ(u32At(readBytes(file), 40), 0u);  // an empty but well-formed file from the start
        std::vector<int16_t> block(2 * 300);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i * 97 - 30000);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(wav.write(block.data(), 300));
        // A second of sound was passed at 1,200 frames: the header counted that much, while open.
        std::vector<uint8_t> midway = readBytes(file);
        ASSERT_GE(midway.size(), 44u + 1200 * 4);
        EXPECT_EQ(u32At(midway, 40), 1200u * 4);
        ASSERT_TRUE(wav.write(block.data(), 100));
        EXPECT_TRUE(wav.close());
        EXPECT_EQ(wav.frames(), 1300u);
    }
    AudioClipPtr clip = AudioClip::decodeWav(readBytes(file).data(), readBytes(file).size(), "w", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), 1300u);
    EXPECT_EQ(clip->frequency(), 1000);
    EXPECT_EQ(clip->data()[1], static_cast<int16_t>(97 - 30000));  // little-endian, sign kept
    EXPECT_EQ(clip->data()[599], static_cast<int16_t>(599 * 97 - 30000));
    std::filesystem::remove(file);

    WavStream bad;
    EXPECT_FALSE(bad.open(tempPath("no/such/folder/x.wav"), 2, 48000, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(bad.write(nullptr, 0));
}

// A file that cannot grow (a full disk; here a file size limit, in a child so nothing else in
// the test feels it) ends where writing failed: cut to whole frames, with a header that says so.
TEST(WavStream, AFailedWriteLeavesAShorterButTrueFile) {
    const std::string file = tempPath("cut.wav");
    for (const rlim_t limit : {rlim_t{10001}, rlim_t{4096 + 44 + 2}, rlim_t{44}}) {
        SCOPED_TRACE(limit);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
            rlimit r{limit, limit};
            setrlimit(RLIMIT_FSIZE, &r);
            WavStream wav;
            std::string error;
            if (!wav.open(file, 2, 1000, error)) std::_Exit(10);
            std::vector<int16_t> block(2 * 300, 1234);
            int written = 0;
            while (written < 100 && wav.write(block.data(), 300)) ++written;
            if (written == 100 || !wav.failed() || wav.error() != std::strerror(EFBIG)) std::_Exit(11);
            const uint64_t held = wav.frames();
            if (wav.close() || wav.frames() != held) std::_Exit(12);
            std::_Exit(held < 300u * static_cast<uint64_t>(written + 1) ? 0 : 13);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        std::vector<uint8_t> b = readBytes(file);
        ASSERT_GE(b.size(), 44u);
        EXPECT_LE(b.size(), limit);
        EXPECT_EQ((b.size() - 44) % 4, 0u) << "no half frame at the end";
        EXPECT_EQ(u32At(b, 4), b.size() - 8) << "RIFF size";
        EXPECT_EQ(u32At(b, 40), b.size() - 44) << "data size";
        if (b.size() == 44) continue;  // nothing but the header got in: an empty WAV
        std::string error;
        AudioClipPtr clip = AudioClip::decodeWav(b.data(), b.size(), "cut", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->samples(), (b.size() - 44) / 4);
        EXPECT_EQ(clip->data().back(), 1234);
    }
    std::filesystem::remove(file);
}

TEST(Loopback, EveryFrameRendersExactlyItsSamples) {
    ASSERT_FALSE(kRanAsChild);
    const std::string file = tempPath("count.wav");
    {
        World world;
        // What the program does for its mix option: a choice made before the first frame and sound.
        Audio& audio = world.service<Audio>();
        audio.configure(Audio::Options{"loopback", file});
        world.step(kFrame);
        // ALSOFT_DRIVERS (null in the test runner) does not choose this device.
        EXPECT_TRUE(audio.hasDevice());
        EXPECT_EQ(audio.driver(), "loopback");
        EXPECT_EQ(audio.waveFile(), file);
        EXPECT_EQ(audio.renderedSamples(), kSamplesPerFrame);
        for (int i = 1; i < 150; ++i) world.step(kFrame);
        EXPECT_EQ(audio.renderedSamples(), 150 * kSamplesPerFrame);
        // While the world runs the file already reads as the seconds synced so far.
        std::vector<uint8_t> b = readBytes(file);
        ASSERT_GE(b.size(), 44u);
        uint32_t synced = u32At(b, 40);
        EXPECT_GE(synced, 96000u * 4);
        EXPECT_LE(44 + synced, b.size());
        EXPECT_EQ(synced % 4, 0u);
    }
    AudioClipPtr mix = readMix(file);
    ASSERT_TRUE(mix);
    EXPECT_EQ(mix->samples(), 150 * kSamplesPerFrame);
    for (int16_t s : mix->data()) ASSERT_EQ(s, 0);  // nothing played: true silence, no dither noise
    std::filesystem::remove(file);
}

TEST(Loopback, AClipSoundsFromTheFrameItWasPlayedForItsLength) {
    const std::string file = tempPath("tone.wav");
    const int playFrame = 12;
    int logicalEndFrame = -1, deviceEndFrame = -1;
    {
        World world;
        Audio& audio = world.service<Audio>(Audio::Options{"loopback", file});
        auto* src = world.createObject("speaker")->addComponent<AudioSource>();
        src->setClip(toneClip("Audio/tone", 2.f, 440));
        for (int f = 0; f < 12; ++f) world.step(kFrame);
        src->play();  // between frames: it belongs to frame 13, whose samples start at 12 * 800
        for (int f = playFrame; f < 160; ++f) {
            world.step(kFrame);
            if (logicalEndFrame < 0 && !src->isPlaying()) logicalEndFrame = f + 1;
            if (deviceEndFrame < 0 && audio.devicePlayingCount() == 0) deviceEndFrame = f + 1;
        }
    }
    AudioClipPtr mix = readMix(file);
    ASSERT_TRUE(mix);
    ASSERT_EQ(mix->samples(), 160 * kSamplesPerFrame);
    std::vector<int> p = peaks(*mix);
    const int threshold = 300;  // well above rounding, well below the tone's ~0.35 of full scale
    size_t first = p.size(), last = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] > threshold) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, p.size()) << "the tone was not heard";
    const size_t start = playFrame * kSamplesPerFrame;
    // Silent before its frame, heard within it (the limiter's look-ahead delays it a little).
    EXPECT_GE(first, start);
    EXPECT_LT(first, start + kSamplesPerFrame);
    for (size_t i = 0; i < start; ++i) ASSERT_EQ(p[i], 0) << i;
    // Two seconds of 48 kHz samples, to within a frame, and silence after.
    EXPECT_NEAR(static_cast<double>(last - first + 1), 96000.0, kSamplesPerFrame);
    for (size_t i = last + kSamplesPerFrame; i < p.size(); ++i) ASSERT_LE(p[i], 1) << i;
    // What is heard and what the game reads agree: both end 120 frames after the play.
    EXPECT_EQ(logicalEndFrame, playFrame + 121);
    EXPECT_NEAR(deviceEndFrame, playFrame + 121, 1);
    std::filesystem::remove(file);
}

TEST(Loopback, IdenticalRunsGiveIdenticalFilesInAnyProcess) {
    ASSERT_FALSE(kRanAsChild);
    const std::string files[] = {tempPath("run0.wav"), tempPath("run1.wav"), tempPath("run2.wav"),
                                 tempPath("run3.wav")};
    renderScene(files[0]);
    renderScene(files[1]);
    // Fresh processes where the loopback device is the library's first; no back end named there,
    // not even a real one, has a say in it.
    ASSERT_EQ(renderSceneInChild(files[2], "null"), 0);
    ASSERT_EQ(renderSceneInChild(files[3], "no_such_backend"), 0);
    std::vector<uint8_t> first = readBytes(files[0]);
    ASSERT_EQ(first.size(), 44 + 90 * kSamplesPerFrame * 4);
    AudioClipPtr mix = readMix(files[0]);
    ASSERT_TRUE(mix);
    int loudest = 0;
    for (int v : peaks(*mix)) loudest = std::max(loudest, v);
    EXPECT_GT(loudest, 3000) << "the scene must be heard for the comparison to mean anything";
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_TRUE(readBytes(files[i]) == first);
    }
    for (const auto& f : files) std::filesystem::remove(f);
}

TEST(Loopback, MasterVolumeScalesTheMixAndZeroIsSilence) {
    int loudest[3] = {0, 0, 0};
    const float volumes[3] = {1.f, 0.25f, 0.f};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(volumes[run]);
        const std::string file = tempPath("volume.wav");
        {
            World world;
            Audio& audio = world.service<Audio>(Audio::Options{"loopback", file});
            audio.setMasterVolume(volumes[run]);  // before the device: kept and applied when it opens
            auto* src = world.createObject("speaker")->addComponent<AudioSource>();
            src->setClip(toneClip("Audio/tone", 0.5f, 440));
            src->play();
            for (int f = 0; f < 40; ++f) world.step(kFrame);
        }
        AudioClipPtr mix = readMix(file);
        ASSERT_TRUE(mix);
        EXPECT_EQ(mix->samples(), 40 * kSamplesPerFrame);
        for (int v : peaks(*mix)) loudest[run] = std::max(loudest[run], v);
        std::filesystem::remove(file);
    }
    EXPECT_GT(loudest[0], 8000);  // a 0.5 amplitude tone spread over two speakers
    EXPECT_NEAR(static_cast<double>(loudest[1]) / loudest[0], 0.25, 0.01);
    EXPECT_EQ(loudest[2], 0);
}

TEST(Loopback, NoFileOrAnUnwritableOneLeavesTheWorldSilent) {
    const struct {
        std::string file;
        LogLevel level;
        std::string line;
    } cases[] = {
        {tempPath("missing-folder/mix.wav"), LogLevel::Warning,
         "audio: cannot write the mix to \"" + tempPath("missing-folder/mix.wav") +
             "\": No such file or directory; running silently"},
        {"", LogLevel::Error, "audio: the loopback device was chosen without a file to render the mix into; running silently"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        World world;
        Audio& audio = world.service<Audio>(Audio::Options{"loopback", c.file});
        auto* src = world.createObject("speaker")->addComponent<AudioSource>();
        src->setClip(toneClip("Audio/tone", 0.5f, 440));
        src->play();
        int frames = 0;
        while (src->isPlaying() && frames < 100) {
            world.step(kFrame);
            ++frames;
        }
        EXPECT_EQ(frames, 30);  // the playing state runs on the world's clock all the same
        EXPECT_FALSE(audio.hasDevice());
        EXPECT_EQ(audio.renderedSamples(), 0u);
        EXPECT_TRUE(audio.waveFile().empty());
        audio.setMasterVolume(0.5f);
        EXPECT_EQ(audio.devicePlayingCount(), 0u);
        std::vector<LogCapture::Line> problems;
        for (const auto& l : log.lines())
            if (l.level >= LogLevel::Warning) problems.push_back(l);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].level, c.level);
        EXPECT_EQ(problems[0].text, c.line);
        if (!c.file.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.file));
        }
    }
}

// Loud sounds stacked on one another come out turned down, a decibel under full scale, never
// clipped: no sample of the file sits at the 16-bit limit.
TEST(Loopback, StackedLoudSoundsNeverClip) {
    const std::string file = tempPath("stack.wav");
    {
        World world;
        world.service<Audio>(Audio::Options{"loopback", file});
        for (int k = 0; k < 6; ++k) {
            auto* src = world.createObject("speaker")->addComponent<AudioSource>();
            src->setClip(toneClip("Audio/loud", 0.5f, 220.0 * (k + 1), 44100, 0.99f));
            src->setPan(k % 2 ? 0.8f : -0.3f);
            src->play();
        }
        for (int f = 0; f < 40; ++f) world.step(kFrame);
    }
    AudioClipPtr mix = readMix(file);
    ASSERT_TRUE(mix);
    int loudest = 0;
    for (int v : peaks(*mix)) loudest = std::max(loudest, v);
    EXPECT_LE(loudest, static_cast<int>(std::lround(0.891 * 32767)));
    EXPECT_GT(loudest, 25000) << "turned down to the ceiling, not far below it";
    std::filesystem::remove(file);
}

// A mono sound is heard where its pan puts it, at the same loudness across the arc.
TEST(Loopback, PanPlacesAMonoSoundBetweenTheSpeakers) {
    struct Case {
        float pan;
        double leftShare;  // the left channel's share of the two channels' energy
        double tolerance;
    };
    const Case cases[] = {{-1.f, 0.95, 0.02}, {-0.5f, 0.8, 0.03}, {0.f, 0.5, 0.01}, {0.5f, 0.2, 0.03}, {1.f, 0.05, 0.02},
                          {7.f, 0.05, 0.02}, {NAN, 0.5, 0.01}};
    double energy0 = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        const std::string file = tempPath("pan.wav");
        {
            World world;
            world.service<Audio>(Audio::Options{"loopback", file});
            auto* src = world.createObject("speaker")->addComponent<AudioSource>();
            src->setClip(toneClip("Audio/tone", 0.5f, 440));
            src->setPan(0.f);
            src->play();
            src->setPan(c.pan);  // while it plays, from the first frame
            for (int f = 0; f < 30; ++f) world.step(kFrame);
        }
        AudioClipPtr mix = readMix(file);
        ASSERT_TRUE(mix);
        double l = 0, r = 0;
        const auto& d = mix->data();
        for (size_t i = 0; i + 1 < d.size(); i += 2) {
            l += double(d[i]) * d[i];
            r += double(d[i + 1]) * d[i + 1];
        }
        ASSERT_GT(l + r, 0);
        EXPECT_NEAR(l / (l + r), c.leftShare, c.tolerance);
        if (energy0 < 0) energy0 = l + r;
        EXPECT_NEAR((l + r) / energy0, 0.9, 0.12) << "about as loud wherever it is placed";
        std::filesystem::remove(file);
    }
}
