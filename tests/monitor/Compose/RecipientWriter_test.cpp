// The recipient writer over the compose windows of every client kind.
#include "support/DetectTestSupport.h"
#include "monitor/Compose/RecipientWriter.h"
#include "support/fixtures/ComposeThread.h"
#include "platform/testing/Edit.h"

using namespace plat;
using mailprog::ComposeOptions;
using mailprog::ComposeWindow;
using mailprog::MessagesOf;
using qntest::DetectTest;

namespace {

const Recipient kZhang{u"张三", u"zhang@corvane.cn"};
const Recipient kLi{u"李四", u"li@corvane.cn"};
const Recipient kBare{u"", u"wang@corvane.cn"};
const Recipient kChen{u"Chen", u"chen@corvane.cn"};

ComposeRecipients AllThree() { return {{kZhang, kBare}, {kLi}, {kChen}}; }

// Puts text into a field before the writer runs, so the tests can see how the writer treats what
// is already there.
void Fill(HWND field, const char16_t* text) { SetWindowText(field, text); }

// Counts the recorded messages of one code for a window; the bool comparison adds 1 for a match
// and 0 otherwise.
size_t Count(HWND h, UINT message) {
    size_t n = 0;
    for (const auto& m : MessagesOf(h)) n += m.message == message;
    return n;
}

}  // namespace

// Every entry ends with ";" and no space. A named entry is written as name<address>, and Foxmail7
// also quotes the name. AddressText drops the names. An empty list gives empty text, not a lone
// ";".
TEST_F(DetectTest, TextsPerEntryWithNamesInAngleBracketsAndQuotesForFoxmail7) {
    std::vector<Recipient> list{kZhang, kBare};
    EXPECT_EQ(DisplayText(list, ClientKind::Outlook2013), u"张三<zhang@corvane.cn>;wang@corvane.cn;");
    EXPECT_EQ(DisplayText(list, ClientKind::Foxmail7), u"\"张三\"<zhang@corvane.cn>;wang@corvane.cn;");
    EXPECT_EQ(AddressText(list), u"zhang@corvane.cn;wang@corvane.cn;");
    EXPECT_EQ(DisplayText({}, ClientKind::Outlook2013), u"");
}

TEST_F(DetectTest, EveryKindWritesEachListIntoItsOwnField) {
    struct Expect {
        int kind;
        const char16_t *to, *cc, *bcc;
    };
    const Expect kExpected[] = {
        {0, u"张三<zhang@corvane.cn>;wang@corvane.cn;", u"李四<li@corvane.cn>;",
         u"Chen<chen@corvane.cn>;"},
        {1, u"zhang@corvane.cn;wang@corvane.cn;", u"li@corvane.cn;", u"chen@corvane.cn;"},
        {2, u"\"张三\"<zhang@corvane.cn>;wang@corvane.cn;", u"\"李四\"<li@corvane.cn>;",
         u"\"Chen\"<chen@corvane.cn>;"},
        {3, u"张三<zhang@corvane.cn>;wang@corvane.cn;", u"李四<li@corvane.cn>;",
         u"Chen<chen@corvane.cn>;"},
        {4, u"张三<zhang@corvane.cn>;wang@corvane.cn;", u"李四<li@corvane.cn>;",
         u"Chen<chen@corvane.cn>;"},
        {5, u"张三<zhang@corvane.cn>;wang@corvane.cn;", u"李四<li@corvane.cn>;",
         u"Chen<chen@corvane.cn>;"},
        {6, u"张三<zhang@corvane.cn>;wang@corvane.cn;", u"李四<li@corvane.cn>;",
         u"Chen<chen@corvane.cn>;"},
        {7, u"张三<zhang@corvane.cn>;wang@corvane.cn;", u"李四<li@corvane.cn>;",
         u"Chen<chen@corvane.cn>;"},
        {8, u"张三<zhang@corvane.cn>;wang@corvane.cn;", u"李四<li@corvane.cn>;",
         u"Chen<chen@corvane.cn>;"},
        {9, u"张三<zhang@corvane.cn>;wang@corvane.cn;", u"李四<li@corvane.cn>;",
         u"Chen<chen@corvane.cn>;"},
    };
    // A fresh window is built for each kind, and SCOPED_TRACE adds the kind to any failure
    // message.
    for (const Expect& e : kExpected) {
        SCOPED_TRACE(e.kind);
        ComposeWindow w = desk.ForKind(ClientKindOf(e.kind));
        // An ASSERT ends the whole test body, so a kind whose fixture has no To field stops the
        // later kinds from running.
        ASSERT_NE(w.to, nullptr);
        WriteRecipients({w.anchor, ClientKindOf(e.kind)}, AllThree());
        EXPECT_EQ(GetWindowText(w.to), e.to);
        EXPECT_EQ(GetWindowText(w.cc), e.cc);
        EXPECT_EQ(GetWindowText(w.bcc), e.bcc);
        // Only some fixtures have a subject field. Where one exists it must stay empty, which
        // shows no list spills past the envelope fields.
        if (w.subjectEdit) {
            EXPECT_EQ(GetWindowText(w.subjectEdit), u"");
        }
        DestroyWindow(w.top);
    }
}

