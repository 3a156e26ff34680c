// The arrow as the mouse pointer, for a window that answers WM_SETCURSOR by
// itself. The window layer has no call for the pointer's shape yet; the
// simulated desktop draws no pointer, so there it does nothing.
#pragma once

void ShowArrowCursor();
