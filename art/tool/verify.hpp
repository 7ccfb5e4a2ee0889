// Proof that a built sheet is padded: every frame's edge pixels are copied outwards by the ring,
// and no two frames' rings touch, so filtering (mipmaps included) never reads a neighbour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pack.hpp"

namespace art {

// Empty when the PNG bytes hold every frame of `p` with a ring of `ring` extruded pixels that
// stays inside the image and apart from every other frame's; otherwise the first problem found.
std::string checkPadding(const std::vector<std::uint8_t>& png, const Packing& p, int ring);

// Checks every sheet (XML + PNG) under `dataDir`; prints one line per problem and returns how
// many sheets failed (0 when all are padded). `sheets` receives the number of sheets checked.
int verifySheets(const std::string& dataDir, int ring, int& sheets);

}  // namespace art
