// The result popup: headline, ranking or failure card, timed reveals, the double reward and the
// return home.
#include "game/screens/GameResultPopCtr.h"

#include "game/ads/PluginManager.h"
#include "game/audio/AudioManager.h"
#include "game/crowd/Hero.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/Counters.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/match/GameSceneMgr.h"
#include "game/platform/PlatformSDK.h"
#include "game/screens/AlertPopCtr.h"
#include "game/screens/GameResultItems.h"
#include "game/screens/GameUICtr.h"
#include "game/screens/HomeUICtr.h"
#include "game/screens/Loading.h"
#include "game/screens/TweenHelpers.h"

namespace {

using engine::Ease;

// Path inside rewardPanel, looked up by name on each DoubleRewardButton call; if the template
// moves or renames either part, the button is treated as absent.
constexpr const char* kDoubleRewardPath = "BtnGroup/BtnDoubleReward";

// Borrows the match display's popupAtlas, so it yields null once that display is gone; callers
// pass the result straight to setSprite.
engine::SpritePtr DisplayFrame(const char* name) {
    GameUICtr* ui = GameUICtr::Instance;
    if (!ui || !ui->popupAtlas) return nullptr;
    return ui->popupAtlas->getSprite(name);
}

// The fade-in every row and card makes: from nothing to half scale (their art is drawn at twice
// the size it is shown at).
void FadeIn(engine::Object& o, float delay) {
    // An item without a canvas group skips the alpha part and just grows. Scale starts at zero, so
    // either way it stays unseen until its delay has passed.
    auto* group = o.getComponent<engine::CanvasGroup>();
    if (group) {
        group->setAlpha(0);
        screens_anim::Alpha(*group, 1, 0.25f).ease(Ease::OutQuart).delay(delay);
    }
    o.transform().setLocalScale({0, 0, 0});
    screens_anim::UniformScale(o.transform(), 0.5f, 0.25f).ease(Ease::OutQuart).delay(delay);
}

// The jingle, then the home screen's quiet loop under the rest of the result and on into the
// home screen, which carries it on where it is.
void PlayTune(const char* path) {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayBgMusic(path, false, true, true);
        audio->FollowBgMusic("Audio/home_bg");
    }
}

}  // namespace

// The block covers the popup from the start; _Show's unblock lifts it when the continue control
// begins to appear, and OnClickTapHome puts it back for the way out.
void GameResultPopCtr::awake() {
    if (block) block->setActive(true);
}

// Puts the parts into their hidden state for the tweens that _Show starts: the continue control
// and reward panel at zero scale, the mask black and fully transparent.
void GameResultPopCtr::start() {
    if (tapToContainer) tapToContainer->transform().setLocalScale({0, 0, 0});
    if (rewardPanel) {
        rewardPanel->transform().setLocalScale({0, 0, 0});
        rewardPanel->setAlpha(0);
    }
    if (mask) mask->setColor({0, 0, 0, 0});
    // Offering a video that can never come would only ever answer that none is ready.
    Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance();
    if (sdk && !sdk->HasRewardedVideo())
        if (engine::UiImage* button = DoubleRewardButton()) {
            // Hides the button's whole group, so nothing that belongs to the offer is left behind.
            // When the button sits directly in the reward panel only the button goes, because
            // hiding the panel would take the medal text with it.
            engine::Transform* group = button->transform().parent();
            (group && group != &rewardPanel->transform() ? group : &button->transform())->object().setActive(false);
        }
}

// Asks about the hierarchy, not the button alone, since start may have hidden its parent. It does
// not turn false after doubling: DoubleReward greys the button and leaves it active.
bool GameResultPopCtr::DoubleRewardOffered() const {
    engine::UiImage* button = DoubleRewardButton();
    return button && button->object().activeInHierarchy();
}

// Every press overwrites the flag, so one that begins during Opening or Revealing clears it, and
// its release does nothing even if the popup has reached Waiting by then.
void GameResultPopCtr::OnPressContinue() { freshPress_ = phase_ == Phase::Waiting; }

// Uses the press up, so one press can continue at most once. OnClickTapHome does not look at the
// press itself; a call made directly to it skips this test.
void GameResultPopCtr::OnClickContinue() {
    if (!freshPress_) return;
    freshPress_ = false;
    OnClickTapHome();
}

