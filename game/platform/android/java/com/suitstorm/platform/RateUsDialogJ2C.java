// Hands the rate-us dialog's answer (RATE_US 0, LATER 1, NO_THANKS 2) to the game's listener.
package com.suitstorm.platform;

import com.zentrok.plexory.listeners.IRateUsDialogJ2C;

public final class RateUsDialogJ2C implements IRateUsDialogJ2C {
    private final long peer;

    public RateUsDialogJ2C(long peer) { this.peer = peer; }

    @Override public void OnRateUsResult(int option) { nativeOnRateUsResult(peer, option); }

    private static native void nativeOnRateUsResult(long peer, int option);
}
