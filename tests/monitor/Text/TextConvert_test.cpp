/*
 * Checks FormatTime's rendering of seconds as local time and the ToWide and ToNarrow code-page
 * conversions. The time tests share a fixture that pins the zone to UTC+8 for each test and puts
 * the old zone back afterwards. The conversion tests expect an empty optional both for empty input
 * and for a code page that does not exist.
 */
#include "monitor/Text/TextConvert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "platform/CodePage.h"

namespace {

// Local time is UTC+8 inside these tests, as on the systems the program targets.
class FormatTimeTest : public ::testing::Test {
protected:
#ifdef _WIN32
    // Windows takes the zone from the system, not from TZ: the Wine stage runs
    // its prefix in UTC+8 (scripts/wine-env.sh).
    void SetUp() override {}
    void TearDown() override {}
#else
    void SetUp() override {
        // The caller's TZ is saved, or its absence noted, so TearDown can restore it or remove it
        // again.
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (m_hadTz) m_oldTz = tz;
        // In POSIX TZ syntax the offset is written west-positive, so "CST-8" is eight hours east
        // of UTC; tzset makes the C library reread the variable.
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    void TearDown() override {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        // Without this second tzset the C library would keep using the test zone after TZ changes
        // back.
        tzset();
    }
#endif

private:
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(FormatTimeTest, LocalTime) {
    // Zero seconds is midnight UTC, which is 08:00 at UTC+8.
    EXPECT_EQ(FormatTime(0), u"1970-01-01 08:00:00");
    EXPECT_EQ(FormatTime(1700000000), u"2023-11-15 06:13:20");
    EXPECT_EQ(FormatTime(951839999), u"2000-02-29 23:59:59");
    // A negative time is converted, not refused: one second before the epoch is 07:59:59 local.
    EXPECT_EQ(FormatTime(-1), u"1970-01-01 07:59:59");
}

TEST_F(FormatTimeTest, UnconvertibleTimeGivesZeros) {
    // The largest int64 is no calendar time, and FormatTime answers with all zeros rather than
    // failing.
    EXPECT_EQ(FormatTime(std::numeric_limits<int64_t>::max()), u"0000-00-00 00:00:00");
}

TEST(ToWide, Conversions) {
    EXPECT_EQ(ToWide(plat::CP_UTF8, "\xE4\xB8\xAD\xE6\x96\x87 ok"), u"中文 ok");
    EXPECT_EQ(ToWide(plat::CP_ACP, "\xD6\xD0\xCE\xC4"), u"中文");
    // Empty input gives nullopt here, where the platform converters succeed with an empty result.
    EXPECT_EQ(ToWide(plat::CP_UTF8, ""), std::nullopt);
    EXPECT_EQ(ToWide(12345, "abc"), std::nullopt);  // no such code page
}

TEST(ToNarrow, Conversions) {
    EXPECT_EQ(ToNarrow(plat::CP_UTF8, u"中文 ok"), "\xE4\xB8\xAD\xE6\x96\x87 ok");
    EXPECT_EQ(ToNarrow(plat::CP_ACP, u"中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(ToNarrow(plat::CP_ACP, u""), std::nullopt);
    EXPECT_EQ(ToNarrow(12345, u"abc"), std::nullopt);
}

TEST(ToNarrow, RoundTripThroughAnsi) {
    const std::u16string text = u"王五 <wang@example.com>; 张三";
    auto narrow = ToNarrow(plat::CP_ACP, text);
    ASSERT_TRUE(narrow.has_value());
    EXPECT_EQ(ToWide(plat::CP_ACP, *narrow), text);
}

}  // namespace
