// The grid the card's pages place their fields on: captions in a column on
// the left, fields of the whole width or of half of it (two side by side),
// one row every 34 pixels.
#pragma once

constexpr int kFieldX = 76;      // left edge of a field; its caption ends 6 pixels before
constexpr int kRightX = 262;     // the right one of two half-width fields
constexpr int kFullWidth = 298;  // to 374 of the 390-pixel page
constexpr int kHalfWidth = 112;
constexpr int kRowHeight = 22;
constexpr int Row(int i) { return 16 + 34 * i; }
