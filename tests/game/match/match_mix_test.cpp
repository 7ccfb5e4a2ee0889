// A bot match's rendered mix: the music dips under every kill, and each fight is heard on the side
// of the screen it happens on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "tests/game/match/MatchFixture.h"

namespace {

constexpr int kRate = 48000;

struct Heard {
    double at;
    std::string path;
    float pan;
};

struct Channels {
    double left = 0, right = 0;
    double db() const { return 10 * std::log10(std::max((left + right) / 2, 1.0) / (32768.0 * 32768.0)); }
};

Channels energy(const engine::AudioClip& mix, double from, double to) {
    Channels e;
    const auto& d = mix.data();
    size_t a = static_cast<size_t>(std::max(0.0, from) * kRate), b = std::min(static_cast<size_t>(to * kRate), mix.samples());
    for (size_t i = a; i < b; ++i) {
        e.left += double(d[2 * i]) * d[2 * i];
        e.right += double(d[2 * i + 1]) * d[2 * i + 1];
    }
    if (b > a) {
        e.left /= double(b - a);
        e.right /= double(b - a);
    }
    return e;
}

}  // namespace

struct MatchMixTest : MatchFixture {
    std::vector<Heard> effects;

    // Plays a seed with the bot to its end, rendering the mix; `music` and `sound` are the switches.
    engine::AudioClipPtr play(float music, float sound, uint64_t seed = 5, bool overview = false) {
        GameSceneOptions o;
        o.bot = true;
        o.overview = overview;
        start(o, seed);
        const std::string file = (std::filesystem::path(::testing::TempDir()) /
                                  ("match-mix-" + std::to_string(::getpid()) + ".wav"))
                                     .string();
        world->service<engine::Audio>().configure(engine::Audio::Options{"loopback", file});
        effects.clear();
        audio()->soundStarted().subscribe([this](const AudioManager::SoundStarted& s) {
            if (s.kind == AudioManager::SoundKind::Effect) effects.push_back({world->time(), s.path, s.pan});
        });
        audio()->setBgMusicVolume(music);
        audio()->setSoundVolume(sound);
        bool over = false;
        GameSceneMgr::OnMatchEnded = [&](GameSceneMgr&, HeroDeadWay) { over = true; };
        for (int f = 0; f < 75 * 60 && !over; ++f) {
            frames(1);
            // The crowd's footsteps would cover the fights' sides; they are not what is measured.
            if (sound > 0 && mgr()->IsStarted()) audio()->StopMusicByPath("Audio/walk");
        }
        frames(30);  // the last sounds' tails
        EXPECT_TRUE(over);
        world.reset();
        GameWorld::set(nullptr);
        auto bytes = engine::readFileBytes(file);
        std::filesystem::remove(file);
        if (!bytes) return nullptr;
        return engine::AudioClip::decode(*bytes, file);
    }
};

TEST_F(MatchMixTest, TheMusicDipsUnderEveryKill) {
    // Effects silent: the file is the music alone, but they still make it dip.
    auto mix = play(1, 0);
    ASSERT_TRUE(mix);
    int kills = 0;
    for (const Heard& h : effects) {
        if (h.path != "Audio/kille_hero") continue;
        // Only kills with nothing else dipping the music in the second before.
        bool clear = true;
        for (const Heard& o : effects)
            if (&o != &h && o.at > h.at - 2.5 && o.at < h.at &&
                (o.path == "Audio/kille_hero" || o.path == "Audio/zone_close" || o.path == "Audio/fall_in_hole"))
                clear = false;
        if (!clear) continue;
        ++kills;
        SCOPED_TRACE(h.at);
        const double before = energy(*mix, h.at - 1.0, h.at).db(), under = energy(*mix, h.at + 0.15, h.at + 1.0).db();
        EXPECT_LT(under, before - 6) << "before " << before << " dB, under the kill " << under << " dB";
    }
    EXPECT_GE(kills, 1) << "seed 5's player beats two rivals";
}

TEST_F(MatchMixTest, FightsAreHeardOnTheSideTheyHappenOn) {
    auto isFight = [](const Heard& h) { return h.path.rfind("Audio/fight", 0) == 0; };
    int left = 0, right = 0;
    for (uint64_t seed : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(seed);
        // The music off, so only the effects are in the file; the camera over the whole table, so
        // fights happen all across the screen.
        auto mix = play(0, 1, seed, true);
        ASSERT_TRUE(mix);
        // Stretches where every effect sounding is a fight, and all of them on one side.
        for (const Heard& h : effects) {
            if (!isFight(h)) continue;
            const double from = h.at, to = h.at + 0.2;
            double panSum = 0;
            int fights = 0, leftward = 0;
            bool onlyFights = true;
            for (const Heard& o : effects) {
                if (isFight(o) && o.at > from - 0.25 && o.at < to) {
                    panSum += o.pan;
                    ++fights;
                    leftward += o.pan < 0;
                } else if (!isFight(o) && o.at + (o.path == "Audio/pickup" ? 0.8 : 2.6) > from && o.at < to) {
                    onlyFights = false;  // a longer sound still ringing, or starting
                }
            }
            const double pan = panSum / fights;
            if (!onlyFights || std::fabs(pan) < 0.2 || (leftward != 0 && leftward != fights)) continue;
            const Channels e = energy(*mix, from, to);
            const double balance = 10 * std::log10(std::max(e.left, 1.0) / std::max(e.right, 1.0));
            (pan < 0 ? left : right) += 1;
            EXPECT_TRUE(pan < 0 ? balance > 1 : balance < -1)
                << "fights at " << from << " s, pan " << pan << ", heard " << balance << " dB left of right";
        }
    }
    EXPECT_GE(left, 5) << "fights on the left to hear";
    EXPECT_GE(right, 5) << "fights on the right to hear";
}
