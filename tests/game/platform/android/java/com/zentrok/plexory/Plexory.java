// Test double of the platform library: it records every call with the kinds of its arguments and
// answers through the listeners it was given, some answers from a thread of its own as the real
// library does. Also what the desktop's demonstration of the Android services talks to.
package com.zentrok.plexory;

import com.zentrok.plexory.listeners.IJava2Host;
import com.zentrok.plexory.listeners.IMessageBoxJ2C;
import com.zentrok.plexory.listeners.IRateUsDialogJ2C;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

public final class Plexory {
    // What the queries answer; tests change them.
    public static volatile boolean supportsAchievementAnswer = true;
    public static volatile boolean supportsLeaderboardAnswer = false;
    public static volatile boolean adsAvailableAnswer = true;
    // When set, the next rateUs throws, as a broken library would.
    public static volatile boolean throwOnRateUs = false;

    private static final List<String> calls = new ArrayList<>();
    private static final List<Thread> answering = new ArrayList<>();
    private static volatile IJava2Host host;
    private static volatile IMessageBoxJ2C box;
    private static volatile IRateUsDialogJ2C rateUs;

    private Plexory() {}

    // --- the library's contract -----------------------------------------------------------------

    public static void init(Object activity, IJava2Host listener) {
        host = listener;
        record("init(" + describe(activity) + ", " + describe(listener) + ")");
    }
    public static void authenticateWithGamePlay() { record("authenticateWithGamePlay()"); }
    public static boolean supportsAchievement() { record("supportsAchievement()"); return supportsAchievementAnswer; }
    public static void incrementAchievementStep(String id) { record("incrementAchievementStep(" + describe(id) + ")"); }
    public static void unlockAchievement(String id) { record("unlockAchievement(" + describe(id) + ")"); }
    public static void showAchievement() { record("showAchievement()"); }
    public static boolean supportsLeaderboard() { record("supportsLeaderboard()"); return supportsLeaderboardAnswer; }
    public static void submitScore(String id, Integer score) {
        record("submitScore(" + describe(id) + ", " + describe(score) + ")");
    }
    public static void showLeaderboard(String id) { record("showLeaderboard(" + describe(id) + ")"); }

    public static boolean isAdsAvailable(int adsType, String unitId) {
        record("isAdsAvailable(int:" + adsType + ", " + describe(unitId) + ")");
        return adsAvailableAnswer;
    }
    // Ready at once, on the caller's thread.
    public static void loadAds(int adsType, String unitId) {
        record("loadAds(int:" + adsType + ", " + describe(unitId) + ")");
        if (host != null) host.OnAdsReady(adsType, unitId);
    }
    // Shown, rewarded and closed from a thread of the library's own.
    public static void showAds(int adsType, String unitId) {
        record("showAds(int:" + adsType + ", " + describe(unitId) + ")");
        final IJava2Host h = host;
        if (h == null) return;
        answer(() -> {
            h.OnAdsShown(adsType, unitId);
            h.OnAdsResult(adsType, unitId, true);
            h.OnAdsDismissed(adsType, unitId);
        });
    }
    public static void hideAds(int adsType, String unitId) { record("hideAds(int:" + adsType + ", " + describe(unitId) + ")"); }
    public static void enableTest(Boolean enable) { record("enableTest(" + describe(enable) + ")"); }
    public static void logEvent(String name, Map<String, String> args) {
        record("logEvent(" + describe(name) + ", " + describe(args) + ")");
    }
    public static void displayMessageBoxOk(String title, String message, IMessageBoxJ2C listener, String okText) {
        box = listener;
        record("displayMessageBoxOk(" + describe(title) + ", " + describe(message) + ", " + describe(listener) + ", "
               + describe(okText) + ")");
    }
    public static void displayMessageBoxOkCancel(String title, String message, IMessageBoxJ2C listener, String okText,
                                                 String cancelText) {
        box = listener;
        record("displayMessageBoxOkCancel(" + describe(title) + ", " + describe(message) + ", " + describe(listener) + ", "
               + describe(okText) + ", " + describe(cancelText) + ")");
    }
    public static void showRateDialog(IRateUsDialogJ2C listener) {
        rateUs = listener;
        record("showRateDialog(" + describe(listener) + ")");
    }
    public static void rateUs() {
        record("rateUs()");
        if (throwOnRateUs) {
            throwOnRateUs = false;
            throw new IllegalStateException("no store on this device");
        }
    }
    public static void shareText(String shareTitle, String title, String message) {
        record("shareText(" + describe(shareTitle) + ", " + describe(title) + ", " + describe(message) + ")");
    }
    public static void shareImage(String shareTitle, String title, String message, String imagePath) {
        record("shareImage(" + describe(shareTitle) + ", " + describe(title) + ", " + describe(message) + ", "
               + describe(imagePath) + ")");
    }

    // --- for the tests --------------------------------------------------------------------------

    // Every call since the last take, one a line.
    public static synchronized String takeCalls() {
        String out = String.join("\n", calls);
        calls.clear();
        return out;
    }
    // The player answers the last message box, on the caller's thread or on one of the library's.
    public static void answerMessageBox(boolean accept, boolean fromOwnThread) {
        final IMessageBoxJ2C b = box;
        if (b == null) return;
        if (fromOwnThread) answer(() -> b.OnResult(accept)); else b.OnResult(accept);
    }
    public static void answerRateUs(int option, boolean fromOwnThread) {
        final IRateUsDialogJ2C r = rateUs;
        if (r == null) return;
        if (fromOwnThread) answer(() -> r.OnRateUsResult(option)); else r.OnRateUsResult(option);
    }
    // Waits until every answer sent from the library's threads has been made.
    public static void awaitAnswers() throws InterruptedException {
        List<Thread> threads;
        synchronized (Plexory.class) {
            threads = new ArrayList<>(answering);
            answering.clear();
        }
        for (Thread t : threads) t.join();
    }

    private static synchronized void record(String call) { calls.add(call); }

    private static void answer(Runnable r) {
        Thread t = new Thread(r, "plexory-answers");
        synchronized (Plexory.class) { answering.add(t); }
        t.start();
    }

    private static String describe(Object o) {
        if (o == null) return "null";
        if (o instanceof String) return "String:" + o;
        if (o instanceof Integer) return "Integer:" + o;
        if (o instanceof Boolean) return "Boolean:" + o;
        if (o instanceof Map) return o.getClass().getSimpleName() + ":" + new TreeMap<>((Map<?, ?>) o);
        return o.getClass().getSimpleName();
    }
}
