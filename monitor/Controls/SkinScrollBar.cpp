/*
 * Draws a scroll bar from 16-pixel cells of a packed image and reports user actions to the parent
 * as scroll codes; CSkinScrollWnd owns a vertical bar and turns those codes back into a top line.
 * The bar keeps min, max, page and pos, and both ThumbRect and HitPart derive geometry from these
 * and the client length, so painting and hit-testing agree. A press captures the mouse and either
 * starts a thumb drag, tracked in m_dragPos until release, or sends one step and starts the repeat
 * timer; release or lost capture ends with SB_ENDSCROLL. The window keeps total, page and top
 * lines, mirrors them into the bar through LayoutBar and SetScrollPos, and calls OnScrolled when
 * the top changes.
 */
#include "monitor/Controls/SkinScrollBar.h"

#include <algorithm>

#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {
// Rows of the cells in the image: arrows up, down, left, right, then the
// vertical and horizontal thumbs and tracks.
enum { kRowUp, kRowDown, kRowLeft, kRowRight, kRowVThumb, kRowHThumb, kRowVTrack, kRowHTrack };
// The side of one cell in pixels; columns are states (0 normal, 1 hot, 2 pressed, 3 disabled, as
// Paint's state lambda picks them) and rows follow the enum above.
constexpr int kCell = 16;
// The smallest thumb in pixels, so a huge range still leaves something to grab.
constexpr int kMinThumb = 12;
// The pixels at each end of a thumb cell that are drawn without stretching.
constexpr int kThumbEnd = 5;
}  // namespace

CSkinScrollBar::CSkinScrollBar(bool vertical)
    : m_vertical(vertical), m_image(LoadPackImage(u"scrollbar.gif")) {
    // m_backColour is a base-class member, so it is set in the body rather than in the initialiser
    // list.
    m_backColour = RGB(241, 244, 248);
}

bool CSkinScrollBar::Create(HWND parent, int id, const RECT& r) {
    return CreateEx(0, ClassName(), u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.Width(),
                    r.Height(), parent, id) != nullptr;
}

// The highest position is max - page + 1, but never below min. For example, min 0, max 99 and page
// 10 give 90; a page of 0 counts as 1 and gives 99.
int CSkinScrollBar::MaxPos() const { return std::max(m_min, m_max - std::max(m_page, 1) + 1); }

// max is first raised to min and page to 0, so MaxPos works from the corrected values before pos
// is clamped.
void CSkinScrollBar::SetScrollInfo(int min, int max, int page, int pos) {
    m_min = min;
    m_max = std::max(min, max);
    m_page = std::max(0, page);
    m_pos = std::clamp(pos, m_min, MaxPos());
    Redraw();
}

// Redraws only when the clamped position actually differs.
void CSkinScrollBar::SetScrollPos(int pos) {
    int p = std::clamp(pos, m_min, MaxPos());
    if (p == m_pos) return;
    m_pos = p;
    Redraw();
}

int CSkinScrollBar::Length() const {
    RECT c;
    GetClientRect(m_hWnd, c);
    // The client rectangle starts at 0, so its bottom or right is the length.
    return m_vertical ? c.bottom : c.right;
}

// The track is the space between the two arrow squares; it is 0 when the bar is shorter than both
// squares together.
int CSkinScrollBar::TrackLength() const { return std::max(0, Length() - 2 * kThickness); }

int CSkinScrollBar::ThumbLength() const {
    int range = m_max - m_min + 1;
    int track = TrackLength();
    // With no usable page, or a page covering the whole range, the thumb fills the whole track.
    if (range <= 0 || m_page <= 0 || m_page >= range) return track;
    // Proportional length: track 200, range 100 and page 10 give 20; page 2 would give 4, which is
    // raised to 12. The thumb is never longer than the track.
    return std::min(track, std::max(kMinThumb, track * m_page / range));
}

