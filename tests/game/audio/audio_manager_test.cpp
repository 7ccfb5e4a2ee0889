// The audio manager over the resource store: the one instance, effects and their lifetimes, the
// background channel's continue rule, tracked loops and their clean-up, the volume switches and
// the loop ids.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"

using Kind = AudioManager::SoundKind;

namespace {

// The list holds all kinds of sound in the order they started and is emptied by makeWorld, so the
// count covers the current world only.
int countOf(const std::vector<AudioManager::SoundStarted>& started, Kind kind) {
    int n = 0;
    for (const auto& s : started) n += s.kind == kind ? 1 : 0;
    return n;
}

// 32 lower-case hex digits 8-4-4-4-12, of a random (version 4, standard variant) GUID.
bool isRandomGuid(const std::string& id) {
    // 32 digits and 4 hyphens make 36 characters. This must come first, because the checks below
    // index up to 23 without looking at the length.
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char ch = id[i];
        // This works both ways: a hyphen in the wrong place fails just as a missing one does.
        if (dash != (ch == '-')) return false;
        if (!dash && !((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    }
    // The groups start at 0, 9, 14, 19 and 24. Position 14 is therefore the version digit, and
    // position 19 holds the variant, whose top bits 10 leave only 8, 9, a or b.
    return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
}

// Gives each line as "level: text", so a test can compare the whole list at once and an unexpected
// additional line fails it as surely as a missing one.
std::vector<std::string> linesAtLeast(const engine::LogCapture& log, engine::LogLevel level) {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
        if (l.level >= level) out.push_back(std::string(engine::logLevelName(l.level)) + ": " + l.text);
    return out;
}

}  // namespace

using AudioManagerTest = AudioFixture;

TEST_F(AudioManagerTest, OneManagerKeptAcrossScenesAndASecondCopyRemovesItself) {
    AudioManager* first = audio();
    ASSERT_NE(first, nullptr);
    // The fixture's set-up has already asked for the manager in order to subscribe to it, so these
    // calls find an existing one.
    EXPECT_EQ(audio(), first) << "made once, then found";
    EXPECT_EQ(first->object().name(), "[AudioManager]");
    engine::AudioSource* bg = first->BgmAudioSource();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(&bg->object(), &first->object()) << "the background channel sits on the manager's own object";
    EXPECT_TRUE(bg->loop());
    EXPECT_FALSE(bg->isPlaying()) << "the channel does not play by itself";

    world->registerScene("Other", 0, [](engine::World&, engine::Scene&) {});
    // loadScene only asks for the change; applyPendingLoads carries it out, and the frame after it
    // lets the new scene run.
    world->loadScene("Other");
    world->applyPendingLoads();
    frames(1);
    engine::Ref<AudioManager> kept(first);
    ASSERT_FALSE(kept.gone()) << "survives the scene change";
    EXPECT_EQ(audio(), first);

    engine::Object* other = world->createObject("copy");
    // The reference is taken before the component is added, because adding it destroys the object
    // and the plain pointer is then no longer valid to look at.
    engine::Ref<engine::Object> otherRef(other);
    other->addComponent<AudioManager>();
    EXPECT_TRUE(otherRef.gone()) << "the second copy's object is removed at once";
    EXPECT_FALSE(kept.gone());
    EXPECT_EQ(audio(), first);
    EXPECT_EQ(first->BgmAudioSource(), bg);
}

TEST_F(AudioManagerTest, MadeInsideASceneBuildItIsOneManagerAndPlaysAtOnce) {
    // makeWorld cannot be used here: it asks for the manager to subscribe to it, which would
    // create one before the build begins.
    world.reset();  // a fresh world without a manager yet
    world = std::make_unique<engine::World>(engine::World::Options{1, true});
    GameWorld::set(world.get());
    world->service<engine::Paths>().setShippedDataDir(SUITSTORM_SOURCE_DATA_DIR);
    world->beginBuild();  // awake waits for the build's end
    AudioManager* made = audio();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(audio(), made);
    // Awake has not run yet, so the background channel must be made on demand for this to play.
    made->PlayBgMusic("Audio/bg1");
    ASSERT_NE(made->BgmAudioSource(), nullptr);
    EXPECT_TRUE(made->BgmAudioSource()->isPlaying());
    // The awake that was held back runs now. It has to accept the channel already in use; making
    // another would give two sources and could cut off the music.
    world->endBuild();
    EXPECT_EQ(audio(), made);
    EXPECT_EQ(world->findObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_EQ(world->findObjectsOfType<engine::AudioSource>().size(), 1u) << "one background channel";
    EXPECT_TRUE(made->BgmAudioSource()->isPlaying());
}

TEST_F(AudioManagerTest, EffectsPlayOnTheirOwnObjectAndAreRemovedAfterTheirClip) {
    struct Case {
        const char* label;
        const char* path;
        float volume, delay, soundVolume;
        float heard;    // the source's volume
        double length;  // of the shipped clip
    };
    // The volume heard is the effect's own volume times the sound switch: in the last row 0.5 *
    // 0.5 = 0.25. The delay does not enter into it.
    const Case cases[] = {
        {"plain", "Audio/pickup", 1, 0, 1, 1, 0.73},
        {"quieter", "Audio/fight1", 0.75f, 0, 1, 0.75f, 0.18},
        {"sound switch off: still made and removed", "Audio/pickup", 1, 0, 0, 0, 0.73},
        {"delayed, at half the sound switch", "Audio/fall_in_hole", 0.5f, 0.5f, 0.5f, 0.25f, 1.27},
    };
    for (const Case& c : cases) {
        // A new world for each row, so the child count and the list of started sounds begin at
        // zero.
        makeWorld(1);
        audio()->setSoundVolume(c.soundVolume);
        audio()->PlaySoundEffect(c.path, c.volume, c.delay);
        engine::AudioSource* s = sourceOf(c.path);
        ASSERT_NE(s, nullptr) << c.label;
        // The manager destroys the source later in the loop body, so from then on only this
        // reference may be asked about it, not the plain pointer.
        engine::Ref<engine::AudioSource> source(s);
        EXPECT_EQ(childCount(), 1) << c.label;
        EXPECT_FALSE(s->loop()) << c.label;
        EXPECT_FLOAT_EQ(s->volume(), c.heard) << c.label;
        ASSERT_NE(s->clip(), nullptr) << c.label;
        EXPECT_NEAR(s->clip()->length(), c.length, 1e-3) << c.label;
        // A length is rounded up to whole frames: 0.73 s is 43.8 frames, so 44.
        int total = framesFor(c.length);
        if (c.delay > 0) {
            EXPECT_FALSE(s->isPlaying()) << c.label << ": waits for its delay";
            EXPECT_TRUE(started.empty()) << c.label;
            // A delay of 0.5 s is 30 frames. After 29 the effect must still be silent, and the one
            // frame that follows starts it. The started event is sent at that moment, not when the
            // effect was asked for.
            frames(framesFor(c.delay) - 1);
            EXPECT_FALSE(source->isPlaying()) << c.label;
            frames(1);
            total += framesFor(c.delay);
        }
        ASSERT_FALSE(source.gone()) << c.label;
        EXPECT_TRUE(source->isPlaying()) << c.label;
        ASSERT_EQ(started.size(), 1u) << c.label;
        EXPECT_EQ(started[0].kind, Kind::Effect) << c.label;
        EXPECT_EQ(started[0].path, c.path) << c.label;
        EXPECT_FLOAT_EQ(started[0].volume, c.heard) << c.label;

        // The delay's frames have already run, so they are taken off again. For the delayed row 77
        // + 30 = 107, and 107 - 2 - 30 leaves 75 frames. The source must be alive two frames
        // before the computed end and gone one frame after it, which leaves room for rounding.
        frames(total - 2 - (c.delay > 0 ? framesFor(c.delay) : 0));
        EXPECT_FALSE(source.gone()) << c.label << ": kept while its clip lasts";
        frames(3);
        EXPECT_TRUE(source.gone()) << c.label << ": removed once its clip has passed";
        EXPECT_EQ(childCount(), 0) << c.label;
    }
}

TEST_F(AudioManagerTest, AlmostNoMasterVolumeSkipsEffectsAltogether) {
    audio()->setVolume(0.005f);
    EXPECT_FLOAT_EQ(world->service<engine::Audio>().masterVolume(), 0.005f) << "volume is the world's master volume";
    audio()->PlaySoundEffect("Audio/pickup");
    // The delay is 12 frames and 20 are run below, so a delayed effect that was merely postponed
    // would show up in the checks.
    audio()->PlaySoundEffect("Audio/popup", 1, 0.2f);
    audio()->PlaySoundEffect(world->service<engine::Resources>().loadClip("Audio/pickup"));  // a clip in hand too
    frames(20);
    EXPECT_EQ(childCount(), 0);
    EXPECT_TRUE(started.empty());

    // The limit lies above 0.005 and no higher than 0.01, which itself still plays.
    audio()->setVolume(0.01f);
    EXPECT_FLOAT_EQ(audio()->volume(), 0.01f);
    audio()->PlaySoundEffect("Audio/pickup");
    EXPECT_NE(sourceOf("Audio/pickup"), nullptr) << "0.01 is loud enough";
}

TEST_F(AudioManagerTest, AMissingSoundOfEveryKindIsOneLine) {
    engine::LogCapture log;
    audio()->PlaySoundEffect("Audio/nope");
    // The whole log from Info upwards is compared, so the missing sound must give exactly this one
    // warning and nothing else.
    EXPECT_EQ(linesAtLeast(log, engine::LogLevel::Info),
              std::vector<std::string>{"warning: Sound not found: Audio/nope"});
    EXPECT_EQ(childCount(), 0);

    log.clear();
    // No id is returned for a loop that could not be made, so callers have to test the result
    // before using it.
    EXPECT_EQ(audio()->PlayMusic("Audio/gone"), std::nullopt);
    audio()->PlayBgMusic("Audio/away");
    frames(2);
    EXPECT_EQ(linesAtLeast(log, engine::LogLevel::Info),
              (std::vector<std::string>{"warning: Sound not found: Audio/gone", "warning: Sound not found: Audio/away"}))
        << "a missing loop or background tune is told as an effect is";
    EXPECT_EQ(childCount(), 0);
    EXPECT_EQ(audio()->BgmAudioSource()->clip(), nullptr);
    EXPECT_TRUE(started.empty());
}

TEST_F(AudioManagerTest, TheBackgroundChannelContinuesTheSameClipAndJinglesReplaceIt) {
    engine::AudioSource* bg = audio()->BgmAudioSource();
    // The second argument is looping and the third is whether to continue a clip that is already
    // on the channel.
    audio()->PlayBgMusic("Audio/bg1", true, true);
    ASSERT_NE(bg->clip(), nullptr);
    EXPECT_EQ(bg->clip()->name(), "bg1");
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_TRUE(bg->loop());
    frames(30);
    float at = bg->time();
    // 30 frames are half a second; the lower limit leaves some slack.
    EXPECT_GT(at, 0.4f);

    audio()->PlayBgMusic("Audio/bg1", true, true);
    // No frame runs between the calls, so the position must be exactly the same. A continued clip
    // is not reported as started either, which keeps the count at 1.
    EXPECT_FLOAT_EQ(bg->time(), at) << "continued, not restarted";
    EXPECT_EQ(countOf(started, Kind::BgMusic), 1);

    audio()->PlayBgMusic("Audio/bg1", false, true);
    EXPECT_FLOAT_EQ(bg->time(), at);
    EXPECT_FALSE(bg->loop()) << "a continued clip still takes the looping asked for";

    audio()->PlayBgMusic("Audio/bg1", true, false);
    EXPECT_FLOAT_EQ(bg->time(), 0) << "without continue the clip starts over";
    EXPECT_TRUE(bg->loop());
    EXPECT_EQ(countOf(started, Kind::BgMusic), 2);

    frames(10);
    // Continue is asked for here too, but the clip is a different one, so it replaces the old clip
    // and starts from 0.
    audio()->PlayBgMusic("Audio/win", false, true);
    EXPECT_EQ(bg->clip()->name(), "win");
    EXPECT_FALSE(bg->loop());
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_FLOAT_EQ(bg->time(), 0);
    ASSERT_EQ(countOf(started, Kind::BgMusic), 3);
    EXPECT_EQ(started.back().path, "Audio/win");
    // The jingle lasts 2.07 s, which is 124.2 frames, rounded up to 125, plus one to be past the
    // end.
    frames(framesFor(2.07) + 1);
    EXPECT_FALSE(bg->isPlaying()) << "the jingle plays once";
    EXPECT_EQ(childCount(), 0) << "the channel needs no objects of its own";
}

TEST_F(AudioManagerTest, ATrackedLoopIsStartedOncePerPathAndStoppedByPathOrId) {
    std::optional<std::string> id = audio()->PlayMusic("Audio/walk");
    ASSERT_TRUE(id);
    // A loop's object is named after its id, not after its path as an effect's is.
    engine::AudioSource* walk = sourceOf("Music_" + *id);
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->isPlaying());
    EXPECT_TRUE(walk->loop());
    EXPECT_FLOAT_EQ(walk->volume(), 1);
    EXPECT_EQ(audio()->GetMusicByGUID(*id), walk);
    EXPECT_EQ(audio()->GetMusicByPath("Audio/walk"), walk);

    frames(20);
    EXPECT_EQ(audio()->PlayMusic("Audio/walk"), id) << "the same path gives the first loop";
    EXPECT_EQ(childCount(), 1);
    EXPECT_EQ(countOf(started, Kind::Music), 1);
    // 20 frames are about 0.33 s. A restart would have put the position back to 0.
    EXPECT_GT(walk->time(), 0.3f) << "and leaves it playing where it was";

    // Six seconds of frames, in which many fixed steps run their clean-up without removing the
    // loop.
    frames(framesFor(2.0) * 3);
    EXPECT_EQ(audio()->GetMusicByGUID(*id), walk) << "a repeating loop outlives its clip";

    engine::Ref<engine::AudioSource> walkRef(walk);
    // Stopping by path must clear both ways of finding the loop, by id and by path, as well as
    // destroy its object.
    audio()->StopMusicByPath("Audio/walk");
    EXPECT_TRUE(walkRef.gone());
    EXPECT_EQ(audio()->GetMusicByGUID(*id), nullptr);
    EXPECT_EQ(audio()->GetMusicByPath("Audio/walk"), nullptr);

    std::optional<std::string> next = audio()->PlayMusic("Audio/walk");
    ASSERT_TRUE(next);
    EXPECT_NE(next, id) << "a stopped path starts a new loop";
    audio()->StopMusicByGUID(*next);
    EXPECT_EQ(audio()->GetMusicByPath("Audio/walk"), nullptr);
    EXPECT_EQ(childCount(), 0);
    audio()->StopMusicByGUID(*next);  // an unknown id is nothing
    audio()->StopMusicByPath("Audio/walk");
}

TEST_F(AudioManagerTest, ALoopThatDoesNotRepeatIsDroppedByTheFirstFixedStepAfterItEnds) {
    std::optional<std::string> id = audio()->PlayMusic("Audio/pickup", 1, false);
    ASSERT_TRUE(id);
    engine::AudioSource* s = audio()->GetMusicByGUID(*id);
    ASSERT_NE(s, nullptr);
    engine::Ref<engine::AudioSource> source(s);
    // The clip ends after about 44 frames, and 120 is only a limit against a loop without end.
    // Leaving at the first silent frame catches the source after it has stopped but before the
    // clean-up takes it.
    for (int i = 0; i < 120 && source && source->isPlaying(); ++i) frames(1);
    ASSERT_FALSE(source.gone());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio()->GetMusicByPath("Audio/pickup"), s) << "kept until the clean-up";

    // A frame need not contain a fixed step, so this waits for the step count to change and does
    // not rely on a number of frames.
    untilNextFixedStep();
    EXPECT_TRUE(source.gone());
    EXPECT_EQ(audio()->GetMusicByGUID(*id), nullptr);
    EXPECT_EQ(audio()->GetMusicByPath("Audio/pickup"), nullptr);
    EXPECT_EQ(childCount(), 0);
}

TEST_F(AudioManagerTest, AnEndedLoopAskedForAgainBeforeTheCleanUpPlaysAgainUnderItsId) {
    std::optional<std::string> id = audio()->PlayMusic("Audio/pickup", 1, false);
    ASSERT_TRUE(id);
    engine::Ref<engine::AudioSource> source(audio()->GetMusicByGUID(*id));
    for (int i = 0; i < 120 && source && source->isPlaying(); ++i) frames(1);
    ASSERT_FALSE(source.gone());

    // The ended loop is still registered under its path, so it is started again with its old id,
    // and takes the new looping setting with it.
    EXPECT_EQ(audio()->PlayMusic("Audio/pickup", 1, true), id);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop());
    EXPECT_EQ(countOf(started, Kind::Music), 2) << "a resumed loop is a sound started";
    untilNextFixedStep();
    EXPECT_EQ(audio()->GetMusicByGUID(*id), source.get()) << "now repeating, the clean-up keeps it";
}

