// The match display: rows, bars and texts, and the end-of-match bookkeeping.
#include "game/screens/GameUICtr.h"

#include "game/audio/AudioManager.h"
#include "game/crowd/Hero.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/Counters.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/foundation/PlayerRecords.h"
#include "game/match/GameSceneMgr.h"
#include "game/platform/PlatformSDK.h"
#include "game/screens/GameResultPopCtr.h"
#include "game/screens/TweenHelpers.h"
#include "game/screens/UiKit.h"

// Runs the match display and does the bookkeeping when a match ends. start builds the leader rows
// and parks them with the bars off screen, so it must come before Show, which slides them in;
// after that UpdateNameBar refills the rows from the match's hero order and lateUpdate copies
// changed texts to their views. ShowResultPopup adds the match to the stored counters, reports
// achievements, stores the medals and saves once, while DelayShow opens the result popup a second
// or two later. A match given up goes through RecordAbandoned instead, which shows no result and
// stores no medals. The result popup reads sprites through Instance while this display lives.
GameUICtr* GameUICtr::Instance = nullptr;

namespace {

// Number of leader rows and of flag slots; start fills exactly this many of each, and
// GetFlagSprite uses it as its bound.
constexpr int kRows = 4;
// Where the bars wait outside the screen before play, and where the rows wait (top-right space).
constexpr float kBarWaitingX = -10.f;
constexpr float kRowWaitingX = 150.f;
constexpr float kNotchDrop = 60.f;

// Without a sheet it returns null silently; a sheet that lacks the frame is logged. Both leave the
// caller with a null sprite.
engine::SpritePtr Frame(const std::shared_ptr<engine::SpriteAtlas>& atlas, const std::string& name) {
    if (!atlas) return nullptr;
    engine::SpritePtr s = atlas->getSprite(name);
    if (!s) engine::logError("GameUICtr: the display's sheet has no frame \"" + name + "\"");
    return s;
}

void SetAnchoredX(engine::RectTransform* rt, float x) {
    if (rt) rt->setAnchoredPosition({x, rt->anchoredPosition().y});
}

void DropBy(engine::RectTransform* rt, float dy) {
    if (rt) rt->setAnchoredPosition({rt->anchoredPosition().x, rt->anchoredPosition().y - dy});
}

void SyncText(DisplayText& t) {
    // Writes only on a difference, so an unchanged text costs a comparison each frame and not a
    // new layout of the view.
    if (engine::Text* view = t.view.get(); view && view->text() != t.text) view->setText(t.text);
}

// Each threshold reached is reported, in the order given.
void UnlockEach(Supports::PlatformSDK* sdk, int value, std::initializer_list<std::pair<int, const char*>> steps,
                bool askSupport) {
    // Nothing here remembers earlier reports, so a threshold once passed is reported again after
    // each later match: 120 kills report 100, 50 and 20 every time.
    if (!sdk) return;
    for (auto [threshold, id] : steps) {
        if (value < threshold) continue;
        // With askSupport false the unlock is sent without asking the platform first.
        if (askSupport && !sdk->SupportAchievement()) continue;
        sdk->UnlockAchievement(id);
    }
}

}  // namespace

void GameUICtr::awake() {
    Instance = this;
}

void GameUICtr::onDestroy() {
    // A newer display may have taken Instance before this one is destroyed; clearing it regardless
    // would cut that one off.
    if (Instance == this) Instance = nullptr;
}

