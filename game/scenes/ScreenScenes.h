// The scenes around the match: the launch scene, the home scene and the loading scene, and the
// templates of the loading overlay, the skin popups and the alert.
#pragma once

#include "engine/core/Math.h"
#include "game/screens/UiKit.h"

namespace engine {
class World;
class Scene;
class Transform;
class UiImage;
}  // namespace engine

// Where the home screen's logo stands on the 720 x 1280 canvas, and the colour behind its backdrop:
// the launch scene has them in the same places, so the change to the home screen only adds its
// controls (the browser page's loading screen places the logo by the same numbers).
inline const uikit::Place kHomeLogoPlace = uikit::Top(0, 140, 600, 338);
// The share of a tall screen's extra height the logo comes down by (uikit::Spread).
inline constexpr float kHomeLogoSpread = -0.22f;
inline constexpr engine::Color kHomeBackdropColor = engine::Color::rgb(0x123a7a);

// The home screen's backdrop, covering the screen under `root`: the portrait picture, or on a
// screen wider than it is tall the wide one. The launch scene shows the same, so nothing jumps.
engine::UiImage* HomeBackdropImage(engine::World& w, engine::Transform* root);

void BuildLaunchScene(engine::World& w, engine::Scene& scene);
void BuildHomeScene(engine::World& w, engine::Scene& scene);
void BuildLoadingScene(engine::World& w, engine::Scene& scene);
// "Empty": a camera only, the floor the window's frames are measured against.
void BuildEmptyScene(engine::World& w, engine::Scene& scene);
// "UI/Loading", "UI/SkinPopup", "UI/NewSkinUnlockPop", "UI/AlertPopup".
void RegisterScreenTemplates(engine::World& w);
// "UI/RecordsPopup", "UI/AchievementsPopup", "UI/PagePopup" (registered with the others).
void RegisterInfoTemplates(engine::World& w);