TEST_F(AudioManagerTest, TheSoundSwitchScalesEffectsAndLoopsAndTheMusicSwitchTheBackground) {
    // One sound of each kind, with no frames run in this test. The short effect is therefore not
    // removed, and the plain pointers below stay valid throughout.
    std::optional<std::string> id = audio()->PlayMusic("Audio/walk");
    ASSERT_TRUE(id);
    audio()->PlayBgMusic("Audio/win", false, true);
    audio()->PlaySoundEffect("Audio/fight1", 0.75f);
    engine::AudioSource* walk = sourceOf("Music_" + *id);
    engine::AudioSource* fight = sourceOf("Audio/fight1");
    engine::AudioSource* bg = audio()->BgmAudioSource();
    ASSERT_TRUE(walk && fight && bg);

    struct Step {
        const char* label;
        bool soundSwitch;  // which switch is set
        float value;
        float walk, fight, bg;
    };
    // The rows build on one another, as nothing is reset between them. Each source must remember
    // its own volume apart from the scaled one: from 0 the effect has to come back to 0.75, and at
    // half it is 0.75 * 0.5 = 0.375.
    const Step steps[] = {
        {"sound off", true, 0, 0, 0, 1},
        {"music off", false, 0, 0, 0, 0},
        {"sound on: each source at its own volume again", true, 1, 1, 0.75f, 0},
        {"music on", false, 1, 1, 0.75f, 1},
        {"sound at half", true, 0.5f, 0.5f, 0.375f, 1},
    };
    for (const Step& s : steps) {
        if (s.soundSwitch)
            audio()->setSoundVolume(s.value);
        else
            audio()->setBgMusicVolume(s.value);
        EXPECT_FLOAT_EQ(walk->volume(), s.walk) << s.label;
        EXPECT_FLOAT_EQ(fight->volume(), s.fight) << s.label;
        EXPECT_FLOAT_EQ(bg->volume(), s.bg) << s.label;
    }
    EXPECT_FLOAT_EQ(audio()->soundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio()->bgMusicVolume(), 1);
    audio()->PlaySoundEffect("Audio/pickup", 0.5f);
    // The last row left the sound switch at 0.5, so this is 0.5 * 0.5.
    EXPECT_FLOAT_EQ(sourceOf("Audio/pickup")->volume(), 0.25f) << "a new effect: the switch times its own volume";
}

