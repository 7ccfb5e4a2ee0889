// Sound clip decoding: a bounds-checked WAV reader of our own and OGG Vorbis through stb_vorbis.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"

// The implementation of stb_vorbis comes from the system's stb library.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

// Longest clip we accept: an hour of stereo at 48 kHz. A header that claims more is corrupt or
// hostile, and the decoded sound would not fit in memory anyway.
constexpr uint64_t kMaxSampleCount = 3600ull * 48000ull * 2ull;
// The Vorbis decoder's memory (see decodeOgg): a start that holds the set-up of ordinary streams,
// and a bound far above what any real stream's codebooks need.
constexpr size_t kVorbisArenaStart = 256 * 1024;
constexpr size_t kVorbisArenaMax = 16 * 1024 * 1024;
// Room beyond what the decoder says it needs: its own record and the rounding of each block.
constexpr size_t kVorbisArenaSlack = 64 * 1024;

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void writeU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void writeU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

std::shared_ptr<AudioClip> fail(std::string* error, const std::string& name, const std::string& why) {
    std::string text = "audio: cannot decode \"" + name + "\": " + why;
    if (error)
        *error = text;
    else
        logError(text);
    return nullptr;
}

int16_t floatToPcm(float f) {
    if (!(f == f)) return 0;  // NaN
    f = std::clamp(f, -1.f, 1.f);
    return static_cast<int16_t>(std::lround(f * 32767.f));
}

