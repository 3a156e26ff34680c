/*
 * Checks ParseScriptLine, which splits one script line into a command, its words, and the rest of
 * the line after the command, and stamps it with the line number it is given. A line with nothing
 * to run gives no value and an empty error. An unclosed quote gives no value and an error carrying
 * the line number.
 */
#include "tools/desktop/ScriptParser.h"

#include <gtest/gtest.h>

using qndesk::ParseScriptLine;

TEST(ScriptParser, SplitsWordsAndKeepsTheRestOfTheLine) {
    struct Case {
        const char* line;
        const char* command;
        std::vector<std::string> words;
        const char* rest;
    };
    const Case cases[] = {
        {"compose outlook 15 en", "compose", {"outlook", "15", "en"}, "outlook 15 en"},
        {"  click   book/1003:王小明  ", "click", {"book/1003:王小明"}, "book/1003:王小明"},
        {"type 张三 <zhang@corvane.cn>;",
         "type",
         {"张三", "<zhang@corvane.cn>;"},
         "张三 <zhang@corvane.cn>;"},
        // One quoted word: the rest is the text inside, blanks kept.
        {"type \"  two  blanks \"", "type", {"  two  blanks "}, "  two  blanks "},
        {"click \"未命名 - 邮件 (HTML) \"",
         "click",
         {"未命名 - 邮件 (HTML) "},
         "未命名 - 邮件 (HTML) "},
        {"shot \"a \\\"b\\\" \\\\c.png\" compose",
         "shot",
         {"a \"b\" \\c.png", "compose"},
         "\"a \\\"b\\\" \\\\c.png\" compose"},
        {"windows", "windows", {}, ""},
        {"key Ctrl+Alt+K\r", "key", {"Ctrl+Alt+K"}, "Ctrl+Alt+K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        auto l = ParseScriptLine(c.line, 7, error);
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(error, "");
        EXPECT_EQ(l->number, 7);
        EXPECT_EQ(l->command, c.command);
        EXPECT_EQ(l->words, c.words);
        EXPECT_EQ(l->rest, c.rest);
    }
}

TEST(ScriptParser, SkipsCommentsAndBlankLinesAndRefusesAnOpenQuote) {
    std::string error;
    // A lone carriage return counts as blank, just as a trailing one is dropped in the key case
    // above.
    for (const char* skipped : {"", "   ", "# a comment", "   # indented comment", "\r"}) {
        EXPECT_FALSE(ParseScriptLine(skipped, 1, error).has_value()) << skipped;
        EXPECT_EQ(error, "") << skipped;
    }
    EXPECT_FALSE(ParseScriptLine("type \"no end", 12, error).has_value());
    EXPECT_EQ(error, "line 12: unclosed quote");
}
