#include "monitor/Compose/UI/ArrowCursor.h"

#ifdef _WIN32
// Kept in a file of its own: windows.h's macros would rename the window
// layer's calls in any file that also uses them.
#include <windows.h>

void ShowArrowCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }
#else
void ShowArrowCursor() {}
#endif
