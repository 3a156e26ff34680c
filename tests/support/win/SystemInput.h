// Input as a person gives it, through the system's input queue (SendInput):
// for tests on the system's own window system that must go through its hit
// testing and activation rather than send a window its mouse messages.
#pragma once

#include "platform/window/Window.h"

namespace qntest {

// Moves the pointer to a screen point and presses and releases the left
// button there. False when the system did not take the input.
bool ClickWithSystemInput(plat::POINT screen);

}  // namespace qntest