// For each kind listed, detection started from the top window must report the same kind, and its
// anchor must lead the writer to the same To field the fixture built.
TEST_F(DetectTest, TheHotKeysAnchorLeadsToTheSameFields) {
    for (int kind : {0, 1, 2, 3, 4, 5, 8}) {
        SCOPED_TRACE(kind);
        // Detection state and the desk's program versions are cleared before each kind, so the
        // previous kind cannot carry over into this one.
        ResetComposeDetection();  // one Outlook version per run
        desk.ClearProgramVersions();
        ComposeWindow w = desk.ForKind(ClientKindOf(kind));
        ComposeTarget t = DetectForHotKey(w.top);
        ASSERT_EQ(ToInt(t.kind), kind);
        WriteRecipients({t.anchor, t.kind}, {{kLi}, {}, {}});
        // A substring check is used because the entry's exact form depends on the kind.
        EXPECT_NE(GetWindowText(w.to).find(u"li@corvane.cn"), std::u16string::npos);
        EXPECT_EQ(GetWindowText(w.cc), u"");
        DestroyWindow(w.top);
    }
}

TEST_F(DetectTest, ExistingTextIsSeparatedByExactlyOneSemicolon) {
    struct Case {
        int kind;
        const char16_t* before;
        const char16_t* after;
    };
    const Case kCases[] = {
        {8, u"a@x.cn", u"a@x.cn;李四<li@corvane.cn>;"},
        {8, u"a@x.cn;", u"a@x.cn;李四<li@corvane.cn>;"},
        {8, u"a@x.cn; ", u"a@x.cn; ;李四<li@corvane.cn>;"},
        {4, u"a@x.cn", u"a@x.cn;李四<li@corvane.cn>;"},
        {5, u"a@x.cn;", u"a@x.cn;李四<li@corvane.cn>;"},
        // Foxmail and FlashMail get the same rule: glued text would make one bad address.
        {0, u"a@x.cn", u"a@x.cn;李四<li@corvane.cn>;"},
        {1, u"a@x.cn", u"a@x.cn;li@corvane.cn;"},
        {1, u"a@x.cn;", u"a@x.cn;li@corvane.cn;"},
        {3, u"a@x.cn", u"a@x.cn;李四<li@corvane.cn>;"},
        {2, u"a@x.cn", u"a@x.cn;\"李四\"<li@corvane.cn>;"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        ComposeWindow w = desk.ForKind(ClientKindOf(c.kind));
        Fill(w.to, c.before);
        // Only To has an entry, so each case checks just the joining of the old text and the new
        // entries.
        WriteRecipients({w.anchor, ClientKindOf(c.kind)}, {{kLi}, {}, {}});
        EXPECT_EQ(GetWindowText(w.to), c.after);
        DestroyWindow(w.top);
    }
}

// Writes reach a field as EM_REPLACESEL. A list with no entries sends no message at all to its
// field, so the To and Bcc fields here are left completely untouched.
TEST_F(DetectTest, OnlyTheListsWithEntriesTouchTheirFields) {
    for (int kind : {0, 2, 4, 7}) {
        SCOPED_TRACE(kind);
        ComposeWindow w = desk.ForKind(ClientKindOf(kind));
        WriteRecipients({w.anchor, ClientKindOf(kind)}, {{}, {kLi}, {}});
        EXPECT_EQ(Count(w.to, EM_REPLACESEL), 0u);
        EXPECT_EQ(Count(w.bcc, EM_REPLACESEL), 0u);
        EXPECT_GT(Count(w.cc, EM_REPLACESEL), 0u);
        DestroyWindow(w.top);
    }
}

// In a Foxmail7 field, each entry goes in as its own insertion followed by a separate ";"
// insertion, so two entries make four insertions.
TEST_F(DetectTest, Foxmail7FieldsTakeEachRecipientAsItsOwnInsertionAndPlainFieldsOneAddressText) {
    ComposeWindow uni = desk.Foxmail7();
    WriteRecipients({uni.anchor, ClientKindOf(2)}, {{kZhang, kBare}, {}, {}});
    std::vector<std::u16string> inserted;
    for (const auto& m : MessagesOf(uni.to))
        if (m.message == EM_REPLACESEL) inserted.push_back(m.text);
    EXPECT_EQ(inserted, (std::vector<std::u16string>{u"\"张三\"<zhang@corvane.cn>", u";",
                                                     u"wang@corvane.cn", u";"}));

    // With plainFields set, the same kind writes the whole list as one address-only text in a
    // single insertion, with the names dropped.
    ComposeOptions o;
    o.plainFields = true;
    ComposeWindow plain = desk.Foxmail7(o);
    WriteRecipients({plain.anchor, ClientKindOf(2)}, {{kZhang, kBare}, {}, {}});
    EXPECT_EQ(Count(plain.to, EM_REPLACESEL), 1u);
    EXPECT_EQ(GetWindowText(plain.to), u"zhang@corvane.cn;wang@corvane.cn;");
}

TEST_F(DetectTest, HiddenBccFieldsAreSkippedWhereTheProgramWouldNotShowThem) {
    // Kinds 0, 1, 2 and 3 and Outlook Express with id 1026 leave a hidden Bcc alone.
    for (int kind : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(kind);
        ComposeOptions o;
        // The Bcc field is built hidden. The writer must leave it empty while still filling To, so
        // skipping one list does not stop the others.
        o.bccVisible = false;
        ComposeWindow w = desk.ForKind(ClientKindOf(kind), o);
        WriteRecipients({w.anchor, ClientKindOf(kind)}, AllThree());
        EXPECT_EQ(GetWindowText(w.bcc), u"");
        EXPECT_NE(GetWindowText(w.to), u"");
        DestroyWindow(w.top);
    }
    // Foxmail without a Bcc row: the field before Cc is the first field, never written.
    ComposeOptions o;
    // Foxmail1 is built without a Bcc row. To and Cc still get their lists, and the window just
    // before Cc stays empty, so the Bcc list is dropped rather than written into that earlier
    // field.
    o.bccRow = false;
    ComposeWindow w = desk.Foxmail1(o);
    WriteRecipients({w.anchor, ClientKindOf(1)}, AllThree());
    EXPECT_EQ(GetWindowText(w.to), u"zhang@corvane.cn;wang@corvane.cn;");
    EXPECT_EQ(GetWindowText(w.cc), u"li@corvane.cn;");
    // GW_HWNDPREV gives the sibling window placed just before Cc in z-order.
    HWND from = GetWindow(w.cc, GW_HWNDPREV);
    EXPECT_EQ(GetWindowText(from), u"");
}

TEST_F(DetectTest, OutlookExpressOrdersItsFieldsByTheFirstFieldsId) {
    ComposeOptions o;
    o.oeFirstId = 1001;
    o.bccVisible = false;  // no visibility check in this order
    ComposeWindow w = desk.OutlookExpress(o);
    WriteRecipients({w.anchor, ClientKindOf(4)}, AllThree());
    EXPECT_EQ(GetWindowText(w.to), u"张三<zhang@corvane.cn>;wang@corvane.cn;");
    EXPECT_EQ(GetWindowText(w.cc), u"李四<li@corvane.cn>;");
    EXPECT_EQ(GetWindowText(w.bcc), u"Chen<chen@corvane.cn>;");

    o.oeFirstId = 1005;
    ComposeWindow other = desk.OutlookExpress(o);
    WriteRecipients({other.anchor, ClientKindOf(4)}, AllThree());
    EXPECT_EQ(GetWindowText(other.to), u"");
    EXPECT_EQ(GetWindowText(other.cc), u"");
    EXPECT_EQ(GetWindowText(other.bcc), u"");
}

// For kinds 6 to 9 with a hidden Bcc, the old text is replaced whole, a version line is logged,
// and one WM_CAPTURECHANGED is sent to the ribbon window. Clicks are posted there and run only
// when messages are pumped.
TEST_F(DetectTest, AHiddenOutlookBccIsFilledAtOnceAndOpenedByClicksOnTheRibbon) {
    struct Case {
        int kind;
        const char* logLine;
        POINT first, second;
    };
    const Case kCases[] = {
        {6, "OUTLOOK2007 \r\n", {189, 45}, {78, 105}},
        {7, "OUTLOOK2010 \r\n", {191, 46}, {188, 103}},
        {8, "OUTLOOK2013 \r\n", {191, 46}, {188, 103}},
        {9, "OUTLOOK2016 \r\n", {191, 46}, {188, 103}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        ComposeOptions o;
        o.bccVisible = false;
        ComposeWindow w = desk.ForKind(ClientKindOf(c.kind), o);
        Fill(w.bcc, u"old@x.cn");
        WriteRecipients({w.anchor, ClientKindOf(c.kind)}, {{}, {}, {kChen}});
        // Replaced whole, before the program has seen any click.
        EXPECT_EQ(GetWindowText(w.bcc), u"Chen<chen@corvane.cn>;");
        EXPECT_TRUE(LogHas(c.logLine));
        // Before pumping, the ribbon window has seen just the sent message, since posted messages
        // are not yet dispatched.
        const auto& before = MessagesOf(w.netUi);
        ASSERT_EQ(before.size(), 1u);
        EXPECT_EQ(before[0].message, WM_CAPTURECHANGED);
        EXPECT_FALSE(before[0].posted);

        PumpWaitingMessages();
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> clicks;
        for (const auto& m : MessagesOf(w.netUi))
            if (m.posted && (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP))
                clicks.emplace_back(m.message, m.wParam, m.lParam);
        // The expected sequence is a press at the first point, then a press and a release at the
        // second point. The points for kind 6 differ from those for kinds 7 to 9.
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> expected{
            {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.first.x, c.first.y)},
            {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.second.x, c.second.y)},
            {WM_LBUTTONUP, 0, MAKELPARAM(c.second.x, c.second.y)}};
        EXPECT_EQ(clicks, expected);
        // The loop keeps the last Bcc insertion's sequence number and compares it with the first
        // posted message. Every insertion therefore came before any click.
        uint64_t firstClick = 0;
        for (const auto& m : MessagesOf(w.netUi))
            if (m.posted && !firstClick) firstClick = m.seq;
        uint64_t filled = 0;
        for (const auto& m : MessagesOf(w.bcc))
            if (m.message == EM_REPLACESEL) filled = m.seq;
        EXPECT_LT(filled, firstClick);
        DestroyWindow(w.top);
    }
}

