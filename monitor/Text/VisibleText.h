// Characters a reader cannot see: control characters, which a terminal or an
// edit control acts on instead of showing, and the invisible format
// characters (zero-width marks, direction overrides), which make one text
// look like another. Names and addresses come from servers and other users,
// so they are shown with these characters spelled out.
#pragma once

#include <string>
#include <string_view>

// C0 and C1 controls and DEL.
bool IsControlCharacter(char16_t c);
// Controls, zero-width characters, direction marks, embeddings, overrides and
// isolates, the byte order mark and the soft hyphen.
bool IsHiddenCharacter(char16_t c);
bool HasHiddenCharacter(std::u16string_view text);

// The text with every hidden character escaped: "\r", "\n", "\t", "\xHH" for
// the other controls and "\uHHHH" for the format characters. Everything else,
// backslashes included, is kept as it is.
std::u16string ShowHiddenCharacters(std::u16string_view text);
