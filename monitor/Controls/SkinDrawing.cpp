/*
 * Shared drawing helpers for the skinned controls: two lazily built fonts, a mutex-guarded cache
 * of icon files keyed by id and pixel size that also feeds window icons, a nine-part background
 * blit from a packed image, and pixel-based text fitting. WrapText splits text at line feeds and
 * hands each paragraph to WrapByWidth, which grows a line one character at a time and measures it
 * with MeasureText. CutBeforeEnding binary-searches how much of a text fits in front of an
 * ellipsis and a kept tail.
 */
#include "monitor/Controls/SkinDrawing.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/draw/Icon.h"
#include "platform/window/Window.h"

using namespace plat;

// Built on the first call as a function-local static, so its initialisation is thread-safe and the
// same object is returned for the rest of the program.
const Font& ExDefaultFont() {
    static const Font font(u"宋体", 12, FW_NORMAL);
    return font;
}

const Font& ExDefaultHotFont() {
    static const Font font(u"宋体", 12, FW_NORMAL, false, true);
    return font;
}

HICON LoadResourceIcon(int id, int size) {
    // The mutex guards the map, since windows on any thread may ask for icons; lookup and load
    // both happen under it, so a key that loaded once is never loaded again.
    static std::mutex lock;
    static std::map<std::pair<int, int>, HICON> icons;
    std::lock_guard<std::mutex> l(lock);
    // The key is (id, size), so one icon id asked for at two sizes gives two entries and two
    // handles.
    auto it = icons.find({id, size});
    if (it != icons.end()) return it->second;
    HICON icon = LoadIconFile(JoinPath({ProgramFolder(), u"res", Format(u"icon_%d.ico", id)}),
                              size, size);
    // A missing file is looked for again next time.
    if (icon) icons.emplace(std::make_pair(id, size), icon);
    return icon;
}

void SetWindowIcons(HWND hwnd, int id) {
    SendMessage(hwnd, WM_SETICON, ICON_BIG,
                reinterpret_cast<LPARAM>(LoadResourceIcon(id, GetSystemMetrics(SM_CXICON))));
    SendMessage(hwnd, WM_SETICON, ICON_SMALL,
                reinterpret_cast<LPARAM>(LoadResourceIcon(id, GetSystemMetrics(SM_CXSMICON))));
}

// Maps nine source rectangles of the image onto the target; for example, with w=300 and h=200 the
// top-right corner lands at {290,0,300,55} and the middle band stretches to {160,55,290,150}.
void DrawNinePart(Canvas& dc, const CPackImage* image, int w, int h) {
    if (!image) return;
    const Bitmap& b = image->Image();
    struct Part {
        RECT src, dst;
    } parts[] = {
        {{0, 0, 160, 55}, {0, 0, 160, 55}},
        {{260, 0, 270, 55}, {w - 10, 0, w, 55}},
        {{0, 100, 160, 150}, {0, h - 50, 160, h}},
        {{260, 100, 270, 150}, {w - 10, h - 50, w, h}},
        {{160, 0, 162, 55}, {160, 0, w - 10, 55}},
        {{0, 55, 160, 75}, {0, 55, 160, h - 50}},
        {{160, 55, 162, 85}, {160, 55, w - 10, h - 50}},
        {{260, 55, 270, 75}, {w - 10, 55, w, h - 50}},
        {{160, 100, 162, 150}, {160, h - 50, w - 10, h}},
    };
    // A destination with right not past left, or bottom not past top, counts as empty and is
    // skipped; with w of 170 or less, the middle columns fall into that case and are left out.
    for (const Part& p : parts)
        if (!IsRectEmpty(p.dst)) dc.StretchBlt(p.dst, b, p.src);
}

void WrapByWidth(std::u16string_view paragraph, int width, const Font& font,
                 std::vector<std::u16string>& lines) {
    std::u16string line;
    for (size_t i = 0; i < paragraph.size();) {
        // One character: a surrogate pair stays whole.
        size_t n = (paragraph[i] >= 0xD800 && paragraph[i] <= 0xDBFF && i + 1 < paragraph.size())
                       ? 2
                       : 1;
        // Each step remeasures the whole candidate line, so the cost grows with the square of the
        // line length.
        std::u16string candidate = line;
        candidate.append(paragraph.substr(i, n));
        // A line always takes its first character, even when that character alone is wider than
        // width, so a width of 0 gives one character per line and the loop always advances.
        if (!line.empty() && MeasureText(candidate, font).cx > width) {
            lines.push_back(line);
            line.assign(paragraph.substr(i, n));
        } else {
            line = std::move(candidate);
        }
        i += n;
    }
    // An empty paragraph pushes nothing, so blank lines in the text leave no empty entry in lines.
    if (!line.empty()) lines.push_back(line);
}

std::vector<std::u16string> WrapText(std::u16string_view text, int width, const Font& font) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        // "a\r\nb\n" gives paragraphs "a", "b" and a last empty one that adds nothing: two lines.
        size_t end = text.find(u'\n', start);
        std::u16string_view para = text.substr(start, end == std::u16string_view::npos ? text.npos : end - start);
        if (!para.empty() && para.back() == u'\r') para.remove_suffix(1);
        WrapByWidth(para, width, font, lines);
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::u16string CutBeforeEnding(std::u16string_view text, size_t kept, int width, const Font& font) {
    // Text that fits comes back unchanged, whatever kept is.
    if (MeasureText(text, font).cx <= width) return std::u16string(text);
    // A kept count past the length leaves the head empty, so the result is "…" followed by the
    // whole text.
    kept = std::min(kept, text.size());
    const std::u16string_view head = text.substr(0, text.size() - kept);
    auto shown = [&](size_t n) {
        std::u16string s(head.substr(0, n));
        s += u'…';
        s += text.substr(head.size());
        return s;
    };
    // The longest start of the head that still fits, found by halving.
    size_t lo = 0, hi = head.size();
    // The search assumes width grows with n; lo always names a count that fits, with 0 as the
    // fallback. mid rounds up so that lo=mid always moves: with lo 3 and hi 4, mid is 4.
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (MeasureText(shown(mid), font).cx <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Never the first half of a character outside the basic plane.
    if (lo > 0 && head[lo - 1] >= 0xD800 && head[lo - 1] <= 0xDBFF) --lo;
    return shown(lo);
}
