// Test double of the platform library's message-box listener interface.
package com.zentrok.plexory.listeners;

public interface IMessageBoxJ2C {
    void OnResult(boolean accept);
}
