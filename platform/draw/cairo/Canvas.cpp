// The canvas over a Cairo context.
#include <algorithm>
#include <cmath>

#include "platform/Text.h"
#include "platform/draw/cairo/CairoInternal.h"

namespace plat {

// Holds only the Cairo context, which draws on m_target's surface; m_target keeps that bitmap's
// data alive as long as the context exists.
struct Canvas::Impl {
    cairo_t* cr = nullptr;
};

// --- Canvas --------------------------------------------------------------------------------

Canvas::Canvas(const Bitmap& target) : m_target(target), m_impl(std::make_unique<Impl>()) {
    // A null target is swapped for a 1 x 1 bitmap so every drawing call has a valid context; what
    // is drawn there is lost.
    if (m_target.IsNull()) m_target = Bitmap(1, 1);
    m_impl->cr = cairo_create(SurfaceOf(m_target));
    drawcount::Canvases(1);
}

Canvas::~Canvas() {
    drawcount::Canvases(-1);
    cairo_destroy(m_impl->cr);
    // The context is destroyed first and the surface flushed afterwards, so its memory holds
    // everything drawn once the canvas is gone.
    cairo_surface_flush(SurfaceOf(m_target));
}

void Canvas::SaveDC() {
    cairo_save(m_impl->cr);
    // cairo_save also saves the translation, so m_origin is pushed alongside it and the two stacks
    // always move together.
    m_savedOrigins.push_back(m_origin);
}

void Canvas::RestoreDC() {
    // An unmatched RestoreDC is ignored rather than popping Cairo's state stack below its base.
    if (m_savedOrigins.empty()) return;
    cairo_restore(m_impl->cr);
    m_origin = m_savedOrigins.back();
    m_savedOrigins.pop_back();
}

void Canvas::OffsetOrigin(int dx, int dy) {
    cairo_translate(m_impl->cr, dx, dy);
    m_origin.x += dx;
    m_origin.y += dy;
}

void Canvas::IntersectClipRect(const RECT& r) {
    cairo_t* cr = m_impl->cr;
    cairo_new_path(cr);
    // A clip can only narrow, and a rectangle with negative width or height clips everything away.
    cairo_rectangle(cr, r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    cairo_clip(cr);
}

void Canvas::IntersectClipRgn(const Region& region) {
    cairo_t* cr = m_impl->cr;
    cairo_new_path(cr);
    // Rectangles of one orientation under the winding rule: their union.
    for (const RECT& r : region.Rects()) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
}

void Canvas::ExcludeClipRect(const RECT& r) {
    if (IsRectEmpty(r)) return;
    // The box is in the current user coordinates and rounded outward, so it covers the whole
    // present clip; under even-odd, points inside r are counted twice and drop out, so box
    // 0,0,100,100 less 10,10,20,20 leaves a frame.
    const RECT box = ClipBox();
    cairo_t* cr = m_impl->cr;
    cairo_new_path(cr);
    // The clip's bounds less the rectangle: what lies inside both once.
    cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    // The fill rule is part of the context state and is put back to winding, which FillPath relies
    // on because it sets no rule of its own.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

RECT Canvas::ClipBox() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(m_impl->cr, &x1, &y1, &x2, &y2);
    // The extents are rounded outward: a clip from 0.5 to 10.2 reports 0 to 11.
    return {int(std::floor(x1)), int(std::floor(y1)), int(std::ceil(x2)), int(std::ceil(y2))};
}

void Canvas::FillAlphaRect(const RECT& r, COLORREF color, int alpha) {
    if (IsRectEmpty(r)) return;
    cairo_t* cr = m_impl->cr;
    cairo_new_path(cr);
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    // The default OVER operator applies, so alpha 128 blends half of the colour onto the target.
    SetSourceColor(cr, color, alpha);
    cairo_fill(cr);
}

void Canvas::DrawLine(int x1, int y1, int x2, int y2, COLORREF color) {
    // Horizontal and vertical lines become one-pixel-wide fills that exclude the end point:
    // (2,5)-(6,5) fills {2,5,6,6}.
    if (y1 == y2) {
        FillSolidRect({std::min(x1, x2), y1, std::max(x1, x2), y1 + 1}, color);
        return;
    }
    if (x1 == x2) {
        FillSolidRect({x1, std::min(y1, y2), x1 + 1, std::max(y1, y2)}, color);
        return;
    }
    cairo_t* cr = m_impl->cr;
    cairo_new_path(cr);
    // Diagonal lines are stroked through pixel centres (+0.5), so a 1-wide line does not straddle
    // two pixel rows or columns.
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
    cairo_set_line_width(cr, 1);
    SetSourceColor(cr, color);
    cairo_stroke(cr);
}

void Canvas::Clear(COLORREF color, int alpha) {
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    // SOURCE replaces every pixel inside the clip, alpha included, instead of blending; save and
    // restore put the operator back.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetSourceColor(cr, color, alpha);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Canvas::BitBlt(int x, int y, int width, int height, const Bitmap& src, int srcX, int srcY) {
    if (src.IsNull() || width <= 0 || height <= 0) return;
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The source is placed so that its pixel (srcX, srcY) lands at (x, y).
    cairo_set_source_surface(cr, SurfaceOf(src), x - srcX, y - srcY);
    cairo_new_path(cr);
    // Only what the source holds; beyond it the target stays as it was.
    RECT part;
    // Copying 50 x 50 from srcX 40 of a 60-wide bitmap to x 0 fills only x 0 to 20; the other 30
    // columns keep their pixels.
    if (!IntersectRect(part, {x, y, x + width, y + height},
                       {x - srcX, y - srcY, x - srcX + src.Width(), y - srcY + src.Height()})) {
        cairo_restore(cr);
        return;
    }
    cairo_rectangle(cr, part.left, part.top, part.Width(), part.Height());
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::AlphaBlend(const RECT& dst, const Bitmap& src, const RECT& srcRect,
                        int constantAlpha) {
    if (src.IsNull() || IsRectEmpty(dst)) return;
    RECT s;
    // srcRect is cut to the bitmap; when nothing remains, nothing is drawn. This return also keeps
    // an empty srcRect out of the divisions below.
    if (!IntersectRect(s, srcRect, {0, 0, src.Width(), src.Height()})) return;
    // A source rectangle cut by the picture's edge cuts the target the same way.
    double fx = double(dst.Width()) / srcRect.Width(), fy = double(dst.Height()) / srcRect.Height();
    // For dst 0,0,200,100 and srcRect -10,0,40,50 on a 30-wide bitmap, fx is 4 and s starts at 0,
    // so dl is 40 and dw is 120.
    double dl = dst.left + (s.left - srcRect.left) * fx, dt = dst.top + (s.top - srcRect.top) * fy;
    double dw = s.Width() * fx, dh = s.Height() * fy;

    cairo_t* cr = m_impl->cr;
    // The sub-surface holds just s, so PAD extends s's own edge pixels rather than sampling beyond
    // srcRect.
    cairo_surface_t* sub =
        cairo_surface_create_for_rectangle(SurfaceOf(src), s.left, s.top, s.Width(), s.Height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub);
    cairo_matrix_t m;
    // The pattern matrix maps target to source: the translation applies to points first (subtract
    // dl, dt), then the scale by source size over target size.
    cairo_matrix_init_scale(&m, s.Width() / dw, s.Height() / dh);
    cairo_matrix_translate(&m, -dl, -dt);
    cairo_pattern_set_matrix(pattern, &m);
    // Unscaled copies use nearest sampling so pixels come through unchanged, while scaled copies
    // are filtered bilinearly.
    bool same = std::abs(dw - s.Width()) < 1e-9 && std::abs(dh - s.Height()) < 1e-9;
    // Stretched bands must not pull in the pixels beside them.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, same ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dl, dt, dw, dh);
    // The clip stops the padded pattern from painting beyond the scaled target rectangle.
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    // constantAlpha of 255 or more paints fully, and values below 0 count as 0.
    if (constantAlpha >= 255)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, std::max(0, constantAlpha) / 255.0);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(sub);
}

// --- Text ------------------------------------------------------------------------------------

namespace {

// Takes the "&" marks out: "&&" is one "&", "&x" underlines x.
std::u16string StripPrefix(std::u16string_view text, int& mnemonic) {
    std::u16string out;
    mnemonic = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone & at the end is kept as text. Only the first underlined character is recorded, as
        // an index into the stripped text: "&File &Edit" gives "File Edit" and mnemonic 0.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&' && mnemonic < 0) mnemonic = int(out.size());
        }
        out += text[i];
    }
    return out;
}

}  // namespace

