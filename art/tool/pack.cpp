#include "pack.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "manifest.hpp"

namespace art {
namespace {

Packing packAt(const std::vector<Frame>& sizes, const std::vector<size_t>& order, int pad, int width, bool powerOfTwo) {
  Packing p;
  p.width = width;
  p.frames = sizes;
  int x = pad, y = pad, shelf = 0;
  for (size_t i : order) {
    Frame& f = p.frames[i];
    if (x + f.w + pad > width) {
      y += shelf + pad;
      x = pad;
      shelf = 0;
    }
    f.x = x;
    f.y = y;
    x += f.w + pad;
    shelf = std::max(shelf, f.h);
  }
  // GL ES 2.0 and WebGL 1 only make mipmaps for power-of-two sides.
  int h = y + shelf + pad;
  if (powerOfTwo) {
    p.height = 4;
    while (p.height < h) p.height *= 2;
  } else {
    p.height = (h + 3) / 4 * 4;
  }
  return p;
}

}  // namespace

Packing shelfPack(const std::vector<Frame>& sizes, int pad, int maxWidth, bool powerOfTwo, const std::string& where) {
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Names are unique within a sheet, so this order is total and the layout never varies.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (sizes[a].h != sizes[b].h) return sizes[a].h > sizes[b].h;
    if (sizes[a].w != sizes[b].w) return sizes[a].w > sizes[b].w;
    return sizes[a].name < sizes[b].name;
  });
  int widest = 0;
  long area = 0;
  for (const Frame& f : sizes) {
    if (f.w <= 0 || f.h <= 0) throw ArtError(where + ": sprite " + f.name + " has an empty picture");
    widest = std::max(widest, f.w);
    area += long(f.w + pad) * long(f.h + pad);
  }
  if (widest + 2 * pad > maxWidth)
    throw ArtError(where + ": sprite wider than the widest sheet (" + std::to_string(maxWidth) + " px)");
  if (!powerOfTwo) {
    // A sheet without mipmaps may have any height: the power-of-two width (as narrow as its
    // widest frame allows) whose packing has the fewest pixels, the narrower one on a tie. Every
    // pixel of it is a texel held while the sheet is loaded. No taller than 4096, which every GPU
    // the game runs on takes, unless even the widest sheet is.
    constexpr int kTallest = 4096;
    int first = 64;
    while (first < widest + 2 * pad) first *= 2;
    Packing best = packAt(sizes, order, pad, std::min(first, maxWidth), false);
    for (int width = first * 2; width <= maxWidth; width *= 2) {
      Packing p = packAt(sizes, order, pad, width, false);
      bool fewer = long(p.width) * p.height < long(best.width) * best.height;
      if ((best.height > kTallest) || (fewer && p.height <= kTallest)) best = std::move(p);
    }
    return best;
  }
  // The narrowest power-of-two width whose packing is no taller than it is wide.
  int width = 64;
  while (width < widest + 2 * pad || long(width) * long(width) < area) width *= 2;
  width = std::min(width, maxWidth);
  for (;;) {
    Packing p = packAt(sizes, order, pad, width, powerOfTwo);
    if (p.height <= width || width >= maxWidth) return p;
    width *= 2;
  }
}

}  // namespace art
