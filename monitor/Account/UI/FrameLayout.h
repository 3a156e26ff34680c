// The windowless controls of the account windows as data: number, kind, the
// corner their place is measured from, place, size, caption, image strip and
// text style, one row each, so that a window's table reads like its
// description. PlaceFrameControls reads a table into a frame.
#pragma once

#include <span>

#include "monitor/Controls/ExDialog.h"

enum class FrameAnchor { kTopLeft, kTopRight, kBottomRight };
enum class FrameTextStyle { kPlain, kTitle, kStatus, kLabel, kLink };

struct FrameStrip {
    const char16_t* image = nullptr;      // in the skin pack; null for none
    int frameWidth = 0, frameHeight = 0;  // 0: the image divided evenly
    int frames = 4;
    int originY = 0;
};

constexpr FrameStrip kNoStrip{};

struct FrameControlEntry {
    int id;
    ExControlKind kind;
    FrameAnchor anchor;
    int x, y;           // from the anchor corner: right edge - x, bottom - y
    int width, height;  // 0 x 0: the strip's frame size
    const char16_t* caption;
    FrameStrip strip;
    FrameTextStyle style;
};

// Adds each control (owned by the frame) and places it in a client area of
// width x height.
void PlaceFrameControls(CExDialog& frame, std::span<const FrameControlEntry> entries, int width,
                        int height);

// The red of the status lines.
constexpr plat::COLORREF kAccountStatusColour = plat::RGB(220, 30, 30);
