/*
 * Draws a percentage bar on standard error only when `shown` was true and standard error is a
 * terminal. It redraws only when the whole-number percentage changes, and Finish closes the line
 * once.
 */
#include "tools/quillnet/ProgressBar.h"

#include <cstdio>

#include "platform/Console.h"

namespace quillnet {

namespace {
constexpr int kWidth = 30;
}

ProgressBar::ProgressBar(std::string label, size_t total, bool shown)
    : m_label(std::move(label)), m_total(total), m_shown(shown && plat::StderrIsTerminal()) {}

void ProgressBar::Update(size_t done) {
    if (!m_shown) return;
    // A total of zero counts as 100%, which avoids dividing by zero. For example, 7 done of 20
    // gives 35%, and 35 * 30 / 100 fills 10 of the 30 columns.
    const int percent = m_total == 0 ? 100 : int(done * 100 / m_total);
    // m_percent starts at -1, so the first Update always draws.
    if (percent == m_percent) return;
    m_percent = percent;
    const int filled = percent * kWidth / 100;
    // "\r" and ESC [K move to the start of the line and clear it before the bar is redrawn.
    std::fprintf(stderr, "\r\x1b[K%s [%s%s] %3d%% %zu/%zu", m_label.c_str(),
                 std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(kWidth - filled), '-').c_str(), percent, done, m_total);
    std::fflush(stderr);
}

void ProgressBar::Finish() {
    if (!m_shown) return;
    // A line end is written only if a bar was drawn. Clearing m_shown makes later Updates and a
    // second Finish, such as the destructor's, do nothing.
    if (m_percent >= 0) std::fputc('\n', stderr);
    m_shown = false;
}

}  // namespace quillnet
