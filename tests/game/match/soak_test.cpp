// Whole seeded matches played by the bots on the real scene, at every difficulty: no match outlives
// its clock, every ending agrees with how the heroes finished, and the match's own books stay
// straight. How often each ending comes is balance, reported here and by tools/balance.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "game/crowd/Hero.h"
#include "game/crowd/Soldier.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"
#include "game/match/GameSceneMgr.h"
#include "game/match/MatchReport.h"
#include "game/scenes/GameScene.h"

namespace {

// Plays matches without drawing, stepping a world at a fixed 1/60 s until the match-ended callback
// fires or 4200 frames have passed. PlayMatch gathers its findings in an Outcome instead of
// asserting, and the two tests below judge them: one over many seeds, the other by playing a seed
// twice. The settings, the match manager, its callback and the dead count are reached through
// statics, so matches must run one after another, and PlayMatch clears what it installed before it
// returns.
constexpr int kFrameLimit = 70 * 60;  // the one-minute clock and the intro fit well inside

// The ending and the report are filled in only when the callback fires, so they mean something
// only if ended is true. A None ending stands for a win.
struct Outcome {
    bool ended = false;
    HeroDeadWay ending = HeroDeadWay::None;
    int frames = 0;
    std::vector<HeroDeadWay> deadWays;  // of every hero that left
    std::string report;
    std::vector<std::string> broken;  // books that did not add up
};

// Settings, data directory and options must be in place before the world is started, since the
// match is built from them. The log capture also starts first, so errors logged while the scene
// loads count against the match.
Outcome PlayMatch(uint64_t seed, Difficulty difficulty = Difficulty::Normal, bool fairBot = false) {
    Outcome out;
    engine::SettingsStore settings;
    GameWorld::setSettings(&settings);
    GameWorld::setDataDir(SUITSTORM_SOURCE_DATA_DIR);
    GameSceneOptions options;
    options.bot = true;
    options.fairBot = fairBot;
    options.difficulty = difficulty;
    engine::LogCapture logs;
    auto world = StartMatchWorld(options, seed);
    // Captures this function's locals by reference, which is why the callback has to be cleared
    // before the function returns.
    GameSceneMgr::OnMatchEnded = [&](GameSceneMgr& mgr, HeroDeadWay e) {
        out.ended = true;
        out.ending = e;
        // The report is taken here, at the moment of the ending, so that later changes in the
        // world cannot alter what the replay test compares.
        out.report = MatchReportJson(mgr, seed, world->frameCount(), e);
        // The ending is the one the heroes' state calls for at the moment it is declared.
        Hero* me = mgr.Me();
        int computersIn = 0;
        for (Hero* h : mgr.heroes()) computersIn += h->isAI && !h->isDead;
        if (!me) return;
        if (e == HeroDeadWay::None && (me->isDead || computersIn > 0))
            out.broken.push_back("a win with the player out or a computer hero in");
        if (e == HeroDeadWay::Timeout && mgr.totalTime != 0) out.broken.push_back("a timeout with time on the clock");
        // For an ending that is neither a win nor a timeout, the player must be out and the ending
        // must equal the player's own way of leaving.
        if (e != HeroDeadWay::None && e != HeroDeadWay::Timeout && (!me->isDead || me->deadWay != e))
            out.broken.push_back("the ending is not how the player left");
    };
    auto broken = [&](std::string what) { out.broken.push_back(std::move(what)); };
    // The callback only sets a flag, so the step in which the match ends still runs to its end
    // before the loop stops.
    while (!out.ended && out.frames < kFrameLimit) {
        world->step(1.f / 60.f);
        ++out.frames;
        GameSceneMgr* mgr = GameSceneMgr::Instance;
        // Checked after each step, so an excess that lasts several frames is listed once per
        // frame.
        if (mgr && static_cast<int>(mgr->_pais.size()) > mgr->maxPaiOnMap) broken("more cards than maxPaiOnMap");
    }
    // These checks need the world still alive, and they run even when the match hit the frame
    // limit, so a stuck match also gets its books examined.
    if (GameSceneMgr* mgr = GameSceneMgr::Instance) {
        int left = 0;
        std::set<int> places;
        Hero* me = mgr->Me();
        for (Hero* h : mgr->heroes()) {
            if (h->isDead) {
                ++left;
                out.deadWays.push_back(h->deadWay);
                if (h->deadWay == HeroDeadWay::None || h->deadWay == HeroDeadWay::Timeout)
                    broken(h->heroName + " left without a way of leaving");
                // Order numbers of leaving start at 1 and may not repeat; a failed insert into the
                // set reveals a duplicate.
                if (!places.insert(h->deadIdx).second || h->deadIdx < 1) broken(h->heroName + " has a bad deadIdx");
                if (h->SoldierCount() != 0) broken(h->heroName + " left with soldiers");
            } else if (h->deadWay != HeroDeadWay::None) {
                broken(h->heroName + " has a way of leaving but is still in play");
            }
            // A hero beaten in a fight names its winner, another hero of this match; no other does.
            bool named = false;
            for (Hero* w : mgr->heroes()) named = named || (w != h && w->heroName == h->beKilledName);
            // Comparing two truths with != catches both mistakes: a beaten hero without a valid
            // winner, and a winner named for a hero that left another way or is still in play.
            if ((h->deadWay == HeroDeadWay::BeKilled) != named)
                broken(h->heroName + " has beKilledName \"" + h->beKilledName + "\" for " + HeroDeadWayName(h->deadWay));
            for (auto& r : h->_soldiers) {
                Soldier* s = r.get();
                if (!s) {
                    broken(h->heroName + " lists a soldier that is gone");
                } else if (s->hero.get() != h || s->object().name() != h->object().name()) {
                    broken(h->heroName + " lists a soldier of another crowd");
                }
            }
        }
        if (GameSceneMgr::deadCount != left) broken("deadCount does not match the heroes that left");
        if (out.ended && me) {
            int kills = 0;
            for (Hero* h : mgr->heroes())
                if (h->isAI && h->deadWay == HeroDeadWay::BeKilled && h->beKilledName == me->heroName) ++kills;
            // Compares two separate records of the same fights: the list the player keeps and the
            // names the beaten computer heroes carry.
            if (static_cast<int>(me->killedHeros.size()) != kills) broken("the player's kills are not the heroes it beat");
        }
    }
    for (const auto& line : logs.lines())
        if (line.level == engine::LogLevel::Error) broken("error line: " + line.text);
    // The callback goes first because it refers to locals, then the world while its settings still
    // exist, and last the pointer to the local settings store. Resetting the options keeps this
    // match's choices out of the next one.
    GameSceneMgr::OnMatchEnded = nullptr;
    world.reset();
    GameWorld::set(nullptr);
    GameWorld::setSettings(nullptr);
    CurrentGameSceneOptions() = GameSceneOptions{};
    return out;
}

// 200 matches take about a minute and a half in the sanitizer build; SUITSTORM_SOAK_MATCHES=N
// plays another number.
int MatchCount() {
    const char* n = std::getenv("SUITSTORM_SOAK_MATCHES");
    // Text that is not a number turns into 0, and zero or less falls back to 200, so a bad value
    // cannot make the soak pass by playing nothing.
    int count = n && *n ? std::atoi(n) : 200;
    return count > 0 ? count : 200;
}

TEST(Soak, EveryMatchEndsInTimeAsItsHeroesFinishedWithItsBooksStraight) {
    const int matches = MatchCount();
    std::map<HeroDeadWay, int> endings, ways;
    long frames = 0;
    for (int i = 0; i < matches; ++i) {
        uint64_t seed = 1000 + static_cast<uint64_t>(i);
        // Every level with both bots, in turn.
        const Difficulty levels[] = {Difficulty::Normal, Difficulty::Easy, Difficulty::Hard};
        // Remainders by 3 and by 2 meet in every pairing within six matches: 0 is Normal with the
        // plain bot, 1 Easy with the fair one, 2 Hard plain, 3 Normal fair, 4 Easy plain, 5 Hard
        // fair.
        Outcome o = PlayMatch(seed, levels[i % 3], i % 2 == 1);
        // An overrun stops the whole soak at once, while broken books are reported and the
        // remaining seeds still play.
        ASSERT_TRUE(o.ended) << "seed " << seed << " ran past " << kFrameLimit << " frames";
        for (const std::string& b : o.broken) ADD_FAILURE() << "seed " << seed << ": " << b;
        ++endings[o.ending];
        frames += o.frames;
        for (HeroDeadWay w : o.deadWays) ++ways[w];
    }
    std::ostringstream table;
    table << matches << " matches, " << frames / 60.0 / matches << " s each on average; endings:";
    for (auto [e, n] : endings) table << " " << HeroDeadWayName(e) << "=" << n;
    table << "; ways of leaving:";
    for (auto [w, n] : ways) table << " " << HeroDeadWayName(w) << "=" << n;
    std::cout << table.str() << "\n";
    RecordProperty("distribution", table.str());
}

// Both runs happen in one process, so state left over from the first would also show up as a
// difference. Comparing frames as well as reports catches a change in pace.
TEST(Soak, ASeedReplaysItsMatch) {
    for (uint64_t seed : {7u, 8u}) {
        Difficulty level = seed == 7 ? Difficulty::Normal : Difficulty::Hard;
        Outcome a = PlayMatch(seed, level, seed == 8), b = PlayMatch(seed, level, seed == 8);
        ASSERT_TRUE(a.ended);
        EXPECT_EQ(a.report, b.report) << seed;
        EXPECT_EQ(a.frames, b.frames) << seed;
    }
}

}  // namespace