TEST_F(AudioManagerTest, LoopIdsAreRandomGuidsThatRepeatForASeed) {
    // The paths must be three different ones that exist: a repeated path would return the earlier
    // id, and a missing one gives an empty result, which must not be dereferenced.
    auto ids = [this] {
        std::vector<std::string> out;
        for (const char* path : {"Audio/walk", "Audio/pickup", "Audio/bg1"}) out.push_back(*audio()->PlayMusic(path));
        return out;
    };
    std::vector<std::string> first = ids();
    for (const std::string& id : first) EXPECT_TRUE(isRandomGuid(id)) << id;
    EXPECT_FALSE(isRandomGuid("0123456789abcdef0123456789abcdef")) << "the check itself: no hyphens";
    // Length, hyphens, version and variant are all right in this one, so only the capital letters
    // can make it fail.
    EXPECT_FALSE(isRandomGuid("01234567-89AB-4DEF-8123-456789abcdef")) << "the check itself: upper case";
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 3u);

    // The set-up used seed 1 as well, and the same paths are asked for in the same order, so the
    // ids have to match one by one.
    makeWorld(1);
    EXPECT_EQ(ids(), first) << "the same seed names the loops the same";
    makeWorld(2);
    EXPECT_NE(ids(), first);
}

TEST_F(AudioManagerTest, StoppingEffectsAndEverything) {
    audio()->PlaySoundEffect("Audio/pickup");
    audio()->PlaySoundEffect("Audio/popup", 1, 0.5f);
    std::optional<std::string> id = audio()->PlayMusic("Audio/walk");
    audio()->PlayBgMusic("Audio/bg1");
    // The delayed effect already has its object while it waits, so two effects and one loop make
    // three. The background channel sits on the manager itself and is not counted.
    ASSERT_EQ(childCount(), 3);

    audio()->StopSoundEffect("pickup");  // a part of the name is enough
    EXPECT_EQ(sourceOf("Audio/pickup"), nullptr);
    EXPECT_NE(sourceOf("Audio/popup"), nullptr);
    audio()->StopSoundEffect("walk");  // loops are not effects
    EXPECT_NE(audio()->GetMusicByGUID(*id), nullptr);

    // The argument says whether the background channel is stopped as well; effects and loops go in
    // either case.
    audio()->StopAll(false);
    EXPECT_EQ(childCount(), 0);
    EXPECT_EQ(audio()->GetMusicByPath("Audio/walk"), nullptr);
    EXPECT_TRUE(audio()->BgmAudioSource()->isPlaying());
    // 40 frames are about 0.67 s, past the 0.5 s delay, so the count of one effect below shows
    // that the waiting one was cancelled along with its object.
    frames(40);  // the removed effect's delay passes
    EXPECT_EQ(countOf(started, Kind::Effect), 1);
    audio()->StopAll(true);
    EXPECT_FALSE(audio()->BgmAudioSource()->isPlaying());
}
