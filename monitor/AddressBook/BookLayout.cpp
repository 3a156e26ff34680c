/*
 * Places every element of the address book window by evaluating a constant table of formulas
 * against one client size's terms, and cuts the background picture into bands for that size.
 * BookMetrics::Of derives the terms, and BookLayout walks the table in order, skipping rows meant
 * for the other list state and expanding the letter row into one place per letter. BookPlaceOf
 * reruns the whole layout to find one id. BookBackgroundBands pairs fixed picture edges with
 * client rectangles, growing the middle column by dx and three row bands by t, t and r.
 */
#include "monitor/AddressBook/BookLayout.h"

#include <algorithm>
#include <array>

using plat::RECT;

BookMetrics BookMetrics::Of(int width, int height) {
    BookMetrics m{};
    m.W = width;
    m.H = height;
    m.dx = width - kBookPictureWidth;
    m.dy = height - kBookPictureHeight;
    // r takes what the two thirds leave, so t + t + r always equals dy: height 645 gives dy 1, t
    // 0, s 0, r 1.
    m.t = m.dy / 3;
    m.s = m.dy / 6;
    m.r = m.dy - 2 * m.t;
    return m;
}

namespace {

// k + the named multiples of the window's terms.
struct Expr {
    int k = 0;
    int W = 0, H = 0, dx = 0, dy = 0, t = 0, s = 0, r = 0, rHalf = 0;
    constexpr int Eval(const BookMetrics& m) const {
        return k + W * m.W + H * m.H + dx * m.dx + dy * m.dy + t * m.t + s * m.s + r * m.r +
               rHalf * (m.r / 2);
    }
};
// Every multiple is zero, so this evaluates to -1 for any size, which BookPlace reads as keeping
// the image's own size.
constexpr Expr kImageSize{-1};

enum class Shown { Always, GroupContents, SearchResults };

struct Row {
    int id;
    Expr x, y, w, h;
    Shown when = Shown::Always;
    int repeat = 1, xStep = 0;  // the 26 letters are one row
};

// Held against the description line by line.
constexpr Row kRows[] = {
    {kBookGroupTree, {11}, {48}, {178}, {.k = -124, .H = 1}},
    {kBookContactList, {201}, {91}, {.k = 368, .dx = 1}, {.k = 465, .dy = 1}, Shown::GroupContents},
    {kBookContactList,
     {201},
     {113},
     {.k = 368, .dx = 1},
     {.k = 443, .dy = 1},
     Shown::SearchResults},
    {kBookToList, {.k = 651, .dx = 1}, {79}, {268}, {.k = 138, .t = 1}},
    {kBookCcList, {.k = 651, .dx = 1}, {.k = 249, .t = 1}, {268}, {.k = 138, .t = 1}},
    {kBookBccList, {.k = 651, .dx = 1}, {.k = 419, .t = 2}, {268}, {.k = 138, .r = 1}},
    {kBookTitle, {50}, {10}, {200}, {18}},
    {kBookLabelTo, {.k = 651, .dx = 1}, {58}, {60}, {15}},
    {kBookLabelCc, {.k = 651, .dx = 1}, {.k = 228, .t = 1}, {60}, {15}},
    {kBookLabelBcc, {.k = 651, .dx = 1}, {.k = 398, .t = 2}, {60}, {15}},
    {kBookSearchBox, {230}, {69}, {.k = 308, .dx = 1}, {17}},
    {kBookSearchMode, {205}, {63}, kImageSize, kImageSize},
    {kBookClearSearch, {.k = 541, .dx = 1}, {63}, kImageSize, kImageSize},
    {kBookSearchIcon, {.k = 541, .dx = 1}, {63}, kImageSize, kImageSize},
    {kBookResultIndicator, {205}, {91}, {16}, {16}},
    {kBookResultLabel, {225}, {94}, {200}, {16}},
    {kBookAllLetters, {16}, {.k = -68, .H = 1}, {30}, {20}},
    {kBookLetterA, {46}, {.k = -68, .H = 1}, {20}, {20}, Shown::Always, 26, 20},
    {kBookOtherLetters, {566}, {.k = -68, .H = 1}, {30}, {20}},
    {kBookAddTo, {.k = 579, .dx = 1}, {.k = 124, .s = 1}, kImageSize, kImageSize},
    {kBookRemoveTo, {.k = 579, .dx = 1}, {.k = 150, .s = 1}, kImageSize, kImageSize},
    {kBookAddCc, {.k = 579, .dx = 1}, {.k = 294, .t = 1, .s = 1}, kImageSize, kImageSize},
    {kBookRemoveCc, {.k = 579, .dx = 1}, {.k = 320, .t = 1, .s = 1}, kImageSize, kImageSize},
    {kBookAddBcc, {.k = 579, .dx = 1}, {.k = 464, .t = 2, .rHalf = 1}, kImageSize, kImageSize},
    {kBookRemoveBcc, {.k = 579, .dx = 1}, {.k = 490, .t = 2, .rHalf = 1}, kImageSize, kImageSize},
    {kBookClose, {.k = -33, .W = 1}, {2}, kImageSize, kImageSize},
    {kBookMinimise, {.k = -61, .W = 1}, {2}, kImageSize, kImageSize},
    {kBookMenu, {.k = -89, .W = 1}, {2}, kImageSize, kImageSize},
    {kBookConfirm, {.k = -155, .W = 1}, {.k = -38, .H = 1}, kImageSize, kImageSize},
    {kBookCancel, {.k = -85, .W = 1}, {.k = -38, .H = 1}, kImageSize, kImageSize},
};

bool Applies(Shown when, bool search) {
    // Always rows appear in both states, a SearchResults row only while results are shown, and a
    // GroupContents row only while they are not, so exactly one of the two contact list rows is
    // used.
    return when == Shown::Always || (when == Shown::SearchResults) == search;
}

}  // namespace

