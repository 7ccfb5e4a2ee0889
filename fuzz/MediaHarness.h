// The body the picture and sound harnesses share: the input stored as one file of the resource
// store and loaded by address, as the game loads its pictures and sounds, then dropped again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Stores the bytes as "Fuzz/input" + extension under the store's folder and loads them; `kind` is
// "picture" (as a sprite and as a texture) or "sound".
void LoadThroughStore(const uint8_t* data, size_t size, const std::string& extension, bool picture);

}  // namespace fuzz
