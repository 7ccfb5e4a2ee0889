// Hands the platform library's ad events to the game's native side.
package com.suitstorm.platform;

import com.zentrok.plexory.listeners.IJava2Host;

public final class AndroidPlatformJ2C implements IJava2Host {
    @Override public void OnAdsResult(int adsType, String unitId, boolean ret) { nativeOnAdsResult(adsType, unitId, ret); }
    @Override public void OnAdsReady(int adsType, String unitId) { nativeOnAdsReady(adsType, unitId); }
    @Override public void OnAdsFailed(int adsType, String unitId) { nativeOnAdsFailed(adsType, unitId); }
    @Override public void OnAdsShown(int adsType, String unitId) { nativeOnAdsShown(adsType, unitId); }
    @Override public void OnAdsClicked(int adsType, String unitId) { nativeOnAdsClicked(adsType, unitId); }
    @Override public void OnAdsDismissed(int adsType, String unitId) { nativeOnAdsDismissed(adsType, unitId); }

    // Registered by the game when it binds the library (JniJavaBridge::RegisterJ2CNatives).
    private static native void nativeOnAdsResult(int adsType, String unitId, boolean ret);
    private static native void nativeOnAdsReady(int adsType, String unitId);
    private static native void nativeOnAdsFailed(int adsType, String unitId);
    private static native void nativeOnAdsShown(int adsType, String unitId);
    private static native void nativeOnAdsClicked(int adsType, String unitId);
    private static native void nativeOnAdsDismissed(int adsType, String unitId);
}
