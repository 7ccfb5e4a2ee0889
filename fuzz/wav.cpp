// A WAV sound: any bytes as a file of the resource store, decoded into a clip.
#include "fuzz/MediaHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadThroughStore(data, size, ".wav", false);
    return 0;
}
