/*
 * Turns finished pictures, sample buffers and sprite layouts into the bytes of PNG, WAV, Ogg
 * Vorbis and atlas XML files, and separately puts such bytes on disk. The encoders work purely in
 * memory and return a byte vector, so a caller can build a whole set before writing any of it. PNG
 * output runs through stb's writer with zlib hooked in underneath it. The same input gives the
 * same bytes, which is what lets the file writer leave unchanged files alone.
 */
#include "output.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "manifest.hpp"

#include <vorbis/vorbisenc.h>

#include <zlib.h>

namespace {
// zlib's deflate at its slowest and best for the PNGs' pixel data instead of stb's own: the same
// pixels, losslessly, in fewer bytes (each one a phone downloads). The buffer is stb's to free.
unsigned char* deflateBest(unsigned char* data, int size, int* outSize, int /*quality*/) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
  // deflateBound gives the worst-case size for these settings, so a single deflate call with
  // Z_FINISH has room to end the stream, and any result but Z_STREAM_END is a failure.
  uLong bound = deflateBound(&z, uLong(size));
  auto* out = static_cast<unsigned char*>(std::malloc(bound));
  z.next_in = data;
  z.avail_in = uInt(size);
  z.next_out = out;
  z.avail_out = uInt(bound);
  // A failed malloc becomes an error code here, so it shares the cleanup below; freeing a null
  // pointer does nothing.
  int rc = out ? deflate(&z, Z_FINISH) : Z_MEM_ERROR;
  *outSize = int(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) {
    std::free(out);
    return nullptr;
  }
  return out;
}
}  // namespace

// stb picks this macro up while its implementation compiles, so it has to be defined before the
// include.
#define STBIW_ZLIB_COMPRESS deflateBest
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace art {

Bytes encodePng(const Image& img) {
  Bytes out;
  std::vector<std::uint8_t> px = img.rgba8();
  auto sink = [](void* ctx, void* data, int size) {
    auto* o = static_cast<Bytes*>(ctx);
    auto* d = static_cast<std::uint8_t*>(data);
    o->insert(o->end(), d, d + size);
  };
  // Each of PNG's row filters for the whole image, and stb's own choice row by row; the smallest
  // file is kept. All decode to the same pixels.
  Bytes best;
  for (int filter = -1; filter <= 4; ++filter) {
    stbi_write_force_png_filter = filter;
    out.clear();
    if (!stbi_write_png_to_func(sink, &out, img.width(), img.height(), 4, px.data(), img.width() * 4))
      throw ArtError("PNG encoder failed");
    // Strictly smaller, so a tie keeps the earlier filter. After the swap `out` holds the beaten
    // file, which the next round clears.
    if (best.empty() || out.size() < best.size()) best.swap(out);
  }
  // The filter is a variable shared by every call into stb here, so it goes back to -1, the
  // row-by-row choice.
  stbi_write_force_png_filter = -1;
  return best;
}

namespace {
// Least significant byte first, as RIFF wants: 0x01020304 is stored as 04 03 02 01.
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(Bytes& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// Byte by byte: gcc 12 misreads a four-byte range insert here as an overflow.
void putTag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i]));
}

// Enough for text inside double-quoted attributes, which is how the sheet XML uses it; an
// apostrophe may stay as it is there.
std::string xmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}
}  // namespace

Bytes encodeWav(const std::vector<float>& samples, int rate, int channels) {
  Bytes b;
  std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  putTag(b, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data chunk's header make 36.
  put32(b, 36 + dataBytes);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, std::uint16_t(channels));
  put32(b, std::uint32_t(rate));
  // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
  put32(b, std::uint32_t(rate) * 2 * std::uint32_t(channels));
  put16(b, std::uint16_t(2 * channels));
  put16(b, 16);
  putTag(b, "data");
  put32(b, dataBytes);
  for (float s : samples) {
    // Clamped before scaling, or a sample beyond full scale would wrap to the opposite sign in 16
    // bits. 1.0 becomes 32767 and -1.0 becomes -32767.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put16(b, std::uint16_t(std::int16_t(v)));
  }
  return b;
}

