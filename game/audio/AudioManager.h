// The game's audio player: one background-music channel, tracked music loops and one-shot sound
// effects, all named by resource path ("Audio/pickup") and played on sources under "[AudioManager]".
//
// Lifetimes: an effect's object lives for its clip's length (plus its delay); a tracked loop lives
// until it is stopped, or until the fixed-step clean-up finds it finished (a loop that does not
// repeat). Every sound is a child of the manager, whose object survives scene changes, so the
// `dontDestroy` flag of PlayMusic makes no difference to how long a loop lives.
//
// Volumes: `volume` is the world's master volume (below 0.01 no effect is even created);
// `soundVolume` scales effects and tracked loops (the sound switch); `bgMusicVolume` is the
// background channel's own volume (the music switch).
//
// The mix: the background channel dips under the effects that matter (a rival beaten, a fall
// into a hole, the zone closing in), so they are heard over the music: it goes down to the
// effect's duck level within kDuckAttack seconds, stays there while the effect sounds and comes
// back over kDuckRelease seconds. The channel then plays at the music switch times that dip.
// Effects played at a place in the world are heard left or right of where the main camera shows
// it (a little quieter when it is off the screen).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

class AudioManager : public engine::Component {
public:
    enum class LoadPath {
        Resources = 0,        // clips in the resource store, loaded by name at once
        StreamingAssets = 1,  // clip files in the data folders, read asynchronously
    };

    enum class SoundKind { Effect, BgMusic, Music };
    // What the manager has just started playing: the path it was asked for (a given clip's name for
    // the clip overloads), the volume its source plays at and, for an effect, its pan.
    struct SoundStarted {
        SoundKind kind;
        std::string path;
        float volume;
        float pan = 0;
    };

    // The one manager; made on first use in the current world, and usable at once, even inside a
    // scene build (none while its world quits).
    static AudioManager* Instance();

    LoadPath loadPath = LoadPath::Resources;
    // Put before a resource path by the calls that ask for it.
    std::string searchPath;

    // Fired whenever a sound starts: every effect, a background clip that (re)starts, a tracked
    // loop that starts or resumes. A background clip left playing by the continue rule is not news.
    engine::Event<const SoundStarted&>& soundStarted() { return soundStarted_; }

    engine::AudioSource* BgmAudioSource() const { return m_musicAS.get(); }

    float volume() const;
    void setVolume(float value);
    float soundVolume() const { return _soundVolume; }
    // Applies at once to every effect and tracked loop already under the manager.
    void setSoundVolume(float value);
    float bgMusicVolume() const;
    void setBgMusicVolume(float value);

    void PlaySoundEffect(const std::string& resourcePath, float volume = 1, float delay = 0,
                         bool useSearchPath = true);
    void PlaySoundEffect(const engine::AudioClipPtr& clip, float volume = 1, float delay = 0);
    // An effect that happens at `where` in the world: placed between the speakers by where the
    // camera shows it, quieter the farther off the screen it is.
    void PlaySoundEffectAt(const std::string& resourcePath, engine::Vec3 where, float volume = 1,
                           bool useSearchPath = true);
    // The pan (-1 left .. 1 right) and the volume factor an effect at `where` gets; centred and 1
    // without a camera.
    struct Placement {
        float pan = 0;
        float gain = 1;
    };
    Placement PlaceOnScreen(engine::Vec3 where) const;
    // Removes the first non-looping effect whose object's name contains the path.
    void StopSoundEffect(const std::string& resourcePath);

    // The id of the tracked loop playing the path, or none: a missing clip, or (for files read
    // asynchronously) a loop that starts only once its clip has arrived. A path that already has a
    // loop gives that loop's id and starts nothing new.
    std::optional<std::string> PlayMusic(const std::string& resourcePath, float volume = 1, bool isLoop = true,
                                         bool dontDestroy = true, bool useSearchPath = true);
    std::optional<std::string> PlayMusic(const engine::AudioClipPtr& clip, float volume = 1, bool isLoop = true,
                                         bool dontDestroy = true);
    void StopMusicByGUID(const std::string& guid);
    void StopMusicByPath(const std::string& path);
    engine::AudioSource* GetMusicByGUID(const std::string& guid) const;
    engine::AudioSource* GetMusicByPath(const std::string& path) const;

