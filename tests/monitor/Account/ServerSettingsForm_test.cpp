// The port filter of the server settings window and the order and form in
// which its six values are saved.
#include "monitor/Account/ServerSettingsForm.h"

#include <gtest/gtest.h>

#include "support/AccountSupport.h"

namespace {

TEST(PortFilter, KeepsDigitsWithoutLeadingZeros) {
    struct Case {
        std::u16string text;
        bool valid;
        std::u16string filtered;
    } cases[] = {
        {u"", true, u""},           {u"0", true, u"0"},      {u"8080", true, u"8080"},
        {u"65535", true, u"65535"}, {u"0080", false, u"80"}, {u"00", false, u"0"},
        {u"08", false, u"8"},       {u"a", false, u""},      {u"8a0", false, u"80"},
        {u"a0b0", false, u"0"},     {u"1 2", false, u"12"},  {u"-25", false, u"25"},
        {u"１１０", false, u""},  // wide digits are not digits
        {u"105", true, u"105"},   // zeros after the first other digit stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.text));
        EXPECT_EQ(IsValidPortText(c.text), c.valid);
        EXPECT_EQ(FilterPortText(c.text), c.filtered);
        EXPECT_TRUE(IsValidPortText(FilterPortText(c.text)));
    }
}

TEST(ServerSettingsSave, WritesTheSixKeysAsTheyAreEmptyOnesIncluded) {
    accounttest::ProgramFolder folder;
    folder.Set(u"LASTLOGIN", u"USERNAME", u"kept@quillnet.test");
    ServerSettings s;
    s.mailHost = u"web.quillnet.test";
    s.mailPort = u"8080";
    s.popHost = u"pop.quillnet.test";
    s.popPort = u"995";
    WriteServerSettings(s);
    std::string text;
    ASSERT_TRUE(plat::ReadFile(folder.ServerIni(), text));
    // In the described order, the emptied SMTP values written as empty keys.
    const char* keys[] = {"MailHost=web.quillnet.test",
                          "SmtpHost=",
                          "PopHost=pop.quillnet.test",
                          "MailPort=8080",
                          "SmtpPort=",
                          "PopPort=995"};
    size_t at = text.find("[SRVSET]");
    ASSERT_NE(at, std::string::npos);
    for (const char* key : keys) {
        size_t next = text.find(key, at);
        EXPECT_NE(next, std::string::npos) << key;
        if (next != std::string::npos) at = next;
    }
    // Clearing a value that was set writes it empty: the default again.
    s.popHost.clear();
    WriteServerSettings(s);
    EXPECT_EQ(ReadServerSettings().popHost, u"");
    EXPECT_EQ(ReadServerSettings().mailHost, u"web.quillnet.test");
    EXPECT_EQ(folder.Get(u"LASTLOGIN", u"USERNAME"), u"kept@quillnet.test");
}

}  // namespace
