// The settings file: any bytes as the stored file, read by the store as the program reads it at
// start; a file it accepts must write back to the very same values.
#include <filesystem>
#include <string>

#include "engine/core/Settings.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        fuzz::QuietLogs();
        return fuzz::ScratchDir() + "/settings";
    }();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const std::string path = dir + "/settings.txt";
    fuzz::WriteFile(path, data, size);

    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::variant<int, std::string>, std::less<>> parsed;
    std::string error;
    const bool ok = engine::SettingsStore::parse(text, parsed, error);
    fuzz::Check(ok == error.empty(), "parse answers ok exactly when it names no error");

    engine::SettingsStore store(path);
    // A file that is refused is set aside, never left in place to be overwritten by the next save.
    fuzz::Check(ok == fs::exists(path), "a refused file is moved aside, an accepted one kept");
    for (const auto& [key, value] : parsed) {
        if (!ok) break;
        if (const int* i = std::get_if<int>(&value))
            fuzz::Check(store.hasKey(key) && store.getInt(key, *i ^ 1) == *i, "stored integer read back");
        else
            fuzz::Check(store.getString(key) == std::get<std::string>(value), "stored text read back");
    }
    if (ok) {
        std::map<std::string, std::variant<int, std::string>, std::less<>> again;
        fuzz::Check(engine::SettingsStore::parse(engine::SettingsStore::serialize(parsed), again, error) && again == parsed,
                    "an accepted file writes back to the same values");
        store.setInt("fuzz", 1);
        fuzz::Check(store.save(), "the store saves");
        engine::SettingsStore reread(path);
        fuzz::Check(reread.getInt("fuzz") == 1 && !fs::exists(path + ".tmp"), "a saved file reads back whole");
    }
    return 0;
}
