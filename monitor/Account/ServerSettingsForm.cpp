/*
 * Checks and filters port text for the server settings boxes and writes the six SRVSET values to
 * server.ini.
 */
#include "monitor/Account/ServerSettingsForm.h"

#include "platform/Profile.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool IsValidPortText(std::u16string_view text) {
    for (char16_t c : text)
        if (!IsDigit(c)) return false;
    // "", "0" and "80" pass; "080" fails on its leading zero.
    return text.size() < 2 || text.front() != u'0';
}

std::u16string FilterPortText(std::u16string_view text) {
    std::u16string digits;
    bool zeroSeen = false;
    for (char16_t c : text) {
        if (!IsDigit(c)) continue;
        // Leading zeros are dropped but remembered: "a0 08" gives "8", "00" gives "0" and "x"
        // gives "".
        if (c == u'0' && digits.empty()) {
            zeroSeen = true;
            continue;
        }
        digits += c;
    }
    if (digits.empty() && zeroSeen) digits.push_back(u'0');
    return digits;
}

void WriteServerSettings(const ServerSettings& s) {
    const std::u16string ini = ServerIniPath();
    plat::WritePrivateProfileString(u"SRVSET", u"MailHost", s.mailHost, ini);
    plat::WritePrivateProfileString(u"SRVSET", u"SmtpHost", s.smtpHost, ini);
    plat::WritePrivateProfileString(u"SRVSET", u"PopHost", s.popHost, ini);
    plat::WritePrivateProfileString(u"SRVSET", u"MailPort", s.mailPort, ini);
    plat::WritePrivateProfileString(u"SRVSET", u"SmtpPort", s.smtpPort, ini);
    plat::WritePrivateProfileString(u"SRVSET", u"PopPort", s.popPort, ini);
}
