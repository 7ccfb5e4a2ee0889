// The player's counts: they stop at the top instead of wrapping, and a stored value no count can
// have is read as the nearest one, once, with a warning.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/foundation/Counters.h"

TEST(CountersTest, AddingStopsAtTheLargestCount) {
    struct Case {
        int a, b, sum;
    } cases[] = {
        {0, 0, 0}, {40, 2, 42}, {INT_MAX - 1, 1, INT_MAX}, {INT_MAX, 28, INT_MAX}, {INT_MAX - 5, INT_MAX, INT_MAX},
        {7, -3, 7},  // nothing takes a count down
        {-9, 2, 2},  // a count below zero is taken as 0
    };
    for (const Case& c : cases) EXPECT_EQ(Counters::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;

    engine::SettingsStore store;
    store.setInt("Medal", INT_MAX - 10);
    EXPECT_EQ(Counters::Add(store, "Medal", 28), INT_MAX);
    EXPECT_EQ(store.getInt("Medal"), INT_MAX);
    EXPECT_EQ(Counters::Add(store, "WinCount", 1), 1) << "an absent count starts at 0";
}

TEST(CountersTest, NegativeStoredCountsAreReadAsZeroWithOneWarningEach) {
    engine::SettingsStore store;
    store.setInt("Medal", -2147483619);
    store.setInt("KillHeroCount", -1);
    store.setInt("PlayTimes", 12);
    store.setInt("music", -1);  // not a count: left as it is
    engine::LogCapture logs;
    Counters::Sanitize(store);
    Counters::Sanitize(store);
    EXPECT_EQ(store.getInt("Medal"), 0);
    EXPECT_EQ(store.getInt("KillHeroCount"), 0);
    EXPECT_EQ(store.getInt("PlayTimes"), 12);
    EXPECT_EQ(store.getInt("music"), -1);
    EXPECT_EQ(logs.count("-2147483619"), 1);
    EXPECT_EQ(logs.count("KillHeroCount"), 1);
    EXPECT_EQ(logs.lines().size(), 2u);
}