// Darkens the mask to 0.7 over 0.25 s and only then reveals the result; with no mask the reveal
// starts at once.
void GameResultPopCtr::Show(HeroDeadWay deadWay) {
    phase_ = Phase::Opening;
    if (!mask) {
        _Show(deadWay);
        return;
    }
    // The callback holds a handle, not a bare pointer, because the popup may be destroyed while
    // the mask is still fading.
    engine::Ref<GameResultPopCtr> self(this);
    screens_anim::Alpha(*mask, 0.7f, 0.25f).onComplete([self, deadWay] {
        if (GameResultPopCtr* p = self.get()) p->_Show(deadWay);
    });
}

// Sets up the whole timed reveal in one call, counted from here: items from 1.0 s, the reward
// panel at 1.5 s, the continue control at 1.8 s. The steps overlap through their delays, not by
// waiting on each other, so changing one means checking the others.
void GameResultPopCtr::_Show(HeroDeadWay deadWay) {
    phase_ = Phase::Revealing;
    // Winning and running out of time both show the ranking; every other way out shows the failure
    // card.
    const bool ranking = deadWay == HeroDeadWay::None || deadWay == HeroDeadWay::Timeout;
    const engine::Template& headline =
        deadWay == HeroDeadWay::None ? winAnim : deadWay == HeroDeadWay::Timeout ? timeoutAnim : deadAnim;

    engine::Object* head = nullptr;
    if (headline && container) {
        head = world().instantiate(headline, &container->transform());
        // The headline sits higher over a ranking, whose first row is at 300, than over the single
        // card at 140.
        head->transform().setLocalPosition({0, ranking ? 422.f : 360.f, 0});
    }
    if (ranking) {
        ShowLeard();
        PlayTune(deadWay == HeroDeadWay::None ? "Audio/win" : "Audio/timeout");
    } else {
        ShowFail();
        startRoutine(DelayCall([] { PlayTune("Audio/fail"); }, 0.2f));
    }
    // Headlines are built in sprite units (a hundredth of their pixels), like the 2D layers they
    // stand in for: 50 brings them to half their pixel size, as everything else in the popup.
    if (head) head->transform().setLocalScale({50, 50, 50});

    if (rewardPanel) {
        screens_anim::Alpha(*rewardPanel, 1, 0.35f).ease(Ease::OutQuart).delay(1.5f);
        screens_anim::UniformScale(rewardPanel->transform(), 0.5f, 0.35f).ease(Ease::OutQuart).delay(1.5f);
    }
    engine::Ref<GameResultPopCtr> self(this);
    auto unblock = [self] {
        GameResultPopCtr* p = self.get();
        // Leaving must stay final: without this test a late unblock would set the phase back to
        // Waiting, and a second tap could start another trip home.
        if (!p || p->phase_ == Phase::Leaving) return;
        if (p->block) p->block->setActive(false);
        p->phase_ = Phase::Waiting;
    };
    // Taps are accepted as the control starts to grow, not when it has finished. With no control
    // there is no tween to hang this on, so the popup goes to Waiting immediately.
    if (tapToContainer)
        screens_anim::UniformScale(tapToContainer->transform(), 1, 0.35f).ease(Ease::OutQuart).delay(1.8f).onStart(unblock);
    else
        unblock();
}

// Takes a place counted from zero, the index in the match's hero list, while the log counts from
// one. With four rewards, index 3 pays the last of them and index 4 logs place 5 and pays 0.
int GameResultPopCtr::MedalFor(size_t place) const {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr || place >= mgr->medalRewards.size()) {
        engine::logError("GameResultPopCtr: no medal reward for place " + std::to_string(place + 1) + "; it pays 0");
        return 0;
    }
    return mgr->medalRewards[place];
}

