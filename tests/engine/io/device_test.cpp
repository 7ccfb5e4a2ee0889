// Device facts: reachability from interface lists, platform identity, screen size, and handing
// a page to the browser as exactly one argument.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"

using namespace engine;
namespace fs = std::filesystem;

// Checks what the engine reports about the device and how it passes a web address to the system.
// Reachability is derived from a list of interfaces, so made-up lists cover the cases and the
// machine's real list is only probed lightly. Screen size comes from a window source if that gives
// a usable size, otherwise from the configured one. Addresses are filtered first and then given to
// the xdg-open program found through PATH, which the tests replace for the length of a call and
// restore before checking results.
TEST(Reachability, ClassifiedFromTheInterfaces) {
    // The flags stand for up, running, loopback and has an address, in that order. An interface
    // counts with the first two and the last set and loopback clear; each refused list below
    // breaks at least one of these.
    auto iface = [](const char* name, bool up, bool running, bool loopback, bool addr) {
        return NetworkInterface{name, up, running, loopback, addr};
    };
    struct Case {
        const char* label;
        std::vector<NetworkInterface> list;
        // The modem cases differ by interface name: wwan0 alone gives the carrier network, but
        // with ppp0 and wlan0 together the local network wins.
        NetworkReachability expected;
    } cases[] = {
        {"nothing", {}, NetworkReachability::NotReachable},
        {"loopback only", {iface("lo", true, true, true, true)}, NetworkReachability::NotReachable},
        {"cable up", {iface("lo", true, true, true, true), iface("eth0", true, true, false, true)},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"cable down", {iface("eth0", false, false, false, true)}, NetworkReachability::NotReachable},
        {"up but no carrier", {iface("wlan0", true, false, false, true)}, NetworkReachability::NotReachable},
        {"up without address", {iface("eth0", true, true, false, false)}, NetworkReachability::NotReachable},
        {"modem only", {iface("wwan0", true, true, false, true)}, NetworkReachability::ReachableViaCarrierDataNetwork},
        {"modem and wifi", {iface("ppp0", true, true, false, true), iface("wlan0", true, true, false, true)},
         NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(classifyReachability(c.list), c.expected);
    }
    // This machine's own list: the loopback interface is always there and never counts alone.
    auto mine = listNetworkInterfaces();
    bool sawLoopback = false;
    for (auto& i : mine) sawLoopback = sawLoopback || i.loopback;
    EXPECT_TRUE(sawLoopback);
    // The answer depends on the machine running the test, so it is called without checking the
    // result.
    internetReachability();
}

// Holds for a desktop Linux build only; the kind, the name and the two yes-or-no answers must
// agree with each other.
TEST(Platform, IdentifiesAsDesktopLinux) {
    EXPECT_EQ(platformKind(), PlatformKind::Linux);
    EXPECT_STREQ(platformName(), "Linux");
    EXPECT_TRUE(isDesktopPlatform());
    EXPECT_FALSE(isMobilePlatform());
}

TEST(Screen, WindowSizeWhenThereIsOneElseTheConfiguredSize) {
    World world;
    auto& device = world.service<DeviceInfo>();
    EXPECT_EQ(device.screenWidth(), 720);
    EXPECT_EQ(device.screenHeight(), 1280);
    device.setConfiguredScreenSize(1080, 1920);
    EXPECT_EQ(device.screenHeight(), 1920);
    {
        LogCapture log;
        // A size with a zero in it is refused as a whole, so the earlier 1080 by 1920 stays in
        // force.
        device.setConfiguredScreenSize(0, 100);
        EXPECT_TRUE(log.contains("refused"));
        EXPECT_EQ(device.screenWidth(), 1080);
    }
    DeviceInfo::ScreenSize window{400, 800};
    // The lambda captures window by reference and is asked at each read, so changing the variable
    // below takes effect without setting the source again.
    device.setScreenSizeSource([&] { return window; });
    EXPECT_EQ(device.screenWidth(), 400);
    window = {0, 0};  // a minimised window reports nothing useful
    EXPECT_EQ(device.screenWidth(), 1080);
    // Passing nullptr removes the source and brings back the configured size.
    device.setScreenSizeSource(nullptr);
    EXPECT_EQ(device.screenHeight(), 1920);
}

// Accepts http, https and mailto in upper or lower case, provided something follows the scheme.
// Other schemes, text that looks like a command-line option, line breaks, empty text and overlong
// addresses are refused.
TEST(OpenUrl, OnlyWebAndMailAddressesAreOpenable) {
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://EXAMPLE.COM", true},
        {"mailto:help@example.com", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/\nsecond line", false},
        {"", false},
        {"https://example.com/" + std::string(9000, 'a'), false},
    };
    for (const Case& c : cases) {
        // Shortened so that the address of more than 9000 characters does not fill a failure
        // message.
        SCOPED_TRACE(c.url.substr(0, 40));
        EXPECT_EQ(isOpenableUrl(c.url), c.ok);
    }
    LogCapture log;
    // openUrl() applies the same filter itself, so a caller who skips isOpenableUrl() is refused
    // as well.
    EXPECT_FALSE(openUrl("file:///etc/passwd"));
    EXPECT_TRUE(log.contains("refused to open"));
}

TEST(OpenUrl, TheAddressReachesTheOpenerAsOneArgument) {
    // A stand-in opener on PATH that records its arguments, one per line, then a count.
    fs::path bin = fs::path(::testing::TempDir()) / ("opener-" + std::to_string(::getpid()));
    fs::create_directories(bin);
    fs::path out = bin / "args.txt";
    {
        // The script collects its output in a .tmp file and renames it at the end, so args.txt is
        // complete as soon as it exists. The enclosing block closes the stream before the script
        // is started; Linux refuses to execute a file that is still open for writing.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << out.string() << ".tmp'; done\n"
               << "echo \"count=$#\" >> '" << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '" << out.string()
               << "'\n";
    }
    // Without the execute permission the file could not be run from PATH.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Copied into a string before PATH changes, because setenv() may invalidate the pointer from
    // getenv(). The old folders stay behind the new one, as the script itself needs mv.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    // Spaces, quotes, semicolons, backticks and the like would be split or run by a shell. If the
    // address is passed as a plain argument, it arrives unchanged with a count of 1.
    const std::string url = "https://example.com/a b;echo pwned $(id) `id` 'q' \"d\"&x=1|y";
    bool started = openUrl(url);
    ::setenv("PATH", oldPath.c_str(), 1);
    // Comes after PATH is restored, because a failed ASSERT leaves the test at once.
    ASSERT_TRUE(started);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // openUrl() reports that the program was started, not that it has finished, so the result is
    // polled for up to ten seconds.
    while (!fileExists(out.string()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto text = readFileText(out.string());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, url + "\ncount=1\n");
    fs::remove_all(bin);
}

TEST(OpenUrl, AMissingOpenerIsReported) {
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent-folder", 1);
    LogCapture log;
    // With no xdg-open to be found in PATH, the failure must reach the caller as false and also
    // the log.
    bool started = openUrl("https://example.com");
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(started);
    EXPECT_TRUE(log.contains("cannot start xdg-open"));
}
