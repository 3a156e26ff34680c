// A progress bar on standard error while it is a terminal, redrawn in place
// when the percentage changes and closed with a line end; nothing otherwise.
#pragma once

#include <cstddef>
#include <string>

namespace quillnet {

class ProgressBar {
public:
    // `shown` false keeps it quiet whatever standard error is.
    ProgressBar(std::string label, size_t total, bool shown);
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(size_t done);
    // Ends the bar's line; later updates draw nothing.
    void Finish();

private:
    std::string m_label;
    size_t m_total;
    bool m_shown;
    int m_percent = -1;
};

}  // namespace quillnet
