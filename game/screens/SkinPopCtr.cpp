// The skin popup's opening, pages, picks and confirmation.
#include "game/screens/SkinPopCtr.h"

#include <cstdlib>

#include "game/audio/AudioManager.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/screens/PopupAnim.h"
#include "game/screens/UiKit.h"

namespace {

// Soldier pictures rest at 1.3, not 1, so a deselected soldier shrinks to kSoldierRest while a
// deselected hero goes back to 1.
constexpr float kHeroPulse = 1.1f, kSoldierPulse = 1.8f, kSoldierRest = 1.3f, kPulsePeriod = 0.3f;

// Gives null past the last child, so an item with fewer parts than expected is skipped by the
// callers. The index must not be negative, as only the upper end is checked.
engine::Object* Child(engine::RectTransform& item, int index) {
    engine::Transform& t = item.transform();
    return index < t.childCount() ? &t.child(index)->object() : nullptr;
}

engine::UiImage* Picture(engine::RectTransform& item) {
    engine::Object* o = Child(item, 0);
    return o ? o->getComponent<engine::UiImage>() : nullptr;
}

// A stored skin number read as a number; anything unreadable counts as none.
int SkinNumber(const std::string& text) {
    // The whole text has to be used up: "12" gives 12, while "12a", "0" and "1000" give 0. Callers
    // test for at least 1 before indexing with n - 1.
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0' && n > 0 && n < 1000 ? static_cast<int>(n) : 0;
}

}  // namespace

void SkinPopCtr::start() {
    ClosablePopup::start();
    startRoutine(Open());
}

// The medal count is read once, ahead of Init, and OnClickPlatform later compares against the same
// value, so medals earned while the popup is open don't unlock anything in it. The panels and
// marks are set before the animation is awaited.
engine::Routine SkinPopCtr::Open() {
    _medal = GameWorld::settings().getInt(GameConsts::KEY_MEDAL, GameUtil::Instance().GameConfig().initMedal);
    if (engine::Object* p = heroPanel.get()) p->setActive(true);
    if (engine::Object* p = soldierPanel.get()) p->setActive(false);
    if (engine::Object* b = block.get()) b->setActive(true);
    Init();
    engine::Graphic* m = mask.get();
    engine::RectTransform* c = container.get();
    if (m && c) co_await popup::Open(m, c, block.get(), true);
}

// Works on items that start out in their locked look: available ones are changed to the open look,
// and locked ones just get their price and a disabled button. It doesn't turn an opened item back
// into a locked one.
void SkinPopCtr::Init() {
    engine::SettingsStore& store = GameWorld::settings();
    _selectedHero = store.getString(GameConsts::KEY_HERO_SKIN_NO, "1");
    _selectedSoldier = store.getString(GameConsts::KEY_SOLDIER_SKIN_NO, "1");

    GameUtil& util = GameUtil::Instance();
    const std::vector<SkinEntity>& skins = util.GameConfig().heroSkins;
    for (size_t i = 0; i < skins.size() && i < heros.size(); ++i)
        if (engine::RectTransform* item = heros[i].get())
            if (engine::Object* tag = Child(*item, 1))
                if (auto* t = tag->getComponent<engine::Text>()) t->setText(skins[i].DisplayName());
    // The first skin keeps the template's look whatever its threshold.
    for (size_t i = 1; i < skins.size() && i < heros.size(); ++i) {
        engine::RectTransform* item = heros[i].get();
        if (!item) continue;
        const SkinEntity& skin = skins[i];
        if (_medal < skin.unlockMedal) {
            if (engine::Object* price = Child(*item, 3))
                if (auto* t = price->getComponentInChildren<engine::Text>(true)) t->setText(std::to_string(skin.unlockMedal));
            if (engine::Object* frame = Child(*item, 1))
                if (auto* b = frame->getComponent<engine::Button>()) b->setInteractable(false);
        } else {
            if (engine::Object* lock = Child(*item, 2)) lock->setActive(false);
            if (engine::Object* price = Child(*item, 3)) price->setActive(false);
            // The template shows every skin locked; the available look's name is one shorter.
            if (engine::UiImage* pic = Picture(*item); pic && pic->sprite() && skinPopAtlas) {
                // Dropping the last character turns a name like "abcd" into "abc". If the atlas
                // has no sprite of that name, the picture keeps the one it has. The reference
                // belongs to the current sprite, so it is read before setSprite replaces that
                // sprite.
                const std::string& locked = pic->sprite()->name();
                if (!locked.empty())
                    if (engine::SpritePtr open = skinPopAtlas->getSprite(locked.substr(0, locked.size() - 1)))
                        pic->setSprite(open);
            }
        }
    }

    // The highlight needs both a skin known to the configuration and a number within the list: a
    // stored "3" pulses heros[2], and a number beyond the items pulses nothing.
    if (util.GetHeroSkinByNO(store.getString(GameConsts::KEY_HERO_SKIN_NO, "1"))) {
        int n = SkinNumber(store.getString(GameConsts::KEY_HERO_SKIN_NO, "1"));
        if (n >= 1 && static_cast<size_t>(n) <= heros.size())
            if (engine::RectTransform* item = heros[n - 1].get())
                if (engine::UiImage* pic = Picture(*item)) uikit::Pulse(pic->transform(), kHeroPulse, kPulsePeriod);
    }

    // Soldiers have no configuration lookup here, just the range check. The chosen soldier's
    // sprite is also copied to the large preview, which is then resized because sprites may differ
    // in size.
    int s = SkinNumber(store.getString(GameConsts::KEY_SOLDIER_SKIN_NO, "1"));
    if (s >= 1 && static_cast<size_t>(s) <= soldiers.size())
        if (engine::UiImage* img = soldiers[s - 1].get()) {
            uikit::Pulse(img->transform(), kSoldierPulse, kPulsePeriod);
            if (engine::UiImage* show = soldierShow.get()) {
                show->setSprite(img->sprite());
                show->setNativeSize();
            }
        }
}

