// The address button: a 23 by 23 skinned child window with the caption "KX"
// that the monitor places inside another program's compose window, beside its
// subject or recipient area. Owned by the process-wide button map (one button
// per parent window); it closes itself when its parent is hidden or gone.
//
// Sends: WM_AB_OPENBOOK (anchor window / client kind), posted to the window
// titled "AB_NULLDLG" when clicked. Receives: its own timers 1 (keep shown and
// enabled, close with a hidden parent), 2 (re-align with the subject field,
// Word and Outlook only) and 3 (repaint the parent behind it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "monitor/Compose/ComposeDetect.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Contracts/TemplateIds.h"

constexpr int kAddressButtonSize = 23;

// Where the subject label puts the button, and the log lines its search
// wrote or would write.
struct SubjectPlacement {
    std::optional<plat::POINT> position;  // relative to the parent; none without a label
    std::vector<std::u16string> searchLog;     // only from AttachButton
    std::vector<std::u16string> placementLog;  // the label's and the edit box's measures
};

// The placement rule for the Word and Outlook kinds (5-9). `fromAttach` adds
// the search's own lines (the parent, the Static titles, the end mark).
SubjectPlacement PlaceBySubject(ClientKind kind, plat::HWND parent, bool fromAttach);

// The background colour: conf\server.ini [btnback] R, G, B, defaults by kind.
plat::COLORREF ButtonBackColour(ClientKind kind);

// The scan's hand-over: creates and places the button for a parent that has
// none (kinds 1, 2 and 5-9; others get none).
void AttachButton(ClientKind kind, plat::HWND anchor, plat::HWND parent, int x, int y);

class CAddressBtnDlg;
// The button of a parent, or null.
CAddressBtnDlg* ButtonOf(plat::HWND parent);
size_t ButtonCount();
// Closes every button (the monitor's end).
void CloseAllButtons();

// The scan's receiver, as the monitor window installs it.
class CButtonAttacher : public IButtonAttacher {
public:
    void AttachButton(ClientKind kind, plat::HWND anchor, plat::HWND parent, int x,
                      int y) override {
        ::AttachButton(kind, anchor, parent, x, y);
    }
};

class CAddressBtnDlg : public CExDialog {
public:
    static constexpr int kTemplateId = IDD_ADDRESSBTN;

    CAddressBtnDlg(ClientKind kind, plat::HWND anchor, plat::HWND parent);

    // Makes the window as a child of the parent; false when it cannot be made.
    bool MakeWindow();
    // Logs, destroys the window and frees the object (through the map).
    void CloseDlg();

    ClientKind Kind() const { return m_kind; }
    plat::HWND Anchor() const { return m_anchor; }
    plat::HWND ParentWindow() const { return m_parent; }
    plat::POINT LastPosition() const { return m_last; }
    const CExControl& Face() const { return m_face; }

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(plat::MSG& msg) override;
    void OnControlNotify(int id) override;
    void PaintBackground(plat::Canvas& dc) override;
    plat::LRESULT OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    enum Timer : uintptr_t { kKeepTimer = 1, kAlignTimer = 2, kRepaintTimer = 3 };
    enum ControlId : int { kFaceId = 1 };

    // Timer 1; false when the button closed itself.
    bool KeepShown();
    void Realign();
    void RepaintBehind();

    ClientKind m_kind;
    plat::HWND m_anchor;
    plat::HWND m_parent;
    plat::POINT m_last{0, 0};
    PackImage m_faceImage;
    CExControl m_face;
};
