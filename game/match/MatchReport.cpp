// The match summary: taken from the match manager at the end, written as JSON or as a sentence.
#include "game/match/MatchReport.h"

#include <nlohmann/json.hpp>

#include "game/crowd/Hero.h"
#include "game/match/GameSceneMgr.h"

namespace {

// The teens are tested first because their last digit would mislead: 11 gives "11th" and 112
// "112th", while 21 gives "21st".
std::string Ordinal(int n) {
    const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

// A dead player's own way of dying comes before the match's ending, so someone killed before the
// clock ran out reads "killed". A survivor gets the ending instead, and an empty answer makes the
// caller leave out the brackets.
std::string Reason(const MatchReport::Row& me, HeroDeadWay ending) {
    switch (me.dead ? me.deadWay : ending) {
    case HeroDeadWay::BeKilled: return "killed";
    case HeroDeadWay::HeroFallInHole: return "fell into a pit";
    case HeroDeadWay::AllSoldierFallInHole: return "lost the last card to a pit";
    case HeroDeadWay::Timeout: return "time ran out";
    default: return "";
    }
}

}  // namespace

// Reads the manager's state as it stands, so call it while the heroes still exist. The fields
// medals, totalMedals and saved keep their defaults here; a caller that knows them fills them in
// afterwards.
MatchReport MakeMatchReport(const GameSceneMgr& mgr, uint64_t seed, uint64_t frames, HeroDeadWay ending) {
    MatchReport r;
    r.seed = seed;
    r.ending = ending;
    r.frames = frames;
    r.clockSeconds = mgr.ClockElapsed();
    r.kills = mgr.Me() ? static_cast<int>(mgr.Me()->killedHeros.size()) : 0;
    // Rank is only the position in this list, so it must already be in its final order.
    for (const Hero* h : mgr.heroes())
        r.ranking.push_back({h->heroName, h->isAI, h->SoldierCount(), h->isDead, h->deadWay,
                             h->deadWay == HeroDeadWay::BeKilled ? h->beKilledName : std::string()});
    return r;
}

std::string MatchReportJson(const MatchReport& report) {
    // The ordered type writes keys in the order they are assigned, so moving these lines changes
    // the output.
    nlohmann::ordered_json j;
    j["seed"] = report.seed;
    j["ending"] = HeroDeadWayName(report.ending);
    j["frames"] = report.frames;
    j["kills"] = report.kills;
    nlohmann::ordered_json ranking = nlohmann::ordered_json::array();
    for (const MatchReport::Row& h : report.ranking) {
        nlohmann::ordered_json row;
        row["name"] = h.name;
        row["ai"] = h.ai;
        row["soldiers"] = h.soldiers;
        row["dead"] = h.dead;
        row["deadWay"] = HeroDeadWayName(h.deadWay);
        // Who beat whom, so a tally can tell the computer heroes' kills from the player's.
        if (h.deadWay == HeroDeadWay::BeKilled) row["beKilledName"] = h.beKilledName;
        ranking.push_back(row);
    }
    j["ranking"] = ranking;
    j["medals"] = report.medals;
    j["totalMedals"] = report.totalMedals;
    j["saved"] = report.saved;
    // A stored player name may hold bytes that are not UTF-8; they are replaced, never fatal.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Medals and the saved flag come out as 0 and false on this path, since nothing sets them between
// the two calls.
std::string MatchReportJson(const GameSceneMgr& mgr, uint64_t seed, uint64_t frames, HeroDeadWay ending) {
    return MatchReportJson(MakeMatchReport(mgr, seed, frames, ending));
}

std::string MatchReportLine(const MatchReport& report, int matchNumber, uint64_t matchFrames) {
    std::string line = "match " + std::to_string(matchNumber) + ": ";
    int place = 0;
    const MatchReport::Row* me = nullptr;
    // The first row not run by the computer is taken as the player, and its index plus one is the
    // place.
    for (size_t i = 0; i < report.ranking.size(); ++i)
        if (!report.ranking[i].ai) {
            me = &report.ranking[i];
            place = static_cast<int>(i) + 1;
            break;
        }
    // Winning needs the None ending as well as survival: a player who is first when time runs out
    // gets "you led; you were 1st of 4 (time ran out)".
    const bool won = report.ending == HeroDeadWay::None && me && !me->dead;
    const std::string of = " of " + std::to_string(report.ranking.size());
    if (won) {
        line += "you won, " + Ordinal(place) + of;
    } else {
        const std::string leader = report.ranking.empty() ? "nobody" : report.ranking.front().name;
        line += (me && place == 1 ? "you led" : leader + " won") + "; you were " + Ordinal(place) + of;
        if (me) {
            std::string why = Reason(*me, report.ending);
            if (!why.empty()) line += " (" + why + ")";
        }
    }
    line += ", " + std::to_string(report.kills) + (report.kills == 1 ? " kill" : " kills");
    // Three times the real count, to match the screens: 18 soldiers read as x54.
    line += ", crowd x" + std::to_string(me ? 3 * me->soldiers : 0);
    // Without a clock value, frames are rounded to the nearest second at 60 a second: 1649 gives
    // 27 and 1650 gives 28.
    const uint64_t seconds =
        report.clockSeconds >= 0 ? static_cast<uint64_t>(report.clockSeconds) : (matchFrames + 30) / 60;
    char length[32];
    // Seconds are padded to two digits, so 65 reads 1:05. The casts make the arguments fit the
    // format whatever type uint64_t is on the platform.
    std::snprintf(length, sizeof length, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    line += ", " + std::string(length);
    return line;
}
