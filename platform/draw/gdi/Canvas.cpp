// The canvas on the bitmap's pixels. Fills, blits, pictures and texts, what
// the windows draw most, are drawn on the pixels by our own loops over the
// clip's rectangles: GDI+ under Wine spends up to a millisecond on each, a
// window repaint draws hundreds. Paths and gradients are GDI+'s, given the
// same clip and origin. Text is laid out and drawn by GDI's DrawText, which
// lays it out as the windows expect (DT_ flags, "&" mnemonics, ellipses, word
// breaks) but draws no alpha: it draws white on black into a mask, whose
// coverage is then laid over the canvas in the text's colour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/draw/Pixels.h"
#include "platform/draw/gdi/Blend.h"
#include "platform/draw/gdi/ClipRects.h"
#include "platform/draw/gdi/GdiPlus.h"

namespace plat {

struct Canvas::Impl {
    explicit Impl(const RECT& all) : clip(all) {}
    // In the bitmap's pixels (the origin not applied).
    ClipRects clip;
    bool antialias = true;
    struct Saved {
        ClipRects clip;
        bool antialias;
    };
    std::vector<Saved> saved;
    // GDI+ for paths, made when first needed; stale when the clip, the
    // origin or the smoothing changed since it was last told.
    std::unique_ptr<Gdiplus::Bitmap> pixels;
    std::unique_ptr<Gdiplus::Graphics> g;
    bool stale = true;
};

namespace {

Gdiplus::Color ColorOf(COLORREF c, int alpha = 255) {
    return Gdiplus::Color(BYTE(std::clamp(alpha, 0, 255)), BYTE(GetRValue(c)), BYTE(GetGValue(c)),
                          BYTE(GetBValue(c)));
}

// The colour premultiplied by its alpha (0-255), as a pixel.
uint32_t PixelOf(COLORREF c, int alpha) {
    const uint32_t a = uint32_t(std::clamp(alpha, 0, 255));
    return Premultiply(a << 24 | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 |
                       uint32_t(GetBValue(c)));
}

RECT Moved(RECT r, POINT by) {
    OffsetRect(r, by.x, by.y);
    return r;
}

// Calls draw(part) for each part of the rectangle (in the bitmap's pixels)
// within the clip.
template <typename Draw>
void EachClipped(const ClipRects& clip, const RECT& r, Draw draw) {
    if (IsRectEmpty(r)) return;
    for (const RECT& c : clip.Rects()) {
        RECT part;
        if (IntersectRect(part, c, r)) draw(part);
    }
}

// GDI+ on the canvas's pixels, told the clip, origin and smoothing.
Gdiplus::Graphics& Plus(Canvas::Impl& impl, const Bitmap& target, POINT origin) {
    if (!impl.g) {
        impl.pixels = PixelView(target);
        impl.g = std::make_unique<Gdiplus::Graphics>(impl.pixels.get());
        Gdiplus::Graphics& g = *impl.g;
        // Pixel (x, y) covers the square from (x, y) to (x + 1, y + 1), so
        // that whole-pixel rectangles stay sharp.
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        impl.stale = true;
    }
    Gdiplus::Graphics& g = *impl.g;
    if (impl.stale) {
        g.ResetTransform();
        g.ResetClip();
        if (!impl.clip.IsWhole({0, 0, target.Width(), target.Height()})) {
            Gdiplus::Region region;
            region.MakeEmpty();
            for (const RECT& r : impl.clip.Rects())
                region.Union(Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
            g.SetClip(&region);
        }
        g.TranslateTransform(Gdiplus::REAL(origin.x), Gdiplus::REAL(origin.y));
        g.SetSmoothingMode(impl.antialias ? Gdiplus::SmoothingModeAntiAlias
                                          : Gdiplus::SmoothingModeNone);
        impl.stale = false;
    }
    return g;
}

}  // namespace

Canvas::Canvas(const Bitmap& target) : m_target(target) {
    if (m_target.IsNull() || !BitsOf(m_target)) m_target = Bitmap(1, 1);
    m_impl = std::make_unique<Impl>(RECT{0, 0, m_target.Width(), m_target.Height()});
    // What GDI may still hold back for the bitmap lands before we draw on it.
    ::GdiFlush();
    drawcount::Canvases(1);
}

Canvas::~Canvas() {
    drawcount::Canvases(-1);
    if (!m_impl->g) return;
    m_impl->g->Flush(Gdiplus::FlushIntentionSync);
    m_impl->g.reset();
    m_impl->pixels.reset();
}

void Canvas::SaveDC() {
    m_impl->saved.push_back({m_impl->clip, m_impl->antialias});
    m_savedOrigins.push_back(m_origin);
}

void Canvas::RestoreDC() {
    if (m_savedOrigins.empty()) return;
    m_impl->clip = m_impl->saved.back().clip;
    m_impl->antialias = m_impl->saved.back().antialias;
    m_impl->saved.pop_back();
    m_origin = m_savedOrigins.back();
    m_savedOrigins.pop_back();
    m_impl->stale = true;
}

void Canvas::OffsetOrigin(int dx, int dy) {
    m_origin.x += dx;
    m_origin.y += dy;
    m_impl->stale = true;
}

void Canvas::IntersectClipRect(const RECT& r) {
    m_impl->clip.Intersect(Moved({r.left, r.top, std::max(r.left, r.right),
                                  std::max(r.top, r.bottom)}, m_origin));
    m_impl->stale = true;
}

void Canvas::IntersectClipRgn(const Region& region) {
    std::vector<RECT> rects;
    for (const RECT& r : region.Rects()) rects.push_back(Moved(r, m_origin));
    m_impl->clip.Intersect(rects);
    m_impl->stale = true;
}

void Canvas::ExcludeClipRect(const RECT& r) {
    if (IsRectEmpty(r)) return;
    m_impl->clip.Exclude(Moved(r, m_origin));
    m_impl->stale = true;
}

RECT Canvas::ClipBox() const {
    // Within the bitmap, as the clip of a device context is.
    const RECT b = m_impl->clip.Bounds();
    if (IsRectEmpty(b)) return RECT{};
    return Moved(b, {-m_origin.x, -m_origin.y});
}

void Canvas::FillAlphaRect(const RECT& r, COLORREF color, int alpha) {
    if (IsRectEmpty(r) || alpha <= 0) return;
    const uint32_t pixel = PixelOf(color, alpha);
    const PixelRows rows{BitsOf(m_target), Width()};
    EachClipped(m_impl->clip, Moved(r, m_origin),
                [&](const RECT& part) { BlendColour(rows, part, pixel); });
}

void Canvas::DrawLine(int x1, int y1, int x2, int y2, COLORREF color) {
    if (y1 == y2) {
        FillSolidRect({std::min(x1, x2), y1, std::max(x1, x2), y1 + 1}, color);
        return;
    }
    if (x1 == x2) {
        FillSolidRect({x1, std::min(y1, y2), x1 + 1, std::max(y1, y2)}, color);
        return;
    }
    Gdiplus::Pen pen(ColorOf(color), 1);
    Plus(*m_impl, m_target, m_origin)
        .DrawLine(&pen, Gdiplus::REAL(x1 + 0.5), Gdiplus::REAL(y1 + 0.5), Gdiplus::REAL(x2 + 0.5),
                  Gdiplus::REAL(y2 + 0.5));
}

void Canvas::Clear(COLORREF color, int alpha) {
    const uint32_t pixel = PixelOf(color, alpha);
    const PixelRows rows{BitsOf(m_target), Width()};
    for (const RECT& part : m_impl->clip.Rects()) FillPixels(rows, part, pixel);
}

void Canvas::BitBlt(int x, int y, int width, int height, const Bitmap& src, int srcX, int srcY) {
    if (src.IsNull() || !BitsOf(src) || width <= 0 || height <= 0) return;
    // Only what the source holds; beyond it the target stays as it was.
    RECT part;
    if (!IntersectRect(part, {x, y, x + width, y + height},
                       {x - srcX, y - srcY, x - srcX + src.Width(), y - srcY + src.Height()}))
        return;
    ::GdiFlush();
    // Target pixel (px, py) takes the source's (px - dx, py - dy).
    const int dx = x + m_origin.x - srcX, dy = y + m_origin.y - srcY;
    const PixelRows rows{BitsOf(m_target), Width()};
    const ConstPixelRows from{BitsOf(src), src.Width()};
    EachClipped(m_impl->clip, Moved(part, m_origin), [&](const RECT& p) {
        CopyPixels(rows, p, from, p.left - dx, p.top - dy);
    });
}

void Canvas::AlphaBlend(const RECT& dst, const Bitmap& src, const RECT& srcRect,
                        int constantAlpha) {
    if (src.IsNull() || !BitsOf(src) || IsRectEmpty(dst) || constantAlpha <= 0) return;
    RECT s;
    if (!IntersectRect(s, srcRect, {0, 0, src.Width(), src.Height()})) return;
    // A source rectangle cut by the picture's edge cuts the target the same way.
    const double fx = double(dst.Width()) / srcRect.Width(),
                 fy = double(dst.Height()) / srcRect.Height();
    const double dl = dst.left + (s.left - srcRect.left) * fx,
                 dt = dst.top + (s.top - srcRect.top) * fy;
    const double dw = s.Width() * fx, dh = s.Height() * fy;
    const bool same = std::abs(dw - s.Width()) < 1e-9 && std::abs(dh - s.Height()) < 1e-9;
    ::GdiFlush();
    const PixelRows rows{BitsOf(m_target), Width()};
    const ConstPixelRows from{BitsOf(src), src.Width()};
    if (same) {
        // Pixel for pixel: target pixel (px, py) takes the source's (px - ox, py - oy).
        const RECT at = Moved({int(dl), int(dt), int(dl) + s.Width(), int(dt) + s.Height()}, m_origin);
        const int ox = at.left - s.left, oy = at.top - s.top;
        EachClipped(m_impl->clip, at, [&](const RECT& p) {
            BlendPixels(rows, p, from, p.left - ox, p.top - oy, constantAlpha);
        });
        return;
    }
    const Stretch stretch{from, s, dl + m_origin.x, dt + m_origin.y, dw, dh};
    EachClipped(m_impl->clip, StretchedPixels(stretch),
                [&](const RECT& p) { BlendStretched(rows, p, stretch, constantAlpha); });
}

// --- Text ------------------------------------------------------------------------------------

namespace {

// The thread's DC for laying text out, with a DIB it draws the masks on; the
// DIB grows to the largest text drawn.
class TextMask {
public:
    TextMask() : m_dc(::CreateCompatibleDC(nullptr)) {
        ::SetBkMode(m_dc, TRANSPARENT);
        ::SetTextColor(m_dc, RGB(255, 255, 255));
    }
    ~TextMask() {
        ::DeleteDC(m_dc);
        if (m_dib) ::DeleteObject(m_dib);
    }
    HDC Dc() const { return m_dc; }

