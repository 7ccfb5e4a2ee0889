// Device facts on Linux: interfaces through getifaddrs, the browser through xdg-open.
#include "engine/io/Device.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "engine/core/Log.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

// Gathers facts about the machine and hands vetted addresses to the desktop's page opener.
// Reachability is a two-step path: the interface list is built here, then classified from flags
// and names alone, so the classifier also works on a list made by hand. The platform is chosen
// once by the preprocessor, and its name and the desktop and mobile tests derive from that choice.
// An address must pass isOpenableUrl before openUrl forks twice and learns through a pipe whether
// the exec worked. DeviceInfo holds a configured size and an optional source that is asked first.
std::vector<NetworkInterface> listNetworkInterfaces() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    std::map<std::string, NetworkInterface> byName;  // an interface appears once per address
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        NetworkInterface& i = byName[a->ifa_name];
        i.name = a->ifa_name;
        // Flags are OR-ed because several entries share one name: a link-layer entry and an IPv4
        // entry for eth0 merge into one record that is up and has an address.
        i.up = i.up || (a->ifa_flags & IFF_UP);
        i.running = i.running || (a->ifa_flags & IFF_RUNNING);
        i.loopback = i.loopback || (a->ifa_flags & IFF_LOOPBACK);
        // ifa_addr may be null, so it is tested before the family is read. A link-layer address
        // alone does not count.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) i.hasAddress = true;
    }
    ::freeifaddrs(list);
    // The map hands the interfaces out sorted by name, not in the system's order.
    for (auto& [name, i] : byName) out.push_back(i);
    return out;
}

NetworkReachability classifyReachability(const std::vector<NetworkInterface>& interfaces) {
    bool carrier = false;
    for (const NetworkInterface& i : interfaces) {
        if (!i.up || !i.running || i.loopback || !i.hasAddress) continue;
        bool modem = i.name.rfind("wwan", 0) == 0 || i.name.rfind("ppp", 0) == 0 || i.name.rfind("rmnet", 0) == 0;
        // One usable interface that is not a modem settles the answer, while a modem is only
        // remembered: wwan0 followed by eth0 still gives the local network.
        if (!modem) return NetworkReachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

NetworkReachability internetReachability() { return classifyReachability(listNetworkInterfaces()); }

PlatformKind platformKind() {
#if defined(__EMSCRIPTEN__)
    return PlatformKind::Web;
#elif defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return PlatformKind::IOS;
#else
    return PlatformKind::MacOS;
#endif
#elif defined(_WIN32)
    return PlatformKind::Windows;
#else
    return PlatformKind::Linux;
#endif
}

const char* platformName() {
    switch (platformKind()) {
        case PlatformKind::Linux: return "Linux";
        case PlatformKind::Windows: return "Windows";
        case PlatformKind::MacOS: return "macOS";
        case PlatformKind::Android: return "Android";
        case PlatformKind::IOS: return "iOS";
        case PlatformKind::Web: return "Web";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "Linux";
}

// The web build is neither desktop nor mobile, so both tests are false there.
bool isDesktopPlatform() {
    PlatformKind k = platformKind();
    return k == PlatformKind::Linux || k == PlatformKind::Windows || k == PlatformKind::MacOS;
}

bool isMobilePlatform() {
    PlatformKind k = platformKind();
    return k == PlatformKind::Android || k == PlatformKind::IOS;
}

namespace {

// The file a file:// address of an existing local page names (escapes decoded), or none.
std::optional<std::string> localPageFile(const std::string& url) {
    constexpr const char* kScheme = "file://";
    if (url.size() > 8192 || url.compare(0, 7, kScheme) != 0) return std::nullopt;
    std::string path;
    for (size_t i = 7; i < url.size(); ++i) {
        char c = url[i];
        if (c == '%') {
            // Both digits must lie inside the string: an address ending in "%4" has i + 2 equal to
            // its size and is refused.
            if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(url[i + 2])))
                return std::nullopt;
            // The digits were checked above, so stoi cannot throw; "%20" gives 32, a space.
            c = static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        // Tested after decoding, so an escaped control character such as "%0A" is refused as well
        // as a raw one.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
        path += c;
    }
    // Only a page: an opener handed some other local file may run it (a script, a launcher).
    std::string lower = path;
    // Only the copy used for the suffix test is lowered; stat needs the path in its own case.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto endsWith = [&](const char* e) { return lower.size() > std::strlen(e) && lower.compare(lower.size() - std::strlen(e), std::string::npos, e) == 0; };
    if (path.empty() || path[0] != '/' || !(endsWith(".html") || endsWith(".htm"))) return std::nullopt;
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes, while a directory named
    // "x.html" does not.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return path;
}

}  // namespace

bool isOpenableUrl(const std::string& url) {
    if (url.size() > 8192) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto starts = [&](const char* p) { return lower.rfind(p, 0) == 0 && url.size() > std::strlen(p); };
    return starts("http://") || starts("https://") || starts("mailto:") || localPageFile(url).has_value();
}

bool openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        logWarning("device: refused to open \"" + url.substr(0, 200) + "\": only http, https and mailto addresses and local pages are opened");
        return false;
    }
    // Everything the children need is made before forking: after fork only plain system calls.
    std::string program = "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    int report[2];
    // Close-on-exec is what signals success: a working exec closes the grandchild's write end, and
    // the parent then reads end of file.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        logError("device: cannot open a page: " + std::string(std::strerror(errno)));
        return false;
    }
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        logError("device: cannot open a page: " + std::string(std::strerror(errno)));
        return false;
    }
    if (child == 0) {
        // Twice forked: the opener is adopted by init and never left as a zombie of ours.
        ::close(report[0]);
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execvp(argv[0], argv);
            // Saved at once, because the write that follows may change errno.
            int e = errno;
            ssize_t w = ::write(report[1], &e, sizeof e);
            (void)w;
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    // The child exits right after its own fork, so this wait is short and does not last as long as
    // the opener. A signal may interrupt it, hence the retry.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without data when exec succeeded; it carries errno when it failed.
    int execError = 0;
    ssize_t got;
    // Blocks until the grandchild execs or reports failure. The parent's own write end has to be
    // closed before this, or end of file would never arrive.
    while ((got = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // A non-zero exit status here means the second fork failed, so no opener exists.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        logError("device: cannot start the page opener");
        return false;
    }
    if (got > 0) {
        logError("device: cannot start xdg-open: " + std::string(std::strerror(execError)));
        return false;
    }
    // True says that xdg-open began to run, not that a page appeared.
    return true;
}

DeviceInfo::ScreenSize DeviceInfo::screenSize() const {
    if (source_) {
        ScreenSize s = source_();
        // Both sides must be positive; an answer of 0 x 600 is dropped whole rather than mixed
        // with the configured size.
        if (s.width > 0 && s.height > 0) return s;
    }
    return configured_;
}

void DeviceInfo::setConfiguredScreenSize(int width, int height) {
    // One bad side refuses the pair, so the configured size stays positive for screenSize to fall
    // back on.
    if (width <= 0 || height <= 0) {
        logError("device: screen size " + std::to_string(width) + " x " + std::to_string(height) +
                 " refused; keeping " + std::to_string(configured_.width) + " x " + std::to_string(configured_.height));
        return;
    }
    configured_ = {width, height};
}

}  // namespace engine