std::vector<BookPlace> BookLayout(const BookMetrics& m, bool showsSearchResults) {
    std::vector<BookPlace> places;
    for (const Row& row : kRows) {
        if (!Applies(row.when, showsSearchResults)) continue;
        // The letter row yields 26 places: i runs from 0 to 25, so the last gets id 14 + 25 = 39
        // (kBookLetterZ) at x 46 + 25 * 20 = 546.
        for (int i = 0; i < row.repeat; ++i) {
            places.push_back({row.id + i, row.x.Eval(m) + i * row.xStep, row.y.Eval(m),
                              row.w.Eval(m), row.h.Eval(m)});
        }
    }
    return places;
}

BookPlace BookPlaceOf(int id, const BookMetrics& m, bool showsSearchResults) {
    // Builds the full list on each call; an id not in the table, or found only in the other
    // state's rows, falls through to the all-zero place.
    for (const BookPlace& p : BookLayout(m, showsSearchResults))
        if (p.id == id) return p;
    return {id, 0, 0, 0, 0};
}

namespace {

// Band edges in the picture: the panels' plain middles are what stretches.
// Across: the middle of the search row and contact list. Down: inside each
// recipient box (a third of the extra height each; the last takes what the
// thirds leave), so that the group tree and the list grow by all of it.
constexpr std::array<int, 4> kColumns{0, 300, 500, kBookPictureWidth};
constexpr std::array<int, 8> kRowsDown{0, 150, 200, 320, 370, 490, 540, kBookPictureHeight};

}  // namespace

std::vector<BookBand> BookBackgroundBands(const BookMetrics& m) {
    const int xGrow[] = {0, m.dx, 0};
    // Growth for each of the seven row bands of kRowsDown; the grown bands add 2t + r = dy, so the
    // heights sum to 644 + dy, the client height.
    const int yGrow[] = {0, m.t, 0, m.t, 0, m.r, 0};
    std::vector<BookBand> bands;
    int toY = 0;
    for (size_t j = 0; j + 1 < kRowsDown.size(); ++j) {
        const int height = kRowsDown[j + 1] - kRowsDown[j] + yGrow[j];
        int toX = 0;
        for (size_t i = 0; i + 1 < kColumns.size(); ++i) {
            const int width = kColumns[i + 1] - kColumns[i] + xGrow[i];
            // A band that shrinks to nothing is left out, and the cursor advances by at least zero
            // so that later bands never move back.
            if (width > 0 && height > 0)
                bands.push_back({RECT{kColumns[i], kRowsDown[j], kColumns[i + 1], kRowsDown[j + 1]},
                                 RECT{toX, toY, toX + width, toY + height}});
            toX += std::max(0, width);
        }
        toY += std::max(0, height);
    }
    return bands;
}