bool startsWith(const uint8_t* data, size_t size, const char* magic) {
    size_t n = std::strlen(magic);
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// Walks the Ogg pages: a whole stream is a run of pages that ends exactly at the end of the data
// with the end-of-stream flag on its last page. The decoder alone would take a stream cut at a page
// boundary for a shorter, complete one.
bool oggStreamIsWhole(const uint8_t* data, size_t size) {
    size_t pos = 0;
    bool lastWasEnd = false;
    while (pos < size) {
        if (size - pos < 27 || std::memcmp(data + pos, "OggS", 4) != 0) return false;
        size_t segments = data[pos + 26];
        if (size - pos < 27 + segments) return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += data[pos + 27 + i];
        size_t pageSize = 27 + segments + body;
        if (size - pos < pageSize) return false;
        lastWasEnd = (data[pos + 5] & 0x04) != 0;
        pos += pageSize;
    }
    return lastWasEnd;
}

// The first `count` packets of an Ogg stream already found whole, put together from the segments
// of its pages (a lacing value below 255 ends a packet).
std::vector<std::vector<uint8_t>> firstOggPackets(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> current;
    for (size_t pos = 0; pos + 27 <= size && packets.size() < count;) {
        const size_t segments = data[pos + 26];
        size_t at = pos + 27 + segments;  // the page's first body byte
        for (size_t i = 0; i < segments; ++i) {
            const size_t len = data[pos + 27 + i];
            if (packets.size() < count) current.insert(current.end(), data + at, data + at + len);
            at += len;
            if (len < 255 && packets.size() < count) {
                packets.push_back(std::move(current));
                current.clear();
            }
        }
        pos = at;
    }
    return packets;
}

// Whether a Vorbis comment header holds what its lengths claim. stb_vorbis trusts them: a length
// near 2^32, or more comments than the packet has bytes, makes it write out of bounds.
bool vorbisCommentsFit(const std::vector<uint8_t>& p) {
    size_t pos = 7;
    if (p.size() < pos || p[0] != 3 || std::memcmp(p.data() + 1, "vorbis", 6) != 0) return false;
    auto take = [&](uint32_t& v) {
        if (p.size() - pos < 4) return false;
        v = readU32(p.data() + pos);
        pos += 4;
        return true;
    };
    uint32_t vendor = 0, comments = 0;
    if (!take(vendor) || vendor > p.size() - pos) return false;
    pos += vendor;
    if (!take(comments) || comments > (p.size() - pos) / 4) return false;
    for (uint32_t i = 0; i < comments; ++i) {
        uint32_t len = 0;
        if (!take(len) || len > p.size() - pos) return false;
        pos += len;
    }
    return true;
}

// Reads a Vorbis packet's bits, lowest bit of each byte first; a read past the end fails.
class VorbisBits {
public:
    explicit VorbisBits(const std::vector<uint8_t>& p, size_t fromByte) : p_(p), bit_(fromByte * 8) {}
    uint64_t left() const { return p_.size() * 8 - bit_; }
    bool read(int n, uint32_t& v) {
        if (left() < static_cast<uint64_t>(n)) return false;
        v = 0;
        for (int i = 0; i < n; ++i, ++bit_) v |= static_cast<uint32_t>((p_[bit_ / 8] >> (bit_ % 8)) & 1u) << i;
        return true;
    }
    bool skip(uint64_t n) {
        if (left() < n) return false;
        bit_ += n;
        return true;
    }

private:
    const std::vector<uint8_t>& p_;
    uint64_t bit_;
};

int bitsFor(uint32_t v) {
    int n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}

// What is wrong with a Vorbis setup header that stb_vorbis would not survive well, or "" when
// nothing is. It reads a book's code lengths for as many entries as the book claims, past the end
// of the packet if need be (each read then gives 0), so a setup header of a few bytes claiming a
// book of millions of entries kept it busy for a long time before it refused the file; and it keeps
// a mapping's submaps in arrays of 15 while the header may give 16, writing past them.
std::string vorbisSetupProblem(const std::vector<uint8_t>& p, int channels) {
    const std::string cut = "a codebook runs past its end";
    if (p.size() < 7 || p[0] != 5 || std::memcmp(p.data() + 1, "vorbis", 6) != 0) return cut;
    VorbisBits bits(p, 7);
    uint32_t count = 0;
    if (!bits.read(8, count)) return cut;
    for (uint32_t book = 0; book <= count; ++book) {
        uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
        if (!bits.read(24, sync) || sync != 0x564342 || !bits.read(16, dimensions) || !bits.read(24, entries) ||
            !bits.read(1, ordered))
            return cut;
        if (ordered) {
            uint32_t length = 0;
            if (!bits.read(5, length)) return cut;
            for (uint32_t at = 0; at < entries;) {
                uint32_t run = 0;
                if (!bits.read(bitsFor(entries - at), run) || run > entries - at) return cut;
                at += run;
                if (++length > 32) return cut;
            }
        } else {
            uint32_t sparse = 0;
            if (!bits.read(1, sparse)) return cut;
            if (!sparse) {
                if (!bits.skip(5ull * entries)) return cut;
            } else {
                if (bits.left() < entries) return cut;  // at least the presence flag of each entry
                for (uint32_t e = 0; e < entries; ++e) {
                    uint32_t present = 0;
                    if (!bits.read(1, present) || (present && !bits.skip(5))) return cut;
                }
            }
        }
        uint32_t lookup = 0;
        if (!bits.read(4, lookup)) return cut;
        if (lookup == 0) continue;
        if (lookup > 2 || dimensions == 0) return cut;
        uint32_t valueBits = 0;
        if (!bits.skip(64) || !bits.read(4, valueBits) || !bits.skip(1)) return cut;
        uint64_t values = static_cast<uint64_t>(entries) * dimensions;
        if (lookup == 1) {
            // The largest r with r^dimensions <= entries, found by halving (a book of one dimension
            // may claim millions of entries in a few bits).
            auto fits = [&](uint64_t r) {
                uint64_t power = 1;
                for (uint32_t d = 0; d < dimensions && power <= entries; ++d) power *= r;
                return power <= entries;
            };
            uint64_t lo = 0, hi = entries;  // fits(lo) always holds
            while (lo < hi) {
                const uint64_t mid = lo + (hi - lo + 1) / 2;
                if (fits(mid)) lo = mid; else hi = mid - 1;
            }
            values = lo;
        }
        if (!bits.skip(values * (valueBits + 1))) return cut;
    }
    // What lies between the books and the mappings, read only to reach the mappings.
    const std::string damaged = "it ends before its mappings";
    uint32_t n = 0, v = 0;
    if (!bits.read(6, n) || !bits.skip(16ull * (n + 1))) return damaged;  // time transforms
    if (!bits.read(6, n)) return damaged;
    for (uint32_t floor = 0; floor <= n; ++floor) {
        uint32_t type = 0;
        if (!bits.read(16, type) || type > 1) return damaged;
        if (type == 0) {
            if (!bits.skip(8 + 16 + 16 + 6 + 8) || !bits.read(4, v) || !bits.skip(8ull * (v + 1))) return damaged;
            continue;
        }
        uint32_t partitions = 0, classOf[32] = {}, dims[16] = {}, rangeBits = 0;
        int maxClass = -1;
        if (!bits.read(5, partitions)) return damaged;
        for (uint32_t j = 0; j < partitions; ++j) {
            if (!bits.read(4, classOf[j])) return damaged;
            maxClass = std::max(maxClass, static_cast<int>(classOf[j]));
        }
        for (int c = 0; c <= maxClass; ++c) {
            uint32_t subclasses = 0;
            if (!bits.read(3, dims[c]) || !bits.read(2, subclasses) || (subclasses && !bits.skip(8)) ||
                !bits.skip(8ull << subclasses))
                return damaged;
            ++dims[c];
        }
        if (!bits.skip(2) || !bits.read(4, rangeBits)) return damaged;
        for (uint32_t j = 0; j < partitions; ++j)
            if (!bits.skip(uint64_t{rangeBits} * dims[classOf[j]])) return damaged;
    }
    if (!bits.read(6, n)) return damaged;
    for (uint32_t residue = 0; residue <= n; ++residue) {
        uint32_t type = 0, classes = 0;
        if (!bits.read(16, type) || type > 2 || !bits.skip(24 + 24 + 24) || !bits.read(6, classes) || !bits.skip(8))
            return damaged;
        uint32_t books = 0;
        for (uint32_t c = 0; c <= classes; ++c) {
            uint32_t low = 0, high = 0, more = 0;
            if (!bits.read(3, low) || !bits.read(1, more) || (more && !bits.read(5, high))) return damaged;
            for (uint32_t cascade = (high << 3) | low; cascade; cascade >>= 1) books += cascade & 1u;
        }
        if (!bits.skip(8ull * books)) return damaged;
    }
    if (!bits.read(6, n)) return damaged;
    const int channelBits = bitsFor(static_cast<uint32_t>(std::max(channels - 1, 0)));
    for (uint32_t mapping = 0; mapping <= n; ++mapping) {
        uint32_t type = 0, flag = 0, submaps = 1;
        if (!bits.read(16, type) || type != 0 || !bits.read(1, flag)) return damaged;
        if (flag) {
            if (!bits.read(4, submaps)) return damaged;
            ++submaps;
        }
        if (submaps > 15) return "a mapping has more submaps than a decoder holds";
        if (!bits.read(1, flag)) return damaged;
        if (flag && (!bits.read(8, v) || !bits.skip(2ull * channelBits * (v + 1)))) return damaged;
        if (!bits.skip(2) || (submaps > 1 && !bits.skip(4ull * static_cast<uint32_t>(std::max(channels, 0)))) ||
            !bits.skip(24ull * submaps))
            return damaged;
    }
    return "";
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> interleaved)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(interleaved)) {
    if (channels_ < 1 || channels_ > 2 || frequency_ <= 0) {
        logError("audio: clip \"" + name_ + "\" made with " + std::to_string(channels) + " channels at " +
                 std::to_string(frequency) + " Hz; left empty");
        channels_ = 1;
        frequency_ = 44100;
        data_.clear();
    }
    // A stereo clip holds whole frames only.
    if (channels_ == 2 && data_.size() % 2) data_.pop_back();
}

