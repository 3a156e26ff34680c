/*
 * A date picker with an optional tick box and a month calendar that drops below it. Dates are
 * turned into a day count and back, with day 0 at 1970-01-01, so that stepping, overflowing days
 * and weekdays are plain arithmetic. CDatetimeEx owns the calendar popup while it is open, and the
 * calendar keeps a reference back to its picker to call Pick, InRange, GetTime and CloseCalendar.
 * Every new date goes through Set, which normalises it, clamps it to the range, and reports it
 * only when asked and when the date really changed.
 */
#include "monitor/Controls/DatetimeEx.h"

#include <algorithm>

#include "monitor/Controls/ExDialog.h"
#include "monitor/Controls/SkinDrawing.h"
#include "platform/Format.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {
// Id of the timer with which an open calendar watches for clicks elsewhere.
constexpr uintptr_t kWatchTimer = 1;
}

// Counts days since 1970-01-01 in 400-year eras of 146097 days whose years begin on March 1, so
// the leap day falls at the end of a year. Example: for 1970-01-01 the year is 1969 from March,
// era 4, year of era 369, day of year 306 and day of era 135080; then 4*146097 + 135080 - 719468 =
// 0. A day past the month's end simply adds on, so 2023-02-30 gives the same count as 2023-03-02.
long DaysFromCivil(int y, int m, int d) {
    // Months beyond December carry into the years; days beyond the month roll on.
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
    // January and February count as the last months of the year before.
    y -= m <= 2;
    // Floor division, so that years below 0 still land in the right era.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // The day on which month m (March counted as 0) starts within the shifted year; January gives
    // 306.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (d - 1);
}

// The inverse of DaysFromCivil. It shifts the count to start at 0000-03-01, finds the era and the
// year within it, then the month from March and the day. Example: 0 gives era 4, day of era
// 135080, year 369, day of year 306 and month index 10, hence January 1 of 1969 + 1 = 1970.
CalendarDate CivilFromDays(long z) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    int d = int(doy - (153 * mp + 2) / 5 + 1);
    int m = int(mp < 10 ? mp + 3 : mp - 9);
    // Months counted from March run in the shifted year, so January and February move on into the
    // next calendar year.
    return {int(y + (m <= 2)), m, d};
}

// A month's length is the gap between its first day and the next month's first day. Month 12 asks
// for month 13, which carries into January of the next year. Example: February 2024 gives 29.
int DaysInMonth(int year, int month) {
    return int(DaysFromCivil(year, month + 1, 1) - DaysFromCivil(year, month, 1));
}

// --- Month calendar ----------------------------------------------------------------------------

bool CMonthCalendarEx::Open(HWND owner, int x, int y, CalendarDate shown) {
    m_shown = shown;
    // A topmost tool-window popup owned by the picker. If creation fails, the picker drops the
    // object.
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"SysMonthCal32", u"", WS_POPUP, x, y, kWidth,
                  kHeight, owner))
        return false;
    // Shown without taking the activation: the keys stay with the picker.
    ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    // Closes itself when the user clicks elsewhere in a frame, as the drop-down list does.
    CExDialog::SetClickElsewhere(false);
    // It is never activated, so losing activation cannot close it; a timer polls the frame's flag
    // instead.
    SetTimer(m_hWnd, kWatchTimer, 100);
    return true;
}

// Moves the shown month by delta, carrying across years, and keeps the day inside the new month.
// Example: January 2024 with delta -1 gives m = -1, year 2024 + (-12)/12 = 2023 and month ((-1 %
// 12) + 12) % 12 + 1 = 12. March 31, 2024 moved by -1 becomes February 29.
void CMonthCalendarEx::ShowMonth(int delta) {
    int m = m_shown.month - 1 + delta;
    // Floor division, so that negative month counts borrow whole years.
    int y = m_shown.year + (m >= 0 ? m / 12 : (m - 11) / 12);
    m = ((m % 12) + 12) % 12 + 1;
    m_shown = {y, m, std::min(m_shown.day, DaysInMonth(y, m))};
    Redraw();
}

