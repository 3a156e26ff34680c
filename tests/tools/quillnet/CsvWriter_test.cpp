// RFC 4180 fields: quoted only when they must be, quotes doubled, line breaks
// kept inside the quotes.
#include "tools/quillnet/CsvWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvWriter, QuotesFieldsThatNeedIt) {
    const struct {
        std::u16string text;
        std::string field;
    } cases[] = {
        {u"plain 王伟", "plain 王伟"},
        {u" blanks kept ", " blanks kept "},
        {u"a,b", "\"a,b\""},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"line\r\nbreak", "\"line\r\nbreak\""},
        {u"cr\ronly", "\"cr\ronly\""},
        {u"semi;colon", "semi;colon"},
        {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field);
}

TEST(CsvWriter, RecordsFollowTheHeader) {
    ExportContact c;
    c.name = u"王伟";
    c.email = u"a@quillnet.test;b@quillnet.test; c@quillnet.test";
    c.shared = true;
    const std::string header = CsvHeader();
    EXPECT_EQ(header.rfind("Name,Family name,Given name,E-mail,Other e-mails,", 0), 0u);
    EXPECT_EQ(header.substr(header.size() - 13), ",Group,Book\r\n");
    EXPECT_EQ(CsvRecordOf(c),
              "王伟,王,伟,a@quillnet.test,b@quillnet.test;c@quillnet.test,,,,,,,,,,,,,,,,,,,"
              "shared\r\n");
}

}  // namespace
