#include "platform/draw/gdi/ClipRects.h"

namespace plat {

void SubtractRect(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
    RECT common;
    if (!IntersectRect(common, r, cut)) {
        if (!IsRectEmpty(r)) out.push_back(r);
        return;
    }
    // The bands above and below the cut, then what is left and right of it.
    if (r.top < common.top) out.push_back({r.left, r.top, r.right, common.top});
    if (common.bottom < r.bottom) out.push_back({r.left, common.bottom, r.right, r.bottom});
    if (r.left < common.left) out.push_back({r.left, common.top, common.left, common.bottom});
    if (common.right < r.right) out.push_back({common.right, common.top, r.right, common.bottom});
}

void ClipRects::Add(const RECT& r) {
    std::vector<RECT> pieces;
    if (!IsRectEmpty(r)) pieces.push_back(r);
    for (const RECT& held : m_rects) {
        if (pieces.empty()) return;
        std::vector<RECT> left;
        for (const RECT& p : pieces) SubtractRect(p, held, left);
        pieces.swap(left);
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void ClipRects::Intersect(const RECT& r) {
    std::vector<RECT> kept;
    for (const RECT& held : m_rects) {
        RECT common;
        if (IntersectRect(common, held, r)) kept.push_back(common);
    }
    m_rects.swap(kept);
}

void ClipRects::Intersect(const std::vector<RECT>& rects) {
    // The given rectangles may overlap one another: each common part is
    // added only where the result does not hold it yet.
    ClipRects result(RECT{});
    for (const RECT& held : m_rects)
        for (const RECT& r : rects) {
            RECT common;
            if (IntersectRect(common, held, r)) result.Add(common);
        }
    m_rects.swap(result.m_rects);
}

void ClipRects::Exclude(const RECT& r) {
    std::vector<RECT> kept;
    for (const RECT& held : m_rects) SubtractRect(held, r, kept);
    m_rects.swap(kept);
}

RECT ClipRects::Bounds() const {
    RECT b{};
    for (const RECT& r : m_rects) b = UnionRect(b, r);
    return b;
}

}  // namespace plat
