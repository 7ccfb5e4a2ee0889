// Facts about the device the game runs on: network reachability, screen size, platform identity,
// and opening a page in the system browser.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

// How the internet could be reached, as phones report it. Nothing is sent to find out: it only
// says whether a network interface is there to carry traffic.
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

struct NetworkInterface {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasAddress = false;  // an IPv4 or IPv6 address
};

// The interfaces of this machine (getifaddrs), one entry per interface name.
std::vector<NetworkInterface> listNetworkInterfaces();
// Local network when an up, running, addressed, non-loopback interface exists; carrier data when
// the only such interfaces are mobile modems (wwan*, ppp*, rmnet*); otherwise not reachable.
NetworkReachability classifyReachability(const std::vector<NetworkInterface>& interfaces);
NetworkReachability internetReachability();

enum class PlatformKind { Linux, Windows, MacOS, Android, IOS, Web };
PlatformKind platformKind();
// "Linux", "Windows", "macOS", "Android", "iOS", "Web".
const char* platformName();
bool isDesktopPlatform();
bool isMobilePlatform();

// Whether the address may be handed to the system browser: http, https or mailto, or a file://
// address of an existing local page (an absolute path to a regular .html or .htm file); no control
// characters, at most 8 KiB.
bool isOpenableUrl(const std::string& url);
// Opens the page with xdg-open, the address passed as one argument (no shell ever sees it). Other
// addresses are refused with a warning line. True when the opener was started.
bool openUrl(const std::string& url);

// The screen as the game sees it: the window's drawable size when a window has registered itself,
// else the configured size (720 x 1280, portrait, by default).
class DeviceInfo : public Service {
public:
    struct ScreenSize {
        int width = 720;
        int height = 1280;
    };
    explicit DeviceInfo(World&) {}

    ScreenSize screenSize() const;
    int screenWidth() const { return screenSize().width; }
    int screenHeight() const { return screenSize().height; }
    // Sizes that are not positive are refused with an error line.
    void setConfiguredScreenSize(int width, int height);
    // The window's size, asked each time; an empty function (the window closing) drops it. Answers
    // that are not positive fall back to the configured size.
    void setScreenSizeSource(std::function<ScreenSize()> source) { source_ = std::move(source); }

    NetworkReachability internetReachability() const { return engine::internetReachability(); }
    PlatformKind platform() const { return platformKind(); }
    const char* platformName() const { return engine::platformName(); }

private:
    ScreenSize configured_;
    std::function<ScreenSize()> source_;
};

}  // namespace engine
