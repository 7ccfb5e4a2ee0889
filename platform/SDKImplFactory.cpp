// The one place that maps a platform to its services implementation.
//
// Phone builds plug in here: a build that compiles platform/android (or platform/ios) defines
// SUITSTORM_ANDROID_SDK (or SUITSTORM_IOS_SDK), and the platform's own implementation is chosen on
// that platform. Builds without them, like this desktop one, always get DefaultSDKImpl.
#include "platform/SDKImplFactory.h"

#include "platform/DefaultSDKImpl.h"

#if defined(SUITSTORM_ANDROID_SDK)
#include "platform/android/AndroidSDKImpl.h"
#endif
#if defined(SUITSTORM_IOS_SDK)
#include "platform/ios/iOSSDKImpl.h"
#endif

namespace Supports {

std::unique_ptr<ISDKImpl> MakeSDKImpl(engine::PlatformKind platform) {
#if defined(SUITSTORM_ANDROID_SDK)
    if (platform == engine::PlatformKind::Android) return std::make_unique<AndroidSDKImpl>();
#endif
#if defined(SUITSTORM_IOS_SDK)
    if (platform == engine::PlatformKind::IOS) return std::make_unique<iOSSDKImpl>();
#endif
    (void)platform;
    return std::make_unique<DefaultSDKImpl>();
}

}  // namespace Supports
