/*
 * Checks that the storyboard names each screenshot in turn and rewrites index.html after every
 * added step. NextFile gives the name the next step will take, AddStep records a caption under
 * that name and moves on to the next, and Steps counts the steps added. The page must list the
 * steps in the order they were added, with their captions escaped for HTML.
 */
#include "tools/desktop/Storyboard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Text.h"
#include "support/TempDir.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so the find
// checks below fail instead of crashing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Storyboard, TheIndexShowsTheStepsInOrderWithTheirCaptions) {
    qntest::TempDir dir;
    std::string folder = plat::Utf16ToUtf8(dir.Path());
    qndesk::Storyboard board(folder);
    EXPECT_EQ(board.NextFile(), "01.png");
    ASSERT_TRUE(board.AddStep("Outlook 2013 opens a compose window"));
    EXPECT_EQ(board.NextFile(), "02.png");
    // Written after every step: a story cut short still has its index.
    std::string first = ReadFile(folder + "/index.html");
    EXPECT_NE(first.find("<img src=\"01.png\""), std::string::npos);
    // After one step the index must not yet mention the name kept for the next step.
    EXPECT_EQ(first.find("02.png"), std::string::npos);

    // The caption holds a quote, angle brackets and an ampersand, and each must become its entity;
    // the non-ASCII text passes through unchanged.
    ASSERT_TRUE(board.AddStep("\"确定\" types <them> & more"));
    std::string html = ReadFile(folder + "/index.html");
    size_t one = html.find("Outlook 2013 opens a compose window");
    size_t two = html.find("&quot;确定&quot; types &lt;them&gt; &amp; more");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_NE(html.find("<img src=\"02.png\""), std::string::npos);
    // No raw tag from a caption may survive into the page.
    EXPECT_EQ(html.find("<them>"), std::string::npos);
    EXPECT_EQ(board.Steps(), 2u);
}