// Version 11 Outlook, run as kind 5, fills a hidden Bcc without touching the ribbon window and
// logs no version line. A Word window with the same options fills both To and Bcc.
TEST_F(DetectTest, Outlook2003AndWordFillAHiddenBccWithoutClicks) {
    ComposeOptions o;
    o.bccVisible = false;
    o.version = 11;
    ComposeWindow w = desk.Outlook(o);
    WriteRecipients({w.anchor, ClientKindOf(5)}, {{}, {}, {kChen}});
    EXPECT_EQ(GetWindowText(w.bcc), u"Chen<chen@corvane.cn>;");
    EXPECT_TRUE(MessagesOf(w.netUi).empty());
    EXPECT_FALSE(LogHas("OUTLOOK20"));

    ComposeWindow word = desk.Word(o);
    WriteRecipients({word.anchor, ClientKindOf(5)}, AllThree());
    EXPECT_EQ(GetWindowText(word.to), u"张三<zhang@corvane.cn>;wang@corvane.cn;");
    EXPECT_EQ(GetWindowText(word.bcc), u"Chen<chen@corvane.cn>;");
}

TEST_F(DetectTest, AMissingRibbonStillFillsTheHiddenBcc) {
    ComposeOptions o;
    o.bccVisible = false;
    // The fixture is built without the NetUIHWND window. The Bcc is still filled, but no version
    // line is logged because there is nothing to click.
    o.missingLink = u"NetUIHWND";
    ComposeWindow w = desk.ForKind(ClientKindOf(7), o);
    WriteRecipients({w.anchor, ClientKindOf(7)}, {{}, {}, {kChen}});
    EXPECT_EQ(GetWindowText(w.bcc), u"Chen<chen@corvane.cn>;");
    EXPECT_FALSE(LogHas("OUTLOOK2010"));
}