float AudioClip::length() const {
    return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples()) / frequency_) : 0.f;
}

std::shared_ptr<AudioClip> AudioClip::decode(const uint8_t* data, size_t size, std::string name, std::string* error) {
    if (!data || size == 0) return fail(error, name, "no data");
    if (startsWith(data, size, "RIFF")) return decodeWav(data, size, std::move(name), error);
    if (startsWith(data, size, "OggS")) return decodeOgg(data, size, std::move(name), error);
    return fail(error, name, "neither a WAV nor an OGG file");
}

std::shared_ptr<AudioClip> AudioClip::decodeWav(const uint8_t* data, size_t size, std::string name, std::string* error) {
    if (!data || size < 12 || !startsWith(data, size, "RIFF") || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, name, "not a RIFF WAVE file");

    // Walk the chunks; the RIFF size field is not trusted (writers that stream often leave it wrong).
    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0;
    const uint8_t* pcm = nullptr;
    uint32_t pcmSize = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        uint32_t chunkSize = readU32(chunk + 4);
        size_t body = pos + 8;
        if (chunkSize > size - body) return fail(error, name, "truncated (a chunk runs past the end of the file)");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            fmt = data + body;
            fmtSize = chunkSize;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = data + body;
            pcmSize = chunkSize;
            if (fmt) break;
        }
        pos = body + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
    }
    if (!fmt || fmtSize < 16) return fail(error, name, "no format chunk");
    if (!pcm) return fail(error, name, "no data chunk");

    uint16_t tag = readU16(fmt);
    uint16_t channels = readU16(fmt + 2);
    uint32_t rate = readU32(fmt + 4);
    uint16_t blockAlign = readU16(fmt + 12);
    uint16_t bits = readU16(fmt + 14);
    constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
    if (tag == kExtensible) {
        // The sub-format GUID starts with the plain format tag.
        if (fmtSize < 40) return fail(error, name, "extensible format chunk too short");
        tag = readU16(fmt + 24);
    }
    if (channels < 1 || channels > 2)
        return fail(error, name, std::to_string(channels) + " channels (only mono and stereo are played)");
    if (rate < 1 || rate > 384000) return fail(error, name, "sample rate " + std::to_string(rate) + " Hz");
    bool isPcm = tag == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool isFloat = tag == kFloat && bits == 32;
    if (!isPcm && !isFloat)
        return fail(error, name, "unsupported encoding (format " + std::to_string(tag) + ", " + std::to_string(bits) +
                                     " bits)");
    uint32_t bytesPerSample = bits / 8u;
    if (blockAlign != bytesPerSample * channels) return fail(error, name, "inconsistent block size");
    uint64_t count = pcmSize / bytesPerSample;
    count -= count % channels;  // a trailing partial frame is dropped
    if (count > kMaxSampleCount) return fail(error, name, "too long");

    std::vector<int16_t> out(static_cast<size_t>(count));
    // The shipped files' own form, on a little-endian machine: the bytes are the samples already.
    if (isPcm && bits == 16 && std::endian::native == std::endian::little) {
        if (!out.empty()) std::memcpy(out.data(), pcm, out.size() * sizeof(int16_t));
        return std::make_shared<AudioClip>(std::move(name), channels, static_cast<int>(rate), std::move(out));
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* s = pcm + i * bytesPerSample;
        if (isFloat) {
            float f;
            std::memcpy(&f, s, 4);
            out[i] = floatToPcm(f);
        } else if (bits == 8) {
            out[i] = static_cast<int16_t>((static_cast<int>(s[0]) - 128) * 256);
        } else {
            // Keep the top 16 bits of wider samples (little-endian, signed).
            out[i] = static_cast<int16_t>(s[bytesPerSample - 2] | (s[bytesPerSample - 1] << 8));
        }
    }
    return std::make_shared<AudioClip>(std::move(name), channels, static_cast<int>(rate), std::move(out));
}