// Hit test of the day grid: columns are 28 px wide from x = 4, and rows are 22 px high from y =
// 50, below the header and the weekday line. It returns 0 for the header, the margins and the
// blank cells before the 1st and after the last day. Example: January 2024 starts on a Monday, so
// row 0, column 0 is day 0 and stays blank, and row 1, column 3 is day 10.
int CMonthCalendarEx::DayAt(int x, int y) const {
    if (y < 50 || x < 4 || x >= 4 + 7 * 28) return 0;
    int col = (x - 4) / 28, row = (y - 50) / 22;
    // Weeks start on Sunday; 1970-01-01 was a Thursday.
    int firstWeekday = int((DaysFromCivil(m_shown.year, m_shown.month, 1) % 7 + 11) % 7);
    int day = row * 7 + col - firstWeekday + 1;
    return day >= 1 && day <= DaysInMonth(m_shown.year, m_shown.month) ? day : 0;
}

LRESULT CMonthCalendarEx::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Not activating keeps the focus and the keys on the picker while a click lands here.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;  // a click picks a day
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (message == WM_LBUTTONUP) {
        // The left and right 30 px of the header band act as the previous and next month arrows;
        // other clicks go to the day grid.
        if (y < 30 && x < 30) {
            ShowMonth(-1);
        } else if (y < 30 && x >= kWidth - 30) {
            ShowMonth(1);
        } else if (int day = DayAt(x, y)) {
            // Days outside the picker's range are shown grey and cannot be picked.
            if (m_picker.InRange({m_shown.year, m_shown.month, day}))
                m_picker.Pick({m_shown.year, m_shown.month, day});
        }
        return 0;
    }
    // The frame's flag is set by a click outside; the picker then drops this calendar.
    if (message == WM_TIMER && wParam == kWatchTimer) {
        if (CExDialog::ClickElsewhere()) m_picker.CloseCalendar();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        m_picker.CloseCalendar();
        return 0;
    }
    return CSkinChild::OnMessage(message, wParam, lParam);
}

// Draws the header band with the month and its arrows, the weekday names from Sunday, and a 6-by-7
// day grid; the header zones match the click zones in OnMessage.
void CMonthCalendarEx::Paint(Canvas& dc, const RECT& c) {
    dc.FillSolidRect(c, RGB(255, 255, 255));
    Path band;
    band.Rect(0, 0, c.right, 30);
    dc.FillPath(band, Brush::Vertical(0, 30, RGB(66, 134, 216), RGB(38, 100, 184)));
    const Font& font = ExDefaultFont();
    const uint32_t centred = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX;
    dc.DrawText(Format(u"%d年%d月", m_shown.year, m_shown.month), {30, 0, c.right - 30, 30},
                centred, font, RGB(255, 255, 255));
    dc.DrawText(u"‹", {0, 0, 30, 30}, centred, Font(u"Arial", 20, FW_BOLD), RGB(255, 255, 255));
    dc.DrawText(u"›", {c.right - 30, 0, c.right, 30}, centred, Font(u"Arial", 20, FW_BOLD),
                RGB(255, 255, 255));
    static const char16_t* names[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
    for (int i = 0; i < 7; ++i)
        dc.DrawText(names[i], {4 + i * 28, 30, 4 + (i + 1) * 28, 50}, centred, font,
                    RGB(120, 130, 145));
    CalendarDate chosen;
    // The chosen day is marked only while the picker is ticked, because GetTime returns that
    // state.
    bool has = m_picker.GetTime(chosen);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) {
            int x = 4 + col * 28, y = 50 + row * 22;
            // Asks DayAt one pixel inside each cell, so the grid that is drawn and the grid that
            // is clicked are the same.
            int day = DayAt(x + 1, y + 1);
            if (!day) continue;
            RECT cell{x, y, x + 28, y + 22};
            bool isChosen = has && chosen == CalendarDate{m_shown.year, m_shown.month, day};
            if (isChosen) {
                Path p;
                p.RoundRect(x + 2, y + 1, 24, 20, 3);
                dc.FillPath(p, Brush::Solid(RGB(47, 115, 204)));
            }
            // Days that a click ignores are drawn grey.
            bool inRange = m_picker.InRange({m_shown.year, m_shown.month, day});
            dc.DrawText(Format(u"%d", day), cell, centred, font,
                        isChosen  ? RGB(255, 255, 255)
                        : inRange ? kSkinTextColour
                                  : RGB(190, 196, 204));
        }
    dc.FrameRect(c, kSkinFocusBorderColour);
}

