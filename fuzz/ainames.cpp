// aiNames.txt: any bytes, in any encoding, as the name list, read and applied as the game does;
// the names drawn for a match must come from the list, distinct.
#include <set>
#include <string>

#include "game/foundation/GameUtil.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameUtil& util = [&]() -> GameUtil& {
        fuzz::World();
        return GameUtil::Instance();
    }();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> lines = ReadNameList(bytes);
    for (const std::string& l : lines)
        fuzz::Check(!l.empty() && l.find_first_of("\r\n") == std::string::npos, "a name is one non-empty line");
    for (const std::string& l : lines)
        fuzz::Check(std::string_view(" \t\v\f").find(l.front()) == std::string_view::npos &&
                        std::string_view(" \t\v\f").find(l.back()) == std::string_view::npos,
                    "a name is trimmed");
    // A byte-order mark opening the file is no part of the list (one later in the file, after
    // skipped blank lines say, is a name's own bytes).
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0 && bytes.substr(3).rfind("\xEF\xBB\xBF", 0) != 0)
        fuzz::Check(ReadNameList(bytes.substr(3)) == lines, "the byte-order mark is not part of the first name");

    util.ApplyConfiguration(std::string(R"({"testMode":false,"initMedal":0})"), std::vector<uint8_t>(data, data + size));
    const std::vector<std::string>& names = util.GameConfig().aiNames;
    fuzz::Check(!names.empty(), "there are always names for the computer heroes");
    if (!lines.empty()) fuzz::Check(names == lines, "the list read is the list used");
    std::set<std::string> pool(names.begin(), names.end());
    for (int count : {1, 3, 5}) {
        auto drawn = util.GetAINames(count);
        std::set<std::string> unique(drawn.begin(), drawn.end());
        fuzz::Check(unique.size() == drawn.size() && !drawn.empty() && drawn.size() <= static_cast<size_t>(count),
                    "names drawn are distinct and no more than asked");
        for (const std::string& n : drawn) fuzz::Check(pool.count(n) == 1, "a drawn name is on the list");
    }
    return 0;
}
