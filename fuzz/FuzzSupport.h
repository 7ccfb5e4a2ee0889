// What every harness shares: quiet logs, a private scratch folder per process, and one headless
// world with the game's folders and the asset loader, made once and reused by every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class World;
class Resources;
}  // namespace engine
class ResManager;

namespace fuzz {

// Drops every log line (a bad input is expected to log), unless SUITSTORM_FUZZ_LOG is set.
void QuietLogs();

// A folder of this process's own under the system's temporary folder, removed at exit.
const std::string& ScratchDir();

// Writes the bytes to the file (made with its folders), replacing what was there.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
void WriteFile(const std::string& path, std::string_view text);

// Fails the run loudly (libFuzzer reports the input) when a property of the loader does not hold.
[[noreturn]] void Fail(std::string_view what);
inline void Check(bool ok, std::string_view what) {
    if (!ok) Fail(what);
}

// The one headless world: shipped, writable and cache folders under the scratch folder, the
// resource store rooted at the shipped one, named as the game's world.
struct Folders {
    std::string shipped, writable, cache;
};
engine::World& World();
const Folders& WorldFolders();
engine::Resources& Store();
ResManager& Loader();

// A small real PNG of the given size (what a sheet description is paired with).
std::string PngBytes(int width, int height);

}  // namespace fuzz
