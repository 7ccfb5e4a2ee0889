// The ad listener's log lines and fan-out to its handlers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/platform/AdsListener.h"

using Supports::eAdsTypes;

namespace {

// Records every event as "<name> <event>".
class NamedHandler : public Supports::IAdsHandler {
public:
    // Handlers keep a reference to the caller's list, so several can write into one and reveal the
    // order in which they were reached. The list must outlive them.
    NamedHandler(std::string name, std::vector<std::string>& out) : name_(std::move(name)), out_(out) {}
    std::function<void()> onResult;  // runs inside OnAdsResult

    // The event is noted before the hook runs, so it is on record whatever the hook does to the
    // listener.
    void OnAdsResult(eAdsTypes t, const std::string& u, bool ret) override {
        note("Result " + Supports::ToString(t) + " " + u + " " + Supports::BoolText(ret));
        if (onResult) onResult();
    }
    void OnAdsReady(eAdsTypes t, const std::string& u) override { note("Ready " + Supports::ToString(t) + " " + u); }
    void OnAdsFailed(eAdsTypes t, const std::string& u) override { note("Failed " + Supports::ToString(t) + " " + u); }
    void OnAdsShown(eAdsTypes t, const std::string& u) override { note("Shown " + Supports::ToString(t) + " " + u); }
    void OnAdsClicked(eAdsTypes t, const std::string& u) override { note("Clicked " + Supports::ToString(t) + " " + u); }
    void OnAdsDismissed(eAdsTypes t, const std::string& u) override {
        note("Dismissed " + Supports::ToString(t) + " " + u);
    }

private:
    void note(const std::string& s) { out_.push_back(name_ + " " + s); }
    std::string name_;
    std::vector<std::string>& out_;
};

// Each case gets a new listener, handlers and list, so nothing carries over from one event to the
// next. The log line and the handlers' notes are compared separately; their order relative to each
// other is not measured.
TEST(AdsListenerTest, EachEventLogsItsLineThenReachesEveryHandlerInOrder) {
    struct Case {
        std::function<void(Supports::AdsListener&)> fire;
        std::string line;
        std::string event;
    };
    // The last case casts 7 to the ad type, a value without a name, and expects the bare number in
    // both texts. Only the result event carries a flag, written True or False.
    const std::vector<Case> cases = {
        {[](auto& l) { l.OnAdsResult(eAdsTypes::REWARD_VIDEO, "u", true); },
         "#AdsListener::OnAdsResult, dummy listener![REWARD_VIDEO-u-True]", "Result REWARD_VIDEO u True"},
        {[](auto& l) { l.OnAdsResult(eAdsTypes::REWARD_VIDEO, "u", false); },
         "#AdsListener::OnAdsResult, dummy listener![REWARD_VIDEO-u-False]", "Result REWARD_VIDEO u False"},
        {[](auto& l) { l.OnAdsReady(eAdsTypes::BANNER, "b"); }, "#AdsListener::OnAdsReady, dummy listener![BANNER-b]",
         "Ready BANNER b"},
        {[](auto& l) { l.OnAdsFailed(eAdsTypes::INTERSTITIAL, "i"); },
         "#AdsListener::OnAdsFailed, dummy listener![INTERSTITIAL-i]", "Failed INTERSTITIAL i"},
        {[](auto& l) { l.OnAdsShown(eAdsTypes::REWARD_VIDEO, "r"); },
         "#AdsListener::OnAdsShown, dummy listener![REWARD_VIDEO-r]", "Shown REWARD_VIDEO r"},
        {[](auto& l) { l.OnAdsClicked(eAdsTypes::BANNER, "b"); }, "#AdsListener::OnAdsClicked, dummy listener![BANNER-b]",
         "Clicked BANNER b"},
        {[](auto& l) { l.OnAdsDismissed(static_cast<eAdsTypes>(7), "x"); },
         "#AdsListener::OnAdsDismissed, dummy listener![7-x]", "Dismissed 7 x"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        NamedHandler a("a", got), b("b", got);
        Supports::AdsListener listener;
        listener.AddHandler(&a);
        listener.AddHandler(&b);
        listener.AddHandler(&a);  // already there: not added twice
        // Capturing starts after the handlers are added, so the single line expected below can
        // come only from the event.
        engine::LogCapture log;
        c.fire(listener);
        ASSERT_EQ(log.lines().size(), 1u) << c.line;
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Debug);
        EXPECT_EQ(log.lines()[0].text, c.line);
        // One entry from each handler, a before b, shows that calls follow the order of adding and
        // that the second attempt to add a had no effect.
        EXPECT_EQ(got, (std::vector<std::string>{"a " + c.event, "b " + c.event}));
    }
}

// Covers two removals: b before the event, and c from inside a's hook while the event is still
// being handed round. Since c is next in line at that point, a listener that walked a copy of its
// list without checking again would still call it.
TEST(AdsListenerTest, ARemovedHandlerHearsNothingEvenWhenRemovedDuringAnEvent) {
    std::vector<std::string> got;
    NamedHandler a("a", got), b("b", got), c("c", got);
    Supports::AdsListener listener;
    listener.AddHandler(&a);
    listener.AddHandler(&b);
    listener.AddHandler(&c);
    listener.RemoveHandler(&b);
    a.onResult = [&] { listener.RemoveHandler(&c); };
    listener.OnAdsResult(eAdsTypes::REWARD_VIDEO, "u", true);
    EXPECT_EQ(got, std::vector<std::string>{"a Result REWARD_VIDEO u True"});
    // The listener holds plain pointers to handlers it does not own, so the list must really drop
    // the removed ones rather than merely skip them for this event.
    EXPECT_EQ(listener.adsHandlers(), std::vector<Supports::IAdsHandler*>{&a});
}

}  // namespace
