// The sound source component: its logical playing state and the OpenAL voice that sounds it.
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

// Keeps two states side by side: a logical one (playing_, paused_, time_), whose position moves on
// only with the frame times given to advance(), and an OpenAL voice, which gets calls here only
// when it exists and the context can be made current. Each control sets the logical state first,
// so that state stays right even with no device. The first play() that gets past its checks looks
// up the service and attaches to it; onDestroy() and the destructor both detach, and whichever
// runs first clears audio_ so the other does nothing.
AudioSource::~AudioSource() {
    if (audio_) {
        releaseVoice();
        audio_->detach(this);
        audio_ = nullptr;
    }
}

Audio* AudioSource::audioService() {
    if (!audio_) {
        audio_ = &world().service<Audio>();
        audio_->attach(this);
    }
    return audio_;
}

void AudioSource::releaseVoice() {
    if (voice_ && audio_) audio_->destroyVoice(voice_);
    voice_ = 0;
}

void AudioSource::setClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    // OpenAL refuses a new buffer on a voice that is playing or paused, so the stop has to come
    // before the buffer is cleared.
    stop();
    if (voice_ && audio_ && audio_->makeCurrent()) alSourcei(voice_, AL_BUFFER, 0);
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    volume_ = volume >= 0 ? std::min(volume, 1.f) : 0.f;  // NaN reads as silence
    if (voice_ && audio_ && audio_->makeCurrent()) alSourcef(voice_, AL_GAIN, volume_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (voice_ && audio_ && audio_->makeCurrent()) alSourcei(voice_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::setPan(float pan) {
    pan_ = pan >= -1.f ? std::min(pan, 1.f) : (pan < -1.f ? -1.f : 0.f);
    if (voice_ && audio_ && audio_->makeCurrent()) placeVoice();
}

void AudioSource::placeVoice() {
    // Relative to the listener, one unit away (where distance leaves the gain alone), on the arc
    // between the two speakers, which the library's stereo output puts 30 degrees to either side:
    // straight ahead for the centre, at a speaker for a pan of +-1.
    const float angle = pan_ * 0.5235988f;  // pi / 6
    alSourcei(voice_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice_, AL_POSITION, std::sin(angle), 0, -std::cos(angle));
}

void AudioSource::play() {
    if (!clip_) {
        stop();
        return;
    }
    if (!isActiveAndEnabled()) {
        logWarning("audio: a disabled sound source on \"" + object().name() + "\" was asked to play; it stays silent");
        return;
    }
    playing_ = true;
    paused_ = false;
    heldByPause_ = false;
    time_ = 0;
    startFrame_ = world().frameCount();
    Audio* audio = audioService();
    if (!audio->makeCurrent()) return;
    if (!voice_) voice_ = audio->createVoice();
    if (!voice_) return;
    unsigned buffer = audio->bufferFor(clip_);
    alSourceStop(voice_);
    alSourcei(voice_, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(voice_, AL_GAIN, volume_);
    alSourcei(voice_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    // Placed by its pan alone, whatever the listener's place.
    placeVoice();
    if (buffer) alSourcePlay(voice_);
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    heldByPause_ = false;
    time_ = 0;
    if (voice_ && audio_ && audio_->makeCurrent()) alSourceStop(voice_);
}

void AudioSource::pause() {
    if (!isPlaying()) return;
    paused_ = true;
    if (voice_ && audio_ && audio_->makeCurrent()) alSourcePause(voice_);
}

void AudioSource::resume() {
    if (!isPaused()) return;
    paused_ = false;
    startFrame_ = world().frameCount();
    if (voice_ && audio_ && audio_->makeCurrent()) alSourcePlay(voice_);
}

void AudioSource::advance(float dt, uint64_t frame) {
    if (!playing_ || paused_ || frame == startFrame_) return;
    float length = clip_ ? clip_->length() : 0.f;
    time_ += dt;
    if (time_ < length) return;
    if (loop_ && length > 0) {
        // Keeps the overshoot, even over several rounds: at 2.4 s in a 2 s clip the position
        // becomes 0.4 s.
        time_ = std::fmod(time_, length);
        return;
    }
    // The device voice is left to finish by itself: in a fast headless run it may still be
    // sounding the tail that the clock has already passed.
    playing_ = false;
    time_ = 0;
}

void AudioSource::onDisable() {
    // playing_ stays true during a pause, so a paused source is stopped here too and resume() will
    // not revive it.
    if (playing_) stop();
}

void AudioSource::onDestroy() {
    if (audio_) {
        releaseVoice();
        audio_->detach(this);
        audio_ = nullptr;
    }
}

}  // namespace engine
