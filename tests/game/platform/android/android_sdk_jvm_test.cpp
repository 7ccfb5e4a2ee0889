// The Android services against the Java stand-in of the platform library in a real JVM: every
// call of the Java contract, the listeners' answers (also from Java's own threads), exceptions,
// and local references.
#include "jvm_fixture.h"

#if defined(SUITSTORM_HAVE_JNI)

#include <functional>
#include <thread>

#include "engine/core/Log.h"
#include "game/platform/AdsListener.h"

using Supports::eAdsTypes;
using Supports::eVibratePredefines;

namespace jvm_test {
namespace {

// These tests drive AndroidSDKImpl, either directly through impl or through the facade sdk, and
// compare the text the Java side recorded for each call. TakeCalls reads that record and empties
// it, so a test takes it once beforehand to see its own calls alone. Answers travel the other way:
// Java makes them, on the calling thread or one of its own, and they reach C++ callbacks only when
// Frame steps the world. Tests of answers therefore call, await, check that nothing was heard, run
// a frame and check again. Without JNI support one skipped test stands in for them all.
TEST_F(JvmTest, InitialiseBindsTheLibraryWithTheActivityAndTheAdListener) {
    // The facade was set up in SetUp; make a second implementation to see its calls alone.
    TakeCalls();
    // Built straight from the bridge and not by the facade, so the facade's own implementation
    // stays as it was and can be compared with this one.
    Supports::AndroidSDKImpl fresh(bridge);
    fresh.Initialize();
    // Comparing the whole list, not searching it, also proves that init is the only Java call
    // Initialize makes.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"init(DesktopActivity, AndroidPlatformJ2C)"});
    ASSERT_NE(fresh.bridge(), nullptr);
    EXPECT_EQ(fresh.bridge()->className, "com.zentrok.plexory.Plexory");
    ASSERT_NE(fresh.mbj2c(), nullptr);
    ASSERT_NE(fresh.rudj2c(), nullptr);
    // Two implementations are alive at once here, so their message box listeners must have
    // different peers to be told apart when an answer comes back.
    EXPECT_NE(fresh.mbj2c()->peer(), impl->mbj2c()->peer());
}

TEST_F(JvmTest, EveryCallReachesItsJavaMethodWithItsArgumentKinds) {
    // The expected text holds the Java type of each argument as well as its value. A score must
    // arrive as a boxed Integer and an ad type as a plain int, so passing 42 as int would fail
    // although the number is right.
    struct Row {
        const char* what;
        std::function<bool()> call;  // answers the boolean result, or false
        std::string java;
        // Defaults to false to match the lambdas that wrap calls without a result, which return
        // false.
        bool result = false;
    };
    Supports::AndroidSDKImpl& a = *impl;
    // The order of rows matters: a row that calls SetAnswer leaves that answer changed for the
    // rows after it. IsAdsAvailable expects true from the default set in SetUp, so it must stand
    // before the row that turns adsAvailableAnswer to false.
    const std::vector<Row> rows = {
        {"SilentAuthenticate", [&] { a.SilentAuthenticate(); return false; }, "authenticateWithGamePlay()"},
        {"SupportAchievement", [&] { return a.SupportAchievement(); }, "supportsAchievement()", true},
        {"SupportAchievement, Java says no", [&] { SetAnswer("supportsAchievementAnswer", false); return a.SupportAchievement(); },
         "supportsAchievement()", false},
        {"IncrementAchievementStep", [&] { a.IncrementAchievementStep("achievement_kills"); return false; },
         "incrementAchievementStep(String:achievement_kills)"},
        {"UnlockAchievement", [&] { a.UnlockAchievement("achievement_win"); return false; },
         "unlockAchievement(String:achievement_win)"},
        {"ShowAchievement", [&] { a.ShowAchievement(); return false; }, "showAchievement()"},
        {"SupportLeaderboard", [&] { return a.SupportLeaderboard(); }, "supportsLeaderboard()", false},
        {"SupportLeaderboard, Java says yes", [&] { SetAnswer("supportsLeaderboardAnswer", true); return a.SupportLeaderboard(); },
         "supportsLeaderboard()", true},
        {"SubmitScore", [&] { a.SubmitScore("leaderboard_soldiers", 42); return false; },
         "submitScore(String:leaderboard_soldiers, Integer:42)"},
        {"ShowLeaderboard", [&] { a.ShowLeaderboard("leaderboard_won_matches"); return false; },
         "showLeaderboard(String:leaderboard_won_matches)"},
        {"IsAdsAvailable", [&] { return a.IsAdsAvailable(eAdsTypes::REWARD_VIDEO, "double_rewardvideo"); },
         "isAdsAvailable(int:2, String:double_rewardvideo)", true},
        {"IsAdsAvailable, Java says no", [&] { SetAnswer("adsAvailableAnswer", false); return a.IsAdsAvailable(eAdsTypes::BANNER, "b"); },
         "isAdsAvailable(int:0, String:b)", false},
        {"LoadAds", [&] { a.LoadAds(eAdsTypes::INTERSTITIAL, "i"); return false; }, "loadAds(int:1, String:i)"},
        {"HideAds", [&] { a.HideAds(eAdsTypes::BANNER, "b"); return false; }, "hideAds(int:0, String:b)"},
        {"EnableTestAds", [&] { a.EnableTestAds(true); return false; }, "enableTest(Boolean:true)"},
        {"EnableTestAds off", [&] { a.EnableTestAds(false); return false; }, "enableTest(Boolean:false)"},
        {"LogEvent", [&] { a.LogEvent("match_end", std::map<std::string, std::string>{{"place", "1"}, {"kills", "3"}}); return false; },
         "logEvent(String:match_end, HashMap:{kills=3, place=1})"},
        {"LogEvent, empty map", [&] { a.LogEvent("start", std::map<std::string, std::string>{}); return false; },
         "logEvent(String:start, HashMap:{})"},
        {"LogEvent, no arguments", [&] { a.LogEvent("start", std::nullopt); return false; }, "logEvent(String:start, null)"},
        {"DisplayMessageBoxOK", [&] { a.DisplayMessageBoxOK("错误", "只能分享可读写路径下的图片", nullptr, "OK"); return false; },
         "displayMessageBoxOk(String:错误, String:只能分享可读写路径下的图片, MessageBoxJ2C, String:OK)"},
        {"DisplayMessageBoxOKCancel", [&] { a.DisplayMessageBoxOKCancel("t", "m", nullptr, "Yes", "No"); return false; },
         "displayMessageBoxOkCancel(String:t, String:m, MessageBoxJ2C, String:Yes, String:No)"},
        {"ShowRateUsDialog", [&] { a.ShowRateUsDialog(nullptr); return false; }, "showRateDialog(RateUsDialogJ2C)"},
        {"RateUsNow", [&] { a.RateUsNow(); return false; }, "rateUs()"},
        {"ShareMessage", [&] { a.ShareMessage("Share", "Suitstorm 🎉", "a\xC3\xA9"); return false; },
         "shareText(String:Share, String:Suitstorm 🎉, String:aé)"},
        {"ShareImage", [&] { a.ShareImage("Share", "t", "m", "/data/shot.png"); return false; },
         "shareImage(String:Share, String:t, String:m, String:/data/shot.png)"},
    };
    TakeCalls();
    for (const Row& row : rows) {
        // The call has to run before the record is taken, and the lambda may first change the Java
        // answer it is about to read.
        const bool result = row.call();
        EXPECT_EQ(result, row.result) << row.what;
        // Taking the calls empties the record for the next row, and the one-element list fails on
        // an extra call too. The rows with Chinese text, é and 🎉 also check the conversion in both
        // directions; the emoji needs two UTF-16 units in Java.
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{row.java}) << row.what;
    }
}

TEST_F(JvmTest, ShowAdsIsAnsweredFromAJavaThreadAndArrivesOnTheGameThreadNextFrame) {
    // The thread is kept beside the event because the test has to prove where the listener ran,
    // not only what it was told.
    struct Seen {
        std::string event;
        std::thread::id thread;
    };
    // Notes the three events in order of arrival, so that one list shows the sequence shown,
    // result, dismissed.
    struct Noting : Supports::DefaultAdsListener {
        std::vector<Seen> seen;
        void OnAdsShown(eAdsTypes t, const std::string& u) override {
            seen.push_back({"shown " + Supports::ToString(t) + " " + u, std::this_thread::get_id()});
        }
        void OnAdsResult(eAdsTypes t, const std::string& u, bool ret) override {
            seen.push_back({"result " + u + " " + Supports::BoolText(ret), std::this_thread::get_id()});
            // Passes the result on, so the override adds a note without replacing what the base
            // listener does with it.
            DefaultAdsListener::OnAdsResult(t, u, ret);
        }
        void OnAdsDismissed(eAdsTypes, const std::string& u) override {
            seen.push_back({"dismissed " + u, std::this_thread::get_id()});
        }
    };
    // The test keeps its own shared pointer, since it reads the notes after handing the listener
    // to the facade.
    auto listener = std::make_shared<Noting>();
    sdk->SetAdsListener(listener);
    int callbacks = 0;
    sdk->ShowAds(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", [&](eAdsTypes, const std::string& unit, bool ok) {
        ++callbacks;
        EXPECT_EQ(unit, "double_rewardvideo");
        EXPECT_TRUE(ok);
    });
    // Without this wait the check below could pass merely because the Java thread had not answered
    // yet, and the frame could come too early to deliver anything.
    AwaitAnswers();
    EXPECT_TRUE(listener->seen.empty()) << "nothing reaches the game between frames";

