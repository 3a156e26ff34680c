// Paths as lists of operations for a canvas to replay, and the rectangle
// helper of the drawing contract: the same on every backend.
#include <algorithm>

#include "platform/draw/Gdi.h"

namespace plat {

// Grows r by dx on the left and right and by dy on the top and bottom, and negative values shrink
// it: {10,10,20,20} with 2, 3 gives {8,7,22,23}.
RECT InflatedRect(const RECT& r, int dx, int dy) {
    return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

// --- Paths ---------------------------------------------------------------------------------

Path& Path::MoveTo(double x, double y) {
    // Each builder only appends an operation and returns the path so calls chain; nothing is drawn
    // until a canvas replays the list.
    m_ops.push_back({Op::kMove, {x, y}});
    return *this;
}
Path& Path::LineTo(double x, double y) {
    m_ops.push_back({Op::kLine, {x, y}});
    return *this;
}
Path& Path::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    m_ops.push_back({Op::kCurve, {x1, y1, x2, y2, x3, y3}});
    return *this;
}
Path& Path::Arc(double cx, double cy, double r, double fromDeg, double toDeg) {
    m_ops.push_back({Op::kArc, {cx, cy, r, fromDeg, toDeg}});
    return *this;
}
Path& Path::Close() {
    m_ops.push_back({Op::kClose, {}});
    return *this;
}
Path& Path::Rect(double x, double y, double w, double h) {
    return MoveTo(x, y).LineTo(x + w, y).LineTo(x + w, y + h).LineTo(x, y + h).Close();
}
Path& Path::RoundRect(double x, double y, double w, double h, double radius) {
    // The radius is held between 0 and half the shorter side so corner arcs never overlap: radius
    // 30 on a 40 x 100 box becomes 20, and 0 falls back to a plain rectangle.
    double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (r <= 0) return Rect(x, y, w, h);
    // The path starts just right of the top-left corner and goes clockwise from -90 degrees; when
    // Cairo replays an arc, it joins the arc's start to the previous point with a straight side.
    MoveTo(x + r, y);
    Arc(x + w - r, y + r, r, -90, 0);
    Arc(x + w - r, y + h - r, r, 0, 90);
    Arc(x + r, y + h - r, r, 90, 180);
    Arc(x + r, y + r, r, 180, 270);
    return Close();
}
Path& Path::Ellipse(double x, double y, double w, double h) {
    // k is the usual control-point factor for drawing a quarter ellipse with one cubic Bezier; the
    // four curves run from the rightmost point through the bottom, left and top.
    constexpr double k = 0.5522847498;
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    MoveTo(cx + rx, cy);
    CurveTo(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    CurveTo(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    CurveTo(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    CurveTo(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    return Close();
}

}  // namespace plat