RECT CSkinScrollBar::ThumbRect() const {
    int track = TrackLength(), thumb = ThumbLength();
    int span = MaxPos() - m_min;
    // During a drag the thumb follows the dragged position; m_pos changes only through
    // SetScrollInfo or SetScrollPos.
    int pos = m_pressed == kThumb ? m_dragPos : m_pos;
    // For example, track 200, thumb 20, span 90 and pos 45 give at = 16 + 180*45/90 = 106. With
    // span 0 the thumb sits at the start of the track.
    int at = kThickness + (span > 0 ? (track - thumb) * (pos - m_min) / span : 0);
    return m_vertical ? RECT{0, at, kThickness, at + thumb} : RECT{at, 0, at + thumb, kThickness};
}

CSkinScrollBar::Part CSkinScrollBar::HitPart(int x, int y) const {
    int along = m_vertical ? y : x;
    int len = Length();
    if (along < 0 || along >= len) return kNowhere;
    // The arrows are tested before the scroll check, so they report hits even when nothing can
    // scroll.
    if (along < kThickness) return kLineUp;
    if (along >= len - kThickness) return kLineDown;
    if (MaxPos() == m_min) return kNowhere;  // nothing to scroll
    RECT t = ThumbRect();
    int from = m_vertical ? t.top : t.left, to = m_vertical ? t.bottom : t.right;
    if (along < from) return kPageUp;
    if (along >= to) return kPageDown;
    return kThumb;
}

void CSkinScrollBar::Send(int code, int pos) const {
    // The position travels in the high word of wParam and the bar's handle in lParam, as the
    // system's scroll messages carry them.
    SendMessage(Parent(), m_vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinScrollBar::Act(Part part) {
    switch (part) {
        case kLineUp:
            Send(SB_LINEUP);
            break;
        case kLineDown:
            Send(SB_LINEDOWN);
            break;
        case kPageUp:
        case kPageDown: {
            // The track repeats only while the thumb has not reached the mouse.
            POINT p;
            // The timer message carries no point, so the cursor is read now and converted to
            // client coordinates.
            GetCursorPos(p);
            ScreenToClient(m_hWnd, p);
            if (HitPart(p.x, p.y) == part) Send(part == kPageUp ? SB_PAGEUP : SB_PAGEDOWN);
            break;
        }
        default:
            break;
    }
}

LRESULT CSkinScrollBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            Part part = HitPart(x, y);
            if (part == kNowhere) return 0;
            m_pressed = part;
            // Capture keeps mouse moves and the button-up coming here after the pointer leaves the
            // bar.
            SetCapture(m_hWnd);
            if (part == kThumb) {
                RECT t = ThumbRect();
                // Keeps the grab point within the thumb, so the thumb does not jump to put its
                // edge under the cursor.
                m_dragOffset = (m_vertical ? y - t.top : x - t.left);
                m_dragPos = m_pos;
            } else {
                // The first step goes out at once without Act's cursor test; the timer then waits
                // kFirstDelayMs before repeating.
                if (part == kPageUp)
                    Send(SB_PAGEUP);
                else if (part == kPageDown)
                    Send(SB_PAGEDOWN);
                else
                    Act(part);
                SetTimer(m_hWnd, kRepeatTimer, kFirstDelayMs);
            }
            Redraw();
            return 0;
        }
        case WM_MOUSEMOVE: {
            // The hot part is tracked for hover drawing, during a press as well.
            Part hot = HitPart(x, y);
            if (hot != m_hot) {
                m_hot = hot;
                Redraw();
            }
            if (m_pressed == kThumb) {
                int track = TrackLength() - ThumbLength();
                int span = MaxPos() - m_min;
                int along = (m_vertical ? y : x) - m_dragOffset - kThickness;
                // Scales the pixel offset to a position, rounded to the nearest: track minus thumb
                // 180, span 90 and along 91 give (8190+90)/180 = 46.
                int pos = track > 0 ? m_min + (along * span + track / 2) / track : m_min;
                pos = std::clamp(pos, m_min, MaxPos());
                // SB_THUMBTRACK goes out only when the position changes, not for every pixel
                // moved.
                if (pos != m_dragPos) {
                    m_dragPos = pos;
                    Send(SB_THUMBTRACK, pos);
                    Redraw();
                }
            }
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            if (m_pressed == kNowhere) return 0;
            Part was = m_pressed;
            // m_pressed is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that the
            // release brings returns at the check above.
            m_pressed = kNowhere;
            KillTimer(m_hWnd, kRepeatTimer);
            // Released only on a button-up; on WM_CAPTURECHANGED the capture has already gone.
            if (message == WM_LBUTTONUP && GetCapture() == m_hWnd) ReleaseCapture();
            // A drag reports its final position, and then every press ends with SB_ENDSCROLL.
            if (was == kThumb) Send(SB_THUMBPOSITION, m_dragPos);
            Send(SB_ENDSCROLL);
            Redraw();
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRepeatTimer) {
                // Setting the same id again switches the timer from the first delay to kRepeatMs.
                SetTimer(m_hWnd, kRepeatTimer, kRepeatMs);
                Act(m_pressed);
                return 0;
            }
            // Other timer ids fall through to the base class.
            break;
        default:
            break;
    }
    return CSkinChild::OnMessage(message, wParam, lParam);
}

