// Test double of the platform library's ad-event listener interface.
package com.zentrok.plexory.listeners;

public interface IJava2Host {
    void OnAdsResult(int adsType, String unitId, boolean ret);
    void OnAdsReady(int adsType, String unitId);
    void OnAdsFailed(int adsType, String unitId);
    void OnAdsShown(int adsType, String unitId);
    void OnAdsClicked(int adsType, String unitId);
    void OnAdsDismissed(int adsType, String unitId);
}
