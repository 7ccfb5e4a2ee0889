// The new-skin popup ("UI/NewSkinUnlockPop"): shows the hero skin that the last match's medals
// unlocked, the latest available one in the skin table.
#pragma once

#include <memory>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "game/screens/ClosablePopup.h"
#include "engine/render/Sprite.h"

namespace engine {
class Graphic;
class Object;
class RectTransform;
class Text;
class UiImage;
}  // namespace engine

class NewSkinPopCtr : public ClosablePopup {
public:
    std::shared_ptr<engine::SpriteAtlas> uiAtlas;
    engine::Ref<engine::Graphic> mask;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::Object> block;
    engine::Ref<engine::UiImage> heroImg;
    engine::Ref<engine::Text> heroName;

    // Shows the available skin latest in the table ("juese0" + its number) and its name.
    void Init();
    void OnClickOK();

    void start() override;

protected:
    void OnClose() override;
    void OnConfirm() override { OnClickOK(); }

private:
    engine::Routine Open();
};