void CSkinScrollBar::DrawCell(Canvas& dc, int column, int row, const RECT& into) const {
    // Without the image, no cell is drawn.
    if (!m_image) return;
    dc.StretchBlt(into, m_image->Image(),
                  RECT{column * kCell, row * kCell, column * kCell + kCell, row * kCell + kCell});
}

void CSkinScrollBar::Paint(Canvas& dc, const RECT& client) {
    // The bar also looks disabled when there is nothing to scroll, and then the thumb is not
    // drawn.
    bool enabled = IsEnabled() && MaxPos() > m_min;
    auto state = [&](Part p) {
        if (!enabled) return 3;
        if (m_pressed == p) return 2;
        return m_hot == p ? 1 : 0;
    };
    int len = Length();
    RECT track = m_vertical ? RECT{0, kThickness, client.right, len - kThickness}
                            : RECT{kThickness, 0, len - kThickness, client.bottom};
    // The track uses column 0 in every state.
    DrawCell(dc, 0, m_vertical ? kRowVTrack : kRowHTrack, track);
    RECT a{0, 0, kThickness, kThickness};
    RECT b = m_vertical ? RECT{0, len - kThickness, kThickness, len}
                        : RECT{len - kThickness, 0, len, kThickness};
    DrawCell(dc, state(kLineUp), m_vertical ? kRowUp : kRowLeft, a);
    DrawCell(dc, state(kLineDown), m_vertical ? kRowDown : kRowRight, b);
    if (!enabled || !m_image) return;
    // Thumb ends unscaled, the middle stretched, so a long thumb keeps its rounding.
    RECT t = ThumbRect();
    const Bitmap& img = m_image->Image();
    int sx = state(kThumb) * kCell, sy = (m_vertical ? kRowVThumb : kRowHThumb) * kCell;
    const int e = kThumbEnd;
    // For example, a 40-pixel vertical thumb draws 5 rows at the top, 30 rows stretched from the
    // cell's middle 6, and 5 at the bottom.
    if (m_vertical && t.Height() > 2 * e) {
        dc.StretchBlt(RECT{t.left, t.top, t.right, t.top + e}, img,
                      RECT{sx, sy, sx + kCell, sy + e});
        dc.StretchBlt(RECT{t.left, t.top + e, t.right, t.bottom - e}, img,
                      RECT{sx, sy + e, sx + kCell, sy + kCell - e});
        dc.StretchBlt(RECT{t.left, t.bottom - e, t.right, t.bottom}, img,
                      RECT{sx, sy + kCell - e, sx + kCell, sy + kCell});
    } else if (!m_vertical && t.Width() > 2 * e) {
        dc.StretchBlt(RECT{t.left, t.top, t.left + e, t.bottom}, img,
                      RECT{sx, sy, sx + e, sy + kCell});
        dc.StretchBlt(RECT{t.left + e, t.top, t.right - e, t.bottom}, img,
                      RECT{sx + e, sy, sx + kCell - e, sy + kCell});
        dc.StretchBlt(RECT{t.right - e, t.top, t.right, t.bottom}, img,
                      RECT{sx + kCell - e, sy, sx + kCell, sy + kCell});
    } else {
        // A thumb of 10 pixels or less, twice the end size, is drawn as one stretched cell.
        DrawCell(dc, state(kThumb), m_vertical ? kRowVThumb : kRowHThumb, t);
    }
}

