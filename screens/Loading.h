// The loading overlay: the closing hole, the pass through the loading scene and the opening hole.
#pragma once

#include <string>

#include "engine/core/Component.h"

class Loading : public engine::Component {
public:
    // The overlay under way, if any.
    static inline Loading* current = nullptr;

    // Starts a change to nextScene behind the overlay; answers null while another change runs.
    static Loading* ShowLoading(const std::string& nextScene);

    void onDestroy() override {
        if (current == this) current = nullptr;
    }
};
