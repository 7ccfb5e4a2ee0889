// Encoders for the shipped formats and the all-or-nothing file writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "pack.hpp"

namespace art {

using Bytes = std::vector<std::uint8_t>;

Bytes encodePng(const Image& img);
// 16-bit PCM; `samples` interleaved when there are two channels.
Bytes encodeWav(const std::vector<float>& samples, int rate, int channels = 1);
// Ogg Vorbis, the shipped form of every sound, mono or (interleaved) stereo, at `quality` of
// libvorbis's scale (-0.1 … 1); `name` seeds the stream's serial number.
Bytes encodeOggVorbis(const std::vector<float>& samples, int rate, int channels, float quality,
                      const std::string& name);
Bytes encodeSheetXml(const Packing& p, const std::string& imageName);

// Writes to a temporary file beside `path` and renames it over `path`, so a reader sees the old
// file or the new one, never half of one. Returns false when the content was already there.
bool writeFileAtomic(const std::string& path, const Bytes& data);

}  // namespace art
