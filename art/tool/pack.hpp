// A shelf packer: tallest first, left to right, padding around every frame and the border. The
// width is a power of two; so is the height when asked (what mipmaps need).
#pragma once
#include <string>
#include <vector>

namespace art {

struct Frame {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;  // y from the image's top
};

struct Packing {
  int width = 0, height = 0;
  std::vector<Frame> frames;  // in the order the sizes were given
};

// Throws ArtError when a frame cannot fit the widest sheet allowed.
Packing shelfPack(const std::vector<Frame>& sizes, int pad, int maxWidth, bool powerOfTwo, const std::string& where);

}  // namespace art
