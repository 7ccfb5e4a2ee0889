// The skin popup ("UI/SkinPopup"): a hero page and a soldier page. Hero skins unlock with medals
// (never spent); the first is never shown locked. A pick is kept until confirmed, and confirming
// stores the hero and soldier skins; a locked hero can be looked at but not confirmed, and says
// what it needs. Closing without confirming (the close button, a tap outside) keeps what is stored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "game/screens/ClosablePopup.h"

namespace engine {
class Graphic;
class Text;
class Object;
class RectTransform;
class UiImage;
}  // namespace engine

class SkinPopCtr : public ClosablePopup {
public:
    engine::Ref<engine::UiImage> btnOK;
    engine::Ref<engine::Object> block;
    engine::Ref<engine::Graphic> mask;
    engine::Ref<engine::RectTransform> container;
    std::shared_ptr<engine::SpriteAtlas> skinPopAtlas;
    engine::Ref<engine::UiImage> tabHero;
    engine::Ref<engine::UiImage> tabSoldier;
    engine::Ref<engine::Object> heroPanel;
    engine::Ref<engine::Object> soldierPanel;
    // One item per hero skin, in skin order. Children by position: 0 the picture, 1 a frame with a
    // button (off while locked), 2 the lock (shown while locked), 3 the price text, 4 the tag that
    // says what a locked skin needs (shown while it is the locked pick).
    std::vector<engine::Ref<engine::RectTransform>> heros;
    engine::Ref<engine::UiImage> soldierShow;
    std::vector<engine::Ref<engine::UiImage>> soldiers;

    // Marks locked and available heroes and highlights the stored choices.
    void Init();
    // 0: the hero page; any other value: the soldier page.
    void OnSelectTab(int idx);
    // Picks item idx of the page shown. Picking the current choice again after a locked pick
    // takes it back, so the confirm button works again.
    void OnClickPlatform(int idx);
    // Stores the choice and closes.
    void OnClickOK();

    int32_t medal() const { return _medal; }
    const std::string& selectedHero() const { return _selectedHero; }
    const std::string& selectedSoldier() const { return _selectedSoldier; }
    // The locked hero last picked (and not yet replaced by an available one), or empty.
    const std::string& lockedPick() const { return _lockedPick; }
    // The words of the shown "needs" tag, or empty when none is shown.
    std::string NeedText() const;

    void start() override;

protected:
    void OnClose() override;
    // As the OK button, and like it only while the pick is a hero the player has.
    void OnConfirm() override;

private:
    engine::Routine Open();
    void ShowNeed(int idx, int medals);
    void SetConfirmUsable(bool usable);
    void CloseAnimated();
    bool HeroPageShown() const;
    int32_t _medal = 0;
    std::string _selectedHero = "1";
    std::string _selectedSoldier = "1";
    std::string _lockedPick;
};
