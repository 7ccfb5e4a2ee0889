// What every platform's services share: a shipped page opened in the system browser.
#include "game/platform/ISDKImpl.h"

#include <cctype>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Paths.h"
#include "game/foundation/GameWorld.h"

namespace Supports {

namespace {

// Turns the name of a shipped page into a file URL and opens it in the system browser. ShowPage
// asks ShippedPageUrl for the address, which resolves the name against the shipped data folder and
// lets FileUrl escape the path. An empty string carries every failure back, and ShowPage turns it
// into an error line and false.
std::string FileUrl(const std::string& absolute) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned matters: a negative char would be invalid for isalnum and would index before the
    // start of hex.
    for (unsigned char c : absolute) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            // Each other byte becomes its two hex digits: a space, 0x20, gives 2 and 0, so "%20".
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace

std::string ShippedPageUrl(const std::string& page) {
    engine::World* w = GameWorld::current();
    if (!w) return {};
    std::error_code ec;
    std::filesystem::path file = std::filesystem::path(w->service<engine::Paths>().shippedDataDir()) / page;
    file = std::filesystem::absolute(file, ec).lexically_normal();
    // ec must be tested before is_regular_file, which overwrites it.
    if (ec || !std::filesystem::is_regular_file(file, ec)) return {};
    return FileUrl(file.string());
}

bool ISDKImpl::ShowPage(const std::string& page) {
    std::string url = ShippedPageUrl(page);
    if (url.empty()) {
        engine::logError("the page " + page + " is not in the game's data");
        return false;
    }
    return engine::openUrl(url);
}

}  // namespace Supports
