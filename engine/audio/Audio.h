// The sound output of a world: one OpenAL Soft device and context, the master volume, and the
// bookkeeping of every sound source that plays through it.
//
// The device opens on first use (the first source that plays, or ensureDevice()). Which device is
// chosen by Options::driver, or when that is empty by the ALSOFT_DRIVERS environment variable:
//   ""      the environment's choice, else the real sound device in a window and the null
//           device in a headless world (a fast-forwarded bot match is not meant to be heard)
//   "default" the real sound device, whatever the environment says
//   "null"  a device that mixes and discards (tests, servers)
//   "wave"  a device that records the whole mix into Options::waveFile (a WAV file), in wall-clock
//           time: a run faster than real time records only what the sound card's pace allowed
//   "loopback" the mix rendered into Options::waveFile (16-bit stereo WAV, 48 kHz): every frame end
//           mixes exactly that frame's simulated time (800 samples for 1/60 s), so a headless run
//           at any speed yields its whole mix, and the same calls yield the same file byte for
//           byte. ALSOFT_DRIVERS has no say in it. The device opens at the first frame end after
//           this choice (or at the first sound, if sooner), so the file starts with the world's
//           time when configured before the first frame; it is complete once the world ends, and
//           its header is kept up to date every second of sound in case the run stops abruptly.
//   other   passed on to OpenAL Soft as a back-end name ("pulse", "alsa", ...)
// If no device can be opened, one warning line is logged and the world runs silently: every call
// stays valid, sources keep their playing state, nothing is heard.
//
// OpenAL Soft reads its configuration once per process, when the first device opens. A later world
// asking for a different driver in the same process gets the first one (with a warning line). The
// loopback device needs none of that configuration, so it opens whatever came before it.
//
// A source's playing state follows the world's clock, not the device: a non-looping clip reads
// not playing once the frames since play() add up to its length. Headless runs, whose clock runs
// faster than the wall, thus behave the same with any device, and the game's own bookkeeping never
// depends on how fast the sound card drains. With the loopback device what is heard follows the
// same clock: a clip played in a frame sounds from that frame's first rendered sample. While the
// world is paused its clock stands still, so nothing advances and the loopback renders nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"

namespace engine {

class AudioSource;

class Audio : public Service {
public:
    struct Options {
        std::string driver;    // "", "default", "null", "wave", "loopback" or an OpenAL Soft back-end name
        // For "wave": where the mix is recorded; empty: a file in the temp folder.
        // For "loopback": where the mix is rendered; required (empty is an error, and silence).
        std::string waveFile;
        // For "loopback": the file is what the run is for, and its owner ends the run when it
        // cannot be written (outputError()); the failure to open it is then an error line, not a
        // warning that the world goes on silently.
        bool required = false;
    };

    explicit Audio(World& world);
    Audio(World& world, Options options);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Changes the device choice; only before the device has opened (an error line otherwise).
    void configure(Options options);
    const Options& options() const { return options_; }

    // Opens the device if that has not been tried yet; true when one is open.
    bool ensureDevice();
    bool hasDevice() const;
    // The driver asked of OpenAL Soft ("null", "wave", "loopback", ... or "" for its default) and
    // the name of the opened device; empty while none is open.
    const std::string& driver() const { return driverUsed_; }
    const std::string& deviceName() const { return deviceName_; }
    // For "wave" and "loopback": the file the mix goes to. It is complete once the device closes
    // (the world ends).
    const std::string& waveFile() const { return waveFileUsed_; }
    // For "loopback": the sample frames (48 kHz) rendered so far; 0 otherwise.
    uint64_t renderedSamples() const;
    // For "loopback": why the mix is not (or no longer) reaching its file, once the device was
    // tried: it could not be created or written, or the device did not open. Empty while it is.
    std::string outputError() const;
    // For "loopback": completes the file now instead of when the world ends (later frames mix
    // but write nothing); the same answer as outputError() afterwards.
    std::string finishOutput();

    // Scales all sound, 0 (silent) to 1; kept while no device is open and applied when it opens.
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

    // Device voices still sounding (they may outlast the world's clock in fast headless runs).
    size_t devicePlayingCount();

    void frameEnd() override;
    // A paused world's sounds stand still: every voice sounding is paused where it is and goes on
    // from there on resume (a source's own pause() is left as it was).
    void worldPaused(bool paused) override;

    // --- used by AudioSource ------------------------------------------------------------------
    void attach(AudioSource* source);
    void detach(AudioSource* source);
    // An OpenAL source name (0 when silent) and the buffer holding a clip (0 when silent).
    unsigned createVoice();
    void destroyVoice(unsigned voice);
    unsigned bufferFor(const AudioClipPtr& clip);
    // Makes this world's context the current one before OpenAL calls (several worlds may live in
    // one process); false when silent.
    bool makeCurrent();

private:
    struct BufferEntry {
        std::weak_ptr<AudioClip> clip;
        unsigned buffer = 0;
    };
    struct Device;

    void openDevice();
    void openLoopback();
    bool createContext(const int* attributes);
    void closeDevice();
    void pruneBuffers();

    World& world_;
    Options options_;
    bool tried_ = false;
    std::unique_ptr<Device> device_;
    std::string driverUsed_;
    std::string deviceName_;
    std::string waveFileUsed_;
    std::string outputError_;  // a loopback file that could not be opened
    float masterVolume_ = 1.f;
    std::vector<AudioSource*> sources_;
    std::map<const AudioClip*, BufferEntry> buffers_;
    bool voiceLimitLogged_ = false;
};

}  // namespace engine
