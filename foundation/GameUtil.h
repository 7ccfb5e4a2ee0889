// Process-wide game facts: the computer heroes' names (and, later, the configuration and skins).
#pragma once

#include <string>
#include <vector>

class GameUtil {
public:
    static GameUtil& Instance();
    // `count` distinct names chosen at random from the name list; fewer when the list is shorter.
    std::vector<std::string> GetAINames(int count);
    std::vector<std::string> aiNames;

private:
    GameUtil();
};
