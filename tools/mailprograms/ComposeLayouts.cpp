/*
 * Builds mock compose windows that copy the window trees of several mail programs: each layout
 * makes a top-level window and its children through a PartMaker and records the handles that
 * matter in a ComposeWindow. A Builder wraps the maker and drops every window whose class matches
 * the options' missingLink. Its Child, Edit and Body helpers return null for a null parent, so one
 * dropped class removes its whole subtree and leaves the matching ComposeWindow fields null.
 * Children are laid out for TopClientSize of the top rectangle, which is the outer size minus a
 * 2-pixel frame and 20 pixels of frame and caption. LayoutForKind picks a layout by client kind.
 */
#include "tools/mailprograms/ComposeLayouts.h"

#include "platform/Text.h"

namespace mailprog {

using namespace plat;

namespace {

// The programs' colours.
constexpr COLORREF kOutlookBg = RGB(255, 255, 255);
constexpr COLORREF kWordBg = RGB(241, 241, 241);
constexpr COLORREF kFoxmailBg = RGB(236, 242, 250);
constexpr COLORREF kFlashMailBg = RGB(247, 249, 251);
constexpr COLORREF kOeBg = RGB(236, 233, 216);

// Shorthands for PartStyle values. An empty shown text leaves the part drawing its title, and
// Toolbar's items are "|"-separated button names.
PartStyle Panel(COLORREF bg) { return {PartLook::Panel, bg, {}}; }
PartStyle Hidden(COLORREF bg) { return {PartLook::Hidden, bg, {}}; }
PartStyle Caption(COLORREF bg, std::u16string shown = {}) {
    return {PartLook::Caption, bg, std::move(shown)};
}
PartStyle Button(COLORREF bg, std::u16string shown = {}) {
    return {PartLook::Button, bg, std::move(shown)};
}
PartStyle Toolbar(COLORREF bg, std::u16string items) {
    return {PartLook::Toolbar, bg, std::move(items)};
}

// Builds the windows of one compose window through the maker; a class named
// in `missing` is left out, and then so is everything below it.
struct Builder {
    // Shared by every window of one layout; the Builder holds no other state.
    PartMaker& maker;
    // The class to leave out; empty leaves nothing out.
    std::u16string missing;

