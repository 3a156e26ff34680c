// Secrets sealed for the current user: they open again with the same entropy
// only, and damaged data opens to nothing.
#include "platform/DataProtection.h"

#include <gtest/gtest.h>

namespace {

TEST(DataProtection, SealsForTheUserWithTheEntropyOrSaysItCannot) {
    const std::string secret("pass\0word 密码", 15);
    std::string sealed, opened = "left over";
    if (!plat::UserDataProtectionAvailable()) {
        EXPECT_FALSE(plat::ProtectForUser(secret, "wang@quillnet.test", sealed));
        EXPECT_FALSE(plat::UnprotectForUser("anything", "wang@quillnet.test", opened));
        GTEST_SKIP() << "the system seals nothing for its users here";
    }
    ASSERT_TRUE(plat::ProtectForUser(secret, "wang@quillnet.test", sealed));
    EXPECT_EQ(sealed.find("pass"), std::string::npos);
    ASSERT_TRUE(plat::UnprotectForUser(sealed, "wang@quillnet.test", opened));
    EXPECT_EQ(opened, secret);

    struct Case {
        const char* what;
        std::string data;
        std::string entropy;
    } refused[] = {
        {"another account's entropy", sealed, "li@quillnet.test"},
        {"no entropy", sealed, ""},
        {"cut short", sealed.substr(0, sealed.size() / 2), "wang@quillnet.test"},
        {"not sealed at all", std::string(64, 'a'), "wang@quillnet.test"},
    };
    for (const Case& c : refused) {
        std::string out;
        EXPECT_FALSE(plat::UnprotectForUser(c.data, c.entropy, out)) << c.what;
    }
    // A bit changed in the sealed bytes' end (their signature) is refused too.
    std::string flipped = sealed;
    flipped.back() = char(flipped.back() ^ 1);
    std::string out;
    EXPECT_FALSE(plat::UnprotectForUser(flipped, "wang@quillnet.test", out));
}

}  // namespace
