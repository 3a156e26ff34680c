// What a request takes from its caller is checked alike on every backend: the
// host name it is opened on and the header lines added to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A host name (or address) with nothing of a path, a user or a line in it.
bool IsHostName(std::u16string_view host);

// Why a header line is refused.
enum class HeaderVerdict { kAccepted, kMalformed, kDuplicate };

// A header line as it is sent: blanks and its line end trimmed. A line needs a
// name before its colon, no line break inside, and a name the headers do not
// have yet (compared without regard to case); `line` is added when accepted.
HeaderVerdict AddHeaderLine(std::vector<std::u16string>& headers, std::u16string_view line);

}  // namespace plat
