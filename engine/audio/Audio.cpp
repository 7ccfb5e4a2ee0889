// The OpenAL Soft device of a world: choosing and opening it, clip buffers, voices, master volume,
// and the frame-by-frame rendering of the loopback mix.
#include "engine/audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/LoopbackOutput.h"
#include "engine/core/Log.h"

namespace engine {

struct Audio::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unique_ptr<LoopbackOutput> loopback;  // for "loopback": the file and the render clock
};

namespace {

// OpenAL Soft reads ALSOFT_DRIVERS and ALSOFT_CONF once, at the process's first device. This
// mirrors that one process-wide fact so a later world can be told its choice no longer applies.
struct LibraryState {
    std::mutex mutex;
    bool configured = false;
    std::string driver;
    std::string waveFile;
};
LibraryState& libraryState() {
    static LibraryState state;
    return state;
}

std::string firstDriver(const std::string& list) {
    size_t end = list.find(',');
    std::string first = list.substr(0, end);
    while (!first.empty() && first.back() == ' ') first.pop_back();
    while (!first.empty() && first.front() == ' ') first.erase(first.begin());
    return first;
}

// The device a world gets when it makes no choice of its own.
std::string environmentDriver(bool headless) {
    const char* env = std::getenv("ALSOFT_DRIVERS");
    if (env && *env) return env;
    // A headless run (tests, bots, fast-forwarded matches) is not meant to be heard.
    return headless ? "null" : "";
}

std::string tempFolder() {
    const char* t = std::getenv("TMPDIR");
    if (t && *t == '/') return t;
    return "/tmp";
}

// Writes the configuration that sends the mix to `waveFile`; its path, or "" on failure.
std::string writeWaveConfig(const std::string& waveFile) {
    std::string path = tempFolder() + "/suitstorm-alsoft-" + std::to_string(::getpid()) + ".conf";
    std::ofstream out(path, std::ios::trunc);
    out << "[general]\ndrivers=wave\n[wave]\nfile=" << waveFile << "\n";
    out.close();
    if (!out) return {};
    return path;
}

}  // namespace

Audio::Audio(World& world) : Audio(world, Options{}) {}

Audio::Audio(World& world, Options options) : world_(world), options_(std::move(options)) {}

Audio::~Audio() {
    for (AudioSource* s : sources_) s->audioGone();
    sources_.clear();
    closeDevice();
}

void Audio::configure(Options options) {
    if (tried_) {
        logError("audio: the sound device is already open; the new device choice \"" + options.driver +
                 "\" is ignored");
        return;
    }
    options_ = std::move(options);
}

bool Audio::hasDevice() const { return device_ && device_->context; }

bool Audio::ensureDevice() {
    if (!tried_) {
        tried_ = true;
        openDevice();
    }
    return hasDevice();
}

