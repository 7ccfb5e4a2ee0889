// The scenes around the match: the launch scene, the home scene and the loading scene, and the
// templates of the loading overlay, the skin popups and the alert.
#pragma once

namespace engine {
class World;
class Scene;
}  // namespace engine

void BuildLaunchScene(engine::World& w, engine::Scene& scene);
void BuildHomeScene(engine::World& w, engine::Scene& scene);
void BuildLoadingScene(engine::World& w, engine::Scene& scene);
// "Empty": a camera only, the floor the window's frames are measured against.
void BuildEmptyScene(engine::World& w, engine::Scene& scene);
// "UI/Loading", "UI/SkinPopup", "UI/NewSkinUnlockPop", "UI/AlertPopup".
void RegisterScreenTemplates(engine::World& w);
// "UI/RecordsPopup", "UI/AchievementsPopup", "UI/PagePopup" (registered with the others).
void RegisterInfoTemplates(engine::World& w);