void GameUICtr::start() {
    _flagSprites[0] = Frame(gameUIAtlas, "01");
    _flagSprites[1] = Frame(gameUIAtlas, "02");
    _flagSprites[2] = Frame(gameUIAtlas, "03");
    // The fourth place has no flag of its own; rows that get null hide their flag object.
    _flagSprites[3] = nullptr;
    _soldierSprites.clear();
    // The keys must match what Hero::SoldierNO returns, since GetSoldierSprite looks them up by
    // that text; "2" leads to the frame "Soldier2".
    for (const char* no : {"1", "2", "3", "4"}) _soldierSprites[no] = Frame(gameUIAtlas, std::string("Soldier") + no);
    _deadSprite = Frame(gameUIAtlas, "kuluo");

    SetAnchoredX(coutDownBar.get(), barWaitingX());
    SetAnchoredX(timeBar.get(), barWaitingX());
    SetAnchoredX(killBar.get(), barWaitingX());

    _gameLeadItems.clear();
    engine::Template row = world().loadTemplate("UI/GameLeaderItem");
    if (!row) {
        engine::logError("GameUICtr: no template \"UI/GameLeaderItem\"; the leader rows are not shown");
    } else if (anchor_Top_Right) {
        for (int i = 0; i < kRows; ++i) {
            engine::Object* o = world().instantiate(row, &anchor_Top_Right->transform());
            engine::Vec3 scale = o->transform().localScale();  // the template's own
            o->transform().setLocalPosition({0, 0, 0});
            o->transform().setLocalScale(scale);
            // Comes after the local position is reset, which would otherwise undo it. Rows are 50
            // apart: -35, -85, -135, -185.
            if (auto* rt = o->getComponent<engine::RectTransform>())
                rt->setAnchoredPosition({rowWaitingX(), -35.f - 50.f * static_cast<float>(i)});
            // Added even when the component is missing, so an index in this list stays the same as
            // the place; users of the list test each entry.
            _gameLeadItems.push_back(o->getComponent<GameLeadItem>());
        }
        // Gives the first row the player's colour until UpdateNameBar colours the rows by who
        // really holds them.
        if (GameLeadItem* first = _gameLeadItems.front().get(); first && first->bg) first->bg->setColor(myHeroColor);
    }
    if (GameUtil::HaveNotch()) ApplyNotchOffset();
    // Fills the text views now, so they do not show the template's texts before the first regular
    // update.
    lateUpdate();
}

// The safe area's right inset is added so the rows wait clear of the edge: an inset of 44 gives
// 194. Without a safe area the plain 150 is used.
float GameUICtr::rowWaitingX() const {
    const uikit::SafeArea* safe = edges.get();
    return kRowWaitingX + (safe ? safe->edges().right : 0.f);
}

// Mirror of rowWaitingX for the left edge: an inset of 44 gives -54. Also where the countdown bar
// returns to when hidden.
float GameUICtr::barWaitingX() const {
    const uikit::SafeArea* safe = edges.get();
    return kBarWaitingX - (safe ? safe->edges().left : 0.f);
}

// The drop is relative to the current position, so a second run would lower both corners by 120
// instead of 60; the flag prevents that.
void GameUICtr::ApplyNotchOffset() {
    if (notchApplied_) return;
    notchApplied_ = true;
    DropBy(topLeft.get(), kNotchDrop);
    DropBy(anchor_Top_Right.get(), kNotchDrop);
}

void GameUICtr::lateUpdate() {
    SyncText(txtTime);
    SyncText(txtKill);
    SyncText(txtCountDown);
}

// The result popup passes hero indexes, which may go past the rows; those get null just like the
// fourth place.
engine::SpritePtr GameUICtr::GetFlagSprite(int i) const {
    return i >= 0 && i < kRows ? _flagSprites[i] : nullptr;
}

engine::SpritePtr GameUICtr::GetSoldierSprite(const std::string& no) const {
    auto it = _soldierSprites.find(no);
    return it == _soldierSprites.end() ? nullptr : it->second;
}

// Slides in the rows one after another, with delays of 0.1 to 0.4 s, and the time and kill bars
// with the first. The countdown bar is left out, because ShowOrHideTimeCoutDown moves it on its
// own.
void GameUICtr::Show() {
    shown = true;
    for (size_t i = 0; i < _gameLeadItems.size(); ++i) {
        GameLeadItem* item = _gameLeadItems[i].get();
        auto* rt = item ? item->object().getComponent<engine::RectTransform>() : nullptr;
        if (!rt) continue;
        screens_anim::AnchoredX(*rt, -140.f, 0.3f).ease(engine::Ease::OutQuart).delay(0.1f + 0.1f * static_cast<float>(i));
    }
    for (engine::RectTransform* bar : {timeBar.get(), killBar.get()})
        if (bar) screens_anim::AnchoredX(*bar, 172.f, 0.3f).ease(engine::Ease::OutQuart).delay(0.1f);
}

