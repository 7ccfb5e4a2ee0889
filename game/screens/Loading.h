// The loading overlay used for every change of scene after the launch: a cover whose round hole
// closes over the old scene, an optional icon, a pass through "LoadingScene" (where what the old
// scene used is released before the next one is built) and the hole opening over the new scene.
// While an overlay exists the game takes no touches (InputUtil::isOnUI) and a second request is
// dropped.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"

namespace engine {
class Canvas;
class UiImage;
}  // namespace engine

class Loading : public engine::Component {
public:
    // The overlay that exists now, if any.
    static inline Loading* current = nullptr;

    // The cover's material: "_Radius" 1 is fully open (the scene shows), 0 closed.
    engine::MaterialPtr holeMat;
    float delay = 0.1f;      // before the hole starts to close
    float tweenTime = 0.5f;  // for the hole to close, and to open
    std::string nextScene;
    // False: the overlay removes itself once the next scene is there. True: it stays (game input
    // off) until Remove().
    bool showLoadingAlways = true;
    engine::Ref<engine::UiImage> iconImg;
    engine::SpritePtr icon;  // none: the icon's steps are skipped

    // Raised when the cover has closed, before loading starts.
    engine::Event<Loading*> OnLoadStart;
    // Raised when "LoadingScene" is in place, just before the next scene is asked for.
    engine::Event<Loading*> OnLoading;
    // Raised once the next scene has been asked for and a frame has passed.
    engine::Event<Loading*> OnLoadEnd;
    // Raised when the hole is fully open again, just before the overlay goes.
    engine::Event<Loading*> OnRemoved;

    engine::Ref<engine::Canvas> m_Canvas;

    // Starts a change of scene behind a new overlay made from "UI/Loading". While an overlay exists
    // the request is dropped and the existing overlay is returned unchanged. Null only when the
    // template cannot be made.
    static Loading* ShowLoading(const std::string& nextScene);

    engine::Routine LoadNextScene();
    // Opens the hole and removes the overlay.
    void Remove();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    engine::Routine Run();
    engine::Routine RemoveAnim();
    // The cover's square: as wide as the longer side of the screen, in pixels.
    void SizeCover();
    float Radius() const;
    void SetRadius(float r);
    bool removing_ = false;
};