std::shared_ptr<AudioClip> AudioClip::decodeOgg(const uint8_t* data, size_t size, std::string name, std::string* error) {
    if (!data || size == 0) return fail(error, name, "no data");
    if (size > static_cast<size_t>(INT_MAX)) return fail(error, name, "too large");
    if (!oggStreamIsWhole(data, size))
        return fail(error, name, "truncated or damaged (the Ogg pages do not end where the file does)");
    const auto headers = firstOggPackets(data, size, 3);
    if (headers.size() < 2 || !vorbisCommentsFit(headers[1])) return fail(error, name, "damaged Vorbis comment header");
    if (headers.size() < 3) return fail(error, name, "damaged Vorbis setup header (it is missing)");
    const int declaredChannels = headers[0].size() > 11 ? headers[0][11] : 0;
    if (std::string why = vorbisSetupProblem(headers[2], declaredChannels); !why.empty())
        return fail(error, name, "damaged Vorbis setup header (" + why + ")");
    // stb_vorbis takes all of its memory from an arena of ours instead of the heap and the stack:
    // left to itself it leaks what a stream that fails half-way through its set-up made it allocate,
    // and it sizes heap and stack blocks from numbers in the stream. The arena grows only while the
    // set-up asks for more, up to a bound no real clip comes near; it outlives the decoder below.
    // Left unfilled, as the heap would give it: stb_vorbis clears what it needs cleared, and filling
    // a fresh arena for every clip cost more than the set-up it holds.
    size_t arenaSize = kVorbisArenaStart;
    std::unique_ptr<char[]> arena(new char[arenaSize]);
    int vorbisError = 0;
    auto open = [&](bool headersOnly) -> stb_vorbis* {
        for (;;) {
            stb_vorbis_alloc alloc{arena.get(), static_cast<int>(arenaSize)};
            int used = 0;
            stb_vorbis* d = headersOnly ? stb_vorbis_open_pushdata(data, static_cast<int>(size), &used, &vorbisError, &alloc)
                                        : stb_vorbis_open_memory(data, static_cast<int>(size), &vorbisError, &alloc);
            if (d || vorbisError != VORBIS_outofmem || arenaSize >= kVorbisArenaMax) return d;
            arenaSize = std::min(arenaSize * 4, kVorbisArenaMax);
            arena.reset(new char[arenaSize]);
        }
    };
    // The scratch memory of audio decoding comes from the arena too, and stb_vorbis checks at set-up
    // that enough is left, but it counts a residue's lines as if no block had more than half a long
    // block's: a residue of type 2 decodes up to twice that, from where it begins, so an arena just
    // large enough for the set-up made it write the first block's tables through a null pointer.
    // So the headers are read on their own first (push mode reads nothing else) to learn the
    // set-up's size, and the arena is made to hold the most a block's tables can take besides: a
    // pointer for each channel and for each line of a long block.
    stb_vorbis* v = open(true);
    if (v) {
        const stb_vorbis_info need = stb_vorbis_get_info(v);
        stb_vorbis_close(v);
        v = nullptr;
        const size_t longBlock = 2 * static_cast<size_t>(std::max(need.max_frame_size, 0));
        const size_t tables = static_cast<size_t>(std::max(need.channels, 0)) * sizeof(void*) * (1 + longBlock);
        const size_t wanted = size_t{need.setup_memory_required} +
                              std::max({size_t{need.setup_temp_memory_required}, size_t{need.temp_memory_required}, tables}) +
                              kVorbisArenaSlack;
        if (wanted > kVorbisArenaMax) return fail(error, name, "the stream's decoder would need more than 16 MB");
        if (wanted > arenaSize) {
            arenaSize = wanted;
            arena.reset(new char[arenaSize]);
        }
        v = open(false);
    }
    if (!v) return fail(error, name, "not a readable OGG Vorbis stream (stb_vorbis error " + std::to_string(vorbisError) + ")");
    stb_vorbis_info info = stb_vorbis_get_info(v);
    int channels = info.channels;
    int rate = static_cast<int>(info.sample_rate);
    if (channels < 1 || rate < 1 || rate > 384000) {
        stb_vorbis_close(v);
        return fail(error, name, "bad stream header");
    }
    // Streams of more than two channels are folded down to stereo: OpenAL plays only mono and stereo
    // without extensions.
    int outChannels = std::min(channels, 2);
    std::vector<int16_t> out;
    std::vector<short> frame(static_cast<size_t>(4096) * outChannels);
    for (;;) {
        int got = stb_vorbis_get_samples_short_interleaved(v, outChannels, frame.data(), static_cast<int>(frame.size()));
        if (got <= 0) break;
        out.insert(out.end(), frame.begin(), frame.begin() + static_cast<ptrdiff_t>(got) * outChannels);
        if (out.size() > kMaxSampleCount) {
            stb_vorbis_close(v);
            return fail(error, name, "too long");
        }
    }
    int streamError = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    // A stream cut short ends with a decoding error; what was decoded before it is not a whole clip.
    if (streamError != VORBIS__no_error && streamError != VORBIS_need_more_data)
        return fail(error, name, "damaged stream (stb_vorbis error " + std::to_string(streamError) + ")");
    if (out.empty()) return fail(error, name, "no sound in the stream");
    return std::make_shared<AudioClip>(std::move(name), outChannels, rate, std::move(out));
}

std::vector<uint8_t> AudioClip::encodeWav() const {
    std::vector<uint8_t> out;
    uint32_t dataBytes = static_cast<uint32_t>(data_.size() * 2);
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
    writeU32(out, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    writeU32(out, 16);
    writeU16(out, 1);
    writeU16(out, static_cast<uint16_t>(channels_));
    writeU32(out, static_cast<uint32_t>(frequency_));
    writeU32(out, static_cast<uint32_t>(frequency_ * channels_ * 2));
    writeU16(out, static_cast<uint16_t>(channels_ * 2));
    writeU16(out, 16);
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    writeU32(out, dataBytes);
    for (int16_t s : data_) writeU16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace engine
