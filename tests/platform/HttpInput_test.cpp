/*
 * Checks the two input checks in front of HTTP requests. IsHostName refuses an empty name and any
 * character that would change the URL or the request, such as a path, user, query, fragment,
 * space, line break or NUL. AddHeaderLine sorts one header line into accepted, duplicate or
 * malformed, and appends only accepted lines to the caller's list.
 */
#include "platform/HttpInput.h"

#include <gtest/gtest.h>

namespace {

using plat::AddHeaderLine;
using plat::HeaderVerdict;

TEST(HttpInput, HostNames) {
    EXPECT_TRUE(plat::IsHostName(u"mail.yunfan.example.com"));
    EXPECT_TRUE(plat::IsHostName(u"127.0.0.1"));
    for (std::u16string_view bad :
         {std::u16string_view(u""), std::u16string_view(u"a/b"), std::u16string_view(u"user@host"),
          std::u16string_view(u"h?x"), std::u16string_view(u"h#x"),
          std::u16string_view(u"two words"), std::u16string_view(u"h\r\nX-Injected: 1"),
          std::u16string_view(u"h\0x", 3)})
        EXPECT_FALSE(plat::IsHostName(bad)) << std::string(bad.begin(), bad.end());
}

TEST(HttpInput, HeaderLines) {
    std::vector<std::u16string> headers;
    struct Case {
        std::u16string_view line;
        HeaderVerdict verdict;
    } const cases[] = {
        {u"  Content-Type: text/plain \r\n", HeaderVerdict::kAccepted},
        {u"content-type: text/html", HeaderVerdict::kDuplicate},  // names without case
        {u" CONTENT-TYPE : x", HeaderVerdict::kDuplicate},
        {u"X-Sign: abc", HeaderVerdict::kAccepted},
        {u"NoColon", HeaderVerdict::kMalformed},
        {u": no name", HeaderVerdict::kMalformed},
        {u"X-A: 1\r\nX-B: 2", HeaderVerdict::kMalformed},  // a second line smuggled in
        {u"X-C: 1\nX-D: 2", HeaderVerdict::kMalformed},
        {u"", HeaderVerdict::kMalformed},
    };
    // All cases share one list, so their order matters: the duplicate cases are caught only
    // because the first Content-Type was accepted before them.
    for (const Case& c : cases)
        EXPECT_EQ(AddHeaderLine(headers, c.line), c.verdict)
            << std::string(c.line.begin(), c.line.end());
    // What is sent: the accepted lines, trimmed, in their order.
    EXPECT_EQ(headers, (std::vector<std::u16string>{u"Content-Type: text/plain", u"X-Sign: abc"}));
}

}  // namespace
