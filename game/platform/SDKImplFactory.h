// Which implementation of the platform services a platform gets, and the setting that lets the
// desktop build show the Android or iOS services against stand-ins of their native sides.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/io/Device.h"
#include "game/platform/ISDKImpl.h"

namespace Supports {

enum class ServicesChoice {
    Platform,  // the running platform's own
    Desktop,   // DefaultSDKImpl, which only logs
    Android,   // AndroidSDKImpl in an embedded JVM, against the Java stand-in of the platform library
    IOS,       // iOSSDKImpl against stand-ins of the game services and the advertising SDK
};

// "platform" (or ""), "desktop", "android", "ios"; nothing for any other text.
std::optional<ServicesChoice> ParseServicesChoice(const std::string& text);
// Taken by every later facade set-up. The program sets it from --platform-services or
// $SUITSTORM_PLATFORM_SERVICES.
void ChooseServices(ServicesChoice choice);
ServicesChoice ChosenServices();

// The chosen implementation; with ServicesChoice::Platform: Android -> AndroidSDKImpl, iOS ->
// iOSSDKImpl, anything else (desktop, browser) -> DefaultSDKImpl. A phone implementation counts
// only in a build that compiles it for its phone (see SDKImplFactory.cpp). A demonstration that
// cannot start (no JVM) is an error line and the desktop implementation.
std::unique_ptr<ISDKImpl> MakeSDKImpl(engine::PlatformKind platform);

// Where the desktop demonstration of the Android services finds its Java classes: the value of
// $SUITSTORM_ANDROID_CLASSPATH, else the glue and the stand-in jars in android/ beside the program.
std::string AndroidDemoClasspath();

}  // namespace Supports
