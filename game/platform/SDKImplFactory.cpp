// The one place that maps a platform, or the demonstration setting, to its services implementation.
//
// Phone builds plug in here: a build for Android defines SUITSTORM_ANDROID_SDK (or, for iOS,
// SUITSTORM_IOS_SDK), and the platform's own implementation is chosen on that platform. The
// desktop build compiles both layers too, for their tests and for the demonstration setting.
#include "game/platform/SDKImplFactory.h"

#include <atomic>
#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "game/foundation/GameWorld.h"
#include "engine/core/World.h"
#include "game/platform/DefaultSDKImpl.h"
#include "game/platform/ios/DemoIOSServices.h"
#include "game/platform/ios/iOSSDKImpl.h"

#if defined(SUITSTORM_HAVE_JNI)
#include "game/platform/android/AndroidSDKImpl.h"
#include "game/platform/android/EmbeddedJvm.h"
#include "game/platform/android/JniJavaBridge.h"
#endif

namespace Supports {

namespace {

// Decides which services implementation the facade gets. ChooseServices stores a choice here and
// MakeSDKImpl reads it once per call, so it must be set before the facade is set up; changing it
// later leaves an existing implementation in place. The demonstration choices ignore the running
// platform, while ServicesChoice::Platform goes through the branches compiled in for phones and
// ends at the desktop implementation.
std::atomic<ServicesChoice> g_choice{ServicesChoice::Platform};

// The shipped folder is known only through a world, so without one the built-in defaults are used.
IOSAdSettings ShippedIOSAdSettings() {
    engine::World* world = GameWorld::current();
    if (!world) return IOSAdSettings::Defaults();
    return IOSAdSettings::Load(world->service<engine::Paths>().shippedDataDir() + "/" + IOSAdSettings::kFileName);
}

std::unique_ptr<ISDKImpl> AndroidDemo() {
#if defined(SUITSTORM_HAVE_JNI)
    EmbeddedJvm::Options options;
    std::stringstream parts(AndroidDemoClasspath());
    // Splits the class path at colons and skips empty parts, so "a.jar::b.jar" gives two entries.
    for (std::string part; std::getline(parts, part, ':');)
        if (!part.empty()) options.classpath.push_back(part);
    std::string error;
    JavaVM* vm = EmbeddedJvm::Start(options, &error);
    // A null VM is the failure signal and error holds the reason. Falling back here means the
    // facade still gets a usable implementation.
    if (!vm) {
        engine::logError("#PlatformSDK::Android services: " + error + "; the desktop services are used instead");
        return std::make_unique<DefaultSDKImpl>();
    }
    engine::logInfo("#PlatformSDK::Android services against the Java stand-in of the platform library");
    return std::make_unique<AndroidSDKImpl>(std::make_shared<JniJavaBridge>(vm));
#else
    engine::logError("#PlatformSDK::Android services: this build has no JNI (no JDK was found); the desktop services are used instead");
    return std::make_unique<DefaultSDKImpl>();
#endif
}

// Runs the same iOSSDKImpl with the same shipped ad settings as the phone branch of MakeSDKImpl;
// only the three objects behind it differ.
std::unique_ptr<ISDKImpl> IOSDemo() {
    engine::logInfo("#PlatformSDK::iOS services against stand-ins of the game services and the advertising SDK");
    return std::make_unique<iOSSDKImpl>(std::make_shared<DemoGameServices>(), std::make_shared<DemoAdsSdk>(),
                                        std::make_shared<OffDeviceInternalSDK>(), ShippedIOSAdSettings());
}

}  // namespace

// The match is exact and case-sensitive, so "iOS" gives nothing. Empty text counts as the
// platform's own choice, which lets a caller pass an unset setting straight through and still tell
// a mistyped one apart.
std::optional<ServicesChoice> ParseServicesChoice(const std::string& text) {
    if (text.empty() || text == "platform") return ServicesChoice::Platform;
    if (text == "desktop") return ServicesChoice::Desktop;
    if (text == "android") return ServicesChoice::Android;
    if (text == "ios") return ServicesChoice::IOS;
    return std::nullopt;
}

void ChooseServices(ServicesChoice choice) { g_choice = choice; }
ServicesChoice ChosenServices() { return g_choice; }

std::string AndroidDemoClasspath() {
    // A variable that is set but empty counts as unset, so the jars beside the program are used.
    if (const char* env = std::getenv("SUITSTORM_ANDROID_CLASSPATH"); env && *env) return env;
    const std::string dir = engine::Paths::programDir() + "/android/";
    // The colon must stay the separator that AndroidDemo splits on.
    return dir + "suitstorm-android-glue.jar:" + dir + "plexory-double.jar";
}

std::unique_ptr<ISDKImpl> MakeSDKImpl(engine::PlatformKind platform) {
    // Only Platform leaves the switch; the other choices return at once, whatever platform was
    // passed in.
    switch (g_choice.load()) {
        case ServicesChoice::Desktop: return std::make_unique<DefaultSDKImpl>();
        case ServicesChoice::Android: return AndroidDemo();
        case ServicesChoice::IOS: return IOSDemo();
        case ServicesChoice::Platform: break;
    }
#if defined(SUITSTORM_ANDROID_SDK) && defined(SUITSTORM_HAVE_JNI)
    // On the phone the system's JVM is the one JNI_OnLoad was given.
    if (platform == engine::PlatformKind::Android)
        if (JavaVM* vm = AndroidJavaVM()) return std::make_unique<AndroidSDKImpl>(std::make_shared<JniJavaBridge>(vm));
#endif
#if defined(SUITSTORM_IOS_SDK)
    // Compiled only into a build that defines the iOS macro, so elsewhere an iOS platform value
    // falls through to the desktop implementation.
    if (platform == engine::PlatformKind::IOS)
        return std::make_unique<iOSSDKImpl>(MakeIOSGameServices(), MakeIOSAdsSdk(), MakeIOSInternalSDK(),
                                            ShippedIOSAdSettings());
#endif
    (void)platform;
    // Also reached on an Android build when AndroidJavaVM() gives null, so the result is never
    // null.
    return std::make_unique<DefaultSDKImpl>();
}

}  // namespace Supports
