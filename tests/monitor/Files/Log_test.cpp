/*
 * Checks the program log, ABMonitor_log.txt in the test folder. It is a UTF-16LE file that starts
 * with a two-byte mark, and each entry holds "error", a local time stamp, the source name and
 * line, then the text. LogBytes reads the raw bytes, while TestFolder::LogUtf8 gives the decoded
 * text. Writes land only between OpenLog and CloseLog. A log of ten million bytes or more is cut
 * back to the mark plus its oldest 64 KiB, both when opened and while running. The tests also
 * cover entries from several threads, error-code texts and the cutting of long outside texts.
 */
#include "monitor/Files/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/Time.h"
#include "support/TestFolder.h"

namespace {

// The raw file includes the leading mark.
std::string LogBytes(const qntest::TestFolder& folder) {
    std::string bytes;
    plat::ReadFile(folder.Join(u"ABMonitor_log.txt"), bytes);
    return bytes;
}

// The fields are fixed width and zero padded, so comparing two stamps as strings orders them in
// time.
std::string Stamp(const plat::SystemTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

// A default TestFolder has the log already open, holding just the mark.
TEST(Log, NewLogStartsWithTheMarkAndTheEntryFollows) {
    qntest::TestFolder folder;
    EXPECT_EQ(LogBytes(folder), "\xFF\xFE");
    plat::SystemTime before, after;
    plat::GetLocalTime(before);
    WRITE_LOG(u"sqlite open: 中文\r\n");
    plat::GetLocalTime(after);
    std::string bytes = LogBytes(folder);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes[2], 'e');  // UTF-16LE "e" of "error"
    EXPECT_EQ(bytes[3], '\0');

    std::string log = folder.LogUtf8();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        log, m,
        std::regex("error (\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}) Log_test\\.cpp:(\\d+) "
                   "sqlite open: 中文\r\n")))
        << log;
    // The entry's stamp must lie between the times read just before and just after the write.
    EXPECT_GE(m[1].str(), Stamp(before));  // local time
    EXPECT_LE(m[1].str(), Stamp(after));
    EXPECT_GT(std::stoi(m[2].str()), 0);
}

// A null text writes nothing through either the function or the macro. An empty text still writes
// the prefix, with no line end after it.
TEST(Log, NoTextWritesNothing) {
    qntest::TestFolder folder;
    const char16_t* none = nullptr;
    WriteLog(__FILE__, __LINE__, none);
    WRITE_LOG(none);
    EXPECT_EQ(LogBytes(folder), "\xFF\xFE");
    WRITE_LOG(u"");  // a text, if an empty one: the prefix alone
    EXPECT_TRUE(
        std::regex_match(folder.LogUtf8(), std::regex("error [-0-9: ]{19} Log_test\\.cpp:\\d+ ")))
        << folder.LogUtf8();
}

// Only the part after the last '/' or '\\' is kept. A null source leaves out the name and line and
// its trailing space. Since "d" has no line end, the next entry continues on the same line.
TEST(Log, SourceIsTheNameAfterTheLastSeparator) {
    qntest::TestFolder folder;
    WriteLog("D:\\work\\monitor\\Common\\FileCook", 12, u"a\r\n");
    WriteLog("/src/monitor/Store/Sqlite.cpp", 7, u"b\r\n");
    WriteLog("mixed/dir\\ABDlg.cpp", 3, u"c\r\n");
    WriteLog(nullptr, 99, u"d");
    WriteLog("x", 1, u"e\r\n");  // a text without line end runs on
    const std::string t = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}";
    std::string expected = "error " + t + " FileCook:12 a\r\n" + "error " + t +
                           " Sqlite\\.cpp:7 b\r\n" + "error " + t + " ABDlg\\.cpp:3 c\r\n" +
                           "error " + t + " d" + "error " + t + " x:1 e\r\n";
    EXPECT_TRUE(std::regex_match(folder.LogUtf8(), std::regex(expected))) << folder.LogUtf8();
}

// TestFolder(false) does not open the log, so no file exists until OpenLog, and writes after
// CloseLog are dropped.
TEST(Log, NothingIsWrittenWhileTheLogIsClosed) {
    qntest::TestFolder folder(false);
    WRITE_LOG(u"lost\r\n");
    EXPECT_FALSE(plat::FileExists(folder.Join(u"ABMonitor_log.txt")));
    OpenLog();
    WRITE_LOG(u"kept\r\n");
    CloseLog();
    WRITE_LOG(u"lost again\r\n");
    std::string log = folder.LogUtf8();
    EXPECT_NE(log.find("kept"), std::string::npos);
    EXPECT_EQ(log.find("lost"), std::string::npos);
}

