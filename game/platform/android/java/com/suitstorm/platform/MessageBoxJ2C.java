// Hands a message box's answer to the game's listener that opened it.
package com.suitstorm.platform;

import com.zentrok.plexory.listeners.IMessageBoxJ2C;

public final class MessageBoxJ2C implements IMessageBoxJ2C {
    // The game's own number for its listener; an answer for a listener that is gone is dropped there.
    private final long peer;

    public MessageBoxJ2C(long peer) { this.peer = peer; }

    @Override public void OnResult(boolean accept) { nativeOnResult(peer, accept); }

    private static native void nativeOnResult(long peer, boolean accept);
}
