/* The picture and Vorbis decoders the engine uses, compiled into the harnesses from the same
   system headers the system's stb library is built from, so the fuzzer sees their coverage and the
   sanitizers check their memory; the program itself keeps using the shared library. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_vorbis.h>