    // A black mask of at least the size, its top-left at (left, top) of the
    // coordinates DrawText is given.
    bool Prepare(int left, int top, int width, int height) {
        if (width > m_width || height > m_height) {
            const int w = std::max(width, m_width), h = std::max(height, m_height);
            BITMAPINFO info = TopDownDibInfo(w, h);
            void* bits = nullptr;
            HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (!dib) return false;
            ::SelectObject(m_dc, dib);
            if (m_dib) ::DeleteObject(m_dib);
            m_dib = dib;
            m_bits = static_cast<uint32_t*>(bits);
            m_width = w;
            m_height = h;
        }
        ::GdiFlush();
        for (int y = 0; y < height; ++y)
            std::memset(m_bits + size_t(y) * size_t(m_width), 0, size_t(width) * 4);
        ::SetWindowOrgEx(m_dc, left, top, nullptr);
        return true;
    }

    // The mask's pixels, once GDI has finished drawing them.
    ConstPixelRows Pixels() const {
        ::GdiFlush();
        return {m_bits, m_width};
    }

private:
    HDC m_dc;
    HBITMAP m_dib = nullptr;
    uint32_t* m_bits = nullptr;
    int m_width = 0, m_height = 0;
};

TextMask& ThreadMask() {
    thread_local TextMask mask;
    return mask;
}

::RECT WinRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

int Canvas::DrawText(std::u16string_view text, RECT& rect, uint32_t format, const Font& font,
                     COLORREF color) {
    std::u16string shown(text);
    if (format & DT_SINGLELINE)
        for (auto& c : shown)
            if (c == u'\r' || c == u'\n') c = u' ';
    const auto* wide = reinterpret_cast<const wchar_t*>(shown.c_str());
    const int length = int(shown.size());
    TextMask& mask = ThreadMask();
    HDC dc = mask.Dc();
    ::SelectObject(dc, FontHandle(font));
    ::SetWindowOrgEx(dc, 0, 0, nullptr);

    // The laid-out size, for DT_CALCRECT, for the height returned (DrawText's
    // own is an offset once the text is centred) and for how far text that
    // is not clipped can reach.
    ::RECT calc = WinRect(rect);
    const int height = ::DrawTextW(dc, wide, length, &calc, (format | DT_CALCRECT) & ~DT_VCENTER &
                                                                ~DT_BOTTOM);
    if (format & DT_CALCRECT) {
        rect.right = calc.right;
        rect.bottom = calc.bottom;
        return height;
    }

    RECT area = rect;
    if (format & DT_NOCLIP)
        area = InflatedRect(rect, int(calc.right - calc.left), int(calc.bottom - calc.top));
    if (!IntersectRect(area, area, ClipBox())) return height;
    if (!mask.Prepare(area.left, area.top, area.Width(), area.Height())) return height;
    ::RECT box = WinRect(rect);
    ::DrawTextW(dc, wide, length, &box, format);
    // Mask pixel (0, 0) is the area's top-left corner.
    const RECT at = Moved(area, m_origin);
    const PixelRows rows{BitsOf(m_target), Width()};
    const ConstPixelRows cover = mask.Pixels();
    EachClipped(m_impl->clip, at, [&](const RECT& p) {
        BlendCoverage(rows, p, cover, p.left - at.left, p.top - at.top, color);
    });
    return height;
}

// --- Vector drawing ---------------------------------------------------------------------------

namespace {

Gdiplus::PointF At(double x, double y) { return {Gdiplus::REAL(x), Gdiplus::REAL(y)}; }

void BuildPath(Gdiplus::GraphicsPath& out, const Path& path) {
    constexpr double kRad = 3.14159265358979323846 / 180;
    // A segment starts at the current point, which a move sets without
    // drawing anything.
    Gdiplus::PointF current;
    bool hasCurrent = false;
    for (const auto& op : path.Ops()) {
        const double* v = op.v;
        switch (op.kind) {
            case Path::Op::kMove:
                out.StartFigure();
                current = At(v[0], v[1]);
                hasCurrent = true;
                break;
            case Path::Op::kLine:
                if (hasCurrent) out.AddLine(current, At(v[0], v[1]));
                current = At(v[0], v[1]);
                hasCurrent = true;
                break;
            case Path::Op::kCurve:
                if (!hasCurrent) current = At(v[0], v[1]);
                out.AddBezier(current, At(v[0], v[1]), At(v[2], v[3]), At(v[4], v[5]));
                current = At(v[4], v[5]);
                hasCurrent = true;
                break;
            case Path::Op::kArc: {
                // Joined to the current point by a line, as a path's arc is.
                const double cx = v[0], cy = v[1], r = v[2];
                const Gdiplus::PointF start =
                    At(cx + r * std::cos(v[3] * kRad), cy + r * std::sin(v[3] * kRad));
                if (hasCurrent && (start.X != current.X || start.Y != current.Y))
                    out.AddLine(current, start);
                out.AddArc(Gdiplus::REAL(cx - r), Gdiplus::REAL(cy - r), Gdiplus::REAL(2 * r),
                           Gdiplus::REAL(2 * r), Gdiplus::REAL(v[3]), Gdiplus::REAL(v[4] - v[3]));
                current = At(cx + r * std::cos(v[4] * kRad), cy + r * std::sin(v[4] * kRad));
                hasCurrent = true;
                break;
            }
            case Path::Op::kClose:
                out.CloseFigure();
                break;
        }
    }
}

// The brush over the path's bounds. A gradient keeps its end colours beyond
// its ends (GDI+ would repeat it there): its line is stretched to reach past
// the bounds, with the stops moved to stay where they were.
std::unique_ptr<Gdiplus::Brush> MakeBrush(const Brush& brush, const Gdiplus::RectF& bounds) {
    if (brush.stops.empty()) return std::make_unique<Gdiplus::SolidBrush>(ColorOf(0, 0));
    const double dx = brush.x1 - brush.x0, dy = brush.y1 - brush.y0, len2 = dx * dx + dy * dy;
    if (brush.stops.size() == 1 || len2 < 1e-12) {
        const ColorStop& s = brush.stops.size() == 1 ? brush.stops.front() : brush.stops.back();
        return std::make_unique<Gdiplus::SolidBrush>(ColorOf(s.color, s.alpha));
    }
    std::vector<ColorStop> stops = brush.stops;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const ColorStop& a, const ColorStop& b) { return a.offset < b.offset; });
    double tMin = std::min(0.0, stops.front().offset), tMax = std::max(1.0, stops.back().offset);
    const double xs[] = {bounds.X - 1.0, double(bounds.X) + bounds.Width + 1};
    const double ys[] = {bounds.Y - 1.0, double(bounds.Y) + bounds.Height + 1};
    for (double x : xs)
        for (double y : ys) {
            const double t = ((x - brush.x0) * dx + (y - brush.y0) * dy) / len2;
            tMin = std::min(tMin, t);
            tMax = std::max(tMax, t);
        }
    std::vector<Gdiplus::Color> colours;
    std::vector<Gdiplus::REAL> positions;
    auto add = [&](const ColorStop& s, double t) {
        colours.push_back(ColorOf(s.color, s.alpha));
        positions.push_back(Gdiplus::REAL(std::clamp((t - tMin) / (tMax - tMin), 0.0, 1.0)));
    };
    add(stops.front(), tMin);
    for (const ColorStop& s : stops) add(s, s.offset);
    add(stops.back(), tMax);
    auto gradient = std::make_unique<Gdiplus::LinearGradientBrush>(
        At(brush.x0 + dx * tMin, brush.y0 + dy * tMin), At(brush.x0 + dx * tMax, brush.y0 + dy * tMax),
        colours.front(), colours.back());
    gradient->SetInterpolationColors(colours.data(), positions.data(), INT(colours.size()));
    return gradient;
}

}  // namespace

namespace {

constexpr int kSamples = 4;  // in each direction, per pixel

// Whether GDI+ smooths the edges of what it fills: Wine's does not, whatever
// the smoothing mode. Tried once on a small circle.
bool GdiplusSmoothsFills() {
    static const bool smooths = [] {
        Bitmap probe(8, 8);
        {
            auto view = PixelView(probe);
            Gdiplus::Graphics g(view.get());
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
            g.FillEllipse(&black, Gdiplus::REAL(0.5), Gdiplus::REAL(0.5), Gdiplus::REAL(7),
                          Gdiplus::REAL(7));
        }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (probe.GetAlpha(x, y) > 0 && probe.GetAlpha(x, y) < 255) return true;
        return false;
    }();
    return smooths;
}

// A path of whole-pixel rectangles covers every pixel wholly or not at all.
bool OnPixelEdges(const Path& path) {
    for (const auto& op : path.Ops()) {
        if (op.kind == Path::Op::kCurve || op.kind == Path::Op::kArc) return false;
        if (op.kind != Path::Op::kClose &&
            (op.v[0] != std::floor(op.v[0]) || op.v[1] != std::floor(op.v[1])))
            return false;
    }
    return true;
}

// The path filled (or, given a pen, stroked) with the brush and smoothed by
// hand: the shape is taken at kSamples times the size as a region, whose
// rectangles give each pixel's share of samples inside, its coverage of the
// brush's colours.
void PaintSmoothed(Gdiplus::Graphics& g, const RECT& clip, const Gdiplus::GraphicsPath& path,
                   const Gdiplus::Brush& brush, const Gdiplus::Pen* outline) {
    Gdiplus::RectF b;
    path.GetBounds(&b, nullptr, outline);
    RECT area{int(std::floor(b.X)) - 1, int(std::floor(b.Y)) - 1,
              int(std::ceil(b.X + b.Width)) + 1, int(std::ceil(b.Y + b.Height)) + 1};
    if (!IntersectRect(area, area, clip)) return;
    const int w = area.Width(), h = area.Height();

    std::unique_ptr<Gdiplus::GraphicsPath> shape(path.Clone());
    Gdiplus::Matrix toSamples;
    toSamples.Scale(Gdiplus::REAL(kSamples), Gdiplus::REAL(kSamples));
    toSamples.Translate(Gdiplus::REAL(-area.left), Gdiplus::REAL(-area.top));
    if (outline) {
        std::unique_ptr<Gdiplus::Pen> wide(outline->Clone());
        wide->SetWidth(outline->GetWidth() * kSamples);
        shape->Transform(&toSamples);
        shape->Widen(wide.get());
        shape->SetFillMode(Gdiplus::FillModeWinding);
    } else {
        shape->Transform(&toSamples);
    }
    Gdiplus::Region region(shape.get());
    Gdiplus::Matrix identity;
    const INT count = INT(region.GetRegionScansCount(&identity));
    std::vector<Gdiplus::Rect> scans(size_t(std::max(0, count)));
    INT got = count;
    if (count <= 0 || region.GetRegionScans(&identity, scans.data(), &got) != Gdiplus::Ok) return;

    // Samples inside, per pixel.
    std::vector<uint16_t> inside(size_t(w) * size_t(h), 0);
    const int sw = w * kSamples, sh = h * kSamples;
    for (INT i = 0; i < got; ++i) {
        const Gdiplus::Rect& r = scans[size_t(i)];
        const int x0 = std::max(0, r.X), x1 = std::min(sw, r.X + r.Width);
        const int y0 = std::max(0, r.Y), y1 = std::min(sh, r.Y + r.Height);
        for (int sy = y0; sy < y1; ++sy) {
            uint16_t* row = inside.data() + size_t(sy / kSamples) * size_t(w);
            for (int px = x0 / kSamples; px * kSamples < x1; ++px)
                row[px] += uint16_t(std::min(x1, (px + 1) * kSamples) - std::max(x0, px * kSamples));
        }
    }

    Bitmap layer(w, h);
    if (!BitsOf(layer)) return;
    auto layerView = PixelView(layer);
    uint32_t* l = BitsOf(layer);
    Gdiplus::Color solid;
    const bool isSolid = brush.GetType() == Gdiplus::BrushTypeSolidColor &&
                         static_cast<const Gdiplus::SolidBrush&>(brush).GetColor(&solid) == Gdiplus::Ok;
    if (isSolid) {
        const uint32_t premultiplied = Premultiply(solid.GetValue());
        std::fill(l, l + size_t(w) * size_t(h), premultiplied);
    } else {
        Gdiplus::Graphics colours(layerView.get());
        colours.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        colours.TranslateTransform(Gdiplus::REAL(-area.left), Gdiplus::REAL(-area.top));
        colours.FillRectangle(&brush, area.left, area.top, w, h);
    }
    constexpr uint32_t kAll = kSamples * kSamples;
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        const uint32_t cov = (uint32_t(inside[i]) * 255 + kAll / 2) / kAll, p = l[i];
        auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * cov + 127) / 255) << shift; };
        l[i] = cov >= 255 ? p : ch(24) | ch(16) | ch(8) | ch(0);
    }
    // Laid over in tiles, leaving out those with nothing inside (the middle
    // of a frame): laying pixels over costs GDI+ more than anything here.
    constexpr int kTile = 64;
    for (int ty = 0; ty < h; ty += kTile)
        for (int tx = 0; tx < w; tx += kTile) {
            const int tw = std::min(kTile, w - tx), th = std::min(kTile, h - ty);
            bool any = false;
            for (int y = ty; y < ty + th && !any; ++y)
                for (int x = tx; x < tx + tw && !any; ++x) any = inside[size_t(y) * size_t(w) + size_t(x)] != 0;
            if (any)
                g.DrawImage(layerView.get(), Gdiplus::Rect(area.left + tx, area.top + ty, tw, th), tx, ty,
                            tw, th, Gdiplus::UnitPixel);
        }
}

}  // namespace