// Kind 8 is tried with captions in three languages, for both plain and meeting windows, so finding
// the fields must not depend on any one caption text.
TEST_F(DetectTest, EnvelopeCaptionsOfEveryLanguageAndMeetingsFindTheirFields) {
    for (auto lang : {mailprog::Lang::Simplified, mailprog::Lang::Traditional, mailprog::Lang::English}) {
        for (bool meeting : {false, true}) {
            ComposeOptions o;
            o.lang = lang;
            o.meeting = meeting;
            ComposeWindow w = desk.ForKind(ClientKindOf(8), o);
            WriteRecipients({w.anchor, ClientKindOf(8)}, AllThree());
            EXPECT_EQ(GetWindowText(w.cc), u"李四<li@corvane.cn>;");
            EXPECT_EQ(GetWindowText(w.bcc), u"Chen<chen@corvane.cn>;");
            DestroyWindow(w.top);
        }
    }
}

TEST_F(DetectTest, NothingIsWrittenForOtherKindsOrAClosedComposeWindow) {
    ComposeWindow w = desk.ForKind(ClientKindOf(8));
    // Kinds -1, 10 and 42 leave the To field empty.
    for (int kind : {-1, 10, 42}) WriteRecipients({w.anchor, ClientKindOf(kind)}, AllThree());
    EXPECT_EQ(GetWindowText(w.to), u"");
    HWND to = w.to;
    DestroyWindow(w.top);
    // The anchor now names a destroyed window, and the next call has a null anchor. Both must
    // simply return.
    WriteRecipients({w.anchor, ClientKind::Outlook2013}, AllThree());  // gone: nothing to find
    EXPECT_FALSE(IsWindow(to));
    WriteRecipients({nullptr, ClientKind::FlashMail}, AllThree());
}

