// Decodes built sheets and checks the extruded ring around every frame.
#include "verify.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

// stb's decoder trips gcc 12's flow warnings when optimised; they are about its code, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace art {
namespace {

// Returns the text between the quotes, or an empty string when the attribute or its closing quote
// is missing. The key starts with a space, so a search for x does not match the tail of a longer
// name such as max.
std::string attribute(const std::string& tag, const char* name) {
  std::string key = std::string(" ") + name + "=\"";
  size_t at = tag.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  size_t end = tag.find('"', at);
  return end == std::string::npos ? std::string() : tag.substr(at, end - at);
}

// The sheets this tool writes: one <SubTexture .../> per line, y from the top.
bool readSheetXml(const std::string& text, Packing& p) {
  size_t at = text.find("<TextureAtlas");
  if (at == std::string::npos) return false;
  // Only the opening tag is searched, so a frame's width is not taken for the sheet's. A missing
  // attribute comes back empty, which atoi turns into 0.
  p.width = std::atoi(attribute(text.substr(at, text.find('>', at) - at), "width").c_str());
  p.height = std::atoi(attribute(text.substr(at, text.find('>', at) - at), "height").c_str());
  for (size_t s = text.find("<SubTexture"); s != std::string::npos; s = text.find("<SubTexture", s + 1)) {
    std::string tag = text.substr(s, text.find("/>", s) - s);
    Frame f;
    f.name = attribute(tag, "name");
    f.x = std::atoi(attribute(tag, "x").c_str());
    f.y = std::atoi(attribute(tag, "y").c_str());
    f.w = std::atoi(attribute(tag, "width").c_str());
    f.h = std::atoi(attribute(tag, "height").c_str());
    p.frames.push_back(f);
  }
  return true;
}

}  // namespace

std::string checkPadding(const std::vector<std::uint8_t>& png, const Packing& p, int ring) {
  int w = 0, h = 0, comp = 0;
  // The 4 makes stb return four bytes per pixel whatever the file holds, which pixel() relies on.
  // The deleter frees the buffer on every return path.
  std::unique_ptr<stbi_uc, void (*)(void*)> px(
      stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &comp, 4), stbi_image_free);
  if (!px) return "the PNG does not decode";
  if (w != p.width || h != p.height)
    return "the PNG is " + std::to_string(w) + "x" + std::to_string(h) + ", its description says " +
           std::to_string(p.width) + "x" + std::to_string(p.height);
  auto pixel = [&](int x, int y) { return px.get() + (size_t(y) * size_t(w) + size_t(x)) * 4; };
  for (size_t i = 0; i < p.frames.size(); ++i) {
    const Frame& f = p.frames[i];
    // Passing this keeps the pixel loop below inside the image, so pixel() needs no bounds check
    // of its own.
    if (f.x - ring < 0 || f.y - ring < 0 || f.x + f.w + ring > w || f.y + f.h + ring > h)
      return "frame " + f.name + " has no room for its " + std::to_string(ring) + " px ring";
    for (size_t j = i + 1; j < p.frames.size(); ++j) {
      const Frame& g = p.frames[j];
      // Both rings must fit in the gap, so two frames need 2 * ring pixels between them on at
      // least one axis. With ring 2, a frame at x 2 and 10 wide ends its ring at 14, so a right
      // neighbour may start at 16 but not at 15.
      bool apart = f.x + f.w + ring <= g.x - ring || g.x + g.w + ring <= f.x - ring ||
                   f.y + f.h + ring <= g.y - ring || g.y + g.h + ring <= f.y - ring;
      if (!apart) return "the rings of frames " + f.name + " and " + g.name + " touch";
    }
    for (int y = f.y - ring; y < f.y + f.h + ring; ++y)
      for (int x = f.x - ring; x < f.x + f.w + ring; ++x) {
        // Clamping finds the nearest pixel of the frame: with x 2 and width 10, column 13 is
        // compared with 11 and column 0 with 2. Ring corners are compared with the frame's corner
        // pixel.
        int sx = std::clamp(x, f.x, f.x + f.w - 1), sy = std::clamp(y, f.y, f.y + f.h - 1);
        if (sx == x && sy == y) continue;
        if (!std::equal(pixel(x, y), pixel(x, y) + 4, pixel(sx, sy)))
          return "frame " + f.name + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                 ") is not a copy of its edge pixel (" + std::to_string(sx) + ", " + std::to_string(sy) + ")";
      }
  }
  return {};
}

int verifySheets(const std::string& dataDir, int ring, int& sheets) {
  namespace fs = std::filesystem;
  std::vector<fs::path> xmls;
  for (const auto& e : fs::recursive_directory_iterator(dataDir))
    if (e.is_regular_file() && e.path().extension() == ".xml") xmls.push_back(e.path());
  // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
  std::sort(xmls.begin(), xmls.end());
  int failed = 0;
  sheets = 0;
  // A file that cannot be opened gives an empty vector, so a missing PNG is reported as one that
  // does not decode.
  auto slurp = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const fs::path& xml : xmls) {
    ++sheets;
    std::vector<std::uint8_t> text = slurp(xml);
    Packing p;
    std::string problem;
    if (!readSheetXml(std::string(text.begin(), text.end()), p)) {
      problem = "no TextureAtlas element";
    } else {
      fs::path png = xml;
      png.replace_extension(".png");
      problem = checkPadding(slurp(png), p, ring);
    }
    if (!problem.empty()) {
      std::fprintf(stderr, "%s: %s\n", xml.string().c_str(), problem.c_str());
      ++failed;
    }
  }
  return failed;
}

}  // namespace art
