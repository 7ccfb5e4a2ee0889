// suitstorm_art: builds every shipped picture and sound under data/ from the sources in art/.
//
//   suitstorm_art --art DIR --data DIR [--contact FILE]
//   suitstorm_art --verify DIR     proves every sheet under DIR has its frames padded
//
// Everything is generated in memory and checked first; files are written only when the whole set
// is good, each one through a temporary file, so a failed run leaves the shipped data untouched.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "manifest.hpp"
#include "output.hpp"
#include "pack.hpp"
#include "registry.hpp"
#include "verify.hpp"

namespace fs = std::filesystem;
using namespace art;

namespace {

// Every frame's edge pixels are copied outwards by kRing pixels, so linear filtering, and the
// mipmaps down to a quarter size, read the frame's own edge instead of a neighbour's pixels; two
// rings side by side need kPadding between frames.
constexpr int kRing = 4;
constexpr int kPadding = 2 * kRing;
constexpr int kMaxSheetWidth = 2048;

struct Built {
  std::string path;  // relative to data/
  Bytes bytes;
};

struct Review {
  std::string group;
  std::string name;
  Image picture;
};

std::string fontPath(const char* file) { return std::string("/usr/share/fonts/truetype/dejavu/") + file; }

void buildSheet(const Manifest& m, const Registry& reg, const Context& ctx, std::vector<Built>& out,
                std::vector<Review>& review) {
  std::map<std::string, std::string> seen;  // name -> where
  std::vector<Image> pictures;
  std::vector<Frame> sizes;
  for (const Item& it : m.items) {
    auto dup = seen.find(it.name);
    if (dup != seen.end())
      throw ArtError(it.where + ": duplicate sprite name \"" + it.name + "\" in sheet " + m.output +
                     " (first at " + dup->second + ")");
    seen[it.name] = it.where;
    auto gen = reg.sprites.find(it.generator);
    if (gen == reg.sprites.end()) throw ArtError(it.where + ": unknown generator " + it.generator);
    Image img = gen->second(it.params, ctx);
    it.params.checkAllUsed();
    sizes.push_back(Frame{it.name, 0, 0, img.width(), img.height()});
    pictures.push_back(std::move(img));
  }
  if (pictures.empty()) throw ArtError(m.path + ": sheet " + m.output + " has no sprites");
  // World sheets are drawn smaller than their pixels (most of all by the overview camera), so they
  // get power-of-two sides for mipmaps; screen sheets are drawn at about their size.
  bool mipmapped = m.output.rfind("Game/", 0) == 0;
  Packing p = shelfPack(sizes, kPadding, kMaxSheetWidth, mipmapped, m.path);
  Image sheet(p.width, p.height);
  for (size_t i = 0; i < p.frames.size(); ++i) {
    const Frame& f = p.frames[i];
    if (f.x < 0 || f.y < 0 || f.x + f.w > p.width || f.y + f.h > p.height)
      throw ArtError(m.items[i].where + ": frame " + f.name + " lies outside its image");
    sheet.draw(pictures[i], f.x, f.y);
    sheet.extrude(f.x, f.y, f.w, f.h, kRing);
    review.push_back(Review{m.output, f.name, std::move(pictures[i])});
  }
  std::string image = fs::path(m.output).filename().string() + ".png";
  Bytes png = encodePng(sheet);
  if (std::string problem = checkPadding(png, p, kRing); !problem.empty())
    throw ArtError(m.path + ": sheet " + m.output + ": " + problem);
  out.push_back(Built{m.output + ".png", std::move(png)});
  out.push_back(Built{m.output + ".xml", encodeSheetXml(p, image)});
}

void buildPictures(const Manifest& m, const Registry& reg, const Context& ctx, std::vector<Built>& out,
                   std::vector<Review>& review) {
  for (const Item& it : m.items) {
    auto gen = reg.sprites.find(it.generator);
    if (gen == reg.sprites.end()) throw ArtError(it.where + ": unknown generator " + it.generator);
    Image img = gen->second(it.params, ctx);
    it.params.checkAllUsed();
    out.push_back(Built{m.output + "/" + it.name + ".png", encodePng(img)});
    review.push_back(Review{m.output + " (standalone)", it.name, std::move(img)});
  }
}

void buildSounds(const Manifest& m, const Registry& reg, const Context& ctx, std::vector<Built>& out,
                 std::vector<std::string>& report) {
  for (const Item& it : m.items) {
    auto gen = reg.sounds.find(it.generator);
    if (gen == reg.sounds.end()) throw ArtError(it.where + ": unknown sound generator " + it.generator);
    Sound s = gen->second(it.params, ctx);
    it.params.checkAllUsed();
    if (s.samples.empty()) throw ArtError(it.where + ": sound " + it.name + " came out empty");
    // Shipped as Ogg Vorbis, a tenth of the WAV's size: the final stage, whatever made the samples.
    // Effects at quality 0.4 (about 64 kbit/s at 44.1 kHz): synthesised, they have no detail that
    // more would keep. The two stereo tunes are most of the sound a first visit downloads, so they
    // take 0 (about 50 kbit/s for the pair of channels), which still carries the tunes' highs.
    const float quality = s.channels == 2 ? 0.0f : 0.4f;
    out.push_back(
        Built{m.output + "/" + it.name + ".ogg", encodeOggVorbis(s.samples, s.rate, s.channels, quality, it.name)});
    char line[160];
    std::snprintf(line, sizeof line, "  %-28s %6.2f s  %5d Hz %s%s", (m.output + "/" + it.name).c_str(),
                  double(s.frames()) / s.rate, s.rate, s.channels == 2 ? "stereo" : "mono  ", s.loop ? "  loop" : "");
    report.push_back(line);
  }
}

// One overview picture of every sprite with its name, on a checkerboard that shows transparency.
Image contactSheet(const std::vector<Review>& items, const Font& font) {
  const int cell = 168, thumb = 140, cols = 10, headerH = 40;
  std::vector<std::pair<std::string, std::vector<const Review*>>> groups;
  for (const Review& r : items) {
    if (groups.empty() || groups.back().first != r.group) groups.push_back({r.group, {}});
    groups.back().second.push_back(&r);
  }
  int height = 10;
  for (auto& g : groups) height += headerH + int((g.second.size() + cols - 1) / cols) * cell;
  Image sheet(cols * cell, height);
  sheet.fill(rect(0, 0, float(cols * cell), float(height)), hex("#f4f1e8"));
  int y = 10;
  for (auto& [group, list] : groups) {
    sheet.fill(font.text(group, 24, Vec2{float(cols * cell) / 2, float(y) + 18}), hex("#203040"));
    y += headerH;
    for (size_t i = 0; i < list.size(); ++i) {
      int cx = int(i % cols) * cell, cy = y + int(i / cols) * cell;
      for (int ty = 0; ty < thumb; ty += 10)
        for (int tx = 0; tx < thumb; tx += 10)
          if (((tx + ty) / 10) % 2)
            sheet.fill(rect(float(cx + 14 + tx), float(cy + 4 + ty), float(cx + 24 + tx), float(cy + 14 + ty)),
                       hex("#dcd6c6"));
      const Image& p = list[i]->picture;
      float s = std::min(1.0f, float(thumb) / float(std::max(p.width(), p.height())));
      int w = std::max(1, int(std::lround(float(p.width()) * s))), h = std::max(1, int(std::lround(float(p.height()) * s)));
      Image t = (s < 1) ? p.resized(w, h) : p;
      sheet.draw(t, cx + 14 + (thumb - w) / 2, cy + 4 + (thumb - h) / 2);
      std::string label = list[i]->name + "  " + std::to_string(p.width()) + "x" + std::to_string(p.height());
      sheet.fill(font.text(label, 13, Vec2{float(cx + cell / 2), float(cy + thumb + 14)}, float(cell - 6)),
                 hex("#101820"));
    }
    y += int((list.size() + cols - 1) / cols) * cell;
  }
  return sheet;
}

int run(int argc, char** argv) {
  std::string artDir = "art", dataDir = "data", contact;
  if (argc == 3 && std::string(argv[1]) == "--verify") {
    int sheets = 0, failed = verifySheets(argv[2], kRing, sheets);
    if (failed) return 1;
    std::printf("suitstorm_art: %d sheets in %s, every frame padded by %d px\n", sheets, argv[2], kRing);
    return sheets > 0 ? 0 : 1;
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--art" || a == "--data" || a == "--contact") && i + 1 < argc) {
      (a == "--art" ? artDir : a == "--data" ? dataDir : contact) = argv[++i];
    } else {
      std::fprintf(stderr, "usage: suitstorm_art --art DIR --data DIR [--contact FILE] | --verify DIR\n");
      return 2;
    }
  }
  Font bold(fontPath("DejaVuSans-Bold.ttf"));
  Font regular(fontPath("DejaVuSans.ttf"));
  Context ctx{bold, regular, artDir, "art"};
  Registry reg;
  addWorldSprites(reg);
  addUiSprites(reg);
  addSounds(reg);

