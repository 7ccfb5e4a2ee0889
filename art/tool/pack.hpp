// A shelf packer: tallest first, left to right, padding around every frame and the border.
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
Packing shelfPack(const std::vector<Frame>& sizes, int pad, int maxWidth, const std::string& where);

}  // namespace art
