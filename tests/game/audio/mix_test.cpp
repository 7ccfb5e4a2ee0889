// The mix the manager makes, heard in rendered files: the music dips under the effects that matter
// and comes back, effects are heard on the side of the screen they happen on, and a jingle is
// followed by a loop instead of silence.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/io/Files.h"
#include "tests/game/audio/AudioFixture.h"

namespace {

constexpr int kRate = 48000;

// The process id keeps test runs sharing one temp directory apart, and the name keeps the tests of
// one process apart.
std::string tempWav(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / ("mix-" + std::to_string(::getpid()) + "-" + name + ".wav"))
        .string();
}

// Null comes back both for an unreadable file and for a failed decode, but only the decode failure
// is reported here, with the decoder's own error. Callers therefore still have to assert on the
// result.
engine::AudioClipPtr readMix(const std::string& path) {
    auto bytes = engine::readFileBytes(path);
    if (!bytes) return nullptr;
    std::string error;
    auto clip = engine::AudioClip::decode(*bytes, path, &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// The energy of each channel over [from, to) seconds of a stereo mix.
struct Energy {
    double left = 0, right = 0;
    // left and right hold mean squares of 16-bit samples, so dividing by 32768 squared puts full
    // scale at 0 dB. The floor of 1.0 keeps the logarithm finite: complete silence reads as about
    // -90.3 dB.
    double db() const { return 10 * std::log10(std::max((left + right) / 2, 1.0) / (32768.0 * 32768.0)); }
    // Positive means the left side is louder. Four times the energy on the left gives about +6 dB,
    // and the floors keep a silent side from dividing by zero.
    double balanceDb() const { return 10 * std::log10(std::max(left, 1.0) / std::max(right, 1.0)); }
};
// Seconds are turned into sample positions with kRate, not with the clip's own rate, so the result
// is right only for a mix rendered at 48000 Hz.
Energy energy(const engine::AudioClip& mix, double from, double to) {
    Energy e;
    const auto& d = mix.data();
    // Only the end is clamped to the mix. A window that starts past the end has a >= b, skips the
    // loop and returns zeros.
    size_t a = static_cast<size_t>(from * kRate), b = std::min(static_cast<size_t>(to * kRate), mix.samples());
    for (size_t i = a; i < b; ++i) {
        // The samples are interleaved: left at 2 * i, right just after it.
        e.left += double(d[2 * i]) * d[2 * i];
        e.right += double(d[2 * i + 1]) * d[2 * i + 1];
    }
    // Besides the division by zero, this guards the unsigned b - a, which would wrap to a huge
    // number if a were larger.
    if (b > a) {
        e.left /= double(b - a);
        e.right /= double(b - a);
    }
    return e;
}

}  // namespace

// A test calls render() before it plays anything, drives the world frame by frame, and calls
// finish() last to get the mix to measure.
struct MixTest : AudioFixture {
    std::string file;
    void render(const std::string& name) {
        file = tempWav(name);
        world->service<engine::Audio>().configure(engine::Audio::Options{"loopback", file});
    }
    // Ends the world, which completes the file, and reads it back.
    engine::AudioClipPtr finish() {
        // The world is gone from here on, so whatever a test needs from now() or audio() has to be
        // read before finish().
        world.reset();
        GameWorld::set(nullptr);
        auto mix = readMix(file);
        std::filesystem::remove(file);
        // energy() reads the samples in pairs, which makes sense for two channels only. A null mix
        // is passed on for the caller's ASSERT_TRUE.
        if (mix) {
            EXPECT_EQ(mix->channels(), 2);
        }
        return mix;
    }
    // World seconds serve directly as offsets into the rendered file, so times noted while playing
    // can later select windows of the mix.
    double now() const { return world->time(); }
};

TEST_F(MixTest, TheMusicDipsUnderTheEffectsThatMatterAndComesBack) {
    render("duck");
    audio()->PlayBgMusic("Audio/bg1", true, true);
    // Silent effects still make the music dip, so the file holds the music alone.
    audio()->setSoundVolume(0);
    // The reference level is measured over the last second before the sting, so the music needs a
    // run-up first.
    frames(120);
    const double kill = now();
    audio()->PlaySoundEffect("Audio/kille_hero");
    // The dip has a tenth of a second to reach its floor. A factor of 0.3 is 20 * log10(0.3),
    // about -10.5 dB, which is why the mix is later required to be at least 8 dB quieter.
    frames(framesFor(0.1));
    EXPECT_FLOAT_EQ(audio()->musicDuck(), 0.3f);
    EXPECT_FLOAT_EQ(audio()->bgMusicVolume(), 1) << "the music switch is not what the dip moves";
    frames(framesFor(1.2 + AudioManager::kDuckRelease));
    EXPECT_FLOAT_EQ(audio()->musicDuck(), 1);
    frames(60);
    const double fight = now();
    audio()->PlaySoundEffect("Audio/fight1", 0.75f);
    frames(60);
    EXPECT_FLOAT_EQ(audio()->musicDuck(), 1) << "a single hit is no reason to dip";
    // A dip under a switched-off music channel keeps it off.
    audio()->setBgMusicVolume(0);
    audio()->PlaySoundEffect("Audio/fall_in_hole");
    frames(10);
    // The source's own volume is what counts here: the switch at 0 has to win whatever factor the
    // dip applies.
    EXPECT_FLOAT_EQ(audio()->BgmAudioSource()->volume(), 0);
    auto mix = finish();
    ASSERT_TRUE(mix);

    const double before = energy(*mix, kill - 1.0, kill).db();
    // Starting 0.15 s after the sting leaves the fade down out of the window; the check at 0.1 s
    // already found the dip at its floor.
    const double under = energy(*mix, kill + 0.15, kill + 1.0).db();
    const double after = energy(*mix, kill + 1.2 + AudioManager::kDuckRelease + 0.1, fight).db();
    EXPECT_LT(under, before - 8) << "about 10 dB down while the sting sounds";
    EXPECT_NEAR(after, before, 1.5) << "and back to where it was";
}

TEST_F(MixTest, EffectsAreHeardOnTheSideOfTheScreenTheyHappenOn) {
    render("pan");
    engine::Object* eye = world->createObject("Main Camera");
    auto* camera = eye->addComponent<engine::Camera>();
    camera->setOrthographicSize(8);
    camera->setAspect(0.5f);  // 8 units wide: the screen's edges are 4 units left and right
    eye->transform().setPosition({10, -3, -10});
    world->service<engine::Renderer>().setMainCamera(camera);

    struct Case {
        const char* where;
        engine::Vec3 at;
        float pan, gain;
    };
    // With the camera at (10, -3), the half-width is 4 and the half-height 8. An x of 12 is 2 / 4
    // of the way right, hence half the spread. An x of 18 is two half-widths out: the pan stays at
    // the full spread and the gain is 1 / 2. The point far below is 32 / 8 = 4 half-heights away,
    // hence a gain of 1 / 4.
    const Case cases[] = {
        {"centre", {10, -3, 0}, 0, 1},
        {"left edge", {6, -3, 0}, -AudioManager::kPanSpread, 1},
        {"halfway right", {12, 0, 0}, AudioManager::kPanSpread / 2, 1},
        {"half a screen's width past the right edge", {18, -3, 0}, AudioManager::kPanSpread, 0.5f},
        {"far below, a little left", {9, -3 - 8 * 4, 0}, -AudioManager::kPanSpread / 4, 0.25f},
    };
    std::vector<double> starts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        AudioManager::Placement p = audio()->PlaceOnScreen(c.at);
        EXPECT_NEAR(p.pan, c.pan, 1e-5);
        EXPECT_NEAR(p.gain, c.gain, 1e-5);
        // The start is noted before the sound is played, so each case can be cut out of the
        // finished file afterwards.
        starts.push_back(now());
        audio()->PlaySoundEffectAt("Audio/fight2", c.at);
        frames(30);
    }
    auto mix = finish();
    ASSERT_TRUE(mix);
    const double fight = 0.22;
    EXPECT_NEAR(energy(*mix, starts[0], starts[0] + fight).balanceDb(), 0, 0.5);
    EXPECT_GT(energy(*mix, starts[1], starts[1] + fight).balanceDb(), 6) << "the left edge: left";
    EXPECT_LT(energy(*mix, starts[2], starts[2] + fight).balanceDb(), -3) << "right of centre: right";
    EXPECT_LT(energy(*mix, starts[3], starts[3] + fight).balanceDb(), -6);
    // Half the amplitude is 20 * log10(0.5), about -6 dB. db() averages both channels, and the
    // tolerance leaves room for what panning does to that average.
    EXPECT_NEAR(energy(*mix, starts[3], starts[3] + fight).db(), energy(*mix, starts[0], starts[0] + fight).db() - 6, 1.5)
        << "half as loud off the screen";
}

