/*
 * Formats a time stamp from the platform's local-time breakdown and wraps the platform's code-page
 * conversions, so that an empty input, a refusal and an empty output all come back as no result.
 */
#include "monitor/Text/TextConvert.h"

#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Time.h"

std::u16string FormatTime(int64_t seconds) {
    plat::SystemTime t;
    // When the local time cannot be had, a default-constructed SystemTime is formatted instead.
    if (!plat::LocalTimeOf(seconds, t)) t = plat::SystemTime();
    // The time part is what strftime's "%H:%M:%S" gives.
    std::u16string clock = plat::Format(u"%02d:%02d:%02d", t.hour, t.minute, t.second);
    return plat::Format(u"%04d-%02d-%02d %s", t.year, t.month, t.day, clock);
}

std::optional<std::u16string> ToWide(unsigned codePage, std::string_view text) {
    std::u16string out;
    // The empty output is checked as well, so a result is never empty.
    if (text.empty() || !plat::MultiByteToWide(codePage, text, out) || out.empty())
        return std::nullopt;
    return out;
}

std::optional<std::string> ToNarrow(unsigned codePage, std::u16string_view text) {
    std::string out;
    if (text.empty() || !plat::WideToMultiByte(codePage, text, out) || out.empty())
        return std::nullopt;
    return out;
}
