/*
 * Holds one process-wide list of computer names and hands out random picks from it, drawing its
 * randomness from the current world.
 */
#include "foundation/GameUtil.h"

#include "crowd/MathUtil.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "foundation/GameWorld.h"

GameUtil& GameUtil::Instance() {
    static GameUtil instance;
    return instance;
}

GameUtil::GameUtil()
    : aiNames{"Ace", "Duke", "Jester", "Baron", "Clover", "Dice", "Flush", "Joker", "Knave", "Lotus",
              "Maverick", "Pip", "Queenie", "Rook", "Spade", "Trey"} {}

std::vector<std::string> GameUtil::GetAINames(int count) {
    std::vector<std::string> shuffled = aiNames;
    // The copy is shuffled, so the list itself keeps its order. Without a current world the names
    // come in list order.
    if (engine::World* w = GameWorld::current()) shuffled = MathUtil::RandomSort(aiNames, w->random("names"));
    if (count > static_cast<int>(shuffled.size())) {
        engine::logError("GameUtil: asked for " + std::to_string(count) + " computer names but the list has " +
                         std::to_string(shuffled.size()));
        count = static_cast<int>(shuffled.size());
    }
    // A negative count would turn into a huge size in the cast below.
    if (count < 0) count = 0;
    shuffled.resize(static_cast<size_t>(count));
    return shuffled;
}
