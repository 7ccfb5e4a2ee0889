// The home screen between matches: the medal count and the name field, the music and sound
// switches (on means muted), the settings drawer with the difficulty selector, the skin popup, the
// platform's leaderboard and achievements, the privacy and terms pages, and the play button that
// starts a match through the loading overlay. Its main buttons appear in stages; at the end of
// that it may announce a new skin and, after 2, 10 or 30 matches, offer the rate-us dialog.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "game/match/Difficulty.h"

namespace engine {
class CanvasGroup;
class InputField;
class Object;
class RectTransform;
class Text;
class Toggle;
class UiImage;
}  // namespace engine

class HomeUICtr : public engine::Component {
public:
    // Set when a match's reward unlocked a skin; the home screen shows the new-skin popup once.
    static inline bool haveNewSkinUnlock = false;

    // The stored difficulty of the computer heroes and its choices in the selector's order; the
    // default is the middle one. The match reads the same stored key (game/match/Difficulty.h).
    static constexpr std::string_view KEY_DIFFICULTY = ::KEY_DIFFICULTY;
    static constexpr const char* kDifficulties[3] = {"easy", "normal", "hard"};
    static constexpr int kDefaultDifficulty = 1;
    // Where the drawer's slide goes: open, it stands above the settings button; closed, it is
    // wholly below the screen's edge and only the button shows.
    static constexpr float kDrawerOpenY = 20, kDrawerClosedY = -640;

    engine::Ref<engine::RectTransform> settingBar;
    engine::Ref<engine::Toggle> btnMusic;
    engine::Ref<engine::Toggle> btnSound;
    engine::Ref<engine::CanvasGroup> nameGroup;
    engine::Ref<engine::UiImage> btnSkin;
    engine::Ref<engine::UiImage> btnPlay;
    engine::Ref<engine::InputField> inputName;
    engine::Ref<engine::Text> txtPrize;
    // The selector's choices, in kDifficulties' order, and their looks.
    std::vector<engine::Ref<engine::UiImage>> difficultyChoices;
    engine::SpritePtr choiceOn, choiceOff;
    // Lies under the open drawer over the rest of the screen: a tap on it closes the drawer.
    engine::Ref<engine::Object> settingShield;

    bool settingsOpen() const { return _btnSettingIsOn; }

    void OnClickBtnSetting();
    // Slides the drawer away as a second tap on its button does; nothing when it is closed.
    void CloseSettings();
    void OnClickSkinBtn();
    void OnClickPrivacy();
    void OnClickTerm();
    void OnClickLeadboard();
    void OnClickAchievement();
    void OnClickPlay();
    void OnMusicToggleChange(bool flag);
    void OnSoundToggleChange(bool flag);
    // Picks and stores choice idx of kDifficulties; the selector shows it.
    void OnSelectDifficulty(int idx);
    // The index in kDifficulties of the stored difficulty (the default for anything else).
    static int StoredDifficulty();

    // The address a shipped page (GameConsts::PRIVACY, TERMS) opens under: a file:// address of
    // the page in the shipped data folder, or empty when there is no such file.
    static std::string LocalPageUrl(const std::string& page);

    void start() override;

private:
    void ShowMainBtns();
    void ShowDifficulty();
    bool _btnSettingIsOn = false;
};
