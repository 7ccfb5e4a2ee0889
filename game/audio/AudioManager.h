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
#include "engine/core/Routine.h"

class AudioManager : public engine::Component {
public:
    enum class LoadPath {
        Resources = 0,        // clips in the resource store, loaded by name at once
        StreamingAssets = 1,  // clip files in the data folders, read asynchronously
    };

    enum class SoundKind { Effect, BgMusic, Music };
    // What the manager has just started playing: the path it was asked for (a given clip's name for
    // the clip overloads) and the volume its source plays at.
    struct SoundStarted {
        SoundKind kind;
        std::string path;
        float volume;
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

    void awake() override;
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

    void playEffect(const engine::AudioClipPtr& clip, const std::string& name, float volume, float delay);
    engine::Routine PlayDelayed(engine::Ref<engine::AudioSource> source, float delay, SoundStarted started);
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
    std::vector<Voice> voices_;
    engine::Event<const SoundStarted&> soundStarted_;
};

const char* SoundKindName(AudioManager::SoundKind kind);
