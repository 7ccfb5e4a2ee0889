// The sound source component: plays one clip at a volume, once or looping, through its world's
// Audio service (see Audio.h for how the playing state follows the world's clock).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class Audio;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_; }
    // Changing the clip stops what is playing.
    void setClip(AudioClipPtr clip);
    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    // Where a mono clip is heard between the speakers: -1 at the left one, 0 centre, 1 at the right
    // one (clamped; NaN reads as centre), at much the same loudness anywhere (the centre a decibel
    // under a side). Takes effect at once, playing or not.
    // A stereo clip is always heard as it was authored.
    float pan() const { return pan_; }
    void setPan(float pan);

    // Plays the clip from its start (restarting it if it already plays). Without a clip, nothing.
    void play();
    void stop();
    // Holds the position; resume() goes on from it, play() starts over.
    void pause();
    void resume();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    // Position in the clip, seconds.
    float time() const { return time_; }

    void onDisable() override;
    void onDestroy() override;

private:
    friend class Audio;
    // Called by Audio at the end of every frame.
    void advance(float dt, uint64_t frame);
    // Called when the Audio service goes away before this source.
    void audioGone() {
        audio_ = nullptr;
        voice_ = 0;
    }
    Audio* audioService();
    void releaseVoice();

    AudioClipPtr clip_;
    // Places the voice on the unit circle around the listener at the pan's angle.
    void placeVoice();

    float volume_ = 1.f;
    float pan_ = 0.f;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    uint64_t startFrame_ = 0;
    Audio* audio_ = nullptr;
    unsigned voice_ = 0;
    bool heldByPause_ = false;  // its voice was paused with the world, to sound again on resume
};

}  // namespace engine
