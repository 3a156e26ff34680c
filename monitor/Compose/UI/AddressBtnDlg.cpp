#include "monitor/Compose/UI/AddressBtnDlg.h"

#include <map>

#include "monitor/Files/Log.h"
#include "monitor/Contracts/Messages.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

// Parent window -> its button. Touched only by the monitor's main thread.
std::map<HWND, CAddressBtnDlg*>& ButtonMap() {
    static std::map<HWND, CAddressBtnDlg*> map;
    return map;
}

struct SubjectLabel {
    const char16_t* title;
    int subjectType;
};

// In the order they are looked for.
constexpr SubjectLabel kSubjectLabels[] = {
    {u"主题(&U):", 1}, {u"主旨(&U):", 2}, {u"主旨(&U)", 3}, {u"主题(&U)", 3},  {u"主旨(U)", 4},
    {u"主题(U)", 4},   {u"主旨:", 5},     {u"主题(&J):", 6}, {u"主题:", 5},    {u"S&ubject", 7},
};
// btn_normal.png: four frames of 65 by 23, their rounded ends 4 pixels wide.
constexpr int kFaceFrameWidth = 65, kFaceFrameHeight = 23, kFaceEdge = 4;

// Two more a child window's default handling passes to its parent (the
// window layer does not name them).
constexpr UINT kAppCommand = 0x0319, kMouseHWheel = 0x020E;

constexpr const char16_t* kSubjectPrefixes[] = {u"Subject", u"主题", u"S&ubject", u"标题"};
constexpr int kFallbackSubjectType = 7;

struct BackColour {
    ClientKind kind;
    int r, g, b;
};
constexpr BackColour kBackColours[] = {
    {ClientKind::Foxmail, 182, 203, 231},     {ClientKind::WordOutlook2003, 240, 240, 240},
    {ClientKind::Outlook2007, 227, 239, 255}, {ClientKind::Outlook2010, 237, 237, 238},
    {ClientKind::Outlook2013, 255, 255, 255}, {ClientKind::Outlook2016, 255, 255, 255},
};
constexpr BackColour kOtherBackColour = {ClientKind::None, 227, 232, 237};

std::u16string SysConfig() { return JoinPath(ProgramFolder(), u"sysconfig.ini"); }
std::u16string ServerIni() { return JoinPath({ProgramFolder(), u"conf", u"server.ini"}); }

HWND FindSubjectLabel(HWND parent, bool fromAttach, int& subjectType,
                      std::vector<std::u16string>& log) {
    for (const SubjectLabel& l : kSubjectLabels)
        if (HWND h = FindWindowEx(parent, nullptr, u"Static", l.title)) {
            subjectType = l.subjectType;
            return h;
        }
    if (fromAttach) log.push_back(Format(u"parentwnd:%d\r\n", HandleToInt(parent)));
    for (HWND s = FindWindowEx(parent, nullptr, u"Static", nullptr); s;
         s = FindWindowEx(parent, s, u"Static", nullptr)) {
        std::u16string title = GetWindowText(s);
        if (fromAttach) log.push_back(title + u"\r\n");
        for (const char16_t* prefix : kSubjectPrefixes)
            if (std::u16string_view(title).starts_with(prefix)) {
                subjectType = kFallbackSubjectType;
                return s;
            }
    }
    return nullptr;
}

POINT FirstPosition(ClientKind kind, int subjectType, int nleft, int ntop) {
    switch (kind) {
        case ClientKind::WordOutlook2003:
            return subjectType == 5 ? POINT{nleft + 45, ntop - 15} : POINT{nleft + 55, ntop - 5};
        case ClientKind::Outlook2016:
            return subjectType == 3 ? POINT{nleft + 55, ntop - 2} : POINT{nleft + 55, ntop - 15};
        default:
            return {nleft + 55, ntop - 2};
    }
}

void WriteLines(const std::vector<std::u16string>& lines) {
    for (const auto& line : lines) WRITE_LOG(line);
}

}  // namespace

