// The game's audio player: background music, tracked music loops and sound effects by resource
// path. (Playback arrives with the audio manager's own work; until then every call is recorded, so
// the match can be checked for what it asked to hear.)
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

class AudioManager : public engine::Component {
public:
    static AudioManager* Instance();

    struct Call {
        std::string kind;  // "effect", "bg", "music", "stop"
        std::string path;
        float volume = 1;
    };

    void PlaySoundEffect(const std::string& resourcePath, float volume = 1, float delay = 0, bool useSearchPath = true);
    void PlayBgMusic(const std::string& resourcePath, bool isLoop = true, bool isContinue = true,
                     bool useSearchPath = true);
    void PlayMusic(const std::string& resourcePath, float volume = 1, bool isLoop = true, bool dontDestroy = true,
                   bool useSearchPath = true);
    void StopMusicByPath(const std::string& resourcePath);

    const std::vector<Call>& calls() const { return calls_; }
    int count(const std::string& kind, const std::string& path) const;
    void clearCalls() { calls_.clear(); }

    void awake() override;
    void onDestroy() override;

private:
    static inline AudioManager* instance_ = nullptr;
    std::vector<Call> calls_;
};
