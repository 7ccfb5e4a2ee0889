// The audio manager reading clip files itself: the writable folder's file wins over the shipped
// one, clips arrive a frame later, and a failed read is a logged missing sound.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipRequest.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Requests.h"

namespace fs = std::filesystem;

// Each test gets its own writable folder, and the manager is switched to reading clips from files.
// Tests put overrides in that folder and step frames until the reads have finished.
struct StreamingAudio : AudioFixture {
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("suitstorm-audio-" + std::to_string(getpid()) + "-" + info->name());
        // A run that was cut short may have left a folder with the same name, and an old override
        // in it would change what gets read.
        fs::remove_all(dir);
        fs::create_directories(dir);
        AudioFixture::SetUp();
        // This reaches into the world and the audio manager, so it follows the base class's
        // set-up.
        streaming();
    }
    void TearDown() override {
        AudioFixture::TearDown();
        fs::remove_all(dir);
    }
    // These settings belong to the current world's services and manager, so a test that calls
    // makeWorld() has to apply them again.
    void streaming() {
        world->service<engine::Paths>().setWritableDataDir(dir.string());
        audio()->loadPath = AudioManager::LoadPath::StreamingAssets;
    }
    // A silent clip of the given length in the writable folder.
    void writeClip(const std::string& relative, double seconds) {
        // The sample vector starts out as zeros, which is silence. Half a second at 8000 Hz mono
        // is 4000 samples.
        engine::AudioClip clip("override", 1, 8000, std::vector<int16_t>(static_cast<size_t>(seconds * 8000)));
        std::vector<uint8_t> bytes = clip.encodeWav();
        fs::create_directories((dir / relative).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // written before the test plays anything.
        std::ofstream(dir / relative, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    }
    // Frames until the predicate holds (a read takes a frame or two), at most a few.
    template <class F>
    bool within(int n, F done) {
        for (int i = 0; i < n && !done(); ++i) frames(1);
        return done();
    }
};

TEST_F(StreamingAudio, AFileInTheWritableFolderWinsOverTheShippedOne) {
    struct Case {
        const char* label;
        bool overridden;
        double length;
    };
    // The length tells which file was read: 0.73 s is the shipped clip, 0.5 s the override. The
    // shipped case must come first, because both share one folder and the override stays there
    // once written.
    const Case cases[] = {{"shipped", false, 0.73}, {"overridden", true, 0.5}};
    for (const Case& c : cases) {
        // A new world per case gives the second case no source or loaded clip from the first.
        makeWorld(1);
        streaming();
        if (c.overridden) writeClip("Audio/pickup.wav", 0.5);
        audio()->PlaySoundEffect("Audio/pickup");
        EXPECT_EQ(childCount(), 0) << c.label << ": the file is read after the call";
        ASSERT_TRUE(within(3, [this] { return sourceOf("Audio/pickup") != nullptr; })) << c.label;
        engine::AudioSource* s = sourceOf("Audio/pickup");
        EXPECT_TRUE(s->isPlaying()) << c.label;
        EXPECT_NEAR(s->clip()->length(), c.length, 1e-3) << c.label;
        ASSERT_EQ(started.size(), 1u) << c.label;
        EXPECT_EQ(started[0].path, "Audio/pickup") << c.label;
    }
}

TEST_F(StreamingAudio, LoopsAndBackgroundStartOnceTheirClipArrives) {
    EXPECT_EQ(audio()->PlayMusic("Audio/walk"), std::nullopt) << "no id before the clip is read";
    audio()->PlayBgMusic("Audio/bg1");
    ASSERT_TRUE(within(3, [this] { return audio()->GetMusicByPath("Audio/walk") != nullptr; }));
    engine::AudioSource* walk = audio()->GetMusicByPath("Audio/walk");
    EXPECT_TRUE(walk->isPlaying());
    // Asking again for a loop that already plays returns its id instead of starting another. The
    // source named after that id must be the very one found by path.
    std::optional<std::string> id = audio()->PlayMusic("Audio/walk");
    ASSERT_TRUE(id) << "once it plays, the path gives its id";
    EXPECT_EQ(sourceOf("Music_" + *id), walk);
    EXPECT_TRUE(audio()->BgmAudioSource()->isPlaying());
    EXPECT_TRUE(audio()->BgmAudioSource()->loop());
}

TEST_F(StreamingAudio, AFailedReadLogsTheRequestsError) {
    // The error a read of the missing file gives, asked for independently.
    engine::RequestPtr probe = engine::requestAudioClip(
        world->service<engine::Requests>(),
        engine::fileUrl(world->service<engine::Paths>().shippedDataDir() + "/Audio/nope.wav"));
    frames(1);
    ASSERT_TRUE(probe->done());
    ASSERT_FALSE(probe->error().empty());
    const std::string want = "Sound not found: " + probe->error();

    struct Case {
        const char* label;
        void (*play)(AudioManager&);
    };
    const Case cases[] = {
        {"effect", [](AudioManager& a) { a.PlaySoundEffect("Audio/nope"); }},
        {"loop", [](AudioManager& a) { a.PlayMusic("Audio/nope"); }},
        {"background", [](AudioManager& a) { a.PlayBgMusic("Audio/nope"); }},
    };
    for (const Case& c : cases) {
        // The capture lives for one case only, so an earlier case's warning cannot satisfy a later
        // one.
        engine::LogCapture log;
        c.play(*audio());
        frames(3);
        std::vector<engine::LogCapture::Line> lines = log.lines();
        std::vector<std::string> warnings;
        for (const auto& l : lines)
            if (l.level >= engine::LogLevel::Warning) warnings.push_back(l.text);
        // Comparing the whole list demands exactly one line at warning level or above: a repeated
        // message or an extra warning fails too.
        EXPECT_EQ(warnings, std::vector<std::string>{want}) << c.label;
        EXPECT_EQ(childCount(), 0) << c.label;
    }
    // A sound that could not be read must not be reported as started either, in any of the three
    // cases.
    EXPECT_TRUE(started.empty());
}

TEST_F(StreamingAudio, AnAddressThatLeavesItsFolderIsNotRead) {
    audio()->searchPath = "../";  // a prefix that climbs out of the data folders
    engine::LogCapture log;
    audio()->PlaySoundEffect("Audio/pickup");
    frames(3);
    // The prefix is joined in front of the path, and the message quotes the joined address, so the
    // refusal is told apart from an ordinary missing file.
    EXPECT_EQ(log.count("Sound not found: refused address \"../Audio/pickup\""), 1);
    EXPECT_EQ(childCount(), 0);
    // The last argument leaves searchPath out for this one call. It also shows that the refusal
    // before it does not block later reads of the same clip.
    audio()->PlaySoundEffect("Audio/pickup", 1, 0, false);  // without the prefix it is found
    EXPECT_TRUE(within(3, [this] { return sourceOf("Audio/pickup") != nullptr; }));
}