// --- The picker -----------------------------------------------------------------------------

CDatetimeEx::CDatetimeEx() = default;
CDatetimeEx::~CDatetimeEx() = default;

bool CDatetimeEx::Create(HWND parent, int id, int x, int y, int width, int height, bool showNone) {
    m_showNone = showNone;
    return CreateChild(parent, id, x, y, width, height);
}

RECT CDatetimeEx::CheckRect() const {
    RECT c = Client();
    // A 13 px box, centred vertically, 4 px from the left; an empty rect when there is no box.
    return m_showNone ? RECT{4, (c.bottom - 13) / 2, 17, (c.bottom - 13) / 2 + 13} : RECT{};
}

RECT CDatetimeEx::ButtonRect() const {
    RECT c = Client();
    // The drop button: the right 21 px inside the border.
    return {c.right - 22, 1, c.right - 1, c.bottom - 1};
}

// The bounds may come in either order; min and max order them, as std::clamp in Set needs low not
// above high. The current date is clamped again without a report.
void CDatetimeEx::SetRange(CalendarDate low, CalendarDate high) {
    m_low = std::min(low, high);
    m_high = std::max(low, high);
    Set(m_date, false);
}

void CDatetimeEx::Set(CalendarDate d, bool report) {
    // Normalising through the day count turns overflowing days into later months (2023-02-30
    // becomes 2023-03-02) before the clamp.
    CalendarDate normal = CivilFromDays(DaysFromCivil(d.year, d.month, d.day));
    normal = std::clamp(normal, m_low, m_high);
    // Every call redraws; the notification goes out only when the date really moved and report is
    // set, so a date clamped back to its old value is not reported.
    bool changed = !(normal == m_date);
    m_date = normal;
    Redraw();
    if (changed && report) {
        SendNotify(DTN_DATETIMECHANGE);
        NotifyParent(kChildValueChanged);
    }
}

void CDatetimeEx::SetTime(int year, int month, int day, bool checked) {
    // Without a tick box the date always counts as checked. A value set by the program is not
    // reported.
    m_checked = checked || !m_showNone;
    Set({year, month, day}, false);
}

void CDatetimeEx::SetChecked(bool on) {
    // Does nothing without a tick box or when the state stays the same; otherwise the toggle is
    // reported like a date change.
    if (!m_showNone || on == m_checked) return;
    m_checked = on;
    Redraw();
    SendNotify(DTN_DATETIMECHANGE);
    NotifyParent(kChildValueChanged);
}

bool CDatetimeEx::GetTime(CalendarDate& out) const {
    out = m_date;
    return m_checked;
}

std::u16string CDatetimeEx::Text() const {
    return Format(u"%04d-%02d-%02d", m_date.year, m_date.month, m_date.day);
}

void CDatetimeEx::OpenCalendar() {
    // Opens only one calendar at a time and none for a disabled picker. It opens at the picker's
    // lower-left corner and shows the current date.
    if (m_calendar || !IsWindowEnabled(m_hWnd)) return;
    RECT r;
    GetWindowRect(m_hWnd, r);
    m_calendar = std::make_unique<CMonthCalendarEx>(*this);
    // If the popup cannot be made, the object is dropped, so m_calendar being set always means a
    // calendar is open.
    if (!m_calendar->Open(m_hWnd, r.left, r.bottom, m_date)) m_calendar.reset();
    Redraw();
}

void CDatetimeEx::CloseCalendar() {
    m_calendar.reset();
    Redraw();
}

