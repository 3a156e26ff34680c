// The story told as pictures: each step a screenshot of the whole desktop in
// one folder, and an index.html that shows them in order with their captions.
#pragma once

#include <string>
#include <vector>

namespace qndesk {

class Storyboard {
public:
    explicit Storyboard(std::string folder) : m_folder(std::move(folder)) {}

    const std::string& Folder() const { return m_folder; }
    // The file name the next step's picture gets ("01.png", "02.png"...).
    std::string NextFile() const;
    // Records a step whose picture was saved under NextFile(), and rewrites the
    // index so that a story cut short still shows what it reached.
    bool AddStep(const std::string& caption);
    bool WriteIndex() const;
    size_t Steps() const { return m_steps.size(); }

private:
    struct Step {
        std::string file, caption;
    };
    std::string m_folder;
    std::vector<Step> m_steps;
};

}  // namespace qndesk