SubjectPlacement PlaceBySubject(ClientKind kind, HWND parent, bool fromAttach) {
    SubjectPlacement result;
    int subjectType = 0;
    HWND label = FindSubjectLabel(parent, fromAttach, subjectType, result.searchLog);
    if (fromAttach) result.searchLog.push_back(u"aaaaaaaaaaaaaaaaaaaaaa\r\n");
    if (!label) return result;

    RECT p, l;
    GetWindowRect(parent, p);
    GetWindowRect(label, l);
    const int nleft = l.left - p.left, ntop = l.top - p.top, nbottom = l.bottom - p.top;
    result.placementLog.push_back(
        Format(u"ntype:%d, subjecttype:%d, nleft:%d, ntop:%d, nbottom:%d\r\n", ToInt(kind),
               subjectType, nleft, ntop, nbottom));
    POINT pos = FirstPosition(kind, subjectType, nleft, ntop);

    // The subject edit box follows its label; the button goes just left of it.
    if (HWND edit = GetWindow(label, GW_HWNDNEXT)) {
        RECT e;
        GetWindowRect(edit, e);
        int eleft = e.left - p.left;
        if (eleft - 28 < l.right - p.left) eleft = nleft;
        const int etop = e.top - p.top, ebottom = e.bottom - p.top;
        result.placementLog.push_back(Format(u"nleft:%d, ntop:%d, nbottom:%d nbottom2:%d\r\n",
                                             eleft, etop, nbottom, ebottom));
        pos.x = eleft - (subjectType == kFallbackSubjectType ? 8 : 28);
        pos.y = etop + (ebottom - etop - kAddressButtonSize) / 2;
    }
    pos.x += GetPrivateProfileInt(u"POSSET", u"xvalue", 0, SysConfig());
    pos.y += GetPrivateProfileInt(u"POSSET", u"yvalue", 0, SysConfig());
    result.position = pos;
    return result;
}

COLORREF ButtonBackColour(ClientKind kind) {
    BackColour d = kOtherBackColour;
    for (const BackColour& c : kBackColours)
        if (c.kind == kind) d = c;
    const std::u16string ini = ServerIni();
    return RGB(GetPrivateProfileInt(u"btnback", u"R", d.r, ini),
               GetPrivateProfileInt(u"btnback", u"G", d.g, ini),
               GetPrivateProfileInt(u"btnback", u"B", d.b, ini));
}

void AttachButton(ClientKind kind, HWND anchor, HWND parent, int x, int y) {
    auto& map = ButtonMap();
    if (map.count(parent)) return;
    POINT pos;
    if (kind == ClientKind::Foxmail) {
        RECT r;
        GetWindowRect(parent, r);
        pos = {1, r.Height() - 26};
    } else if (kind == ClientKind::Foxmail7) {
        pos = {10, 3};
    } else if (IsWordOrOutlook(kind)) {
        SubjectPlacement placed = PlaceBySubject(kind, parent, true);
        WriteLines(placed.searchLog);
        WriteLines(placed.placementLog);
        pos = placed.position.value_or(POINT{x, y});
    } else {
        return;
    }

    auto* button = new CAddressBtnDlg(kind, anchor, parent);
    if (!button->MakeWindow()) {
        delete button;
        return;
    }
    SetWindowPos(button->GetSafeHwnd(), HWND_TOP, pos.x, pos.y, kAddressButtonSize,
                 kAddressButtonSize, SWP_SHOWWINDOW);
    map[parent] = button;
    // (Their re-alignment timer started with the window.)
    if (IsWordOrOutlook(kind)) InvalidateRect(parent, nullptr, true);
}

CAddressBtnDlg* ButtonOf(HWND parent) {
    auto& map = ButtonMap();
    auto it = map.find(parent);
    return it == map.end() ? nullptr : it->second;
}

size_t ButtonCount() { return ButtonMap().size(); }

void CloseAllButtons() {
    // Closing removes the entry, so take them one at a time.
    while (!ButtonMap().empty()) ButtonMap().begin()->second->CloseDlg();
}

CAddressBtnDlg::CAddressBtnDlg(ClientKind kind, HWND anchor, HWND parent)
    : CExDialog(kTemplateId), m_kind(kind), m_anchor(anchor), m_parent(parent) {}

bool CAddressBtnDlg::MakeWindow() {
    if (!Create(m_parent)) return false;
    SetAutoDelete(true);  // from now on the object goes with its window
    return true;
}

bool CAddressBtnDlg::OnInitDialog() {
    CExDialog::OnInitDialog();
    SetWindowText(m_hWnd, u"KX联系人");
    AddControl(m_face, kFaceId, kExPressButton);
    // The face's picture is drawn with the background (PaintBackground), so
    // that the strip's wide frames keep their rounded ends at this size.
    m_faceImage = LoadPackImage(u"btn_normal.png");
    m_face.SetFont(13, FW_NORMAL, false, false, u"宋体");
    m_face.SetCaption(u"KX");
    m_face.SetTooltip(u"Quillnet通讯录");
    SetRoundRegion(5, true);
    SetBounds(m_face, 0, 0, kAddressButtonSize, kAddressButtonSize);
    // Started together, the timers come due together and wake the thread
    // once each half second rather than once for each of them.
    SetTimer(m_hWnd, kKeepTimer, 500);
    if (IsWordOrOutlook(m_kind)) SetTimer(m_hWnd, kAlignTimer, 500);
    SetTimer(m_hWnd, kRepaintTimer, 1000);
    return true;
}