    Frame();
    const std::thread::id game = std::this_thread::get_id();
    // Stops the test here if an event is lacking, because the lines below index the list.
    ASSERT_EQ(listener->seen.size(), 3u);
    EXPECT_EQ(listener->seen[0].event, "shown REWARD_VIDEO double_rewardvideo");
    EXPECT_EQ(listener->seen[1].event, "result double_rewardvideo True");
    EXPECT_EQ(listener->seen[2].event, "dismissed double_rewardvideo");
    // Frame steps the world on the test's own thread, so equal ids prove that the answers were
    // handed over from the Java thread and not delivered on it.
    for (const Seen& s : listener->seen) EXPECT_EQ(s.thread, game);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"showAds(int:2, String:double_rewardvideo)"});
}

TEST_F(JvmTest, AnAnswerOnTheCallersThreadAlsoWaitsForTheNextFrame) {
    auto listener = std::make_shared<Supports::AdsListener>();
    sdk->SetAdsListener(listener);
    engine::LogCapture log;
    impl->LoadAds(eAdsTypes::REWARD_VIDEO, "double_rewardvideo");  // the stand-in answers inside the call
    // Java has already answered, on this very thread, yet the listener must not have run: a caller
    // of LoadAds would otherwise be re-entered by its own listener before the call returned.
    EXPECT_FALSE(log.contains("OnAdsReady"));
    Frame();
    EXPECT_EQ(log.count("#AdsListener::OnAdsReady, dummy listener![REWARD_VIDEO-double_rewardvideo]"), 1);
}

