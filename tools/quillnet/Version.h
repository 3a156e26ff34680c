// --version: the version the build wrote into version.txt beside the program,
// the file the about box reads.
#pragma once

namespace quillnet {

// Prints "quillnet VERSION"; exit status 0, or 1 with a message on standard
// error when version.txt is missing or holds no version.
int PrintVersion();

}  // namespace quillnet
