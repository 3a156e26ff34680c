/*
 * Checks the address book window's layout for given client sizes. PlacesOf lays out every control
 * for one size and keys the places by id, ExpectAt compares one place with an expected rectangle,
 * and the tests trace how growth beyond the smallest window is shared out. Widths and heights of
 * -1 are expected for the buttons. BookBackgroundBands is checked to cover the whole client area
 * and to stretch only bands inside the recipient boxes.
 */
#include "monitor/AddressBook/BookLayout.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::map<int, BookPlace> PlacesOf(int w, int h, bool search) {
    std::map<int, BookPlace> places;
    // emplace keeps the first place for an id, so a duplicate id shrinks the map; the size check
    // in the first test catches that.
    for (const BookPlace& p : BookLayout(BookMetrics::Of(w, h), search)) places.emplace(p.id, p);
    return places;
}

struct Rect {
    int x, y, w, h;
};
void ExpectAt(const std::map<int, BookPlace>& places, int id, Rect r) {
    SCOPED_TRACE(id);
    // ASSERT stops this helper before places.at could throw for a missing id.
    ASSERT_EQ(places.count(id), 1u);
    const BookPlace& p = places.at(id);
    EXPECT_EQ(p.x, r.x);
    EXPECT_EQ(p.y, r.y);
    EXPECT_EQ(p.width, r.w);
    EXPECT_EQ(p.height, r.h);
}

TEST(BookLayout, TheSmallestWindow) {
    // dx = 80, dy = 0.
    auto p = PlacesOf(1020, 644, false);
    EXPECT_EQ(p.size(), 47u + 7u) << "elements 1 to 47 and the seven controls, each once";
    ExpectAt(p, kBookGroupTree, {11, 48, 178, 520});
    ExpectAt(p, kBookContactList, {201, 91, 448, 465});
    ExpectAt(p, kBookToList, {731, 79, 268, 138});
    ExpectAt(p, kBookCcList, {731, 249, 268, 138});
    ExpectAt(p, kBookBccList, {731, 419, 268, 138});
    ExpectAt(p, kBookSearchBox, {230, 69, 388, 17});
    ExpectAt(p, kBookLetterA, {46, 576, 20, 20});
    ExpectAt(p, kBookLetterZ, {546, 576, 20, 20});
    ExpectAt(p, kBookOtherLetters, {566, 576, 30, 20});
    ExpectAt(p, kBookClose, {987, 2, -1, -1});
    ExpectAt(p, kBookConfirm, {865, 606, -1, -1});
    EXPECT_TRUE(p.at(kBookAddTo).KeepsImageSize());
}

// Extra height is split as dy / 3 = 52 for the To and Cc boxes, and the rest, 157 - 2 * 52 = 53,
// for Bcc.
TEST(BookLayout, ExtraHeightGoesAThirdToEachRecipientBoxAndTheListMovesDownForResults) {
    // dx = 260, dy = 157: t = 52, s = 26, r = 53.
    auto p = PlacesOf(1200, 801, true);
    ExpectAt(p, kBookGroupTree, {11, 48, 178, 677});
    // Search adds 22 to the list's top (91 to 113), and the list gains 157 - 22, so 465 becomes
    // 600; its width grows by 180, so 448 becomes 628.
    ExpectAt(p, kBookContactList, {201, 113, 628, 600});
    ExpectAt(p, kBookToList, {911, 79, 268, 190});
    // Cc starts lower by To's share: 249 + 52 = 301. Bcc starts lower by both shares: 419 + 104 =
    // 523.
    ExpectAt(p, kBookCcList, {911, 301, 268, 190});
    ExpectAt(p, kBookBccList, {911, 523, 268, 191});
    ExpectAt(p, kBookLabelCc, {911, 280, 60, 15});
    ExpectAt(p, kBookAddTo, {839, 150, -1, -1});
    ExpectAt(p, kBookRemoveCc, {839, 398, -1, -1});
    ExpectAt(p, kBookAddBcc, {839, 26 + 104 + 464, -1, -1});
    ExpectAt(p, kBookResultLabel, {225, 94, 200, 16});
    // The last box ends above the letters of the footer.
    EXPECT_LT(p.at(kBookBccList).y + p.at(kBookBccList).height, p.at(kBookLetterA).y);
}

TEST(BookLayout, BackgroundBandsCoverTheClientAndStretchOnlyInsideThePanels) {
    for (auto [w, h] : {std::pair{1020, 644}, {1333, 900}, {1021, 645}}) {
        // Packs both sizes into one traced number; for example, 1020 by 644 shows as 10200644.
        SCOPED_TRACE(w * 10000 + h);
        const BookMetrics m = BookMetrics::Of(w, h);
        long area = 0;
        int right = 0, bottom = 0;
        for (const BookBand& b : BookBackgroundBands(m)) {
            area += long(b.to.Width()) * b.to.Height();
            right = std::max(right, int(b.to.right));
            bottom = std::max(bottom, int(b.to.bottom));
        }
        // The band areas must add up to the client area, and the right and bottom edges must reach
        // w and h.
        EXPECT_EQ(area, long(w) * h);
        EXPECT_EQ(right, w);
        EXPECT_EQ(bottom, h);
    }
    // The bands stretched down lie inside the recipient boxes of the picture
    // (78-218, 248-388, 418-558), and each grows by its share.
    const BookMetrics m = BookMetrics::Of(1020, 644 + 100);
    std::map<int, int> grown;  // source top to growth
    for (const BookBand& b : BookBackgroundBands(m))
        if (b.to.Height() != b.from.Height()) grown[b.from.top] = b.to.Height() - b.from.Height();
    // Exactly three bands change height. With dy = 100 they grow by 33, 33 and 34, so the
    // remainder goes to the last box.
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_EQ(grown.at(150), 33);
    EXPECT_EQ(grown.at(320), 33);
    EXPECT_EQ(grown.at(490), 34);
}

}  // namespace
