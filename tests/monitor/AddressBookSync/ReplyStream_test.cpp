#include "monitor/AddressBookSync/ReplyStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "monitor/AddressBookSync/StoreBook.h"
#include "monitor/Store/Sqlite.h"
#include "support/SyncTestSupport.h"

using synctest::Rows;

namespace {

const char* const kTables[] = {"contact_group_share", "contact_share", "contact_group_self",
                               "contact_self", "web_sync"};

std::string Dump(const std::u16string& db) {
    std::string all;
    for (const char* table : kTables) {
        all += std::string("== ") + table + "\n";
        for (const std::string& row : Rows(db, std::string("SELECT * FROM ") + table + " ORDER BY rowid"))
            all += row + "\n";
    }
    return all;
}

void WriteFile(const std::u16string& path, const std::string& bytes) {
    std::ofstream out(plat::NativePath(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How one reading ended: refused (the reader threw), not read, or read.
struct Outcome {
    enum { kRefused, kUnread, kRead } kind = kRead;
    SyncReply reply;
};

template <typename Reader>
Outcome Read(Reader read, const std::u16string& path, bool trim) {
    Outcome o;
    try {
        o.kind = read(path, trim, o.reply) ? Outcome::kRead : Outcome::kUnread;
    } catch (const std::invalid_argument&) {
        o.kind = Outcome::kRefused;
    }
    return o;
}

// Both readers on every text, each into a book of its own: the same outcome,
// the same envelope, and after each store the same tables.
class ReplyStreamTest : public ::testing::Test {
protected:
    void SetUp() override { SetSqliteSyncMode(SqliteSyncMode::kOff); }
    void TearDown() override { SetSqliteSyncMode(SqliteSyncMode::kDurable); }

    // True when the text was read from the file as it was stored. Each store
    // reads the reply afresh, as a callback does: a value once walked is not
    // walked the same way again (an array found malformed stays null).
    bool Compare(const std::string& text, const std::string& label) {
        SCOPED_TRACE(label);
        WriteFile(reply, text);
        bool streamed = false;
        for (bool trim : {false, true}) {
            for (int store = 0; store < 4; ++store) {
                const bool shared = store < 2;
                const int serverType = store % 2;
                SCOPED_TRACE(::testing::Message() << (trim ? "trimmed, " : "as it is, ")
                                                  << (shared ? "shared" : "private")
                                                  << " book, server type " << serverType);
                Outcome whole = Read(ReadSyncReply, reply, trim);
                Outcome mine = Read(ReadBookReply, reply, trim);
                EXPECT_EQ(mine.kind, whole.kind);
                if (whole.kind != Outcome::kRead || mine.kind != Outcome::kRead) break;
                EXPECT_EQ(mine.reply.ret, whole.reply.ret);
                EXPECT_EQ(synctest::N(mine.reply.msg), synctest::N(whole.reply.msg));
                EXPECT_EQ(mine.reply.data.Type(), whole.reply.data.Type());
                EXPECT_FALSE(whole.reply.arrays);
                streamed = streamed || mine.reply.arrays != nullptr;
                auto run = [shared](const CJsonValue& data, const std::u16string& db, int type,
                                    CReplyArrays* arrays) {
                    return shared ? StoreShareBook(data, db, type, 0, arrays)
                                  : StorePersonalBook(data, db, type, arrays);
                };
                const int a = run(whole.reply.data, wholeDb, serverType, nullptr);
                const int b = run(mine.reply.data, streamDb, serverType, mine.reply.arrays.get());
                EXPECT_EQ(b, a);
                EXPECT_EQ(Dump(streamDb), Dump(wholeDb));
            }
        }
        return streamed;
    }

    // The text and what transfer and storage do to texts: cut, with noise
    // around it, cut by a NUL byte, its first closing brace gone.
    void CompareVariants(const std::string& text, const std::string& label) {
        Compare(text, label);
        for (size_t k = 1; k < 8; ++k) Compare(text.substr(0, text.size() * k / 8), label + " cut");
        Compare("ab " + text + "\n}x", label + " with noise");
        Compare(text.substr(0, text.size() / 2) + std::string(1, '\0') + text.substr(text.size() / 2),
                label + " with a NUL");
        std::string open = text;
        size_t brace = open.find('}');
        if (brace != std::string::npos) open.erase(brace, 1);
        Compare(open, label + " a brace short");
    }

    qntest::TestFolder folder;
    std::u16string wholeDb = synctest::MakeAccountDb(folder, u"whole@corp.cn");
    std::u16string streamDb = synctest::MakeAccountDb(folder, u"streamed@corp.cn");
    std::u16string reply = folder.Join(u"httpg_1");
};

TEST_F(ReplyStreamTest, AgreesWithTheWholeTextReaderOnTheFuzzCorpus) {
    size_t files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QN_SOURCE_DIR) / "fuzz/corpus/json")) {
        CompareVariants(ReadFile(entry.path()), entry.path().filename().string());
        ++files;
    }
    EXPECT_GE(files, 10u);
}

TEST_F(ReplyStreamTest, AgreesWithTheWholeTextReaderOnHostileReplies) {
    const char* const g = R"({"group_id":5,"parent_group_id":0,"name":"A"})";
    const char* const c = R"({"name":"王 O'Brien","email":"w@corp.cn","dep":5,"groupIds":[3,1],"updatetime":9})";
    struct Case {
        std::string text;
        bool streamed;  // read from the file as it is stored
    } cases[] = {
        {std::string(R"({"ret":0,"msg":"ok","data":{"groups":[)") + g + "],\"addresses\":[" + c + "," + c + "]}}", true},
        // Groups after addresses, a member twice, unknown members, non-objects.
        {std::string(R"({"data":{"addresses":[)") + c + R"(,1,"x",[2],null,],"x":[1,2],"groups":[)" + g +
             R"(],"addresses":[)" + c + R"(]},"ret":0})", true},
        // A ":" in an array: the elements before it stay, the rest goes.
        {std::string(R"({"ret":0,"data":{"addresses":[)") + c + R"(,"a":1,)" + c + "]}}", true},
        {R"({"ret":0,"data":{"addresses":[],"groups":[ ]}})", true},
        {R"({"ret":0,"data":{"addresses":[,],"groups":[{}]}})", true},
        // Comments, blanks and escapes anywhere, an escaped quote in a name.
        {"{\"ret\":0, # note\n \"data\":{/* c */\"addresses\":[ // x\n {\"name\":\"a\\\"b\\u4e2d\\x41\\101\"} ,\t{\"na\\u006de\":\"q\"}]}}", true},
        // Values the outline cannot stand for: read whole.
        {std::string(R"({"ret":0,"data":{"addresses":[)") + c + "][" + c + "]}}", false},
        {std::string(R"({"ret":0,"msg":"a"{"x":[1]}"b","data":{"addresses":[)") + c + "]}}", false},
        {std::string(R"({"ret":0,"data":{"groups":[)") + g + R"(]}{"addresses":[)" + c + "]}}", false},
        {std::string(R"({"ret":0,"data":{"addresses":x[)") + c + "]}}", false},
        // Refused: brackets out of order, a second root, text after the root,
        // too deep, a character outside strings that ends the text.
        {R"({"ret":0,"data":{"addresses":[{"name":"a"]}})", false},
        {R"({"ret":0}{"ret":1})", false},
        {R"({"ret":0}x)", false},
        {"{\"data\":{\"addresses\":" + std::string(300, '[') + std::string(300, ']') + "}}", false},
        {"{\"ret\":0,\"data\":{\"addresses\":[{\"name\":\"a\"}]}}\xe4\xb8\xad", false},
        {"{\"ret\":0,\"data\":{\"addresses\":[{\"name\":\"a\"}\xe4\xb8\xad]}}", false},
        // A string left open at the very end goes; a lone "/" ends the text.
        {R"({"ret":0,"data":{"addresses":[{"name":"a"}]}}"open)", true},
        {R"({"ret":0,"data":{"addresses":[{"name":"a"}]}}/)", true},
        {R"({"ret":0,"data":{"addresses":[{"name":"a\)", false},
        // The envelope alone, an array root, a server error, invalid UTF-8.
        {R"({"ret":3,"msg":"错误"})", true},
        {R"([{"ret":0,"data":{"addresses":[{"name":"a"}]}}])", true},
        {"{\"ret\":0,\"data\":{\"addresses\":[{\"name\":\"\xff\xfe\xe4\xb8\"}]}}", true},
        {"", false},
        {"\xef\xbb\xbf{\"ret\":0}", false},
        // A NUL byte ends the text: the last "}" before it closes what is
        // kept, whatever follows it; one before the first "{" leaves none.
        {std::string(R"({"ret":0,"data":{"addresses":[)") + c + "]}}tail" + std::string(1, '\0') +
             "}}",
         true},
        {std::string("x") + std::string(1, '\0') + R"({"ret":0,"data":{"addresses":[]}})", false},
    };
    for (const Case& k : cases) {
        bool streamed = Compare(k.text, k.text.substr(0, 120));
        if (k.streamed) {
            EXPECT_TRUE(streamed) << k.text.substr(0, 120);
        }
    }
}

// A book larger than a read of the file and a batch of elements, with
// Chinese text across the reads' edges, and the cuts of it.
TEST_F(ReplyStreamTest, AgreesOnABookLargerThanItsPieces) {
    std::string book = R"({"ret":0,"msg":"","data":{"groups":[)";
    for (int i = 1; i <= 300; ++i) {
        if (i > 1) book += ",";
        book += R"({"group_id":)" + std::to_string(i) + R"(,"parent_group_id":)" + std::to_string(i / 3) +
                R"(,"name":"部门)" + std::to_string(i) + "\"}";
    }
    book += R"(],"addresses":[)";
    for (int i = 0; book.size() < (size_t(9) << 17); ++i) {
        if (i > 0) book += i % 97 == 0 ? " ,\n" : ",";
        book += R"({"id":)" + std::to_string(i) + R"(,"name":"张伟)" + std::to_string(i) +
                R"(","email":"u)" + std::to_string(i) + R"(@corp.cn","dep":)" + std::to_string(i % 300) +
                R"(,"groupIds":[)" + std::to_string(i % 7) + R"(],"remark":"备注，“引号” \"q\" 字)" +
                std::string(i % 5, 'x') + R"("})";
    }
    book += "]}}";
    EXPECT_TRUE(Compare(book, "large book"));
    EXPECT_GT(std::stoi(Rows(streamDb, "SELECT count(*) FROM contact_share")[0]), 5000);
    Compare(book.substr(0, book.size() - 5), "large book cut");
}