void GameUICtr::ShowOrHideTimeCoutDown(bool show) {
    countdownShown = show;
    engine::RectTransform* bar = coutDownBar.get();
    if (!bar) return;
    // Ends a slide still under way; otherwise showing and hiding in quick succession would leave
    // two tweens writing the same x.
    world().tweens().killTarget(bar);
    if (show)
        screens_anim::AnchoredX(*bar, 222.f, 0.35f).ease(engine::Ease::OutQuart);
    else
        screens_anim::AnchoredX(*bar, barWaitingX(), 0.3f).ease(engine::Ease::InQuart);
}

// Rows belong to places, not heroes: row i shows whoever is now at index i, so name, colour and
// soldier are all set again on each call.
void GameUICtr::UpdateNameBar() {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr) return;
    const std::vector<Hero*>& heroes = mgr->heroes();
    // A row with no hero in the match (fewer computer heroes than rows) is not drawn, rather than
    // showing the template's blank row.
    for (size_t i = 0; i < _gameLeadItems.size(); ++i)
        if (GameLeadItem* row = _gameLeadItems[i].get(); row && row->object().activeSelf() != (i < heroes.size()))
            row->object().setActive(i < heroes.size());
    for (size_t i = 0; i < heroes.size() && i < _gameLeadItems.size(); ++i) {
        GameLeadItem* row = _gameLeadItems[i].get();
        const Hero* hero = heroes[i];
        if (!row || !hero) continue;
        if (row->txtUserName) row->txtUserName->setText(hero->heroName);
        if (row->txtSolderCount) row->txtSolderCount->setText(std::string("x").append(std::to_string(3 * hero->SoldierCount())));
        engine::SpritePtr flag = _flagSprites[i];
        if (row->soldier) row->soldier->setSprite(GetSoldierSprite(hero->SoldierNO()));
        if (row->bg) row->bg->setColor(hero->isAI ? _defaultHeroColor : myHeroColor);
        // Being dead replaces the flag of the place, so even the fourth row, which has none while
        // its hero lives, then shows a sprite.
        if (hero->isDead) flag = _deadSprite;
        if (row->flag) {
            row->flag->setSprite(flag);
            row->flag->object().setActive(flag != nullptr);
        }
    }
}