int Canvas::DrawText(std::u16string_view text, RECT& rect, uint32_t format, const Font& font,
                     COLORREF color) {
    int mnemonic = -1;
    std::u16string shown =
        (format & DT_NOPREFIX) ? std::u16string(text) : StripPrefix(text, mnemonic);
    bool single = format & DT_SINGLELINE;
    // A single line shows line breaks as spaces.
    if (single)
        for (auto& c : shown)
            if (c == u'\r' || c == u'\n') c = u' ';
    std::string utf8 = Utf16ToUtf8(shown);

    int boxWidth = std::max(0, rect.Width());
    TextLayoutRequest request;
    request.utf8 = utf8;
    if (mnemonic >= 0) {
        // Pango attributes index UTF-8 bytes, so the UTF-16 index is converted by encoding the
        // prefix: in "é&x" the mnemonic is unit 1 but bytes 2 to 3.
        request.mnemonicStart =
            int(Utf16ToUtf8(std::u16string_view(shown).substr(0, size_t(mnemonic))).size());
        request.mnemonicEnd =
            request.mnemonicStart +
            int(Utf16ToUtf8(std::u16string_view(shown).substr(size_t(mnemonic), 1)).size());
    }
    request.singleLine = single;
    request.ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS);
    request.wordBreak = format & DT_WORDBREAK;
    // DT_CENTER takes precedence over DT_RIGHT. The layout applies this alignment only to wrapped
    // text; unwrapped text is placed below.
    request.alignment = (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                     : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                           : PANGO_ALIGN_LEFT;
    request.width = boxWidth;
    cairo_t* cr = m_impl->cr;
    PangoLayout* layout = TextLayout(cr, font, request);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    // DT_CALCRECT only measures: rect is resized to the laid-out size and nothing is drawn.
    if (format & DT_CALCRECT) {
        rect.right = rect.left + tw;
        rect.bottom = rect.top + th;
        return th;
    }
    int x = rect.left, y = rect.top;
    // Unwrapped text is placed by hand: text 40 wide centred in a 100-wide box gets x = left + 30.
    // Wrapped text is already aligned inside its layout width.
    if (single || !(format & DT_WORDBREAK)) {
        if (format & DT_CENTER)
            x = rect.left + (boxWidth - tw) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - tw;
    }
    // Vertical centring and bottom alignment apply only to single lines; other text starts at the
    // top.
    if (single && (format & DT_VCENTER))
        y = rect.top + (rect.Height() - th) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rect.bottom - th;

    cairo_save(cr);
    // Unless DT_NOCLIP is given, drawing is clipped to rect inside the save and restore, so the
    // clip does not outlast the call.
    if (!(format & DT_NOCLIP)) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_clip(cr);
    }
    SetSourceColor(cr, color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    return th;
}

