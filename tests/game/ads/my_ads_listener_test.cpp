// The game's ad listener: the base line and fan-out first, then its own callback with the same
// arguments.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ads/MyAdsListener.h"
#include "engine/core/Log.h"

using Supports::eAdsTypes;

namespace {

// Checks what the ad listener does for each event: one log line, then the registered handler, then
// the callback set for that event. The handler and the callbacks append to one shared list, so the
// order of its entries is the order of the calls. The log line is checked separately, by its
// count. A second test fires events with no handler and no callbacks set.
class CountingHandler : public Supports::IAdsHandler {
public:
    // Held by reference, so the list must outlive the handler.
    std::vector<std::string>& out;
    explicit CountingHandler(std::vector<std::string>& o) : out(o) {}
    void OnAdsResult(eAdsTypes, const std::string&, bool) override { out.push_back("handler"); }
    void OnAdsReady(eAdsTypes, const std::string&) override { out.push_back("handler"); }
    void OnAdsFailed(eAdsTypes, const std::string&) override { out.push_back("handler"); }
    void OnAdsShown(eAdsTypes, const std::string&) override { out.push_back("handler"); }
    void OnAdsClicked(eAdsTypes, const std::string&) override { out.push_back("handler"); }
    void OnAdsDismissed(eAdsTypes, const std::string&) override { out.push_back("handler"); }
};

TEST(MyAdsListenerTest, EachEventRunsTheBaseThenItsOwnCallback) {
    std::vector<std::string> order;
    Supports::MyAdsListener l;
    CountingHandler h(order);
    l.AddHandler(&h);
    // Builds a callback that records its label and both arguments, so a wrong event or changed
    // arguments show up in the text.
    auto note = [&order](const char* name) {
        return [&order, name](eAdsTypes t, const std::string& u) {
            order.push_back(std::string(name) + " " + Supports::ToString(t) + " " + u);
        };
    };
    // This callback also takes the result flag, so the helper above does not fit it.
    l.onRewardsCallback = [&order](eAdsTypes t, const std::string& u, bool ret) {
        order.push_back("rewards " + Supports::ToString(t) + " " + u + " " + Supports::BoolText(ret));
    };
    l.onAdsReadyCallback = note("ready");
    l.onAdsFailedCallback = note("failed");
    l.onAdsShowedCallback = note("showed");
    l.onAdsDismissedCallback = note("dismissed");

    struct Case {
        std::function<void()> fire;
        std::string line, callback;  // callback empty: none for this event
    };
    // The clicked event has an empty callback text: the handler must still hear of it, and nothing
    // may follow.
    const std::vector<Case> cases = {
        {[&] { l.OnAdsResult(eAdsTypes::REWARD_VIDEO, "u", false); },
         "#AdsListener::OnAdsResult, dummy listener![REWARD_VIDEO-u-False]", "rewards REWARD_VIDEO u False"},
        {[&] { l.OnAdsReady(eAdsTypes::BANNER, "b"); }, "#AdsListener::OnAdsReady, dummy listener![BANNER-b]",
         "ready BANNER b"},
        {[&] { l.OnAdsFailed(eAdsTypes::REWARD_VIDEO, "u"); }, "#AdsListener::OnAdsFailed, dummy listener![REWARD_VIDEO-u]",
         "failed REWARD_VIDEO u"},
        {[&] { l.OnAdsShown(eAdsTypes::INTERSTITIAL, "i"); }, "#AdsListener::OnAdsShown, dummy listener![INTERSTITIAL-i]",
         "showed INTERSTITIAL i"},
        {[&] { l.OnAdsDismissed(eAdsTypes::REWARD_VIDEO, "u"); },
         "#AdsListener::OnAdsDismissed, dummy listener![REWARD_VIDEO-u]", "dismissed REWARD_VIDEO u"},
        {[&] { l.OnAdsClicked(eAdsTypes::REWARD_VIDEO, "u"); }, "#AdsListener::OnAdsClicked, dummy listener![REWARD_VIDEO-u]",
         ""},
    };
    for (const Case& c : cases) {
        // The list is shared by all cases, so entries of the previous event must go first. The log
        // capture is likewise new for each case.
        order.clear();
        engine::LogCapture log;
        c.fire();
        EXPECT_EQ(log.count(c.line), 1) << c.line;
        std::vector<std::string> expected{"handler"};
        if (!c.callback.empty()) expected.push_back(c.callback);
        // Comparing whole lists catches a wrong order, a missing call and a repeated one alike.
        EXPECT_EQ(order, expected) << c.line;
    }
}

TEST(MyAdsListenerTest, UnsetCallbacksAreSkipped) {
    Supports::MyAdsListener l;
    engine::LogCapture log;
    l.OnAdsResult(eAdsTypes::REWARD_VIDEO, "u", true);
    l.OnAdsReady(eAdsTypes::REWARD_VIDEO, "u");
    l.OnAdsFailed(eAdsTypes::REWARD_VIDEO, "u");
    l.OnAdsShown(eAdsTypes::REWARD_VIDEO, "u");
    l.OnAdsDismissed(eAdsTypes::REWARD_VIDEO, "u");
    // Five events give five lines in total, so an unset callback must not log anything of its own.
    EXPECT_EQ(log.lines().size(), 5u);
}

}  // namespace
