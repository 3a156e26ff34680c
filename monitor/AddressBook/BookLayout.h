// Where every element of the address book window goes for a client size, as
// one table of formulas in the window's own terms (dx, dy and the thirds and
// sixths of the extra height), and how the background picture, drawn for the
// smallest client, is cut into bands that grow with the window.
#pragma once

#include <vector>

#include "platform/Region.h"

// Windowless elements (clicks reported by these numbers) and dialog controls.
enum BookControl : int {
    kBookClose = 1,
    kBookMinimise = 2,
    kBookMenu = 3,
    kBookAddTo = 4,
    kBookRemoveTo = 5,
    kBookAddCc = 6,
    kBookRemoveCc = 7,
    kBookAddBcc = 8,
    kBookRemoveBcc = 9,
    kBookConfirm = 10,
    kBookCancel = 11,
    kBookAllLetters = 12,
    kBookOtherLetters = 13,
    kBookLetterA = 14,
    kBookLetterZ = 39,
    kBookLabelTo = 40,
    kBookLabelCc = 41,
    kBookLabelBcc = 42,
    kBookClearSearch = 43,
    kBookSearchMode = 44,
    kBookResultIndicator = 45,
    kBookSearchIcon = 46,
    kBookTitle = 47,
    kBookGroupTree = 1003,
    kBookContactList = 1008,
    kBookSearchBox = 1009,
    kBookToList = 1011,
    kBookCcList = 1012,
    kBookBccList = 1013,
    kBookResultLabel = 1014,
};

// The smallest window, and the client size the background is drawn for.
constexpr int kBookMinWidth = 1020, kBookMinHeight = 644;
constexpr int kBookPictureWidth = 940, kBookPictureHeight = 644;

// The terms of one client size: W, H, dx = W - 940, dy = H - 644,
// t = dy / 3, s = dy / 6, r = dy - 2t.
struct BookMetrics {
    int W, H, dx, dy, t, s, r;
    static BookMetrics Of(int width, int height);
};

// One element's place; a negative width or height keeps the element's own
// (image) size.
struct BookPlace {
    int id;
    int x, y, width, height;
    bool KeepsImageSize() const { return width < 0 || height < 0; }
};

// Every element for the size, letters and all, in table order. The contact
// list appears once, where it goes in the given state.
std::vector<BookPlace> BookLayout(const BookMetrics& m, bool showsSearchResults);
// One element's place (id as above); all zero for an unknown id.
BookPlace BookPlaceOf(int id, const BookMetrics& m, bool showsSearchResults);

// A piece of the background: a source rectangle of the picture and where it
// goes in the client. Fixed bands are copied unscaled, the others stretched.
struct BookBand {
    plat::RECT from, to;
};
std::vector<BookBand> BookBackgroundBands(const BookMetrics& m);