    HWND Make(HWND parent, std::u16string_view cls, std::u16string_view title, RECT r, bool visible,
              const PartStyle& style, Field field = Field::None, int id = 0) {
        // The match ignores case and applies to every window of that class, not only the first;
        // e.g. "tpanel" drops all of Foxmail0's TPanel windows and, through the null parents,
        // everything under them.
        if (!missing.empty() && EqualsNoCase(missing, cls)) return nullptr;
        return maker.Make(parent, cls, title, r, visible, style, field, id);
    }
    // A child only when the parent was made.
    HWND Child(HWND parent, std::u16string_view cls, std::u16string_view title, RECT r,
               const PartStyle& style, bool visible = true) {
        // A null parent, whether left out or failed, yields null without calling the maker; this
        // is how a missing link empties its subtree.
        return parent ? Make(parent, cls, title, r, visible, style) : nullptr;
    }
    HWND Edit(HWND parent, RECT r, bool visible = true, std::u16string_view cls = u"RichEdit20W",
              int id = 0) {
        // Fields get an empty title and a default PartStyle; the Field value is what marks them as
        // text-taking for the maker.
        return parent ? Make(parent, cls, u"", r, visible, {}, Field::Line, id) : nullptr;
    }
    HWND Body(HWND parent, RECT r, std::u16string_view cls) {
        return parent ? Make(parent, cls, u"", r, true, {}, Field::Body) : nullptr;
    }
    // Extra hidden 1x1 "Static" windows with no title; zero or a negative count makes none.
    // Created first, they push the real children further down the parent's child order.
    void Fillers(HWND parent, int n, COLORREF bg) {
        for (int i = 0; i < n; ++i) Child(parent, u"Static", u"", RECT{0, 0, 1, 1}, Hidden(bg));
    }
};

// Converts x, y, width, height to left, top, right, bottom; e.g. R(72, 6, 716, 24) is {72, 6, 788,
// 30}.
RECT R(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

// Simplified and Traditional pick their own string; any other language gets the English one.
std::u16string Pick(Lang l, const char16_t* zh, const char16_t* tw, const char16_t* en) {
    return l == Lang::Simplified ? zh : l == Lang::Traditional ? tw : en;
}

// An explicit title wins, then the meeting title, then the plain compose title, each in the chosen
// language.
std::u16string FoxmailTitle(const ComposeOptions& o) {
    if (!o.title.empty()) return o.title;
    if (o.meeting)
        return Pick(o.lang, u"会议请求 - Foxmail", u"會議請求 - Foxmail",
                    u"Meeting Request - Foxmail");
    return Pick(o.lang, u"写邮件 - Foxmail", u"撰寫郵件 - Foxmail", u"Compose - Foxmail");
}

// The top-left corner: the options' or the program's usual one.
RECT Place(const ComposeOptions& o, int x, int y, int w, int h) {
    // Each coordinate falls back on its own, and the size is kept; e.g. left -1 and top 0 with the
    // default 100, 100, 800, 600 give {100, 0, 900, 600}.
    return R(o.left >= 0 ? o.left : x, o.top >= 0 ? o.top : y, w, h);
}

// The client width of a top-level window of that width (its frame is one pixel).
int ClientWidth(int w) { return w - 2; }
// The client height of a top-level window of that height (frame and caption).
int ClientHeight(int h) { return h - 20; }

}  // namespace

// Kinds other than the five Word and Outlook kinds give 0.
int OutlookVersionOfKind(ClientKind kind) {
    switch (kind) {
        case ClientKind::WordOutlook2003:
            return 11;
        case ClientKind::Outlook2007:
            return 12;
        case ClientKind::Outlook2010:
            return 14;
        case ClientKind::Outlook2013:
            return 15;
        case ClientKind::Outlook2016:
            return 16;
        default:
            return 0;
    }
}

// Versions 13, below 11 and 0 give None, and any version of 16 or more gives Outlook2016; so 19
// maps to Outlook2016, which maps back to 16.
ClientKind OutlookKindOfVersion(int v) {
    return v == 11   ? ClientKind::WordOutlook2003
           : v == 12 ? ClientKind::Outlook2007
           : v == 14 ? ClientKind::Outlook2010
           : v == 15 ? ClientKind::Outlook2013
           : v >= 16 ? ClientKind::Outlook2016
                     : ClientKind::None;
}

// All three Foxmail kinds share one program file. Every kind not listed, the Word kind included,
// falls through to OUTLOOK.EXE, and None gives an empty name.
std::u16string ProgramOfKind(ClientKind kind) {
    switch (kind) {
        case ClientKind::FoxmailOld:
        case ClientKind::Foxmail:
        case ClientKind::Foxmail7:
            return u"Foxmail.exe";
        case ClientKind::FlashMail:
            return u"FlashMail.exe";
        case ClientKind::OutlookExpress:
            return u"msimn.exe";
        case ClientKind::None:
            return u"";
        default:
            return u"OUTLOOK.EXE";
    }
}

// E.g. an 800 by 600 top rectangle has a 798 by 580 client area, the cw and ch the layouts use.
SIZE TopClientSize(const RECT& rect) {
    return {ClientWidth(rect.Width()), ClientHeight(rect.Height())};
}

// Older Foxmail: the header panels hold the "收件人:" button and the fields in
// the order Bcc, Cc, To (shown To, Cc, Bcc from the top).
ComposeWindow LayoutFoxmail0(PartMaker& maker, const ComposeOptions& o) {
    ComposeWindow c;
    c.kind = ClientKind::FoxmailOld;
    Builder b{maker, o.missingLink};
    const COLORREF bg = kFoxmailBg;
    // The default title is the Simplified one whatever the language, and the meeting flag is not
    // used here.
    std::u16string title = o.title.empty() ? u"写邮件 - Foxmail" : o.title;
    const int w = 800, cw = ClientWidth(w);
    c.top = b.Make(nullptr, u"TF_compose", title, Place(o, 100, 100, w, 600), true, Panel(bg));
    // A first panel chain without the button: the detector must try them all.
    HWND d1 = b.Child(c.top, u"TPanel", u"", R(0, 0, cw, 32), Panel(bg));
    HWND d2 = b.Child(d1, u"TPanel", u"", R(0, 0, cw, 32), Panel(bg));
    b.Child(d2, u"TPanel", u"", R(0, 0, cw, 32), Toolbar(bg, u"发送|保存|附件|签名|地址簿"));
    // The real header: three nested panels 124 pixels tall under the 32-pixel toolbar chain, with
    // the fields in the innermost one.
    HWND p1 = b.Child(c.top, u"TPanel", u"", R(0, 32, cw, 124), Panel(bg));
    HWND p2 = b.Child(p1, u"TPanel", u"", R(0, 0, cw, 124), Panel(bg));
    HWND p3 = b.Child(p2, u"TPanel", u"", R(0, 0, cw, 124), Panel(bg));
    // Fillers come before the button, so it is not the panel's first child when fillers is above
    // zero.
    b.Fillers(p3, o.fillers, bg);
    // Both anchors are the "收件人:" button; they stay null if TTBXButton is the missing link.
    c.anchor = c.hotKeyAnchor = b.Child(p3, u"TTBXButton", u"收件人:", R(6, 6, 60, 22), Button(bg));
    // Created Bcc, Cc, To, the reverse of their screen order. A hidden Bcc is still made, only
    // invisible.
    c.bcc = b.Edit(p3, R(72, 64, cw - 82, 24), o.bccVisible, u"TZRichEdit");
    c.cc = b.Edit(p3, R(72, 35, cw - 82, 24), true, u"TZRichEdit");
    c.to = b.Edit(p3, R(72, 6, cw - 82, 24), true, u"TZRichEdit");
    b.Child(p3, u"TLabel", u"抄送:", R(10, 35, 56, 24), Caption(bg));
    if (o.bccVisible) b.Child(p3, u"TLabel", u"暗送:", R(10, 64, 56, 24), Caption(bg));
    c.subjectLabel = b.Child(p3, u"TLabel", u"主题:", R(10, 93, 56, 24), Caption(bg));
    c.subjectEdit = b.Edit(p3, R(72, 93, cw - 82, 24), true, u"TEdit");
    // Body fills the client below the header: 580 - 156 = 424 pixels tall.
    c.body = b.Body(c.top, R(0, 156, cw, ClientHeight(600) - 156), u"Internet Explorer_Server");
    return c;
}

// Foxmail: the frame's third panel holds the header buttons and the fields;
// the last three fields of the panel are Bcc, Cc and To.
ComposeWindow LayoutFoxmail1(PartMaker& maker, const ComposeOptions& o) {
    ComposeWindow c;
    c.kind = ClientKind::Foxmail;
    Builder b{maker, o.missingLink};
    const COLORREF bg = kFoxmailBg;
    // cw is 798 and ch 580.
    const int w = 800, cw = ClientWidth(w), ch = ClientHeight(600);
    c.top = b.Make(nullptr, u"TF_compose.UnicodeClass", FoxmailTitle(o), Place(o, 100, 100, w, 600),
                   true, Panel(bg));
    HWND frame = b.Child(c.top, u"TComposeFrame.UnicodeClass", u"", R(0, 0, cw, ch), Panel(bg));
    HWND x1 = b.Child(frame, u"TXPanel", u"", R(0, 0, cw, ch), Panel(bg));
    // The 200-pixel header: a 34-pixel toolbar, the 140-pixel field panel x3 at y 34, and an
    // optional 26-pixel panel at y 174.
    HWND x2 = b.Child(x1, u"TXPanel", u"", R(0, 0, cw, 200), Panel(bg));
    b.Child(x2, u"TTBXDock", u"", R(0, 0, cw, 34), Toolbar(bg, u"发送|保存|附件|超大附件|签名"));
    HWND x3 = b.Child(x2, u"TXPanel", u"", R(0, 34, cw, 140), Panel(bg));
    // Without senderInNextPanel there is no fourth panel and next stays null.
    HWND next =
        o.senderInNextPanel ? b.Child(x2, u"TXPanel", u"", R(0, 174, cw, 26), Panel(bg)) : nullptr;
    b.Fillers(x3, o.fillers, bg);
    // Captions and the subject come first: the fields must stay the panel's last windows.
    b.Child(x3, u"TLabel", u"抄送:", R(10, 56, 56, 24), Caption(bg));
    if (o.bccRow && o.bccVisible) b.Child(x3, u"TLabel", u"密送:", R(10, 83, 56, 24), Caption(bg));
    c.subjectLabel = b.Child(x3, u"TLabel", u"主题:", R(10, 110, 56, 24), Caption(bg));
    c.subjectEdit = b.Edit(x3, R(72, 110, cw - 82, 24), true, u"TEdit");
    // The title is empty and the caption is drawn only through the style's shown text, so a search
    // by title does not find "收件人:" here.
    c.anchor = b.Child(x3, u"TTBXButton", u"", R(6, 29, 60, 24), Button(bg, u"收件人:"));
    // The hot-key anchor is the sender button, not the To button. With senderInNextPanel it goes
    // into the extra panel, and if that panel was left out the Child call gets a null parent and
    // the anchor is null.
    c.hotKeyAnchor = b.Child(o.senderInNextPanel ? next : x3, u"TTBXButton", u"发件人",
                             R(6, o.senderInNextPanel ? 1 : 2, 60, 24), Button(bg));
    // The scan's button goes into the field panel.
    c.parent = x3;
    // Not recorded in the ComposeWindow. Made after all captions and buttons, it leads the run of
    // fields, so with bccRow the panel ends Bcc, Cc, To; without it the last three are the sender,
    // Cc and To.
    b.Edit(x3, R(72, 2, cw - 82, 24), true, u"TZRichEdit");  // the sender
    // Without bccRow, c.bcc stays null and no Bcc caption exists.
    if (o.bccRow) c.bcc = b.Edit(x3, R(72, 83, cw - 82, 24), o.bccVisible, u"TZRichEdit");
    c.cc = b.Edit(x3, R(72, 56, cw - 82, 24), true, u"TZRichEdit");
    c.to = b.Edit(x3, R(72, 29, cw - 82, 24), true, u"TZRichEdit");
    // The body hangs from x1, not the header panel, at y 200 and 380 pixels tall.
    c.body = b.Body(x1, R(0, 200, cw, ch - 200), u"Internet Explorer_Server");
    return c;
}

// Foxmail 7: the layout manager holds the fields (Bcc, Cc, To) and the HTML
// editor whose toolbar takes the button.
ComposeWindow LayoutFoxmail7(PartMaker& maker, const ComposeOptions& o) {
    ComposeWindow c;
    c.kind = ClientKind::Foxmail7;
    Builder b{maker, o.missingLink};
    const COLORREF bg = RGB(246, 248, 251);
    // cw is 898 and ch 680 for the 900 by 700 window.
    const int w = 900, cw = ClientWidth(w), ch = ClientHeight(700);
    c.top = b.Make(nullptr, u"TFoxComposeForm.UnicodeClass", FoxmailTitle(o),
                   Place(o, 100, 100, w, 700), true, Panel(bg));
    HWND frame = b.Child(c.top, u"TFoxComposeFrame.UnicodeClass", u"", R(0, 0, cw, ch), Panel(bg));
    b.Child(frame, u"TFoxToolbar", u"", R(0, 0, cw, 36),
            Toolbar(bg, u"发送|存草稿|附件|超大附件|截屏|签名|格式"));
    // Fills the frame below the 36-pixel toolbar, 644 pixels tall.
    HWND layout = b.Child(frame, u"TLayoutManager", u"", R(0, 36, cw, ch - 36), Panel(bg));
    b.Fillers(layout, o.fillers, bg);
    b.Child(layout, u"TLabel", u"收件人:", R(12, 10, 62, 24), Caption(bg));
    b.Child(layout, u"TLabel", u"抄送:", R(12, 40, 62, 24), Caption(bg));
    if (o.bccVisible) b.Child(layout, u"TLabel", u"密送:", R(12, 70, 62, 24), Caption(bg));
    // With Bcc hidden the subject row moves up to y 70, into the Bcc row's place.
    c.subjectLabel =
        b.Child(layout, u"TLabel", u"主题:", R(12, o.bccVisible ? 100 : 70, 62, 24), Caption(bg));
    const char16_t* field = o.plainFields ? u"TFMZRichEdit" : u"TFMZRichEdit.UnicodeClass";
    // Bcc is always created here, hidden at y 70 when bccVisible is false, so it sits under the
    // subject row.
    c.bcc = b.Edit(layout, R(80, 70, cw - 92, 24), o.bccVisible, field);
    c.cc = b.Edit(layout, R(80, 40, cw - 92, 24), true, field);
    c.to = b.Edit(layout, R(80, 10, cw - 92, 24), true, field);
    // The anchor is the layout manager itself, and only when the To field exists; e.g. leaving out
    // the field class makes both anchors null.
    c.anchor = c.hotKeyAnchor = c.to ? layout : nullptr;
    c.subjectEdit = b.Edit(layout, R(80, o.bccVisible ? 100 : 70, cw - 92, 24), true, u"TEdit");
    // The editor starts 10 pixels below the subject row: 134 with Bcc shown, 104 without.
    int top = o.bccVisible ? 134 : 104;
    // Its height is what the layout manager has left, e.g. 644 - 134 = 510.
    HWND editor = b.Child(layout, u"TFoxHTMLEditor", u"", R(0, top, cw, ch - 36 - top), Panel(bg));
    HWND bar = b.Child(editor, u"TFoxHTMLEditorToolbar", u"", R(0, 0, cw, 30), Panel(bg));
    HWND dock = b.Child(bar, u"TTBXDock", u"", R(0, 0, cw, 30), Panel(bg));
    // The scan's button goes into the editor's toolbar; the leading "|" in its items starts the
    // strip with an empty entry.
    c.parent = b.Child(dock, u"TTBXToolbar", u"editorToolBar", R(0, 0, cw, 30),
                       Toolbar(bg, u"|字体|字号|B|I|U|颜色|对齐|编号|表情|图片"));
    // Body sits under the 30-pixel toolbar and fills the editor, e.g. 510 - 30 = 480 pixels.
    c.body = b.Body(editor, R(0, 30, cw, ch - 36 - top - 30), u"Internet Explorer_Server");
    return c;
}

// FlashMail: the fields are found around two marker windows of the compose window.
ComposeWindow LayoutFlashMail(PartMaker& maker, const ComposeOptions& o) {
    ComposeWindow c;
    c.kind = ClientKind::FlashMail;
    Builder b{maker, o.missingLink};
    const COLORREF bg = kFlashMailBg;
    const int w = 800, cw = ClientWidth(w), ch = ClientHeight(600);
    // As in Foxmail0, the default title is Simplified only.
    std::u16string title = o.title.empty() ? u"写邮件 - 闪电邮" : o.title;
    // Top, anchor and hot-key anchor are one window, so leaving out the form class leaves all
    // three null.
    c.top = c.anchor = c.hotKeyAnchor = b.Make(nullptr, u"Netease NxMail WriteMailForm", title,
                                               Place(o, 100, 100, w, 600), true, Panel(bg));
    // All children are direct children of the form. In creation order, after the fillers, come the
    // To caption, the optional Bcc caption, the NxAttachView marker, To, the Cc caption, Cc, Bcc,
    // then the NeMenuBarClass marker; the three fields lie between the two markers.
    b.Fillers(c.top, o.fillers, bg);
    b.Child(c.top, u"Static", u"收件人", R(8, 40, 50, 24), Caption(bg));
    if (o.bccVisible) b.Child(c.top, u"Static", u"密送", R(8, 100, 50, 24), Caption(bg));
    b.Child(c.top, u"NxAttachView", u"NxAttachView", R(0, 0, cw, 34),
            Toolbar(bg, u"发送|存草稿|添加附件|添加图片|签名"));
    // To, Cc and Bcc use the Builder's default RichEdit20W class.
    c.to = b.Edit(c.top, R(60, 40, cw - 70, 24));
    b.Child(c.top, u"Static", u"抄送", R(8, 70, 50, 24), Caption(bg));
    c.cc = b.Edit(c.top, R(60, 70, cw - 70, 24));
    // Created even when hidden, so the run between the markers is always To, Cc, Bcc.
    c.bcc = b.Edit(c.top, R(60, 100, cw - 70, 24), o.bccVisible);
    b.Child(c.top, u"NeMenuBarClass", u"", R(0, 160, cw, 30),
            Toolbar(bg, u"字体|字号|B|I|U|颜色|对齐|表情"));
    c.subjectLabel = b.Child(c.top, u"Static", u"主题", R(8, 130, 50, 24), Caption(bg));
    // Unlike the fields, the subject is a plain "Edit".
    c.subjectEdit = b.Edit(c.top, R(60, 130, cw - 70, 24), true, u"Edit");
    c.body = b.Body(c.top, R(0, 190, cw, ch - 190), u"Internet Explorer_Server");
    return c;
}

// Outlook Express: the envelope's rich-edit fields, in one of two orders.
ComposeWindow LayoutOutlookExpress(PartMaker& maker, const ComposeOptions& o) {
    ComposeWindow c;
    c.kind = ClientKind::OutlookExpress;
    Builder b{maker, o.missingLink};
    const COLORREF bg = kOeBg;
    const int w = 800, cw = ClientWidth(w), ch = ClientHeight(600);
    // The default title is fixed Simplified text; lang is not used in this layout.
    std::u16string title = o.title.empty() ? u"新邮件 - 收件人" : o.title;
    c.top = b.Make(nullptr, u"ATH_Note", title, Place(o, 100, 100, w, 600), true, Panel(bg));
    b.Child(c.top, u"ToolbarWindow32", u"", R(0, 0, cw, 40),
            Toolbar(bg, u"发送|剪切|复制|粘贴|撤消|检查|拼写检查|附加"));
    HWND env = b.Child(c.top, u"OE_Envelope", u"", R(0, 40, cw, 126), Panel(bg));
    // Both anchors are the envelope, null if OE_Envelope is left out.
    c.anchor = c.hotKeyAnchor = env;
    b.Fillers(env, o.fillers, bg);
    if (o.bccVisible) b.Child(env, u"Static", u"密件抄送:", R(6, 65, 70, 24), Caption(bg));
    b.Child(env, u"Static", u"收件人:", R(6, 5, 70, 24), Caption(bg));
    // Only 1026 gives the Bcc-first order, with To and Cc fixed at 1001 and 1002. Any other value
    // keeps the To, Cc, Bcc order with To taking oeFirstId, so the ids need not be distinct.
    if (o.oeFirstId == 1026) {
        c.bcc = b.Edit(env, R(80, 65, cw - 90, 24), o.bccVisible, u"RichEdit20W", 1026);
        b.Child(env, u"Static", u"抄送:", R(6, 35, 70, 24), Caption(bg));
        c.to = b.Edit(env, R(80, 5, cw - 90, 24), true, u"RichEdit20W", 1001);
        c.cc = b.Edit(env, R(80, 35, cw - 90, 24), true, u"RichEdit20W", 1002);
    } else {
        c.to = b.Edit(env, R(80, 5, cw - 90, 24), true, u"RichEdit20W", o.oeFirstId);
        c.cc = b.Edit(env, R(80, 35, cw - 90, 24), true, u"RichEdit20W", 1002);
        c.bcc = b.Edit(env, R(80, 65, cw - 90, 24), o.bccVisible, u"RichEdit20W", 1026);
        b.Child(env, u"Static", u"抄送:", R(6, 35, 70, 24), Caption(bg));
    }
    c.subjectLabel = b.Child(env, u"Static", u"主题:", R(6, 95, 70, 24), Caption(bg));
    // The subject is a rich-edit too, with id 1003 in both orders.
    c.subjectEdit = b.Edit(env, R(80, 95, cw - 90, 24), true, u"RichEdit20W", 1003);
    // 580 - 166 = 414 pixels of body under the toolbar and envelope.
    c.body = b.Body(c.top, R(0, 166, cw, ch - 166), u"Internet Explorer_Server");
    return c;
}

namespace {

// The envelope dialog of Word and Outlook: the "To" button, then per field a
// caption and the field after it, then the subject label and its edit.
void BuildEnvelope(Builder& b, HWND dialog, const ComposeOptions& o, ComposeWindow& c,
                   const std::u16string& toButton, bool outlook, int width, COLORREF bg) {
    // Fillers lead the dialog's children, before the "To" button.
    b.Fillers(dialog, o.fillers, bg);
    // Outlook's meeting form names its rows "required" and "optional".
    bool meeting = o.meeting && outlook;
    // Fields start at x 100 and stop 10 short of the right edge; e.g. Outlook's cw of 1098 gives
    // 988.
    const int fieldWidth = width - 110;
    // Both anchors are the "To" button.
    c.anchor = c.hotKeyAnchor = b.Child(dialog, u"Button", toButton, R(10, 10, 80, 24), Button(bg));
    b.Child(dialog, u"Button", Pick(o.lang, u"抄送...", u"副本...", u"Cc..."), R(10, 40, 80, 24),
            Button(bg));
    // The Bcc button exists even when Bcc is hidden, only with visible false.
    b.Child(dialog, u"Button", Pick(o.lang, u"密件抄送...", u"密件副本...", u"Bcc..."),
            R(10, 70, 80, 24), Button(bg), o.bccVisible);
    // The meeting captions are Simplified whatever lang says.
    std::u16string toCap =
        meeting ? std::u16string(u"必需") : Pick(o.lang, u"收件人", u"收件者", u"To");
    std::u16string ccCap =
        meeting ? std::u16string(u"可选") : Pick(o.lang, u"抄送", u"副本", u"Cc");
    std::u16string bccCap = Pick(o.lang, u"密件抄送", u"密件副本", u"Bcc");
    // The row captions are there for the program's own use; the buttons show them.
    b.Child(dialog, u"Static", toCap, R(95, 10, 1, 1), Hidden(bg), false);
    // Each field comes right after its caption, so a caption's next sibling is its field.
    c.to = b.Edit(dialog, R(100, 10, fieldWidth, 24), true, u"RichEdit20WPT");
    b.Child(dialog, u"Static", ccCap, R(95, 40, 1, 1), Hidden(bg), false);
    c.cc = b.Edit(dialog, R(100, 40, fieldWidth, 24), true, u"RichEdit20WPT");
    // Unlike the To and Cc captions, the Bcc caption follows bccVisible rather than staying
    // hidden.
    b.Child(dialog, u"Static", bccCap, R(95, 70, 1, 1), Hidden(bg), o.bccVisible);
    c.bcc = b.Edit(dialog, R(100, 70, fieldWidth, 24), o.bccVisible, u"RichEdit20WPT");
    // An explicit subjectLabel replaces the default, including its ampersand.
    std::u16string subject = o.subjectLabel.empty()
                                 ? Pick(o.lang, u"主题(&U):", u"主旨(&U):", u"S&ubject")
                                 : o.subjectLabel;
    // "-" leaves out both the subject label and its edit, so both stay null.
    if (subject != u"-") {
        std::u16string shown;
        // Every '&' is dropped from the drawn text; e.g. "主题(&U):" draws "主题(U):" while the window
        // title keeps the ampersand.
        for (char16_t ch : subject)
            if (ch != u'&') shown += ch;
        c.subjectLabel =
            b.Child(dialog, u"Static", subject, R(10, 100, 60, 20), Caption(bg, shown));
        // The edit runs from subjectEditLeft to 10 short of the right edge; with the default 300
        // and a width of 1098 it is 788 wide.
        c.subjectEdit = b.Edit(dialog, R(o.subjectEditLeft, 98, width - 10 - o.subjectEditLeft, 24),
                               true, u"RichEdit20WPT");
    }
    // Set even when the subject row is left out.
    c.parent = dialog;
}

// An explicit caption wins. Otherwise an Outlook meeting gets a fixed Simplified caption, and
// everything else gets the language's "To" caption.
std::u16string DefaultToButton(const ComposeOptions& o, bool outlook) {
    if (!o.toCaption.empty()) return o.toCaption;
    if (o.meeting && outlook) return u"必需(&U)";
    return Pick(o.lang, u"收件人...", u"收件者...", u"To&...");
}

}  // namespace

// Word as mail editor: its envelope bar under the top dock.
ComposeWindow LayoutWord(PartMaker& maker, const ComposeOptions& o) {
    ComposeWindow c;
    // The kind is always WordOutlook2003; version is not read here.
    c.kind = ClientKind::WordOutlook2003;
    Builder b{maker, o.missingLink};
    const COLORREF bg = kWordBg;
    // cw is 998 and ch 680.
    const int w = 1000, cw = ClientWidth(w), ch = ClientHeight(700);
    std::u16string title =
        !o.title.empty() ? o.title
        : o.meeting ? Pick(o.lang, u"会议 - 文档1", u"會議 - 文件1", u"会议 - Document1")
                    : Pick(o.lang, u"文档1 - 邮件", u"文件1 - 郵件", u"Document1 - 邮件");
    c.top = b.Make(nullptr, u"OpusApp", title, Place(o, 50, 50, w, 700), true, Panel(bg));
    // 164 pixels of dock: the 30-pixel standard bar and the 134-pixel envelope bar below it.
    HWND dock = b.Child(c.top, u"MsoCommandBarDock", u"MsoDockTop", R(0, 0, cw, 164), Panel(bg));
    b.Child(dock, u"MsoCommandBar", u"常用", R(0, 0, cw, 30),
            Toolbar(bg, u"新建|打开|保存|打印|剪切|复制|粘贴|撤消"));
    HWND bar = b.Child(dock, u"MsoCommandBar", u"信封", R(0, 30, cw, 134), Panel(bg));
    HWND dialog = b.Child(bar, u"#32770", u"", R(0, 0, cw, 134), Panel(bg));
    // Without the dialog none of the envelope is built and all its fields stay null. Passing false
    // keeps the meeting captions out even when meeting is set.
    if (dialog) BuildEnvelope(b, dialog, o, c, DefaultToButton(o, false), false, cw, bg);
    // Word's body class "_WwG" hangs from the top window below the dock.
    c.body = b.Body(c.top, R(0, 164, cw, ch - 164), u"_WwG");
    return c;
}

// Outlook: "AfxWndW" levels down to the envelope dialog, and the ribbon under
// the top dock.
ComposeWindow LayoutOutlook(PartMaker& maker, const ComposeOptions& o) {
    ComposeWindow c;
    // A version of 0 means 15, and the kind follows the version; e.g. 11 gives WordOutlook2003 and
    // 13 gives None.
    int v = o.version ? o.version : 15;
    c.kind = OutlookKindOfVersion(v);
    Builder b{maker, o.missingLink};
    const COLORREF bg = kOutlookBg;
    // cw is 1098 and ch 740.
    const int w = 1100, cw = ClientWidth(w), ch = ClientHeight(760);
    std::u16string title =
        !o.title.empty() ? o.title
        : o.meeting ? Pick(o.lang, u"未命名 - 会议", u"未命名 - 會議", u"Untitled - 会议")
                    : Pick(o.lang, u"未命名 - 邮件 (HTML) ", u"未命名 - 郵件 (HTML) ",
                           u"Untitled - Message (HTML) ");
    c.top = b.Make(nullptr, u"rctrl_renwnd32", title, Place(o, 80, 60, w, 760), true, Panel(bg));
    if (o.ribbon) {
        HWND dock =
            b.Child(c.top, u"MsoCommandBarDock", u"MsoDockTop", R(0, 0, cw, 120), Panel(bg));
        HWND bar = b.Child(dock, u"MsoCommandBar", u"Ribbon", R(0, 0, cw, 120), Panel(bg));
        HWND pane = b.Child(bar, u"MsoWorkPane", u"Ribbon", R(0, 0, cw, 120), Panel(bg));
        HWND nui = b.Child(pane, u"NUIPane", u"", R(0, 0, cw, 120), Panel(bg));
        // The space-separated tab names come first, then "|"-separated groups of the form
        // "name:command,command".
        std::u16string ribbon =
            Pick(o.lang, u"文件 邮件 插入 选项 设置文本格式 审阅",
                 u"檔案 郵件 插入 選項 設定文字格式 校閱",
                 u"FILE MESSAGE INSERT OPTIONS FORMAT REVIEW") +
            Pick(o.lang,
                 u"|剪贴板:粘贴,剪切,复制|普通文本:加粗,倾斜,下划线|姓名:通讯簿,检查姓名|添加:"
                 u"附加文件,签名|标记:后续标志,重要性",
                 u"|剪貼簿:貼上,剪下,複製|基本文字:粗體,斜體,底線|名稱:通訊錄,檢查名稱|加入:"
                 u"附加檔案,簽名|標籤:待處理,重要性",
                 u"|Clipboard:Paste,Cut,Copy|Basic Text:Bold,Italic,Underline|Names:Address "
                 u"Book,Check Names|Include:Attach File,Signature|Tags:Follow Up,Importance");
        // netUi stays null without the ribbon or when any link of its chain is left out.
        c.netUi = b.Child(nui, u"NetUIHWND", u"", R(0, 0, cw, 120),
                          PartStyle{PartLook::Ribbon, bg, ribbon});
    }
    // The envelope chain starts below the 120-pixel ribbon, or at the top without one.
    const int top = o.ribbon ? 120 : 0;
    // Made before the real chain, so a search from the top reaches this AfxWndW branch first; its
    // dialog holds only a send button, no "To" button.
    if (o.decoyAfx) {
        HWND a1 = b.Child(c.top, u"AfxWndW", u"", R(0, top, cw, 134), Panel(bg));
        HWND a2 = b.Child(a1, u"AfxWndW", u"", R(0, 0, cw, 134), Panel(bg));
        HWND d = b.Child(a2, u"#32770", u"", R(0, 0, cw, 134), Panel(bg));
        b.Child(d, u"Button", u"发送(&S)", R(10, 10, 60, 60), Button(bg));
    }
    HWND a1 = b.Child(c.top, u"AfxWndW", u"", R(0, top, cw, ch - top), Panel(bg));
    // With flatAfx the dialog sits straight in the first AfxWndW; otherwise a second, 134-pixel
    // AfxWndW holds it.
    HWND holder = o.flatAfx ? a1 : b.Child(a1, u"AfxWndW", u"", R(0, 0, cw, 134), Panel(bg));
    HWND dialog = b.Child(holder, u"#32770", u"", R(0, 0, cw, 134), Panel(bg));
    if (dialog) BuildEnvelope(b, dialog, o, c, DefaultToButton(o, true), true, cw, bg);
    // The body is a child of the first AfxWndW below the envelope; e.g. with the ribbon it is 740
    // - 120 - 134 = 486 pixels tall.
    c.body = b.Body(a1, R(0, 134, cw, ch - top - 134), u"_WwG");
    return c;
}

// The options are taken by value so that version can be overwritten. Every Word and Outlook kind,
// Word's included, goes to LayoutOutlook with its version, and LayoutWord is never chosen here.
// Unknown kinds and None give an empty ComposeWindow.
ComposeWindow LayoutForKind(PartMaker& maker, ClientKind kind, ComposeOptions o) {
    switch (kind) {
        case ClientKind::FoxmailOld:
            return LayoutFoxmail0(maker, o);
        case ClientKind::Foxmail:
            return LayoutFoxmail1(maker, o);
        case ClientKind::Foxmail7:
            return LayoutFoxmail7(maker, o);
        case ClientKind::FlashMail:
            return LayoutFlashMail(maker, o);
        case ClientKind::OutlookExpress:
            return LayoutOutlookExpress(maker, o);
        case ClientKind::WordOutlook2003:
        case ClientKind::Outlook2007:
        case ClientKind::Outlook2010:
        case ClientKind::Outlook2013:
        case ClientKind::Outlook2016:
            o.version = OutlookVersionOfKind(kind);
            return LayoutOutlook(maker, o);
        default:
            return {};
    }
}

}  // namespace mailprog