void Audio::openDevice() {
    std::string driver = options_.driver;
    if (driver == "loopback") {
        openLoopback();
        return;
    }
    if (driver.empty()) driver = environmentDriver(world_.options().headless);
    if (driver == "default") driver.clear();
    bool wave = firstDriver(driver) == "wave";

    LibraryState& lib = libraryState();
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        if (!lib.configured) {
            lib.configured = true;
            lib.driver = driver;
            std::string confPath;
            if (wave) {
                waveFileUsed_ = options_.waveFile;
                if (waveFileUsed_.empty())
                    waveFileUsed_ = tempFolder() + "/suitstorm-mix-" + std::to_string(::getpid()) + ".wav";
                confPath = writeWaveConfig(waveFileUsed_);
                if (confPath.empty()) {
                    logWarning("audio: cannot write the sound configuration to the temp folder; running silently");
                    return;
                }
                ::setenv("ALSOFT_CONF", confPath.c_str(), 1);
                lib.waveFile = waveFileUsed_;
            }
            // The variable wins over any configuration file, so it carries our choice either way.
            if (!driver.empty())
                ::setenv("ALSOFT_DRIVERS", driver.c_str(), 1);
            else if (options_.driver == "default")
                ::unsetenv("ALSOFT_DRIVERS");
            device_ = std::make_unique<Device>();
            device_->device = alcOpenDevice(nullptr);
            // The library has read its configuration now; the temporary file is no longer needed.
            if (!confPath.empty()) std::remove(confPath.c_str());
        } else {
            if (lib.driver != driver)
                logWarning("audio: this process already set up sound for driver \"" + lib.driver +
                           "\"; the choice \"" + driver + "\" cannot apply any more");
            driver = lib.driver;
            wave = firstDriver(driver) == "wave";
            waveFileUsed_ = wave ? lib.waveFile : std::string();
            device_ = std::make_unique<Device>();
            device_->device = alcOpenDevice(nullptr);
        }
    }
    driverUsed_ = driver;
    if (!device_->device) {
        logWarning("audio: no sound device could be opened (driver \"" + (driver.empty() ? std::string("default") : driver) +
                   "\"); running silently");
        device_.reset();
        waveFileUsed_.clear();
        return;
    }
    // The sound card gets the library's own limiter, the rendered file the one in LoopbackOutput:
    // either way sounds that stack up are turned down, never clipped. (A library without the
    // extension, such as the browser's, takes no attributes it does not know.)
    const int limited[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    const bool canLimit = alcIsExtensionPresent(device_->device, "ALC_SOFT_output_limiter") == ALC_TRUE;
    if (!createContext(canLimit ? limited : nullptr)) return;
    logInfo("audio: opened \"" + deviceName_ + "\" (driver \"" + (driver.empty() ? std::string("default") : driver) +
            "\")" + (wave ? ", recording to " + waveFileUsed_ : std::string()));
}

void Audio::openLoopback() {
    driverUsed_ = "loopback";
    if (options_.waveFile.empty()) {
        outputError_ = "the loopback device was chosen without a file to render the mix into";
        logError("audio: " + outputError_ + "; running silently");
        return;
    }
    // One line either way: a warning when the world goes on without the file, an error when the
    // file was the point of the run.
    auto fail = [this](const std::string& why) {
        outputError_ = why;
        if (options_.required)
            logError("audio: " + why);
        else
            logWarning("audio: " + why + "; running silently");
    };
    LibraryState& lib = libraryState();
    std::unique_ptr<LoopbackOutput> out;
    std::string error;
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        if (!lib.configured) {
            // The library sets itself up at the calls below, reading the environment once: a later
            // world of this process that opens a device of its own then gets what it would have
            // had without this one.
            lib.configured = true;
            lib.driver = environmentDriver(world_.options().headless);
            if (!lib.driver.empty()) ::setenv("ALSOFT_DRIVERS", lib.driver.c_str(), 1);
        }
        out = LoopbackOutput::open(options_.waveFile, error);
    }
    if (!out) {
        fail(error);
        return;
    }
    device_ = std::make_unique<Device>();
    device_->device = out->device();
    device_->loopback = std::move(out);
    if (!createContext(device_->loopback->contextAttributes())) {
        outputError_ = "the sound device opened but gave no context";
        return;
    }
    if (!device_->loopback->checkFormat(error)) {
        fail(error);
        closeDevice();
        return;
    }
    waveFileUsed_ = options_.waveFile;
    logInfo("audio: opened \"" + deviceName_ + "\" (driver \"loopback\"), rendering to " + waveFileUsed_);
}

