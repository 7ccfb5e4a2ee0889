// The alert popup: a short message with one button that closes it.
#pragma once

#include <string>

#include "engine/core/Component.h"

class AlertPopCtr : public engine::Component {
public:
    // Opens an alert showing info over the current scene.
    static AlertPopCtr* CreateAlert(const std::string& info);
};