// Builds one row per hero in the match's order, which is the ranking, and picks up the player's
// medals on the way. If the match, container or template is missing it leaves before that, so
// _myMedalReward stays as it was.
void GameResultPopCtr::ShowLeard() {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    GameUICtr* ui = GameUICtr::Instance;
    engine::Template rowTemplate = world().loadTemplate("UI/GameResultLeaderItem");
    if (!mgr || !container || !rowTemplate) return;
    const std::vector<Hero*>& heroes = mgr->heroes();
    for (size_t i = 0; i < heroes.size(); ++i) {
        const Hero* hero = heroes[i];
        engine::Object* o = world().instantiate(rowTemplate, &container->transform());
        o->transform().setLocalPosition({0, 0, 0});
        // Each new row goes in front of its siblings, so the rows end up in reverse order in the
        // list and the headline, made earlier, comes after all of them.
        o->transform().setAsFirstSibling();
        if (auto* rt = o->getComponent<engine::RectTransform>())
            rt->setAnchoredPosition({0, 300.f - 120.f * static_cast<float>(i)});
        auto* row = o->getComponent<GameResultLeaderItem>();
        if (row && hero) {
            if (row->soldier && ui) {
                row->soldier->setSprite(ui->GetSoldierSprite(hero->SoldierNO()));
                row->soldier->setNativeSize();
            }
            // A soldier in the data stands for three on screen: 12 are shown as x36. The display's
            // rows and the stored counts use the same factor.
            if (row->txtSoldier) row->txtSoldier->setText(std::string("x").append(std::to_string(3 * hero->SoldierCount())));
            if (row->txtUserName) row->txtUserName->setText(hero->heroName);
            if (row->flag) {
                if (hero->isDead) {
                    row->flag->setSprite(DisplayFrame("kuluo"));
                    row->flag->setNativeSize();
                } else {
                    // Flags go by place, not by hero. The display has none for the fourth place,
                    // and null is also what a missing display gives; the flag object is then
                    // hidden instead of drawn without a sprite.
                    engine::SpritePtr flag = ui ? ui->GetFlagSprite(static_cast<int>(i)) : nullptr;
                    row->flag->setSprite(flag);
                    if (flag) row->flag->setNativeSize();
                    row->flag->object().setActive(flag != nullptr);
                }
            }
            const int medal = MedalFor(i);
            if (row->txtMedal) row->txtMedal->setText(std::to_string(medal));
            // The player is the hero that is not AI. Their medals are kept for DoubleReward, which
            // adds the same amount again, and for the report in OnClickTapHome.
            if (!hero->isAI) {
                SetRewardText(medal);
                _myMedalReward = medal;
                if (row->bg) row->bg->setSprite(DisplayFrame("jiesuanban02"));
            }
        }
        // Rows follow each other by a tenth of a second: the fourth starts at 1.3 s and is done at
        // 1.55 s.
        FadeIn(*o, 1.f + 0.1f * static_cast<float>(i));
    }
}

void GameResultPopCtr::ShowFail() {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    engine::Template cardTemplate = world().loadTemplate("UI/FailItem");
    if (!mgr || !container || !cardTemplate) return;
    engine::Object* o = world().instantiate(cardTemplate, &container->transform());
    o->transform().setLocalPosition({0, 140, 0});
    o->transform().setAsFirstSibling();
    auto* card = o->getComponent<GameResultFailItem>();
    const std::vector<Hero*>& heroes = mgr->heroes();
    for (size_t i = 0; i < heroes.size(); ++i) {
        const Hero* hero = heroes[i];
        // The loop ends at the first hero that is not AI, so i is the player's place from zero.
        if (!hero || hero->isAI) continue;
        _myMedalReward = MedalFor(i);
        if (card) {
            // Frames are numbered from one: index 2 takes "l3".
            if (card->lead) card->lead->setSprite(DisplayFrame(std::string("l").append(std::to_string(i + 1)).c_str()));
            if (card->txtInfo) {
                // Reads the hero's own deadWay, not the argument given to _Show; a value without a
                // case leaves the template's text standing.
                switch (hero->deadWay) {
                case HeroDeadWay::AllSoldierFallInHole: card->txtInfo->setText("Your cards fall into the pit!"); break;
                case HeroDeadWay::HeroFallInHole: card->txtInfo->setText("You fall into the pit!"); break;
                case HeroDeadWay::BeKilled:
                    card->txtInfo->setText("You've been killed by\n<color=#54FF00>" + hero->beKilledName + "</color>");
                    break;
                default: break;
                }
            }
            if (card->txtMedal) card->txtMedal->setText(std::string("+").append(std::to_string(_myMedalReward)));
        }
        // Done even when the card component is missing, so the reward panel still agrees with
        // _myMedalReward.
        SetRewardText(_myMedalReward);
        break;
    }
    FadeIn(*o, 1.f);
}

engine::Routine GameResultPopCtr::DelayCall(std::function<void()> call, float delay) {
    co_await engine::WaitSeconds{delay};
    if (call) call();
}

// Starts the video and returns; the medals come later through the callback, and only if it was
// earned. A false return from ShowRewardVideo opens the alert instead.
void GameResultPopCtr::OnClickDoubleReward() {
    Supports::PluginManager* ads = Supports::PluginManager::Instance();
    if (!ads) return;
    engine::Ref<GameResultPopCtr> self(this);
    // Set before the video is asked for, so the answer has somewhere to go however soon it comes.
    // The handle covers a popup destroyed while the video plays.
    ads->onRewardsCallback = [self](bool earned) {
        if (!earned) return;
        if (GameResultPopCtr* p = self.get()) p->DoubleReward();
    };
    if (!ads->ShowRewardVideo()) AlertPopCtr::CreateAlert("");
}