// Called from the calendar on a day click. It closes the calendar, ticks an unticked box (reported
// on its own), then sets and reports the date.
void CDatetimeEx::Pick(CalendarDate d) {
    CloseCalendar();
    if (m_showNone && !m_checked) {
        m_checked = true;
        SendNotify(DTN_DATETIMECHANGE);
        NotifyParent(kChildValueChanged);
    }
    Set(d, true);
}

bool CDatetimeEx::PreTranslateMessage(MSG& msg) {
    // Escape closes an open calendar before the frame swallows it.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && msg.hwnd == m_hWnd && m_calendar) {
        CloseCalendar();
        return true;
    }
    return CSkinChild::PreTranslateMessage(msg);
}

LRESULT CDatetimeEx::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
            SetFocus(m_hWnd);
            // The tick box's hit zone is grown by 2 px on each side; without a box, SetChecked
            // ignores the toggle.
            if (PtInRect(InflatedRect(CheckRect(), 2, 2), x, y))
                SetChecked(!m_checked);
            else if (PtInRect(ButtonRect(), x, y))
                m_calendar ? CloseCalendar() : OpenCalendar();
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) SetChecked(!m_checked);
            // Up and Down step one day through the day count, crossing months and years. Set
            // clamps at the range bounds, so at a bound the date stays and nothing is reported.
            if (wParam == VK_UP || wParam == VK_DOWN) {
                long days = DaysFromCivil(m_date.year, m_date.month, m_date.day) +
                            (wParam == VK_UP ? 1 : -1);
                Set(CivilFromDays(days), true);
            }
            if (wParam == VK_F4) m_calendar ? CloseCalendar() : OpenCalendar();
            return 0;
        case WM_ENABLE:
            // Disabling the picker closes an open calendar.
            if (!wParam) CloseCalendar();
            break;
        case WM_DESTROY:
            // Dropped without a redraw, since the window is going away.
            m_calendar.reset();
            break;
        default:
            break;
    }
    return CSkinChild::OnMessage(message, wParam, lParam);
}

void CDatetimeEx::Paint(Canvas& dc, const RECT& c) {
    bool enabled = IsWindowEnabled(m_hWnd);
    dc.FillSolidRect(c, enabled ? RGB(255, 255, 255) : RGB(246, 247, 249));
    dc.FrameRect(c, HasFocus() ? kSkinFocusBorderColour : kSkinBorderColour);
    int textLeft = 6;
    if (m_showNone) {
        RECT box = CheckRect();
        Path p;
        p.RoundRect(box.left + 0.5, box.top + 0.5, 12, 12, 2);
        if (m_checked) {
            dc.FillPath(p, Brush::Solid(enabled ? RGB(47, 115, 204) : RGB(185, 198, 214)));
            Path tick;
            tick.MoveTo(box.left + 3, box.top + 6.5)
                .LineTo(box.left + 5.5, box.top + 9)
                .LineTo(box.left + 10, box.top + 3.5);
            dc.StrokePath(tick, Brush::Solid(RGB(255, 255, 255)), 1.6);
        } else {
            dc.FillPath(p, Brush::Solid(RGB(255, 255, 255)));
            dc.StrokePath(p, Brush::Solid(RGB(143, 163, 190)), 1);
        }
        textLeft = box.right + 6;
    }
    // The date is grey both when the picker is disabled and when the box is unticked. The text
    // stops 24 px from the right, leaving the button free.
    COLORREF ink = enabled && m_checked ? kSkinTextColour : RGB(150, 150, 150);
    dc.DrawText(Text(), {textLeft, 0, c.right - 24, c.bottom}, DT_SINGLELINE | DT_VCENTER | DT_LEFT,
                ExDefaultFont(), ink);
    RECT b = ButtonRect();
    // The button stays shaded while the calendar is open.
    if (m_calendar) dc.FillSolidRect(b, RGB(210, 227, 248));
    Path chevron;
    double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
    chevron.MoveTo(cx - 4, cy - 2).LineTo(cx, cy + 2).LineTo(cx + 4, cy - 2);
    dc.StrokePath(chevron, Brush::Solid(enabled ? RGB(93, 107, 125) : RGB(184, 190, 198)), 1.6);
}