// The second request replaces the waiting callback, and an answer uses it up. The log line is
// written for every answer, whether or not a callback is waiting, which is how the test can tell
// an ignored answer from one that never came.
TEST_F(JvmTest, OfTwoMessageBoxesOnlyTheSecondCallbackHearsTheAnswerAndOnlyOnce) {
    std::vector<std::string> heard;
    sdk->DisplayMessageBoxOK("first", "m", [&](bool ok) { heard.push_back(std::string("first ") + Supports::BoolText(ok)); },
                             "OK");
    sdk->DisplayMessageBoxOKCancel("second", "m", [&](bool ok) { heard.push_back(std::string("second ") + Supports::BoolText(ok)); },
                                   "OK", "Cancel");
    engine::LogCapture log;
    AnswerMessageBox(false, /*fromOwnThread=*/true);
    // The answer has been made by now, since AnswerMessageBox waits for it, but no frame has run.
    EXPECT_TRUE(heard.empty());
    Frame();
    // The first callback is dropped silently; it does not hear a false in place of an answer.
    EXPECT_EQ(heard, std::vector<std::string>{"second False"});
    EXPECT_EQ(log.count("#MessageBoxJ2C::OnResult, box result: False"), 1);

    AnswerMessageBox(true, /*fromOwnThread=*/false);  // a stray second answer
    Frame();
    // The list is unchanged while the log check below shows the stray answer did arrive. Without
    // that second check a lost answer would pass as well.
    EXPECT_EQ(heard, std::vector<std::string>{"second False"});
    EXPECT_EQ(log.count("#MessageBoxJ2C::OnResult, box result: True"), 1);
}

