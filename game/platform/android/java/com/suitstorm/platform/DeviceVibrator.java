// The device vibrator for the game: one-shot and waveform vibration with amplitudes 1-255.
// Reached by reflection, so these sources build without the Android SDK; where the platform's
// classes are missing (a desktop JVM) a request is only remembered.
package com.suitstorm.platform;

import java.lang.reflect.Method;
import java.util.Arrays;

public final class DeviceVibrator {
    // The last request, as text: what a developer reads when a phone does not buzz.
    public static volatile String lastRequest = "";

    private DeviceVibrator() {}

    public static void oneShot(long milliseconds, int amplitude) {
        lastRequest = "oneShot " + milliseconds + " " + amplitude;
        play("createOneShot", new Class<?>[] {long.class, int.class}, new Object[] {milliseconds, amplitude});
    }

    public static void waveform(long[] timings, int[] amplitudes, int repeat) {
        lastRequest = "waveform " + Arrays.toString(timings) + " " + Arrays.toString(amplitudes) + " " + repeat;
        play("createWaveform", new Class<?>[] {long[].class, int[].class, int.class},
             new Object[] {timings, amplitudes, repeat});
    }

    private static void play(String factory, Class<?>[] types, Object[] args) {
        try {
            Object activity = Class.forName("com.suitstorm.engine.SuitstormPlayer").getField("currentActivity").get(null);
            if (activity == null) return;
            Object vibrator = activity.getClass().getMethod("getSystemService", String.class).invoke(activity, "vibrator");
            if (vibrator == null) return;
            Class<?> effectClass = Class.forName("android.os.VibrationEffect");
            Object effect = effectClass.getMethod(factory, types).invoke(null, args);
            vibrator.getClass().getMethod("vibrate", effectClass).invoke(vibrator, effect);
        } catch (ReflectiveOperationException | LinkageError e) {
            // No device vibrator here: nothing to play.
        }
    }
}
