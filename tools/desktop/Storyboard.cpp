/*
 * Keeps the steps, each a picture file name with its caption, in the order they were added. After
 * each AddStep it rewrites index.html in the folder, showing all steps so far as numbered figures
 * with their pictures. File names come from the step count, so a picture must be saved under
 * NextFile before AddStep records it.
 */
#include "tools/desktop/Storyboard.h"

#include <cstdio>
#include <fstream>

namespace qndesk {

namespace {

// The caption goes both into element text and into a double-quoted alt attribute, so both angle
// brackets and quotes are replaced.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string Storyboard::NextFile() const {
    char name[32];
    // A count of 0 steps gives "01.png" and 9 gives "10.png"; past 99 the names have three digits.
    std::snprintf(name, sizeof name, "%02zu.png", m_steps.size() + 1);
    return name;
}

bool Storyboard::AddStep(const std::string& caption) {
    m_steps.push_back({NextFile(), caption});
    return WriteIndex();
}

bool Storyboard::WriteIndex() const {
    // The whole index is rewritten each time, so it always lists every recorded step.
    std::ofstream out(m_folder + "/index.html", std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>Quillnet address book: the story</title>\n<style>\n"
        << "body{font-family:sans-serif;background:#1d232c;color:#e8ebf0;margin:24px}\n"
        << "h1{font-weight:normal}\nfigure{margin:0 0 40px 0}\n"
        << "figcaption{font-size:18px;margin:0 0 10px 0}\n"
        << "figcaption b{color:#8fc0ff;margin-right:10px}\n"
        << "img{max-width:100%;border:1px solid #4a5566}\n</style>\n</head>\n<body>\n"
        << "<h1>Quillnet address book beside the mail programs</h1>\n";
    for (size_t i = 0; i < m_steps.size(); ++i) {
        out << "<figure id=\"step" << i + 1 << "\">\n<figcaption><b>" << i + 1 << ".</b>"
            << Escape(m_steps[i].caption) << "</figcaption>\n<img src=\"" << m_steps[i].file
            << "\" alt=\"" << Escape(m_steps[i].caption) << "\">\n</figure>\n";
    }
    out << "</body>\n</html>\n";
    // Checking the stream after all the writes reports a failure in any of them.
    return bool(out);
}

}  // namespace qndesk
