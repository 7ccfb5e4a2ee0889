/* The stb implementations the desktop takes from Debian's libstb, compiled for the browser build
   with the library's defaults. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#undef STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <stdint.h>

/* The C library of this emscripten release leaves the byte-order helpers its socket calls need to
   the program; WebAssembly is little-endian. */
uint16_t htons(uint16_t v) { return (uint16_t)((v << 8) | (v >> 8)); }
uint16_t ntohs(uint16_t v) { return (uint16_t)((v << 8) | (v >> 8)); }