TEST_F(DetectTest, AComposeWindowOfAnotherThreadGetsTheRecipientsAfterItsOwnText) {
    for (int kind : {2, 4, 8}) {
        SCOPED_TRACE(kind);
        // ComposeThread runs the compose window on its own thread, so every write crosses threads.
        // The existing text in To is kept, with the separator and Li after it.
        qntest::ComposeThread compose(desk, ClientKindOf(kind));
        const ComposeWindow& w = compose.Window();
        Fill(w.to, u"a@x.cn");
        EXPECT_TRUE(WriteRecipients({w.anchor, ClientKindOf(kind)}, {{kLi}, {kZhang}, {}}));
        EXPECT_EQ(GetWindowText(w.to), kind == 2 ? u"a@x.cn;\"李四\"<li@corvane.cn>;"
                                                 : u"a@x.cn;李四<li@corvane.cn>;");
        EXPECT_NE(GetWindowText(w.cc), u"");
    }
}

TEST_F(DetectTest, AStalledComposeWindowFailsTheWriteAtTheFirstSendAndGetsNothing) {
    struct Case {
        const char* name;
        int kind;
        bool bccVisible;
        ComposeRecipients lists;
    };
    const Case kCases[] = {
        {"Foxmail 7, one insertion per recipient", 2, true, AllThree()},
        {"FlashMail", 3, true, AllThree()},
        {"Outlook 2013", 8, true, AllThree()},
        {"Outlook 2013, hidden Bcc opened on the ribbon", 8, false, {{}, {}, {kChen}}},
    };
    // ShortOtherProgramTimeout shortens the wait for the other program, and Returns checks that
    // the call comes back while the compose thread is stalled.
    qntest::ShortOtherProgramTimeout shortTimeout;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ComposeOptions o;
        o.bccVisible = c.bccVisible;
        qntest::ComposeThread compose(desk, ClientKindOf(c.kind), o);
        const ComposeWindow& w = compose.Window();
        // The log count is taken per case because the log builds up across all cases.
        const size_t before = LogCount("no answer within 300 ms");
        compose.Stall();
        // written starts as true, so the false result proves the call returned failure.
        bool written = true;
        EXPECT_TRUE(compose.Returns(
            [&] { written = WriteRecipients({w.anchor, ClientKindOf(c.kind)}, c.lists); }));
        EXPECT_FALSE(written);
        // Exactly one timeout line means the writer gives up at the first send that gets no
        // answer, instead of waiting again for each field or insertion.
        EXPECT_EQ(LogCount("no answer within 300 ms"), before + 1) << "one send waited, no more";
        compose.Resume();
        // The fields are checked only after Resume and are still empty: the stalled write left
        // nothing in any field.
        for (HWND field : {w.to, w.cc, w.bcc}) EXPECT_EQ(GetWindowText(field), u"");
    }
}