TEST_F(JvmTest, RateUsAnswersReachTheCallbackOnceAndWithoutOneAreOnlyLogged) {
    std::vector<int> heard;
    sdk->ShowRateUsDialog([&](int32_t option) { heard.push_back(option); });
    engine::LogCapture log;
    AnswerRateUs(static_cast<int>(Supports::eRateUsOptions::LATER), /*fromOwnThread=*/true);
    Frame();
    // The option reaches the callback as a plain number, so LATER is heard as 1.
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_TRUE(log.contains("#RateUsDialogJ2C::OnRateUsResult, box result: 1"));

    AnswerRateUs(0, /*fromOwnThread=*/false);  // nobody waits any more
    Frame();
    // The first answer used up the callback, so option 0 adds nothing here and shows only in the
    // log.
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_EQ(log.count("#RateUsDialogJ2C::OnRateUsResult, box result: 0"), 1);
}

TEST_F(JvmTest, AnAnswerForAListenerThatIsGoneIsDropped) {
    // Declared outside the block because the callback refers to it and it is read after the
    // implementation is gone.
    int heard = 0;
    {
        Supports::AndroidSDKImpl other(bridge);
        other.Initialize();
        other.DisplayMessageBoxOK("t", "m", [&](bool) { ++heard; }, "OK");
        TakeCalls();
    }  // its listener is gone; the Java side still holds the glue object
    AnswerMessageBox(true, /*fromOwnThread=*/true);
    // The frame is needed for the check to mean anything, as even an answer for a living listener
    // would still be waiting before it.
    Frame();
    EXPECT_EQ(heard, 0);
}

TEST_F(JvmTest, AJavaExceptionIsLoggedAndClearedSoTheNextCallWorks) {
    SetAnswer("throwOnRateUs", true);
    engine::LogCapture log;
    impl->RateUsNow();
    EXPECT_TRUE(log.contains(
        "#JavaBridge::CallStatic, com.zentrok.plexory.Plexory.rateUs threw java.lang.IllegalStateException: no store on this device"));
    // JNI forbids most calls while an exception is pending, so the bridge must clear it before it
    // returns to the game.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(impl->SupportAchievement());
    // The throwing call is in the record too, which shows that the exception came from inside the
    // Java method and not from a failed lookup.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"rateUs()", "supportsAchievement()"}));
}

TEST_F(JvmTest, AMissingMethodIsAnErrorLineAndAnsweredFalse) {
    engine::LogCapture log;
    // The argument kinds are part of the method lookup, so the error line lists them, here as a
    // single int.
    EXPECT_FALSE(bridge->CallStaticBool(impl->bridge(), "supportsTelepathy", {Supports::JavaArg::Int(1)}));
    EXPECT_TRUE(log.contains("#JavaBridge::CallStatic, no static method supportsTelepathy(int,) in com.zentrok.plexory.Plexory"));
    // A new capture, so that the class lookup is judged by lines written after this point.
    engine::LogCapture log2;
    EXPECT_EQ(bridge->FindClass("com.zentrok.plexory.Missing"), nullptr);
    EXPECT_TRUE(log2.contains("#JavaBridge::FindClass, com.zentrok.plexory.Missing threw java.lang.NoClassDefFoundError"));
}