TEST_F(ReplyStreamTest, TheOutlineHoldsNoContact) {
    WriteFile(reply, R"({"ret":0,"data":{"addresses":[{"name":"a"},{"name":"b"},{"name":"c"}]}})");
    SyncReply r;
    ASSERT_TRUE(ReadBookReply(reply, false, r));
    ASSERT_TRUE(r.arrays);
    ASSERT_EQ(r.data.Members().size(), 1u);
    uint32_t ordinal = 99;
    ASSERT_TRUE(CReplyArrays::Ordinal(r.data.Members()[0], ordinal));
    EXPECT_EQ(ordinal, 0u);
    std::vector<std::string> names;
    r.arrays->ForEachObject(0, [&](const CJsonValue& contact) {
        names.push_back(synctest::N(contact.Members()[0].AsString()));
        return names.size() < 2;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

// The file is read again while the book is stored: a file that changed in
// between is no reply, and the previous book stays whole.
TEST_F(ReplyStreamTest, AReplyChangedBeforeItsStoreLeavesThePreviousBook) {
    const std::string book = R"({"ret":0,"data":{"addresses":[{"name":"a"},{"name":"b"}]}})";
    WriteFile(reply, book);
    SyncReply r;
    ASSERT_TRUE(ReadBookReply(reply, false, r));
    ASSERT_EQ(StoreShareBook(r.data, streamDb, 0, 0, r.arrays.get()), 0);
    ASSERT_EQ(Rows(streamDb, "SELECT name FROM contact_share"), (std::vector<std::string>{"a", "b"}));

    SyncReply second;
    WriteFile(reply, R"({"ret":0,"data":{"addresses":[{"name":"c"}]}})");
    ASSERT_TRUE(ReadBookReply(reply, false, second));
    WriteFile(reply, R"({"ret":0,"data":{"addresses":[{"name":"c"})");
    EXPECT_THROW(StoreShareBook(second.data, streamDb, 0, 0, second.arrays.get()), std::runtime_error);
    EXPECT_EQ(Rows(streamDb, "SELECT name FROM contact_share"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