// The panel's active flag is the only record of which page is open, and OnSelectTab and
// OnClickPlatform both rely on it. Without a hero panel the answer is false, which means the
// soldier page.
bool SkinPopCtr::HeroPageShown() const {
    engine::Object* p = heroPanel.get();
    return p && p->activeSelf();
}

void SkinPopCtr::OnSelectTab(int idx) {
    bool hero = idx == 0;
    // Leaves before the click sound when the wanted page is already open.
    if (hero == HeroPageShown()) return;
    GameUtil::PlayClickBtnSound();
    if (engine::Object* p = heroPanel.get()) p->setActive(hero);
    if (engine::Object* p = soldierPanel.get()) p->setActive(!hero);
    if (!skinPopAtlas) return;
    // The sprite ending in 01 marks the tab of the open page and 02 the other, so both tabs have
    // to change together.
    if (engine::UiImage* t = tabHero.get()) t->setSprite(skinPopAtlas->getSprite(hero ? "my hero01" : "my hero02"));
    if (engine::UiImage* t = tabSoldier.get()) t->setSprite(skinPopAtlas->getSprite(hero ? "my guard02" : "my guard01"));
}

void SkinPopCtr::OnClickPlatform(int idx) {
    // Items count from 0 and skin numbers from 1: idx 2 is skin "3".
    const std::string no = std::to_string(idx + 1);
    if (HeroPageShown()) {
        // The current choice again does nothing, unless a locked pick is showing: then it is the
        // way back to a confirmable choice.
        if (no == _selectedHero && _lockedPick.empty()) return;
        GameUtil::PlayClickBtnSound();
        for (auto& ref : heros)
            if (engine::RectTransform* item = ref.get())
                if (engine::UiImage* pic = Picture(*item)) {
                    // A pulse loops without end, so it has to be killed before the picture is
                    // scaled back to 1; otherwise two tweens would drive the same scale. All items
                    // are reset, which spares tracking which one was pulsing.
                    uikit::StopAnims(pic->object());
                    uikit::ScaleTo(pic->transform(), 1, 0.2f);
                }
        std::optional<SkinEntity> skin = GameUtil::Instance().GetHeroSkinByNO(no);
        if (!skin) return;
        if (idx >= 0 && static_cast<size_t>(idx) < heros.size())
            if (engine::RectTransform* item = heros[idx].get())
                if (engine::UiImage* pic = Picture(*item)) uikit::Pulse(pic->transform(), kHeroPulse, kPulsePeriod);
        // The current choice is already the player's, whatever its threshold says now.
        if (no != _selectedHero && _medal < skin->unlockMedal) {
            // With 40 medals and a threshold of 50 the pick lands here. _selectedHero is left
            // alone, so the last available choice remains the one that can be confirmed and the
            // one the player can tap to get back.
            SetConfirmUsable(false);
            _lockedPick = no;
            ShowNeed(idx, skin->unlockMedal);
        } else {
            SetConfirmUsable(true);
            _selectedHero = no;
            _lockedPick.clear();
            // Index -1 matches no item, so this hides every tag.
            ShowNeed(-1, 0);
        }
        return;
    }
    // Soldiers have no medal threshold, so a new pick is taken at once and the confirm button is
    // left as it is.
    if (no == _selectedSoldier) return;
    GameUtil::PlayClickBtnSound();
    for (auto& ref : soldiers)
        if (engine::UiImage* img = ref.get()) {
            uikit::StopAnims(img->object());
            uikit::ScaleTo(img->transform(), kSoldierRest, 0.2f);
        }
    if (idx >= 0 && static_cast<size_t>(idx) < soldiers.size())
        if (engine::UiImage* img = soldiers[idx].get()) {
            uikit::Pulse(img->transform(), kSoldierPulse, kPulsePeriod);
            if (engine::UiImage* show = soldierShow.get()) {
                show->setSprite(img->sprite());
                show->setNativeSize();
            }
        }
    _selectedSoldier = no;
}

