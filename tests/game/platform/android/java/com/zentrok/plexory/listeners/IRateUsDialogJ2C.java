// Test double of the platform library's rate-us listener interface.
package com.zentrok.plexory.listeners;

public interface IRateUsDialogJ2C {
    void OnRateUsResult(int option);
}