// --- CSkinScrollWnd -------------------------------------------------------------------------

CSkinScrollWnd::CSkinScrollWnd() : m_bar(true) {}
CSkinScrollWnd::~CSkinScrollWnd() = default;

RECT CSkinScrollWnd::ContentRect() const {
    RECT c;
    GetClientRect(m_hWnd, c);
    c.top = ContentTop();
    // The content stops short of the bar only while the bar is shown.
    if (IsBarShown()) c.right -= CSkinScrollBar::kThickness;
    return c;
}

bool CSkinScrollWnd::IsBarShown() const {
    // Reads the bar's own WS_VISIBLE style, so the answer does not depend on whether this window
    // itself is visible.
    return m_bar.GetSafeHwnd() && (GetWindowLongPtr(m_bar.GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE);
}

void CSkinScrollWnd::LayoutBar() {
    // Does nothing before this window exists; the stored counts are applied by a later call, such
    // as the one on WM_SIZE.
    if (!m_hWnd) return;
    RECT c;
    GetClientRect(m_hWnd, c);
    RECT r{c.right - CSkinScrollBar::kThickness, ContentTop(), c.right, c.bottom};
    // The bar is created on the first layout, as child id 1, and is only moved afterwards.
    if (!m_bar.GetSafeHwnd())
        m_bar.Create(m_hWnd, 1, r);
    else
        MoveWindow(m_bar.GetSafeHwnd(), r.left, r.top, r.Width(), r.Height(), true);
    // The bar shows only while the content exceeds a non-empty page; SW_SHOWNA shows it without
    // activating it.
    bool need = m_total > m_page && m_page > 0;
    ShowWindow(m_bar.GetSafeHwnd(), need ? SW_SHOWNA : SW_HIDE);
    // Max is total - 1, so the bar's MaxPos is total - page, the same limit that SetTopLine clamps
    // to: total 50 and page 20 give max 49 and tops 0 to 30.
    m_bar.SetScrollInfo(0, std::max(0, m_total - 1), m_page, m_top);
}

void CSkinScrollWnd::SetLines(int total, int page) {
    m_total = std::max(0, total);
    m_page = std::max(0, page);
    // Shrinking content pulls the top back: top 40 with total 50 and page 20 becomes 30.
    int top = std::clamp(m_top, 0, std::max(0, m_total - m_page));
    bool moved = top != m_top;
    m_top = top;
    LayoutBar();
    // The bar is laid out either way, but OnScrolled runs only when the top moved.
    if (moved) OnScrolled();
}

void CSkinScrollWnd::SetTopLine(int line) {
    int top = std::clamp(line, 0, std::max(0, m_total - m_page));
    if (top == m_top) return;
    m_top = top;
    m_bar.SetScrollPos(m_top);
    OnScrolled();
}

LRESULT CSkinScrollWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_VSCROLL:
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    SetTopLine(m_top - 1);
                    break;
                case SB_LINEDOWN:
                    SetTopLine(m_top + 1);
                    break;
                case SB_PAGEUP:
                    SetTopLine(m_top - std::max(1, m_page));
                    break;
                case SB_PAGEDOWN:
                    SetTopLine(m_top + std::max(1, m_page));
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    // The high word carries the position sent with the track or position code.
                    SetTopLine(HIWORD(wParam));
                    break;
                case SB_TOP:
                    SetTopLine(0);
                    break;
                case SB_BOTTOM:
                    // m_total is larger than any valid top, and SetTopLine clamps it to total -
                    // page.
                    SetTopLine(m_total);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_MOUSEWHEEL: {
            int delta = int16_t(HIWORD(wParam));
            // One 120-unit notch scrolls kWheelLines lines, and a positive delta scrolls up: a
            // delta of -240 moves down 6 lines. Integer division drops any delta smaller than 120.
            SetTopLine(m_top - delta / 120 * kWheelLines);
            return 0;
        }
        case WM_SIZE: {
            // The base class handles the size first, and then the bar is fitted to the new client
            // area.
            LRESULT r = CSkinChild::OnMessage(message, wParam, lParam);
            LayoutBar();
            return r;
        }
        default:
            break;
    }
    return CSkinChild::OnMessage(message, wParam, lParam);
}