// The raycast flag does double duty: it stops taps on the button, and OnConfirm reads it to refuse
// a locked pick. Changing just the colour would leave confirming possible.
void SkinPopCtr::SetConfirmUsable(bool usable) {
    engine::UiImage* ok = btnOK.get();
    if (!ok) return;
    ok->setRaycastTarget(usable);
    ok->setColor(usable ? engine::Color::white() : engine::Color{0.5f, 0.5f, 0.5f, 0.65f});
}

// Goes through all items rather than just the picked one, so the tag of an earlier locked pick is
// hidden in the same pass and at most one stays shown.
void SkinPopCtr::ShowNeed(int idx, int medals) {
    for (size_t i = 0; i < heros.size(); ++i) {
        engine::RectTransform* item = heros[i].get();
        engine::Object* tag = item ? Child(*item, 4) : nullptr;
        if (!tag) continue;
        const bool shown = static_cast<int>(i) == idx;
        tag->setActive(shown);
        if (shown)
            if (auto* t = tag->getComponentInChildren<engine::Text>(true))
                t->setText(std::to_string(medals) + (medals == 1 ? " medal" : " medals"));
    }
}

// Reads the words back from the first active tag instead of a stored copy, so it reports what the
// item really shows.
std::string SkinPopCtr::NeedText() const {
    for (const auto& ref : heros) {
        engine::RectTransform* item = ref.get();
        engine::Object* tag = item ? Child(*item, 4) : nullptr;
        if (tag && tag->activeSelf())
            if (auto* t = tag->getComponentInChildren<engine::Text>(true)) return t->text();
    }
    return {};
}

// A locked hero can't be stored through here, because OnClickPlatform puts it in _lockedPick and
// not in _selectedHero. Both skins are written before the single save, even if just one was
// changed.
void SkinPopCtr::OnClickOK() {
    if (!isOpen()) return;
    MarkClosing();
    engine::SettingsStore& store = GameWorld::settings();
    store.setString(GameConsts::KEY_HERO_SKIN_NO, _selectedHero);
    store.setString(GameConsts::KEY_SOLDIER_SKIN_NO, _selectedSoldier);
    store.save();
    CloseAnimated();
}

void SkinPopCtr::OnClose() { CloseAnimated(); }

void SkinPopCtr::OnConfirm() {
    // Repeats the button's own condition, since a confirm doesn't come through a tap on it. With
    // no button set, the confirm goes ahead.
    if (engine::UiImage* ok = btnOK.get(); ok && !ok->raycastTarget()) return;
    OnClickOK();
}

// Returns while the closing still runs: popup::Close starts the tweens, and this object turns
// inactive about 0.5 s later.
void SkinPopCtr::CloseAnimated() {
    engine::Graphic* m = mask.get();
    engine::RectTransform* c = container.get();
    if (m && c) popup::Close(object(), *m, *c, block.get());
}