namespace {

// The entry every hostile one sits beside: it must arrive unchanged after it.
const Recipient kLiAfter{u"李四", u"li@corvane.cn"};

// What a field of the kind holds after one entry written bare and kLiAfter.
std::u16string BareThenLi(int kind, const std::u16string& address) {
    if (kind == 1) return address + u";li@corvane.cn;";
    if (kind == 2) return address + u";\"李四\"<li@corvane.cn>;";
    return address + u";李四<li@corvane.cn>;";
}

// An envelope field that keeps only what stands before the first "<" of each
// insertion, as a program that resolves names as they come might.
class ResolvingField : public plat::Window {
protected:
    // find returns npos when there is no "<", and substr(0, npos) then keeps the whole text. kept
    // outlives the call to m_edit.Handle, so the swapped pointer stays valid while the text is
    // inserted.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        std::u16string kept;
        if (message == EM_REPLACESEL && lParam) {
            kept = reinterpret_cast<const char16_t*>(lParam);
            kept = kept.substr(0, kept.find(u'<'));
            lParam = reinterpret_cast<LPARAM>(kept.c_str());
        }
        LRESULT result = 0;
        if (m_edit.Handle(m_hWnd, message, wParam, lParam, result)) return result;
        return Window::WindowProc(message, wParam, lParam);
    }

private:
    // Handles the edit-control messages; anything it does not handle falls through to the base
    // window.
    plat::EditBehavior m_edit;
};

}  // namespace

// Each listed name, in every kind, must leave the address written bare and kLiAfter written after
// it unchanged. The name is dropped, not escaped, and the report stays clean.
TEST_F(DetectTest, ANameNeverAddsHidesOrDropsARecipientInAnyProgram) {
    const std::u16string kHostileNames[] = {
        u"张三<boss@evil.test>;",
        u"张三;boss@evil.test",
        u"Zhang, San",
        u"\"张三\" <boss@evil.test>, \"x",
        u"张三\uFF1Bboss@evil.test",  // full-width semicolon
        u"boss@evil.test",
        std::u16string(u"张\0三", 3),  // a NUL would end the text handed to the field
        u"张三\r\nBcc: boss@evil.test",
        u"\u202etset.live@ssob",  // right-to-left override
        u"张\u200b三",            // zero-width space
        u"back\\slash",
    };
    for (int kind = 0; kind <= 9; ++kind) {
        for (const std::u16string& name : kHostileNames) {
            // In a range-for over an array, name refers to an element, so the pointer difference
            // gives its index.
            SCOPED_TRACE(testing::Message()
                         << "kind " << kind << ", name #" << (&name - kHostileNames));
            ComposeWindow w = desk.ForKind(ClientKindOf(kind));
            WriteReport report;
            EXPECT_TRUE(WriteRecipients({w.anchor, ClientKindOf(kind)},
                                        {{{name, u"zs@corp.test"}, kLiAfter}, {}, {}}, &report));
            EXPECT_EQ(GetWindowText(w.to), BareThenLi(kind, u"zs@corp.test"));
            EXPECT_TRUE(report.Clean());
            DestroyWindow(w.top);
        }
    }
}

