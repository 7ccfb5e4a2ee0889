// A PNG picture: any bytes as a file of the resource store, decoded as a sprite and a texture.
#include "fuzz/MediaHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadThroughStore(data, size, ".png", true);
    return 0;
}