// Call once per match: each call adds a play and the match's counts to the store and starts
// another popup.
void GameUICtr::ShowResultPopup(HeroDeadWay deadWay) {
    resultRequested = true;
    result = deadWay;
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    const Hero* me = mgr ? mgr->Me() : nullptr;
    engine::SettingsStore& store = GameWorld::settings();
    Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance();

    if (AudioManager* audio = AudioManager::Instance()) audio->StopMusicByPath("Audio/walk");
    if (mgr)
        if (engine::Object* t = mgr->tutorial.get()) t->setActive(false);

    // Soldiers left at the end, three for each one in the data; 0 when the match or the player's
    // hero is missing.
    const int crowd = me ? 3 * me->SoldierCount() : 0;
    Counters::Add(store, GameConsts::KEY_PLAY_TIMES, 1);

    const int soldiers = Counters::Add(store, GameConsts::KEY_SOLDIER_COUNT, crowd);
    // The board receives the running total over all matches, not this match's crowd.
    if (sdk && sdk->SupportLeaderboard()) sdk->SubmitScore("leaderboard_soldiers", soldiers);

    const bool meLeft = me && me->isDead;
    // Falling into the pit gets two seconds before the popup, the other endings one.
    if (deadWay == HeroDeadWay::HeroFallInHole) {
        startRoutine(DelayShow(HeroDeadWay::HeroFallInHole, 2));
        store.setInt(GameConsts::KEY_CONTINUE_WIN_COUNT, 0);
    } else if (deadWay != HeroDeadWay::None || meLeft) {
        startRoutine(DelayShow(deadWay, 1));
        store.setInt(GameConsts::KEY_CONTINUE_WIN_COUNT, 0);
    } else {
        // A win needs both a None result and a player still alive; otherwise the branch above has
        // reset the streak.
        const int wins = Counters::Add(store, GameConsts::KEY_WIN_COUNT, 1);
        if (sdk && sdk->SupportLeaderboard()) sdk->SubmitScore("leaderboard_won_matches", wins);
        UnlockEach(sdk, wins,
                   {{20, "achievement_20_2"}, {50, "achievement_50_2"}, {100, "achievement_100_3"}, {500, "achievement_500_3"}},
                   false);
        // Counts wins in a row, since the losing branches and RecordAbandoned set it to 0.
        const int streak = Counters::Add(store, GameConsts::KEY_CONTINUE_WIN_COUNT, 1);
        UnlockEach(sdk, streak,
                   {{5, "achievement_win_5_matches"}, {10, "achievement_win_10_matches"}, {20, "achievement_win_20_matches"}},
                   true);
        startRoutine(DelayShow(HeroDeadWay::None, 1));
    }

    const int kills = Counters::Add(store, GameConsts::KEY_KILL_HERO_COUNT, me ? static_cast<int>(me->killedHeros.size()) : 0);
    UnlockEach(sdk, kills, {{500, "achievement_500_2"}, {100, "achievement_100_2"}, {50, "achievement_50"}, {20, "achievement_20"}},
               false);

    // Judged on this match alone: 300 takes 100 soldiers in the data, and 100 takes 34, as 33 make
    // only 99.
    UnlockEach(sdk, crowd, {{300, "achievement_300_2"}, {100, "achievement_100_4"}}, false);

    const int added = Counters::Add(store, GameConsts::KEY_ADD_SOLDER_COUNT, crowd);
    UnlockEach(sdk, added, {{5000, "achievement_5000"}, {2000, "achievement_2000"}, {1000, "achievement_1000_2"}}, false);

    // Place counted from one, with 0 for a player not found in the list.
    int place = 0;
    if (mgr)
        for (size_t i = 0; i < mgr->heroes().size(); ++i)
            if (mgr->heroes()[i] == me) place = static_cast<int>(i) + 1;
    // Uses the largest crowd the player had during the match, where the counters above use what
    // was left at the end.
    PlayerRecords::NoteMatch(store, place, me ? 3 * me->PeakSoldierCount() : 0);

    // The medals the player is about to be shown are stored now, with the rest: a run that ends on
    // the result screen (closed, killed, out of frames) keeps them.
    medalsStored = 0;
    // Place 2 reads medalRewards[1]. Testing place above 0 first keeps the index from going below
    // zero, and a place beyond the list pays nothing, as in the popup's MedalFor, so the stored
    // and shown amounts agree.
    if (mgr && place > 0 && static_cast<size_t>(place) <= mgr->medalRewards.size()) medalsStored = mgr->medalRewards[place - 1];
    // StoreMedals does not save, so it has to stay ahead of the save below.
    GameResultPopCtr::StoreMedals(medalsStored);

    // One save for the whole match: a crash before it keeps the previous match's records whole.
    store.save();
}

// A match given up counts as played and breaks the winning streak; wins, kills, soldiers and
// medals are left untouched.
void GameUICtr::RecordAbandoned() {
    if (AudioManager* audio = AudioManager::Instance()) audio->StopMusicByPath("Audio/walk");
    engine::SettingsStore& store = GameWorld::settings();
    Counters::Add(store, GameConsts::KEY_PLAY_TIMES, 1);
    store.setInt(GameConsts::KEY_CONTINUE_WIN_COUNT, 0);
    store.save();
}

engine::Routine GameUICtr::DelayShow(HeroDeadWay deadWay, float delay) {
    // By the time this wait ends ShowResultPopup has stored and saved everything, so a failure to
    // load the popup costs the player the view of the result and not the medals.
    co_await engine::WaitSeconds{delay};
    engine::Template popup = world().loadTemplate("UI/ResultPopup");
    if (!popup) {
        engine::logError("GameUICtr: no template \"UI/ResultPopup\"; the result is not shown");
        co_return;
    }
    // Made under the display's own transform, so the popup belongs to the display.
    engine::Object* o = world().instantiate(popup, &transform());
    o->transform().setLocalScale({1, 1, 1});
    o->transform().setLocalPosition({0, 0, 0});
    if (auto* ctr = o->getComponent<GameResultPopCtr>())
        ctr->Show(deadWay);
    else
        engine::logError("GameUICtr: \"UI/ResultPopup\" carries no result popup");
}