Bytes encodeOggVorbis(const std::vector<float>& samples, int rate, int channels, float quality,
                      const std::string& name) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (channels < 1 || channels > 2)
    throw ArtError(name + ": " + std::to_string(channels) + " channels (mono or stereo only)");
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    throw ArtError(name + ": the Vorbis encoder refuses " + std::to_string(rate) + " Hz");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  // The stream's serial number from the sound's name, not a random one: the same sources give
  // the same bytes.
  std::uint32_t serial = 2166136261u;
  for (unsigned char c : name) serial = (serial ^ c) * 16777619u;
  ogg_stream_state stream;
  // The mask drops the top bit, so the serial is a non-negative int.
  ogg_stream_init(&stream, int(serial & 0x7fffffff));

  Bytes out;
  ogg_page page;
  auto putPage = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  // A Vorbis stream opens with these three headers in this order. The flush after them ends the
  // page early, so audio starts on a fresh one.
  ogg_packet head, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &head, &comments, &codebooks);
  ogg_stream_packetin(&stream, &head);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  while (ogg_stream_flush(&stream, &page) != 0) putPage();

  // Moves whatever the encoder has ready into pages: blocks to packets, packets to the stream,
  // full pages to `out`. It runs after each write, and a partly filled page waits for more
  // packets.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) putPage();
      }
    }
  };
  // `samples` interleaved; the encoder takes one buffer per channel.
  const size_t ch = size_t(channels);
  const size_t frames = samples.size() / ch;
  const size_t chunk = 4096;
  for (size_t at = 0; at < frames; at += chunk) {
    // The last chunk is the remainder: 10000 frames go in as 4096, 4096 and 1808.
    size_t n = std::min(chunk, frames - at);
    float** buffer = vorbis_analysis_buffer(&dsp, int(n));
    for (size_t c = 0; c < ch; ++c)
      for (size_t k = 0; k < n; ++k) buffer[c][k] = std::clamp(samples[(at + k) * ch + c], -1.0f, 1.0f);
    vorbis_analysis_wrote(&dsp, int(n));
    drain();
  }
  // A count of zero tells the encoder no more samples follow, which releases the blocks it still
  // held back; hence one more drain, then a flush for the last, partly filled page.
  vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) putPage();

  // Torn down in reverse order of setup: the block refers to the dsp state and that to the info,
  // so the info goes last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

Bytes encodeSheetXml(const Packing& p, const std::string& imageName) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<TextureAtlas imagePath=\"" + xmlEscape(imageName) + "\" width=\"" + std::to_string(p.width) +
       "\" height=\"" + std::to_string(p.height) + "\">\n";
  for (const Frame& f : p.frames) {
    s += "  <SubTexture name=\"" + xmlEscape(f.name) + "\" x=\"" + std::to_string(f.x) + "\" y=\"" +
         std::to_string(f.y) + "\" width=\"" + std::to_string(f.w) + "\" height=\"" + std::to_string(f.h) +
         "\"/>\n";
  }
  s += "</TextureAtlas>\n";
  return Bytes(s.begin(), s.end());
}

bool writeFileAtomic(const std::string& path, const Bytes& data) {
  namespace fs = std::filesystem;
  {
    // Compares whole contents first, so an unchanged file is not rewritten. The inner scope closes
    // the old file before the rename.
    std::ifstream old(path, std::ios::binary);
    if (old) {
      Bytes have((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
      if (have == data) return false;
    }
  }
  fs::create_directories(fs::path(path).parent_path());
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // Pushes buffered bytes out now, so a write that fails late, as on a full disk, shows in the
    // check below before the old file is replaced.
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      throw ArtError(path + ": cannot write");
    }
  }
  std::error_code ec;
  // The error_code form does not throw, which leaves the chance to remove the temporary file
  // before reporting.
  fs::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    throw ArtError(path + ": cannot replace: " + ec.message());
  }
  return true;
}

}  // namespace art
