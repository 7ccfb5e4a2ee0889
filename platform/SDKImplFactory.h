// Which implementation of the platform services a platform gets.
#pragma once

#include <memory>

#include "engine/io/Device.h"
#include "platform/ISDKImpl.h"

namespace Supports {

// Android -> AndroidSDKImpl, iOS -> iOSSDKImpl, anything else (desktop, browser) -> DefaultSDKImpl.
// A phone implementation counts only in a build that compiles it (see SDKImplFactory.cpp).
std::unique_ptr<ISDKImpl> MakeSDKImpl(engine::PlatformKind platform);

}  // namespace Supports