TEST_F(JvmTest, TheDeviceVibratorGetsTheTableThroughTheGlue) {
    Supports::JavaVibrator vibrator(bridge);
    // Reads the last request from a static Java field. The local frame releases the class and
    // string references on each use, and the text is copied out before the frame is popped because
    // the string reference is invalid afterwards.
    auto lastRequest = [&] {
        env->PushLocalFrame(4);
        jclass cls = env->FindClass("com/suitstorm/platform/DeviceVibrator");
        auto s = static_cast<jstring>(
            env->GetStaticObjectField(cls, env->GetStaticFieldID(cls, "lastRequest", "Ljava/lang/String;")));
        std::string out = Utf8(env, s);
        env->PopLocalFrame(nullptr);
        return out;
    };
    Supports::AndroidSDKImpl a(bridge);  // with the glue's vibrator
    a.Initialize();
    a.Vibrate(eVibratePredefines::Failure);
    // The two arrays pair up by index, and the silent entries have amplitude 0: no initial wait,
    // 40 ms at 120, a 20 ms pause, and so on. The -1 means the pattern does not repeat.
    EXPECT_EQ(lastRequest(), "waveform [0, 40, 20, 40, 20, 80, 20, 20] [0, 120, 0, 120, 0, 255, 0, 40] -1");
    a.Vibrate(eVibratePredefines::HeavyImpact);
    EXPECT_EQ(lastRequest(), "oneShot 80 255");
    // Goes to the vibrator directly to pass a repeat index of 0, which must arrive as given and
    // not as the -1 used above.
    vibrator.Waveform({0, 10}, {0, 200}, 0);
    EXPECT_EQ(lastRequest(), "waveform [0, 10] [0, 200] 0");
}

TEST_F(JvmTest, TenThousandCallsLeaveTheLocalReferenceTableAsItWas) {
    sdk->SetAdsListener(std::make_shared<Supports::AdsListener>());
    Supports::AndroidSDKImpl& a = *impl;
    // Once each first, so lookups cached on first use are not counted.
    auto one = [&](int i) {
        switch (i % 8) {
            case 0: a.SubmitScore("leaderboard_soldiers", i); break;
            case 1: a.IsAdsAvailable(eAdsTypes::REWARD_VIDEO, "double_rewardvideo"); break;
            case 2: a.LogEvent("e", std::map<std::string, std::string>{{"i", std::to_string(i)}}); break;
            case 3: a.LogEvent("e", std::nullopt); break;
            case 4: a.DisplayMessageBoxOKCancel("t", "m", [](bool) {}, "OK", "Cancel"); break;
            case 5: a.EnableTestAds(i % 2 == 0); break;
            case 6: a.Vibrate(eVibratePredefines::Success); break;
            case 7: a.LoadAds(eAdsTypes::REWARD_VIDEO, "double_rewardvideo"); break;
        }
    };
    for (int i = 0; i < 8; ++i) one(i);
    TakeCalls();
    Frame();
    // Taken after a round of all eight kinds of call, a TakeCalls and a Frame, so whatever those
    // keep from first use is already in the number.
    const int before = LiveLocalReferences();
    // A failed walk gives -1 both times, and the final comparison would then pass without having
    // counted anything.
    ASSERT_GE(before, 0) << "the JVM cannot walk its references";
    for (int i = 0; i < 10000; ++i) {
        one(i);
        // Runs at 999, 1999 and so on up to 9999, so the call record and the waiting answers stay
        // short and are emptied once more before the final count.
        if (i % 1000 == 999) {
            TakeCalls();
            Frame();
        }
    }
    // Each kind of call runs 1250 times, so one that leaked a single reference per call would
    // raise the count by that much.
    EXPECT_EQ(LiveLocalReferences(), before);
}

}  // namespace
}  // namespace jvm_test

#else

// Keeps the suite visible in the results as skipped, with the reason, where it would otherwise
// vanish from a build without a JDK.
TEST(JvmTest, SkippedWithoutAJdk) {
    GTEST_SKIP() << "this build found no JDK (javac, jni.h, libjvm.so): the Android services' JVM tests cannot run; "
                    "install openjdk-17-jdk-headless (tools/setup.sh does) and configure again";
}

#endif
