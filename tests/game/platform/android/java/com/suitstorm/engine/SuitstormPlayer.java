// Test double of the engine's Android player class: its running activity is a plain object here.
package com.suitstorm.engine;

public final class SuitstormPlayer {
    public static final class DesktopActivity {
        @Override public String toString() { return "DesktopActivity"; }
    }

    public static Object currentActivity = new DesktopActivity();

    private SuitstormPlayer() {}
}