TEST_F(MixTest, AJingleIsFollowedByTheQuietLoopNotSilence) {
    render("follow");
    audio()->PlayBgMusic("Audio/win", false, true);
    audio()->FollowBgMusic("Audio/home_bg");
    engine::AudioSource* bg = audio()->BgmAudioSource();
    const float jingle = bg->clip()->length();
    // This is kept only to compare identities while the jingle is still the source's clip; it is
    // never dereferenced.
    const engine::AudioClip* win = bg->clip().get();
    // Stopping two frames short and then running four brackets the jingle's end, so a switch that
    // comes too early or too late both fail.
    frames(framesFor(jingle) - 2);
    EXPECT_EQ(bg->clip().get(), win) << "not before the jingle's end";
    frames(4);
    ASSERT_TRUE(bg->isPlaying());
    EXPECT_NE(bg->clip()->name().find("home_bg"), std::string::npos) << bg->clip()->name();
    EXPECT_TRUE(bg->loop());
    const auto& last = started.back();
    EXPECT_EQ(last.kind, AudioManager::SoundKind::BgMusic);
    EXPECT_EQ(last.path, "Audio/home_bg");
    // Coming home carries the same loop on, from where it is.
    const float at = bg->time();
    audio()->PlayBgMusic("Audio/home_bg", true, true);
    // No frame runs between the two reads, so a restart would show up as a time jumped back to the
    // beginning.
    EXPECT_FLOAT_EQ(bg->time(), at);
    frames(framesFor(3));
    auto mix = finish();
    ASSERT_TRUE(mix);
    EXPECT_GT(energy(*mix, jingle + 0.5, jingle + 3).db(), -40) << "heard after the jingle";

    // Anything played on the channel meanwhile wins over the queued loop.
    makeWorld(2);
    audio()->PlayBgMusic("Audio/fail", false, true);
    audio()->FollowBgMusic("Audio/home_bg");
    audio()->PlayBgMusic("Audio/bg1", true, true);
    frames(framesFor(3));
    EXPECT_NE(audio()->BgmAudioSource()->clip()->name().find("bg1"), std::string::npos);
    audio()->PlayBgMusic("Audio/fail", false, true);
    audio()->FollowBgMusic("Audio/home_bg");
    // Stopping the channel has to drop the queued loop too, or it would start by itself later on.
    audio()->StopBgMusic();
    frames(framesFor(3));
    EXPECT_FALSE(audio()->BgmAudioSource()->isPlaying());
}
