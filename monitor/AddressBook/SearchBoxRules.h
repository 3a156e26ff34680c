// The search box's rules without the box: when it holds text of the user's
// rather than its placeholder "查找联系人...", and what focus changes and group
// changes do to its text. Each call returns the text the box must show next,
// or nothing when the text stays.
#pragma once

#include <optional>
#include <string>
#include <string_view>

extern const char16_t kSearchPlaceholder[];  // "查找联系人..."

class CSearchBoxRules {
public:
    bool HasUserText() const { return m_userText; }
    bool FocusedSinceGroupChange() const { return m_focusedSinceGroupChange; }

    // Got the focus: a box showing the placeholder is emptied for typing.
    std::optional<std::u16string> OnFocus(std::u16string_view text);
    // Lost the focus: an empty box shows the placeholder again.
    std::optional<std::u16string> OnBlur(std::u16string_view text);
    // Another group was selected: typed text gives way to the placeholder.
    std::optional<std::u16string> OnGroupChanged();
    // The placeholder is put back by the program (clear button, letters).
    void PlaceholderShown() { m_userText = false; }
    // The box was emptied by the program while it has the focus.
    void EmptiedForTyping() { m_userText = true; }

private:
    bool m_userText = false;
    bool m_focusedSinceGroupChange = false;
};

// Blanks and tabs off both ends.
std::u16string_view TrimBlanks(std::u16string_view text);
