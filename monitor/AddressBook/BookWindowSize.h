// The address book window's size, each user's own: kept in sysconfig.ini of
// the user's state folder, section winsize, keys cx and cy. The program
// folder's sysconfig.ini, where older versions kept it for everybody, is read
// while the user has saved no size; a user who is no administrator could
// never write there.
#pragma once

#include <string>

struct BookWindowSize {
    int cx = 0;
    int cy = 0;
};

// The user's file, or the program folder's when the user has no state folder.
std::u16string BookWindowSizePath();
// The saved size, else an older version's, else the defaults.
BookWindowSize ReadBookWindowSize(int defaultCx, int defaultCy);
// False when the size could not be written.
bool SaveBookWindowSize(int cx, int cy);