// --- Vector drawing ---------------------------------------------------------------------------

namespace {

void ReplayPath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    // Path angles are in degrees, and Cairo takes radians.
    constexpr double kRad = 3.14159265358979323846 / 180;
    for (const auto& op : path.Ops()) {
        const double* v = op.v;
        switch (op.kind) {
            case Path::Op::kMove:
                cairo_move_to(cr, v[0], v[1]);
                break;
            case Path::Op::kLine:
                cairo_line_to(cr, v[0], v[1]);
                break;
            case Path::Op::kCurve:
                cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]);
                break;
            case Path::Op::kArc:
                // An end angle below the start runs the arc backwards, since cairo_arc would
                // instead raise the end angle by full turns.
                if (v[4] >= v[3])
                    cairo_arc(cr, v[0], v[1], v[2], v[3] * kRad, v[4] * kRad);
                else
                    cairo_arc_negative(cr, v[0], v[1], v[2], v[3] * kRad, v[4] * kRad);
                break;
            case Path::Op::kClose:
                cairo_close_path(cr);
                break;
        }
    }
}

// Sets the brush as source; returns the pattern to free (or null).
cairo_pattern_t* SetBrush(cairo_t* cr, const Brush& brush) {
    // No stops gives the default ColorStop and one stop a solid colour; only two or more make a
    // linear gradient from (x0,y0) to (x1,y1).
    if (brush.stops.size() <= 1) {
        const ColorStop s = brush.stops.empty() ? ColorStop{} : brush.stops.front();
        SetSourceColor(cr, s.color, s.alpha);
        return nullptr;
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(brush.x0, brush.y0, brush.x1, brush.y1);
    for (const auto& s : brush.stops)
        cairo_pattern_add_color_stop_rgba(p, s.offset, GetRValue(s.color) / 255.0,
                                          GetGValue(s.color) / 255.0, GetBValue(s.color) / 255.0,
                                          s.alpha / 255.0);
    // The context keeps its own reference to the pattern, so the caller drops the returned one
    // after drawing.
    cairo_set_source(cr, p);
    return p;
}

}  // namespace

void Canvas::FillPath(const Path& path, const Brush& brush) {
    cairo_t* cr = m_impl->cr;
    ReplayPath(cr, path);
    cairo_pattern_t* p = SetBrush(cr, brush);
    // The fill uses the context's current fill rule, which the clip methods leave at winding.
    cairo_fill(cr);
    if (p) cairo_pattern_destroy(p);
}

void Canvas::StrokePath(const Path& path, const Brush& brush, double width) {
    cairo_t* cr = m_impl->cr;
    ReplayPath(cr, path);
    cairo_pattern_t* p = SetBrush(cr, brush);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    if (p) cairo_pattern_destroy(p);
}

void Canvas::SetAntialias(bool on) {
    // DEFAULT lets Cairo choose, while NONE gives hard pixel edges; the setting stays for every
    // later fill and stroke on this canvas.
    cairo_set_antialias(m_impl->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

}  // namespace plat