void Canvas::FillPath(const Path& path, const Brush& brush) {
    Gdiplus::GraphicsPath p(Gdiplus::FillModeWinding);
    BuildPath(p, path);
    Gdiplus::RectF bounds;
    p.GetBounds(&bounds);
    auto b = MakeBrush(brush, bounds);
    Gdiplus::Graphics& g = Plus(*m_impl, m_target, m_origin);
    if (m_impl->antialias && !OnPixelEdges(path) && !GdiplusSmoothsFills())
        PaintSmoothed(g, ClipBox(), p, *b, nullptr);
    else
        g.FillPath(b.get(), &p);
}

void Canvas::StrokePath(const Path& path, const Brush& brush, double width) {
    Gdiplus::GraphicsPath p(Gdiplus::FillModeWinding);
    BuildPath(p, path);
    Gdiplus::RectF bounds;
    p.GetBounds(&bounds);
    bounds.Inflate(Gdiplus::REAL(width), Gdiplus::REAL(width));
    auto b = MakeBrush(brush, bounds);
    Gdiplus::Pen pen(b.get(), Gdiplus::REAL(width));
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    Gdiplus::Graphics& g = Plus(*m_impl, m_target, m_origin);
    if (m_impl->antialias && !GdiplusSmoothsFills())
        PaintSmoothed(g, ClipBox(), p, *b, &pen);
    else
        g.DrawPath(&pen, &p);
}

void Canvas::SetAntialias(bool on) {
    m_impl->antialias = on;
    m_impl->stale = true;
}

}  // namespace plat
