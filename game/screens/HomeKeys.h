// The keyboard on the home screen: Escape (or the phone's back button) closes the popup on top,
// then the settings drawer, and with neither open asks whether to quit (the desktop program only:
// a page is left by the browser's own means); Enter confirms the popup on top. Keys typed into a
// field are the field's.
#pragma once

#include "engine/core/Component.h"

class AlertPopCtr;

class HomeKeys : public engine::Component {
public:
    // Opens the question; null when it cannot be made. OK quits the program.
    AlertPopCtr* AskQuit();
    void update() override;
};
