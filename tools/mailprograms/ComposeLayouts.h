// The compose windows of the supported mail programs as the programs lay them
// out: class names, titles, captions, the order of the children and where
// each stands. The layouts are the same wherever a stand-in is built (on the
// simulated desktop, or as a program of its own on the system's window
// manager); what each part is made of is the maker's business.
#pragma once

#include <string>
#include <string_view>

#include "monitor/Contracts/ComposeTarget.h"
#include "platform/draw/Gdi.h"
#include "platform/window/Window.h"

namespace mailprog {

using plat::HWND;

enum class Lang { Simplified, Traditional, English };

// Where the Outlook (or Word) version resource can be found.
enum class VersionSource {
    SearchPath,  // the bare "OUTLOOK.EXE" resolves
    AppPath,     // only through the App Paths registry key
    None,        // nowhere
};

struct ComposeOptions {
    Lang lang = Lang::Simplified;
    std::u16string title;        // empty: the program's usual compose title in that language
    bool meeting = false;        // a meeting request instead of a mail
    bool bccVisible = true;      // false: the Bcc row exists but is hidden
    bool bccRow = true;          // false: no Bcc field at all (Foxmail 1)
    std::u16string toCaption;    // empty: the usual "To" button caption
    std::u16string missingLink;  // a class name in the program's chain that is left out
    // Foxmail 7: plain "TFMZRichEdit" fields instead of the Unicode ones.
    bool plainFields = false;
    // Foxmail (TF_compose.UnicodeClass): the "发件人" button sits in the next panel.
    bool senderInNextPanel = false;
    // Outlook Express: control id of the first rich-edit field of the envelope.
    int oeFirstId = 1026;
    // Outlook: "#32770" straight under the first "AfxWndW" (no second level).
    bool flatAfx = false;
    // Outlook: a first "AfxWndW" branch whose dialog has no "To" button.
    bool decoyAfx = false;
    bool ribbon = true;  // Outlook: the ribbon chain down to "NetUIHWND"
    int version = 0;     // product major version; 0: Outlook 15, Word 11
    VersionSource versionSource = VersionSource::SearchPath;
    std::u16string subjectLabel;  // empty: the usual subject caption; "-": none
    int subjectEditLeft = 300;    // left edge of the subject edit, parent coordinates
    int fillers = 0;              // extra child windows in the envelope (or compose) window
    std::u16string processName;   // empty: the program's own
    // Where the window stands; left at -1: the program's usual place.
    int left = -1, top = -1;
};

// What a layout made; null where the program has no such window.
struct ComposeWindow {
    ClientKind kind = ClientKind::None;
    uint32_t processId = 0;
    HWND top = nullptr;           // the compose window
    HWND anchor = nullptr;        // what detection hands over (the scan's anchor)
    HWND hotKeyAnchor = nullptr;  // where the hot-key detector differs (Foxmail 1)
    HWND parent = nullptr;        // where the scan places its button
    HWND to = nullptr, cc = nullptr, bcc = nullptr;
    HWND netUi = nullptr;  // Outlook's ribbon target of the Bcc clicks
    HWND subjectLabel = nullptr, subjectEdit = nullptr;
    HWND body = nullptr;
};

enum class PartLook {
    Panel,    // a plain area in the program's colour
    Caption,  // a text on the area's colour
    Button,   // a push button with its caption
    Toolbar,  // a strip of tool buttons, named in the shown text, "|"-separated
    Ribbon,   // Outlook's ribbon: tabs above groups of commands
    Hidden,   // a window that draws nothing of its own (markers, holders)
};

struct PartStyle {
    PartLook look = PartLook::Panel;
    plat::COLORREF background = plat::RGB(240, 240, 240);
    std::u16string shown;  // what is drawn, when it differs from the title
};

// What a part is for: an edit field takes text (a line, or the body's lines).
enum class Field { None, Line, Body };

// Makes the windows of one program's compose window. `rect` is in the
// parent's client coordinates; for a top-level window (no parent) it is the
// outer rectangle with the simulated desktop's frame, whose client area is
// TopClientSize(rect): the children are laid out for that. Null when the
// window could not be made.
class PartMaker {
public:
    virtual ~PartMaker() = default;
    virtual HWND Make(HWND parent, std::u16string_view cls, std::u16string_view title,
                      const plat::RECT& rect, bool visible, const PartStyle& style, Field field,
                      int id) = 0;
};

plat::SIZE TopClientSize(const plat::RECT& rect);

// The layouts, one per compose window: Foxmail's older "TF_compose", Foxmail's
// "TF_compose.UnicodeClass", Foxmail 7's "TFoxComposeForm.UnicodeClass",
// FlashMail's "Netease NxMail WriteMailForm", Outlook Express's "ATH_Note",
// Word's "OpusApp" with its envelope, Outlook's "rctrl_renwnd32".
ComposeWindow LayoutFoxmail0(PartMaker& maker, const ComposeOptions& o);
ComposeWindow LayoutFoxmail1(PartMaker& maker, const ComposeOptions& o);
ComposeWindow LayoutFoxmail7(PartMaker& maker, const ComposeOptions& o);
ComposeWindow LayoutFlashMail(PartMaker& maker, const ComposeOptions& o);
ComposeWindow LayoutOutlookExpress(PartMaker& maker, const ComposeOptions& o);
ComposeWindow LayoutWord(PartMaker& maker, const ComposeOptions& o);
ComposeWindow LayoutOutlook(PartMaker& maker, const ComposeOptions& o);
// By client kind (Word or Outlook 2003 and the later Outlook kinds are
// Outlook of their version).
ComposeWindow LayoutForKind(PartMaker& maker, ClientKind kind, ComposeOptions o);

// Outlook's major version for a client kind (2003 -> 11, 2007 -> 12, 2010 -> 14,
// 2013 -> 15, 2016 -> 16), and back (0 and unknown versions: None).
int OutlookVersionOfKind(ClientKind kind);
ClientKind OutlookKindOfVersion(int version);

// The program file a client kind's compose window belongs to.
std::u16string ProgramOfKind(ClientKind kind);

}  // namespace mailprog