bool Audio::createContext(const int* attributes) {
    device_->context = alcCreateContext(device_->device, attributes);
    if (!device_->context || !alcMakeContextCurrent(device_->context)) {
        logWarning("audio: the sound device opened but gave no context; running silently");
        closeDevice();
        return false;
    }
    const ALCchar* name = alcGetString(device_->device, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    alListenerf(AL_GAIN, masterVolume_);
    return true;
}

uint64_t Audio::renderedSamples() const {
    return device_ && device_->loopback ? device_->loopback->samples() : 0;
}

std::string Audio::outputError() const {
    if (options_.driver != "loopback" || !tried_) return {};
    if (!outputError_.empty()) return outputError_;
    if (device_ && device_->loopback) return device_->loopback->error();
    return {};
}

std::string Audio::finishOutput() {
    if (device_ && device_->loopback) {
        device_->loopback->finish();
        if (outputError_.empty()) outputError_ = device_->loopback->error();
    }
    return outputError();
}

void Audio::closeDevice() {
    if (!device_) return;
    if (device_->context) {
        alcMakeContextCurrent(device_->context);
        for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
        buffers_.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(device_->context);
    }
    if (device_->device) alcCloseDevice(device_->device);
    // For the loopback mix this completes the file, once nothing can render into it any more.
    if (device_->loopback) {
        device_->loopback->finish();
        if (outputError_.empty()) outputError_ = device_->loopback->error();
    }
    device_.reset();
    deviceName_.clear();
}

bool Audio::makeCurrent() {
    if (!ensureDevice()) return false;
    if (alcGetCurrentContext() != device_->context) alcMakeContextCurrent(device_->context);
    return true;
}

void Audio::setMasterVolume(float volume) {
    if (!(volume >= 0)) volume = 0;  // NaN too
    masterVolume_ = std::min(volume, 1.f);
    if (hasDevice() && makeCurrent()) alListenerf(AL_GAIN, masterVolume_);
}

size_t Audio::devicePlayingCount() {
    if (!hasDevice() || !makeCurrent()) return 0;
    size_t n = 0;
    for (AudioSource* s : sources_) {
        if (!s->voice_) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(s->voice_, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++n;
    }
    return n;
}

void Audio::attach(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Audio::worldPaused(bool paused) {
    if (!hasDevice() || !makeCurrent()) return;
    for (AudioSource* s : sources_) {
        if (paused && s->isPlaying() && s->voice_) {
            alSourcePause(s->voice_);
            s->heldByPause_ = true;
        } else if (!paused && s->heldByPause_) {
            s->heldByPause_ = false;
            if (s->isPlaying() && s->voice_) alSourcePlay(s->voice_);
        }
    }
}

void Audio::detach(AudioSource* source) {
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it != sources_.end()) sources_.erase(it);
}

unsigned Audio::createVoice() {
    if (!makeCurrent()) return 0;
    alGetError();
    ALuint voice = 0;
    alGenSources(1, &voice);
    if (alGetError() != AL_NO_ERROR || voice == 0) {
        if (!voiceLimitLogged_) {
            logWarning("audio: the sound device has no free voice; further sounds are not heard until one ends");
            voiceLimitLogged_ = true;
        }
        return 0;
    }
    return voice;
}

void Audio::destroyVoice(unsigned voice) {
    if (!voice || !hasDevice() || !makeCurrent()) return;
    ALuint v = voice;
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, 0);
    alDeleteSources(1, &v);
}

unsigned Audio::bufferFor(const AudioClipPtr& clip) {
    if (!clip || !makeCurrent()) return 0;
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        // The same address may be a new clip once the old one died.
        if (it->second.clip.lock() == clip) return it->second.buffer;
        alDeleteBuffers(1, &it->second.buffer);
        buffers_.erase(it);
    }
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto& data = clip->data();
    alBufferData(buffer, format, data.data(), static_cast<ALsizei>(data.size() * sizeof(int16_t)), clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
        logWarning("audio: the sound device refused clip \"" + clip->name() + "\"");
        if (buffer) alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers_[clip.get()] = BufferEntry{clip, buffer};
    return buffer;
}

void Audio::pruneBuffers() {
    if (!hasDevice()) return;
    bool current = false;
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            if (!current) current = makeCurrent();
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

void Audio::frameEnd() {
    float dt = world_.deltaTime();
    uint64_t frame = world_.frameCount();
    // The rendered mix follows the world's time from its first frame, not from its first sound.
    if (!tried_ && options_.driver == "loopback") ensureDevice();
    // A source may be detached while advancing (it cannot today, but a copy keeps that safe).
    std::vector<AudioSource*> sources = sources_;
    for (AudioSource* s : sources) s->advance(dt, frame);
    // This frame's sounds were started during it, so they begin at the first sample rendered here.
    if (hasDevice() && device_->loopback) device_->loopback->render(dt);
    // Dead clips keep their device memory until here; a few frames of delay cost nothing.
    if ((frame & 63u) == 0) pruneBuffers();
}

}  // namespace engine
