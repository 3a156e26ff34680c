/*
 * Checks that CComposeTargetGuard keeps accepting a remembered anchor window and mail program kind
 * only while the anchor still belongs to a visible compose window of that kind.
 */
#include "monitor/AddressBook/ComposeTargetGuard.h"

#include <gtest/gtest.h>

#include "support/fixtures/MailPrograms.h"

using namespace plat;

namespace {

TEST(ComposeTargetGuard, TheAnchorMustStillBeTheComposeWindowItWasAtTheHandOver) {
    qnfix::MailDesktop desk;
    qnfix::ComposeWindow w = desk.ForKind(7);
    CComposeTargetGuard guard;
    guard.Remember(w.anchor, 7);
    EXPECT_TRUE(guard.StillValid());

    // Hiding the top window alone is enough to make the guard fail.
    ShowWindow(w.top, SW_HIDE);
    EXPECT_FALSE(guard.StillValid()) << "hidden";
    ShowWindow(w.top, SW_SHOW);
    EXPECT_TRUE(guard.StillValid());

    // Moved under another top-level window: not the compose window any more.
    qnfix::ComposeWindow other = desk.ForKind(2);
    HWND oldParent = SetParent(w.anchor, other.top);
    EXPECT_FALSE(guard.StillValid());
    // Putting the anchor back under its old parent makes the guard pass again, so the check is
    // made at each call.
    SetParent(w.anchor, oldParent);
    EXPECT_TRUE(guard.StillValid());

    DestroyWindow(w.top);
    EXPECT_FALSE(guard.StillValid()) << "closed";
}

TEST(ComposeTargetGuard, TheKindMustMatchTheComposeWindowsClass) {
    qnfix::MailDesktop desk;
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        qnfix::ComposeWindow w = desk.ForKind(kind);
        CComposeTargetGuard guard;
        guard.Remember(w.anchor, kind);
        EXPECT_TRUE(guard.StillValid());
        // The same anchor announced as a program of another family.
        guard.Remember(w.anchor, kind == 4 ? 3 : 4);
        EXPECT_FALSE(guard.StillValid());
    }
    CComposeTargetGuard none;
    // A null anchor never passes.
    none.Remember(nullptr, -1);
    EXPECT_FALSE(none.StillValid());
}

}  // namespace