// Changes the store in memory only, so the caller must save. A skin counts as newly unlocked when
// its price lies above the old total and not above the new one: going from 90 to 110 unlocks one
// at 100 or 110, but not one at 90. A note already set is left alone and no table is searched.
int GameResultPopCtr::StoreMedals(int medals) {
    engine::SettingsStore& store = GameWorld::settings();
    const int before = store.getInt(GameConsts::KEY_MEDAL, 0);
    const int total = Counters::Add(store, GameConsts::KEY_MEDAL, medals);
    // Without a skin table there is nothing to unlock: the test is skipped, not failed.
    if (!HomeUICtr::haveNewSkinUnlock)
        for (const SkinEntity& skin : GameUtil::Instance().GameConfig().heroSkins)
            if (before < skin.unlockMedal && skin.unlockMedal <= total) {
                HomeUICtr::haveNewSkinUnlock = true;
                break;
            }
    return total;
}

void GameResultPopCtr::DoubleReward() {
    // Once per match, even if a second video's answer arrives after the first.
    if (doubled_ || phase_ == Phase::Leaving) return;
    // Set before anything is stored, so a repeated call finds it and pays nothing.
    doubled_ = true;
    // The match's own medals are already stored: the video adds as many again.
    const int extra = _myMedalReward;
    // For a match worth 30, the panel goes to 60 while the store receives only the extra 30.
    // Passing the doubled figure to StoreMedals would pay the match's medals twice.
    _myMedalReward = Counters::SaturatingAdd(_myMedalReward, extra);
    SetRewardText(_myMedalReward);
    const int total = StoreMedals(extra);
    // Saved at once, without waiting for the player to continue, so leaving the program on this
    // screen keeps the extra medals.
    GameWorld::settings().save();
    if (OnRewardDoubled) OnRewardDoubled(_myMedalReward, total);
    engine::UiImage* button = DoubleRewardButton();
    if (!button) return;
    button->setRaycastTarget(false);
    button->setColor({0.7f, 0.7f, 0.7f, 0.5f});
    engine::Transform& t = button->transform();
    // The pulse may sit on the button or on its parent; the first one found is stopped. Stop
    // leaves the scale wherever the beat was, so it is set back to 1 here.
    for (engine::Transform* carrier : {&t, t.parent()}) {
        if (!carrier) continue;
        if (auto* pulse = carrier->object().getComponent<AttentionPulse>()) {
            pulse->Stop();
            carrier->setLocalScale({1, 1, 1});
            break;
        }
    }
}

void GameResultPopCtr::OnClickTapHome() {
    if (phase_ == Phase::Leaving) return;  // one way home, however many taps
    phase_ = Phase::Leaving;
    // The medals were stored when the result was decided (and the double reward's when earned);
    // only a save that failed then is tried again.
    engine::SettingsStore& store = GameWorld::settings();
    if (store.dirty()) store.save();
    // Read back from the store, so it already holds the double reward if there was one.
    const int total = store.getInt(GameConsts::KEY_MEDAL, 0);

    // Every threshold reached is reported on each way home, not just the highest: a total of 350
    // reports 300 and 100.
    if (Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance())
        for (auto [threshold, id] : {std::pair{1000, "achievement_1000"}, std::pair{500, "achievement_500"},
                                     std::pair{300, "achievement_300"}, std::pair{100, "achievement_100"}})
            if (total >= threshold && sdk->SupportAchievement()) sdk->UnlockAchievement(id);

    // Covers the popup again so its controls take no more taps while the home scene loads.
    if (block) block->setActive(true);
    GameUtil::PlayClickBtnSound();
    if (OnContinued) OnContinued(_myMedalReward, total);
    Loading::ShowLoading("HomeScene");
}

// Null when the panel, the path or the image is missing, so callers must test it.
engine::UiImage* GameResultPopCtr::DoubleRewardButton() const {
    if (!rewardPanel) return nullptr;
    engine::Transform* t = rewardPanel->transform().find(kDoubleRewardPath);
    return t ? t->object().getComponent<engine::UiImage>() : nullptr;
}

void GameResultPopCtr::SetRewardText(int medals) {
    if (!rewardPanel) return;
    if (engine::Transform* t = rewardPanel->transform().find("TextMedal"))
        if (auto* text = t->object().getComponent<engine::Text>()) text->setText(std::to_string(medals));
}

std::string GameResultPopCtr::RewardText() const {
    if (!rewardPanel) return {};
    engine::Transform* t = rewardPanel->transform().find("TextMedal");
    auto* text = t ? t->object().getComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string{};
}
