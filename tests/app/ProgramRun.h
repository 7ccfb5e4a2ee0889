// Running the built program from a test: a private folder, the arguments quoted, the exit status
// and both output streams caught.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace programrun {

namespace fs = std::filesystem;

inline const fs::path kProgram = fs::path(SUITSTORM_BINARY_DIR) / "suitstorm";

struct Outcome {
    int code = -1;
    std::string out, err;
};

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/suitstorm-run-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program with `dir`/player as the player's folder (unless the arguments name one), so no
// test reads or writes a real player's. `env` goes before the command (variables, or shell set-up
// such as a file size limit); the report goes to `out` when one is given.
inline Outcome run(const std::vector<std::string>& args, const TempDir& dir, const std::string& env = "",
                   const std::string& out = "") {
    std::string cmd = env + (env.empty() ? "" : " ") + "'" + kProgram.string() + "'";
    bool ownData = false;
    for (const std::string& a : args) ownData |= a == "--data-dir";
    if (!ownData) cmd += " --data-dir '" + (dir.path / "player").string() + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " >'" + (out.empty() ? (dir.path / "out.txt").string() : out) + "' 2>'" + (dir.path / "err.txt").string() + "'";
    Outcome r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir.path / "out.txt");
    r.err = slurp(dir.path / "err.txt");
    return r;
}

}  // namespace programrun
