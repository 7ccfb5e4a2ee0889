// Writing a file whole or not at all: what the settings store and the replay shelf both need, so a
// crash, a full disk or a folder that cannot be written never leaves a torn file behind.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to `path` through a temporary file beside it (named for this process, so two
// copies saving at once never write into one file), flushed to disk, renamed over the old file, and
// the rename itself made durable. Creates the parent folders. On failure the old file is untouched,
// the temporary removed, `error` holds one line naming the step and the file ("cannot write
// <temporary>: ...", "cannot save <path>: ...") and `reason` the system's words alone.
bool writeFileWhole(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                    std::string* reason = nullptr);

}  // namespace engine
