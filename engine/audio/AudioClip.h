// Sound clips: decoded sound held in memory as interleaved 16-bit samples, made from WAV or OGG
// bytes (or from samples computed by the program), shared by every source that plays them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // `interleaved` holds frames * channels samples. Channels must be 1 or 2 and the frequency
    // positive; anything else is a programmer error and gives an empty mono clip.
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> interleaved);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Length in seconds: samples() / frequency().
    float length() const;
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel each).
    size_t samples() const { return channels_ > 0 ? data_.size() / static_cast<size_t>(channels_) : 0; }
    const std::vector<int16_t>& data() const { return data_; }

    // Decodes a whole WAV (PCM 8/16/24/32-bit or 32-bit float, mono or stereo, plain or
    // extensible header) or OGG Vorbis file. On failure returns null and sets `error`; with no
    // `error` to fill, the reason goes to the error log instead. Safe to call on any thread.
    static std::shared_ptr<AudioClip> decode(const uint8_t* data, size_t size, std::string name,
                                             std::string* error = nullptr);
    static std::shared_ptr<AudioClip> decode(const std::vector<uint8_t>& bytes, std::string name,
                                             std::string* error = nullptr) {
        return decode(bytes.data(), bytes.size(), std::move(name), error);
    }
    static std::shared_ptr<AudioClip> decodeWav(const uint8_t* data, size_t size, std::string name, std::string* error);
    static std::shared_ptr<AudioClip> decodeOgg(const uint8_t* data, size_t size, std::string name, std::string* error);

    // A 16-bit PCM WAV file of this clip (the format decodeWav reads back exactly).
    std::vector<uint8_t> encodeWav() const;

private:
    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    std::vector<int16_t> data_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
