// What the skinned windows share in their look: the colours of titles and
// texts, the controls' fonts, the program icon, and the nine-part drawing of the message-box
// background that keeps corners and edges unscaled.
#pragma once

#include "monitor/Controls/SkinPackImage.h"
#include "platform/draw/Gdi.h"

constexpr plat::COLORREF kSkinTitleColour = plat::RGB(255, 255, 255);
constexpr plat::COLORREF kSkinTextColour = plat::RGB(42, 47, 53);
constexpr plat::COLORREF kSkinBorderColour = plat::RGB(160, 178, 202);
constexpr plat::COLORREF kSkinFocusBorderColour = plat::RGB(61, 123, 208);
constexpr plat::COLORREF kSkinSelectionColour = plat::RGB(214, 230, 250);
constexpr plat::COLORREF kSkinHoverColour = plat::RGB(236, 243, 252);

// The two process-wide fonts of the skinned controls: "宋体" height 12, the
// hot one underlined.
const plat::Font& ExDefaultFont();
const plat::Font& ExDefaultHotFont();

// The program's icon, its windows' big and small icon.
constexpr int kProgramIconId = 144;

// An icon resource of the program (res/icon_<id>.ico) at a size, loaded once
// and kept for the program's life, as the system's shared icons are: never
// destroyed by the windows that show it. Null when the file is missing.
plat::HICON LoadResourceIcon(int id, int size);
// Gives the window both icons from an icon resource: the big one at the
// system's icon size, the small one at its small-icon size.
void SetWindowIcons(plat::HWND hwnd, int id);

// Draws a 270 x 150 background pattern into width x height: corners as they
// are, the edges and the middle stretched from thin bands.
void DrawNinePart(plat::Canvas& dc, const CPackImage* image, int width, int height);

// Wraps a paragraph to `width` pixels by adding characters one at a time; a
// line breaks before the character that would exceed the width.
void WrapByWidth(std::u16string_view paragraph, int width, const plat::Font& font,
                 std::vector<std::u16string>& lines);
// The text as a line of `width` pixels shows it with its last `kept`
// characters always in view: whole when it fits, else what comes before them
// cut and ended with "…". The kept part alone wider than the line gives "…"
// and the kept part.
std::u16string CutBeforeEnding(std::u16string_view text, size_t kept, int width,
                               const plat::Font& font);
// Paragraphs split at "\n", each wrapped.
std::vector<std::u16string> WrapText(std::u16string_view text, int width, const plat::Font& font);
