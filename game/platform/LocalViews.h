// The game's own screens standing in for the platform's views where the platform has none (the
// desktop and the browser): a records screen for the leaderboard, an achievements screen, and the
// shipped privacy and terms pages shown inside the game. The screens install them; the desktop
// implementation of the services calls them and answers "supported" once they are installed.
#pragma once

#include <functional>
#include <string>

namespace Supports {

struct LocalViews {
    std::function<void(const std::string& leaderboardId)> showLeaderboard;
    std::function<void()> showAchievements;
    // A page of the shipped data (GameConsts::PRIVACY, TERMS).
    std::function<void(const std::string& page)> showPage;

    bool installed() const { return showLeaderboard && showAchievements && showPage; }

    static LocalViews& Current() {
        static LocalViews views;
        return views;
    }
};

}  // namespace Supports