// A previous log of `size` bytes: the mark, then a recognisable pattern.
std::string OldLog(size_t size) {
    std::string bytes(size, '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    for (size_t i = 2; i < size; ++i) bytes[i] = char('a' + i % 26);
    return bytes;
}

// Below ten million bytes the old log is kept whole. From ten million up, it keeps 2 + 65536 =
// 65538 bytes, which is the mark and the oldest 64 KiB, before the new entry.
TEST(Log, TrimmedAtStartFromTenMillionBytes) {
    struct Case {
        size_t size;
        size_t kept;  // bytes before the first new entry
    } cases[] = {
        {9999999, 9999999},
        {10000000, 65538},
        {10000001, 65538},
        {100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        qntest::TestFolder folder(false);
        std::string old = OldLog(c.size);
        ASSERT_TRUE(plat::WriteFile(folder.Join(u"ABMonitor_log.txt"), old));
        OpenLog();
        WRITE_LOG(u"first\r\n");
        std::string bytes = LogBytes(folder);
        ASSERT_GT(bytes.size(), c.kept);
        if (c.kept == c.size) {
            EXPECT_EQ(bytes.compare(0, c.size, old), 0);
        } else {
            EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
            EXPECT_EQ(bytes.compare(2, 65536, old, 0, 65536), 0);  // the oldest 64 KiB
        }
        EXPECT_EQ(bytes.compare(c.kept, 2, "e\0", 2), 0);  // "error" of the new entry
    }
}

// 25,000 entries of 500 UTF-16 units each (over 1000 bytes with the prefix) come to about 25 MB.
// The size is sampled every 1000 entries and must never pass ten million by more than 4096. So
// trimming happens during the run, and the first entry survives inside the kept 64 KiB.
TEST(Log, ALongRunTrimsTheLogWhenItPassesTenMillionBytes) {
    qntest::TestFolder folder(false);
    OpenLog();
    WRITE_LOG(u"the oldest entry\r\n");
    const std::u16string entry(500, u'x');
    size_t largest = 0;
    for (int i = 0; i < 25000; ++i) {  // about 25 MB of entries
        WriteLogText(__FILE__, __LINE__, entry);
        if (i % 1000 == 0) largest = std::max(largest, LogBytes(folder).size());
    }
    WRITE_LOG(u"the newest entry\r\n");
    CloseLog();
    const std::string bytes = LogBytes(folder);
    EXPECT_LT(std::max(largest, bytes.size()), size_t(10000000 + 4096));
    EXPECT_LT(bytes.size(), size_t(10000000));
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::u16string text(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(u"the oldest entry"), std::u16string::npos);  // the first 64 KB stay
    EXPECT_NE(text.find(u"the newest entry"), std::u16string::npos);
}

TEST(Log, EmptyExistingLogGetsTheMark) {
    qntest::TestFolder folder(false);
    ASSERT_TRUE(plat::WriteFile(folder.Join(u"ABMonitor_log.txt"), ""));
    OpenLog();
    EXPECT_EQ(LogBytes(folder), "\xFF\xFE");
}

// Six threads each write 300 entries with their own letter and filler length (40 + 7t). Matches
// are walked in order, and each must start exactly where the previous one ended. Any torn or mixed
// bytes would break that chain or the filler check.
TEST(Log, EntriesOfSeveralThreadsNeverInterleave) {
    qntest::TestFolder folder;
    constexpr int kThreads = 6, kEntries = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            std::u16string filler(40 + t * 7, char16_t(u'a' + t));
            for (int i = 0; i < kEntries; ++i)
                WRITE_LOGF(u"thread %d entry %d %s\r\n", t, i, filler);
        });
    for (auto& th : threads) th.join();

    std::string log = folder.LogUtf8();
    std::regex entry(
        "error [-0-9: ]{19} Log_test\\.cpp:\\d+ thread (\\d) entry (\\d+) ([a-z]+)\r\n");
    std::vector<int> next(kThreads, 0);
    int count = 0;
    auto begin = std::sregex_iterator(log.begin(), log.end(), entry);
    size_t covered = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it, ++count) {
        const std::smatch& m = *it;
        ASSERT_EQ(size_t(m.position()), covered) << "garbage before entry " << count;
        covered += size_t(m.length());
        int t = std::stoi(m[1].str());
        EXPECT_EQ(std::stoi(m[2].str()), next[t]++);  // each thread's entries in order
        EXPECT_EQ(m[3].str(), std::string(40 + t * 7, char('a' + t)));
    }
    EXPECT_EQ(covered, log.size());
    EXPECT_EQ(count, kThreads * kEntries);
}

// Known codes read as "<code> - <system text>\r\n". An unknown code gets the fixed not-found text,
// which has no line end.
TEST(Log, LastErrorText) {
    plat::SetLastError(2);
    EXPECT_EQ(plat::Utf16ToUtf8(LastErrorText()), "2 - No such file or directory\r\n");
    plat::SetLastError(123456);
    EXPECT_EQ(LastErrorText(), u"123456 - 未找到对应的错误信息！");
    plat::SetLastError(plat::kErrorDiskFull);
    EXPECT_EQ(plat::Utf16ToUtf8(LastErrorText()), "28 - No space left on device\r\n");
}

#ifdef _WIN32
// The HTTP client's codes read as its own texts, not as the unknown-code text.
TEST(Log, HttpClientErrorsHaveTheirText) {
    plat::SetLastError(12007);  // the name of the server could not be resolved
    const std::u16string text = LastErrorText();
    EXPECT_EQ(text.rfind(u"12007 - ", 0), 0u) << plat::Utf16ToUtf8(text);
    EXPECT_EQ(text.find(u"未找到对应的错误信息"), std::u16string::npos) << plat::Utf16ToUtf8(text);
    EXPECT_GT(text.size(), 12u);
}
#endif

// A peer's text goes into the log by its start and its length only.
TEST(Log, OutsideTextsAreCutToTheirStart) {
    // Short texts pass unchanged. The 26,214,400-unit header is cut to at most kLogExcerptUnits +
    // 40 units, with its full length noted in characters. A narrow text's length is noted in bytes
    // instead.
    EXPECT_EQ(LogExcerpt(std::u16string_view(u"short")), u"short");
    const std::u16string header(50 * 1024 * 1024 / 2, u'h');
    const std::u16string excerpt = LogExcerpt(header);
    EXPECT_LE(excerpt.size(), kLogExcerptUnits + 40);
    EXPECT_NE(excerpt.find(u"(26214400 characters)"), std::u16string::npos);
    const std::string greeting(10 * 1000 * 1000, 'g');
    EXPECT_NE(LogExcerpt(std::string_view(greeting)).find(u"(10000000 bytes)"),
              std::u16string::npos);
}

}  // namespace
