// Icons as the window system hands them around (WM_SETICON, the task bar):
// handles to one image of an icon file, picked by size as the system's loader
// picks it. Whoever loads an icon owns it and destroys it; a window keeps only
// the handle, and a handle that was destroyed draws nothing.
#pragma once

#include <string_view>

#include "platform/Handles.h"
#include "platform/draw/Gdi.h"

namespace plat {

// The image of an icon file (.ico) nearest to cx x cy: the one of that size
// when the file has it, else the smallest larger one (or the largest) scaled
// to the size. Entries may hold a bitmap or a PNG. Null when the bytes are no
// icon with a readable image.
Bitmap DecodeIconImage(std::string_view bytes, int cx, int cy);

// The system's LoadImage of an icon file, as a handle; null on failure.
HICON LoadIconFile(std::u16string_view path, int cx, int cy);
// An icon of a picture's pixels (copied).
HICON CreateIconFromBitmap(const Bitmap& image);
// False for a handle that is no icon (never made, or destroyed already).
bool DestroyIcon(HICON icon);
// The icon's pixels; the null bitmap for a handle that is no icon.
Bitmap GetIconImage(HICON icon);
// Draws the icon at (x, y), scaled to cx x cy (0: its own size); false for a
// handle that is no icon.
bool DrawIconEx(Canvas& dc, int x, int y, HICON icon, int cx = 0, int cy = 0);

}  // namespace plat
