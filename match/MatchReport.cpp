/*
 * Turns the state of a match into one compact JSON line, with one ranking row per hero in the
 * order the manager lists them.
 */
#include "match/MatchReport.h"

#include <nlohmann/json.hpp>

#include "crowd/Hero.h"
#include "match/GameSceneMgr.h"

std::string MatchReportJson(const GameSceneMgr& mgr, uint64_t seed, uint64_t frames, HeroDeadWay ending) {
    // The ordered variant writes keys in the order they are assigned here; plain json would sort
    // them by name.
    nlohmann::ordered_json j;
    j["seed"] = seed;
    j["ending"] = HeroDeadWayName(ending);
    j["frames"] = frames;
    // Without a player's hero the count is 0.
    j["kills"] = mgr.Me() ? mgr.Me()->killedHeros.size() : 0;
    nlohmann::ordered_json ranking = nlohmann::ordered_json::array();
    for (const Hero* h : mgr.heroes()) {
        nlohmann::ordered_json row;
        row["name"] = h->heroName;
        row["ai"] = h->isAI;
        row["soldiers"] = h->SoldierCount();
        row["dead"] = h->isDead;
        row["deadWay"] = HeroDeadWayName(h->deadWay);
        ranking.push_back(row);
    }
    j["ranking"] = ranking;
    // A stored player name may hold bytes that are not UTF-8; they are replaced, never fatal.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