  // art.list names the sources in build order.
  std::string listPath = artDir + "/art.list";
  std::ifstream list(listPath);
  if (!list) throw ArtError("art/art.list: source file is missing");
  std::vector<Built> built;
  std::vector<Review> review;
  std::vector<std::string> soundReport;
  std::string line;
  int lineNo = 0;
  while (std::getline(list, line)) {
    ++lineNo;
    std::vector<std::string> w = splitWords(line, "art/art.list:" + std::to_string(lineNo));
    if (w.empty()) continue;
    if (w.size() != 1) throw ArtError("art/art.list:" + std::to_string(lineNo) + ": one source file per line");
    Manifest m = readManifest(artDir + "/" + w[0], "art/" + w[0]);
    if (m.kind == "sheet") buildSheet(m, reg, ctx, built, review);
    else if (m.kind == "pictures") buildPictures(m, reg, ctx, built, review);
    else buildSounds(m, reg, ctx, built, soundReport);
  }
  std::set<std::string> paths;
  for (const Built& b : built)
    if (!paths.insert(b.path).second) throw ArtError("two sources build the same file data/" + b.path);

  // Everything is built and checked: only now does anything reach data/.
  int changed = 0;
  size_t total = 0;
  for (const Built& b : built) {
    changed += writeFileAtomic(dataDir + "/" + b.path, b.bytes) ? 1 : 0;
    total += b.bytes.size();
  }
  std::printf("suitstorm_art: %zu files (%.2f MB) in %s, %d changed\n", built.size(), double(total) / 1e6,
              dataDir.c_str(), changed);
  for (const std::string& s : soundReport) std::printf("%s\n", s.c_str());
  if (!contact.empty()) {
    writeFileAtomic(contact, encodePng(contactSheet(review, regular)));
    std::printf("contact sheet: %s (%zu sprites)\n", contact.c_str(), review.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "suitstorm_art: error: %s\n", e.what());
    return 1;
  }
}
