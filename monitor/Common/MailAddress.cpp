#include "monitor/Common/MailAddress.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

const char16_t kMailPattern[] =
    u"^((([-0-9a-zA-Z_.一-龥]+)@)|@)([-a-zA-Z0-9_一-龥]+)([.][-a-zA-Z0-9_一-龥])+";

// The account becomes the name of its folder; longer names no file system
// of ours takes (255 bytes of UTF-8, 255 UTF-16 units).
constexpr size_t kFolderNameLimit = 255;

size_t Utf8Length(std::u16string_view text) {
    size_t bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            bytes += 4, ++i;
        else
            bytes += 3;
    }
    return bytes;
}

}  // namespace

bool IsMailAddress(std::u16string_view text) {
    if (text.size() > kFolderNameLimit || Utf8Length(text) > kFolderNameLimit) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Compiled on each call: the check is rare and keeps no state between calls.
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(kMailPattern), 0, status));
    if (U_FAILURE(status) || !pattern) return false;
    icu::UnicodeString input(text.data(), static_cast<int32_t>(text.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    // Anchored at the start, not at the end.
    const bool found = matcher->lookingAt(status);
    return U_SUCCESS(status) && found;
}
