// The match intro as the player sees it: a flipbook drawn on the screen, centred over the match,
// whatever the camera shows. It draws from the moment its object is enabled until it goes away.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace engine {
class SpriteBatch;
}

class ScreenIntro : public engine::Component {
public:
    std::vector<engine::SpritePtr> frames;
    float fps = 8;              // plays once, then holds the last frame
    float widthOfScreen = 0.8f;  // the picture's width as a share of the screen's

    // The frame shown `seconds` after the intro began.
    int FrameAt(double seconds) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void Draw(engine::SpriteBatch& batch) const;
    void Remove();
    int overlay_ = 0;
    double startedAt_ = 0;
    bool played_ = false;  // enabled at least once (a template copy never is)
};
