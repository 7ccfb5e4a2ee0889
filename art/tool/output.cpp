/*
 * Encodes pictures, sounds and sheet descriptions into byte buffers and puts such buffers on disk.
 * The encoders work purely in memory, so a caller can finish and check everything before
 * writeFileAtomic touches a file. That function skips unchanged content and otherwise goes through
 * a temporary file beside the target.
 */
#include "output.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "manifest.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace art {

Bytes encodePng(const Image& img) {
  Bytes out;
  std::vector<std::uint8_t> px = img.rgba8();
  // stb hands over the encoded data through this callback, possibly in several pieces, so each
  // piece is appended to the buffer passed as ctx.
  auto sink = [](void* ctx, void* data, int size) {
    auto* o = static_cast<Bytes*>(ctx);
    auto* d = static_cast<std::uint8_t*>(data);
    o->insert(o->end(), d, d + size);
  };
  if (!stbi_write_png_to_func(sink, &out, img.width(), img.height(), 4, px.data(), img.width() * 4))
    throw ArtError("PNG encoder failed");
  return out;
}

namespace {
// Least significant byte first, as WAV requires: 0x01020304 is stored as 04 03 02 01.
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

// Works one character at a time, so the '&' of an inserted entity is not escaped again.
// Apostrophes can stay because the attributes are double-quoted.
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

Bytes encodeWav(const std::vector<float>& samples, int rate) {
  Bytes b;
  std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  putTag(b, "RIFF");
  // The RIFF size leaves out its own 8 bytes of tag and size: 44 header bytes minus 8 is 36, plus
  // the samples.
  put32(b, 36 + dataBytes);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, std::uint32_t(rate));
  // Bytes per second, then bytes per sample frame and bits per sample; all three must agree with
  // mono 16-bit data.
  put32(b, std::uint32_t(rate) * 2);
  put16(b, 2);
  put16(b, 16);
  putTag(b, "data");
  put32(b, dataBytes);
  for (float s : samples) {
    // Clamping keeps loud samples from wrapping round in 16 bits: 1.5 is stored as 32767 and -1.5
    // as -32767.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put16(b, std::uint16_t(std::int16_t(v)));
  }
  return b;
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

// Returns true if the file was written and false if it already held exactly these bytes, in which
// case it is left alone.
bool writeFileAtomic(const std::string& path, const Bytes& data) {
  namespace fs = std::filesystem;
  {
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
    out.flush();
    // The flush pushes buffered bytes out first, so this one test catches a failed open as well as
    // a failed write.
    if (!out) {
      std::remove(tmp.c_str());
      throw ArtError(path + ": cannot write");
    }
  }
  std::error_code ec;
  // The inner block has closed the stream by now. The temporary file shares the target's folder,
  // so the rename replaces the old file without copying across file systems.
  fs::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    throw ArtError(path + ": cannot replace: " + ec.message());
  }
  return true;
}

}  // namespace art
