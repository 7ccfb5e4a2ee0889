// The new-skin popup's picture, opening and closing.
#include "game/screens/NewSkinPopCtr.h"

#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/screens/PopupAnim.h"

void NewSkinPopCtr::start() {
    ClosablePopup::start();
    startRoutine(Open());
}

engine::Routine NewSkinPopCtr::Open() {
    if (engine::Object* b = block.get()) b->setActive(true);
    // The picture and name are filled in before the animation, so they are right from its first
    // frame, and also when a missing mask or container skips it.
    Init();
    engine::Graphic* m = mask.get();
    engine::RectTransform* c = container.get();
    // No opening sound: the home screen plays the unlock sound as it makes the popup.
    if (m && c) co_await popup::Open(m, c, block.get(), false);
}

void NewSkinPopCtr::Init() {
    int medals = GameWorld::settings().getInt(GameConsts::KEY_MEDAL, 0);
    const std::vector<SkinEntity>& skins = GameUtil::Instance().GameConfig().heroSkins;
    // Walks from the table's end and stops at the first affordable skin. With thresholds 0, 50,
    // 100 and 70 medals, 100 is passed over and 50 is shown. If none qualifies, picture and name
    // stay as they were.
    for (auto it = skins.rbegin(); it != skins.rend(); ++it) {
        if (it->unlockMedal > medals) continue;
        if (engine::UiImage* img = heroImg.get(); img && uiAtlas)
            if (engine::SpritePtr s = uiAtlas->getSprite("juese0" + it->heroNO)) {
                img->setSprite(s);
                // Follows setSprite because the native size is taken from the sprite now set.
                img->setNativeSize();
            }
        if (engine::Text* t = heroName.get()) t->setText(it->DisplayName());
        break;
    }
}

void NewSkinPopCtr::OnClickOK() { Close(); }

void NewSkinPopCtr::OnClose() {
    engine::Graphic* m = mask.get();
    engine::RectTransform* c = container.get();
    if (m && c) popup::Close(object(), *m, *c, block.get());
}
