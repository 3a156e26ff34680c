// The canvas's clip as rectangles of the bitmap's pixels that do not overlap,
// so that the canvas can draw the common things (fills, blits, texts) on the
// pixels itself: GDI+ under Wine takes far longer over each of them than the
// loop over the pixels does.
#pragma once

#include <vector>

#include "platform/Region.h"

namespace plat {

class ClipRects {
public:
    explicit ClipRects(const RECT& all) { Add(all); }

    void Intersect(const RECT& r);
    void Intersect(const std::vector<RECT>& rects);
    void Exclude(const RECT& r);

    const std::vector<RECT>& Rects() const { return m_rects; }
    bool IsWhole(const RECT& all) const { return m_rects.size() == 1 && m_rects[0] == all; }
    RECT Bounds() const;

private:
    // Adds the part of the rectangle the clip does not hold yet.
    void Add(const RECT& r);

    std::vector<RECT> m_rects;
};

// The parts of `r` outside `cut` (none to four rectangles), appended to `out`.
void SubtractRect(const RECT& r, const RECT& cut, std::vector<RECT>& out);

}  // namespace plat