void CAddressBtnDlg::CloseDlg() {
    WRITE_LOG(u"CAddressBtnDlg::CloseDlg()\r\n");
    if (m_hWnd) {
        DestroyWindow();  // frees the object and its map entry
    } else {
        ButtonMap().erase(m_parent);
        delete this;
    }
}

void CAddressBtnDlg::PostNcDestroy() {
    auto& map = ButtonMap();
    auto it = map.find(m_parent);
    if (it != map.end() && it->second == this) map.erase(it);
}

bool CAddressBtnDlg::PreTranslateMessage(MSG& msg) {
    // The button is not to be closed from the keyboard.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE))
        return true;
    return CExDialog::PreTranslateMessage(msg);
}

void CAddressBtnDlg::OnControlNotify(int id) {
    if (id != kFaceId) return;
    if (HWND monitor = FindWindow(nullptr, u"AB_NULLDLG"))
        PostMessage(monitor, WM_AB_OPENBOOK, reinterpret_cast<WPARAM>(m_anchor),
                    LPARAM(ToInt(m_kind)));
}

void CAddressBtnDlg::PaintBackground(Canvas& dc) {
    RECT c;
    GetClientRect(m_hWnd, c);
    // Read at every painting, so that a changed setting shows at once.
    dc.FillSolidRect(c, ButtonBackColour(m_kind));
    if (!m_faceImage) return;
    // The state's frame of the strip, its ends kept and its middle narrowed.
    const Bitmap& strip = m_faceImage->Image();
    const int sx = kFaceFrameWidth * m_face.ChosenFrame(), w = c.right, h = c.bottom;
    const int fh = kFaceFrameHeight, e = kFaceEdge;
    dc.StretchBlt({0, 0, e, h}, strip, {sx, 0, sx + e, fh});
    dc.StretchBlt({e, 0, w - e, h}, strip, {sx + e, 0, sx + kFaceFrameWidth - e, fh});
    dc.StretchBlt({w - e, 0, w, h}, strip, {sx + kFaceFrameWidth - e, 0, sx + kFaceFrameWidth, fh});
}

LRESULT CAddressBtnDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The parent is another program's window. The default handling of these
    // sends them on to the parent and waits for its answer without a limit,
    // so a mail program that stopped answering would hang the monitor at the
    // first move of the mouse over the button. They are answered here.
    switch (message) {
        case WM_SETCURSOR:
            SetArrowCursor();
            return 1;
        case WM_MOUSEACTIVATE:
            // A click opens the address book, which comes in front by itself;
            // activating the compose window first would wait on it.
            return MA_NOACTIVATE;
        case WM_CONTEXTMENU:
        case kAppCommand:
        case kMouseHWheel:
            return 0;
        default:
            break;
    }
    if (message == WM_TIMER) {
        switch (wParam) {
            case kKeepTimer:
                if (!KeepShown()) return 0;
                break;
            case kAlignTimer:
                Realign();
                break;
            case kRepaintTimer:
                RepaintBehind();
                break;
            default:
                break;
        }
    }
    return CExDialog::OnMessage(message, wParam, lParam);
}

bool CAddressBtnDlg::KeepShown() {
    // The parent and its ancestors are another program's windows: each look at
    // them is a round trip to the window server, so they are looked at once.
    // Under a visible parent the button is visible when its own style says so.
    const bool parentVisible = IsWindowVisible(m_parent);
    if (parentVisible && !(uint32_t(GetWindowLongPtr(m_hWnd, GWL_STYLE)) & WS_VISIBLE))
        ShowWindow(m_hWnd, SW_SHOW);
    if (!IsWindowEnabled(m_hWnd)) EnableWindow(m_hWnd, true);
    if (!parentVisible && IsWindow(m_parent)) {
        if (CAddressBtnDlg* mapped = ButtonOf(m_parent)) {
            mapped->CloseDlg();
            return mapped != this;
        }
    }
    return true;
}

void CAddressBtnDlg::Realign() {
    SubjectPlacement placed = PlaceBySubject(m_kind, m_parent, false);
    if (!placed.position || *placed.position == m_last) return;
    // Logged only when the button moves: an unchanged compose window left open
    // for days would otherwise fill the log with the same two lines.
    WriteLines(placed.placementLog);
    m_last = *placed.position;
    SetWindowPos(m_hWnd, HWND_TOP, m_last.x, m_last.y, 0, 0, SWP_NOSIZE);
    InvalidateRect(m_parent, nullptr, true);
}

void CAddressBtnDlg::RepaintBehind() {
    if (m_last.x == 0 || m_last.y == 0) return;
    RECT r{m_last.x, m_last.y, m_last.x + kAddressButtonSize, m_last.y + kAddressButtonSize};
    InvalidateRect(m_parent, &r, true);
}
