// The home screen between matches: the medal count and the name field, the music and sound
// switches (on means muted), the settings panel with the difficulty, the skin popup, the
// platform's leaderboard and achievements, the privacy and terms pages, and the play button that
// starts a match through the loading overlay. Its main buttons appear in stages; at the end of
// that it may announce a new skin and, after 2, 10 or 30 matches, offer the rate-us dialog.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/match/Difficulty.h"

namespace engine {
class CanvasGroup;
class InputField;
class RectTransform;
class Text;
class Toggle;
class UiImage;
}  // namespace engine

class HomeUICtr : public engine::Component {
public:
    // Set when a match's reward unlocked a skin; the home screen shows the new-skin popup once.
    static inline bool haveNewSkinUnlock = false;

    // The stored difficulty of the computer heroes and its choices, first the default.
    // The match reads the same stored key (game/match/Difficulty.h).
    static constexpr std::string_view KEY_DIFFICULTY = ::KEY_DIFFICULTY;
    static constexpr const char* kDifficulties[3] = {"normal", "hard", "easy"};

    engine::Ref<engine::RectTransform> settingBar;
    engine::Ref<engine::Toggle> btnMusic;
    engine::Ref<engine::Toggle> btnSound;
    engine::Ref<engine::CanvasGroup> nameGroup;
    engine::Ref<engine::UiImage> btnSkin;
    engine::Ref<engine::UiImage> btnPlay;
    engine::Ref<engine::InputField> inputName;
    engine::Ref<engine::Text> txtPrize;
    engine::Ref<engine::Text> txtDifficulty;  // shows the stored difficulty

    bool settingsOpen() const { return _btnSettingIsOn; }

    void OnClickBtnSetting();
    void OnClickSkinBtn();
    void OnClickPrivacy();
    void OnClickTerm();
    void OnClickLeadboard();
    void OnClickAchievement();
    void OnClickPlay();
    void OnMusicToggleChange(bool flag);
    void OnSoundToggleChange(bool flag);
    // Moves to the next difficulty (normal, hard, easy, normal...) and stores it.
    void OnClickDifficulty();

    // The address a shipped page (GameConsts::PRIVACY, TERMS) opens under: a file:// address of
    // the page in the shipped data folder, or empty when there is no such file.
    static std::string LocalPageUrl(const std::string& page);

    void start() override;

private:
    void ShowMainBtns();
    void ShowDifficulty();
    bool _btnSettingIsOn = false;
};