// Names made of letters, spaces, an apostrophe, parentheses, a hyphen, an underscore and digits
// keep their display form in both the Outlook2013 and Foxmail7 formats.
TEST_F(DetectTest, SafeNamesKeepTheirDisplayForm) {
    for (const char16_t* name : {u"张三", u"Zhang San", u"O'Brien (Sales)", u"李-四_5"}) {
        std::vector<Recipient> one{{name, u"zs@corp.test"}};
        EXPECT_EQ(DisplayText(one, ClientKind::Outlook2013),
                  name + std::u16string(u"<zs@corp.test>;"));
        EXPECT_EQ(DisplayText(one, ClientKind::Foxmail7),
                  u"\"" + std::u16string(name) + u"\"<zs@corp.test>;");
    }
}

// Each listed address is left out in every kind. To keeps only kLiAfter, Cc stays untouched, and
// leftOut counts one entry from each of the two lists.
TEST_F(DetectTest, AnAddressThatIsNotOneAddressIsLeftOutAndReported) {
    const std::u16string kHostileAddresses[] = {
        u"a@corp.test,hidden@evil.test",
        u"a@corp.test hidden@evil.test",
        u"a@corp.test>;hidden@evil.test",
        std::u16string(u"a@corp\0.test", 12),
        u"a@corp.test\r\n",
        u"adm\u200bin@corp.test",
        u"\"a\"@corp.test",
    };
    for (int kind = 0; kind <= 9; ++kind) {
        for (const std::u16string& address : kHostileAddresses) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << kind << ", address #" << (&address - kHostileAddresses));
            ComposeWindow w = desk.ForKind(ClientKindOf(kind));
            WriteReport report;
            WriteRecipients({w.anchor, ClientKindOf(kind)},
                            {{{u"张三", address}, kLiAfter}, {{u"王五", address}}, {}}, &report);
            const std::u16string li = BareThenLi(kind, u"");
            EXPECT_EQ(GetWindowText(w.to), li.substr(1));
            EXPECT_EQ(GetWindowText(w.cc), u"")
                << "a list left with nothing writable is not touched";
            EXPECT_EQ(report.leftOut, 2);
            EXPECT_EQ(report.fieldsDiffering, 0);
            DestroyWindow(w.top);
        }
    }
    // Checked once after the loop. The log shows the NUL in the address as \x00.
    EXPECT_TRUE(LogHas("WriteRecipients left out \"张三\" <a@corp\\x00.test>"));
}

TEST_F(DetectTest, AFieldThatDoesNotReadBackAsWrittenIsReported) {
    ComposeWindow w = desk.ForKind(ClientKind::Outlook2013);
    auto* field = new ResolvingField;
    field->SetAutoDelete(true);
    // The field is created as a sibling of To, under To's parent.
    HWND resolving = field->CreateEx(0, u"RichEdit20WPT", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20,
                                     GetParent(w.to));
    ASSERT_NE(resolving, nullptr);
    // Directly after the To caption, where the writer looks.
    HWND caption = GetWindow(w.to, GW_HWNDPREV);
    // Passing the caption as the insert-after window places the new field directly behind it in
    // z-order. SWP_NOMOVE and SWP_NOSIZE keep its position and size.
    SetWindowPos(resolving, caption, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_EQ(GetWindow(caption, GW_HWNDNEXT), resolving);
    WriteReport report;
    EXPECT_TRUE(
        WriteRecipients({w.anchor, ClientKind::Outlook2013}, {{kLi}, {kChen}, {}}, &report));
    EXPECT_EQ(GetWindowText(resolving), u"李四");
    EXPECT_EQ(report.fieldsDiffering, 1);
    EXPECT_EQ(report.leftOut, 0);
    EXPECT_EQ(GetWindowText(w.cc), u"Chen<chen@corvane.cn>;");
    EXPECT_TRUE(LogHas("reads \"李四\", written \"李四<li@corvane.cn>;\""));
}
