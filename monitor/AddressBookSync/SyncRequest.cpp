/*
 * Builds the request bodies for the book download and the share check. Each is a query string
 * whose ochecksum is the MD5 hex of kSyncSalt followed by the checksum text. BookRequest formats
 * the same fields twice, once without and once with ochecksum. CheckRequest appends ochecksum to
 * its own checksum text.
 */
#include "monitor/AddressBookSync/SyncRequest.h"

#include "monitor/Text/Md5.h"
#include "monitor/Account/LoginSettings.h"
#include "platform/Format.h"

const char16_t kSyncSalt[] = u"qwtyzxcv7%!lp3#mk+pe";

namespace {

// The second %s after otime takes the pcode field, which brings its own "&pcode=" prefix.
const char16_t kBookChecksumFormat[] =
    u"&domainname=%s&id=kx&mailbox=%s&multi=1&otime=%s%s&share=%s&start_time=%s";
// Fields stay in alphabetical order, with ochecksum slotted between multi and otime.
const char16_t kBookRequestFormat[] =
    u"&domainname=%s&id=kx&mailbox=%s&multi=1&ochecksum=%s&otime=%s%s&share=%s&start_time=%s";
const char16_t kStartTime[] = u"1970-01-01 00:00:00";

std::u16string Checksum(std::u16string_view checksumText) {
    std::u16string salted(kSyncSalt);
    salted += checksumText;
    return Md5Hex(salted);
}

}  // namespace

SyncRequestText BookRequest(std::u16string_view account, std::u16string_view password,
                            std::u16string_view otime, bool share) {
    const std::u16string_view domain = DomainOf(account);
    const std::u16string pcode = u"&pcode=" + MakePcode(account, password);
    // A share value of "1" or "0" enters both the checksum and the body, so the two always agree.
    const char16_t* shareValue = share ? u"1" : u"0";
    SyncRequestText r;
    r.checksumText =
        plat::Format(kBookChecksumFormat, domain, account, otime, pcode, shareValue, kStartTime);
    r.body = plat::Format(kBookRequestFormat, domain, account, Checksum(r.checksumText), otime,
                          pcode, shareValue, kStartTime);
    return r;
}

SyncRequestText CheckRequest(std::u16string_view account, std::u16string_view password,
                             std::u16string_view otime, std::u16string_view ts, int serverType,
                             int type) {
    SyncRequestText r;
    r.checksumText = u"&domainname=";
    r.checksumText += DomainOf(account);
    r.checksumText += u"&id=kx&mailbox=";
    r.checksumText += account;
    r.checksumText += u"&otime=";
    r.checksumText += otime;
    r.checksumText += u"&pcode=" + MakePcode(account, password);
    r.checksumText += u"&ts=";
    r.checksumText += ts;
    // Only serverType 1 adds type, and it is added before hashing, so it is covered by the
    // checksum.
    if (serverType == 1) r.checksumText += plat::Format(u"&type=%d", type);
    // In the check body, ochecksum comes last, after the fields it covers.
    r.body = r.checksumText + u"&ochecksum=" + Checksum(r.checksumText);
    return r;
}