    // With isContinue, a channel already playing this very clip goes on from where it is.
    void PlayBgMusic(const std::string& resourcePath, bool isLoop = true, bool isContinue = true,
                     bool useSearchPath = true);
    void PlayBgMusic(const engine::AudioClipPtr& clip, bool isLoop = true, bool isContinue = true);
    void StopBgMusic();
    void StopAll(bool stopBgMusic);
    // Once the background clip now playing has ended (one that does not loop: a jingle), the
    // looping clip at `resourcePath` follows on the channel, so a screen is never left silent.
    // Any later PlayBgMusic, StopBgMusic or StopAll(true) cancels it.
    void FollowBgMusic(const std::string& resourcePath, bool useSearchPath = true);

    static constexpr float kDuckAttack = 0.08f;   // seconds down to the duck level
    static constexpr float kDuckRelease = 0.6f;   // seconds back up to full
    static constexpr float kPanSpread = 0.75f;    // how far to the side the screen's edge is heard
    // The level (0..1) the background channel dips to while the effect at `resourcePath` sounds;
    // 1 takes the effect off the list. The game's own list is set up at creation.
    void SetDuckLevel(const std::string& resourcePath, float level);
    float DuckLevel(const std::string& resourcePath) const;
    // The dip the background channel is at now (1: none).
    float musicDuck() const { return duck_; }

    void awake() override;
    void update() override;
    void fixedUpdate() override;
    void onDestroy() override;

private:
    // A source the manager made, with the volume its caller asked for, so the sound switch can
    // scale it again later without losing that volume.
    struct Voice {
        engine::Ref<engine::AudioSource> source;
        float volume;
    };

    // Registers this manager and readies its object: the name, the background channel, kept
    // across scene changes. Safe to repeat.
    void becomeInstance();
    std::string clipName(const std::string& resourcePath, bool useSearchPath) const;
    // Resources mode: the clip, or null (without a line) when the store has no such sound.
    engine::AudioClipPtr loadFromStore(const std::string& name);
    // StreamingAssets mode: reads the file and hands the clip on once it arrives; a failed read is
    // logged as a missing sound.
    void loadFromFiles(const std::string& name, std::function<void(const engine::AudioClipPtr&)> then);
    engine::Routine LoadFile(std::string url, std::function<void(const engine::AudioClipPtr&)> then);

    void playEffect(const engine::AudioClipPtr& clip, const std::string& name, float volume, float delay,
                    float pan = 0);
    engine::Routine PlayDelayed(engine::Ref<engine::AudioSource> source, float delay, SoundStarted started);
    // An effect has started sounding: dips the music if it is one that matters.
    void effectStarted(const std::string& name, float length);
    // The background channel's volume: the music switch times the dip.
    void applyBgVolume();
    std::optional<std::string> startMusic(const engine::AudioClipPtr& clip, const std::string& path, float volume,
                                          bool isLoop, bool dontDestroy);
    void playBg(const engine::AudioClipPtr& clip, const std::string& path, bool isLoop, bool isContinue,
                bool setLoopWhenContinuing);

    engine::AudioSource* makeSource(const std::string& objectName, const engine::AudioClipPtr& clip, float volume,
                                    bool loop);
    // The ids of tracked loops are random GUIDs drawn from the world's seeded "audio" stream, so a
    // headless run names its loops the same way every time.
    std::string newGuid();
    void destroySourceObject(engine::AudioSource* source);

    static inline AudioManager* m_instance = nullptr;

    engine::Ref<engine::AudioSource> m_musicAS;
    std::map<std::string, engine::Ref<engine::AudioSource>> m_musicAudio;
    std::map<std::string, engine::Ref<engine::AudioSource>> m_musicPathAudio;
    std::vector<std::string> m_removeGuids;
    float _soundVolume = 1;
    float bgSwitch_ = 1;
    std::string followPath_;  // the loop queued after the background clip, with its search prefix
    bool followUseSearchPath_ = true;
    std::map<std::string, float> duckLevels_;
    float duck_ = 1;           // the dip now
    float duckLevel_ = 1;      // how far down while held
    double duckUntil_ = -1;    // the world time the hold ends
    std::vector<Voice> voices_;
    engine::Event<const SoundStarted&> soundStarted_;
};

const char* SoundKindName(AudioManager::SoundKind kind);
