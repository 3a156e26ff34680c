/*
 * Two flags drive the search box: whether it holds the user's own text, and whether it has had the
 * focus since the last group change. OnFocus, OnBlur and OnGroupChanged each update them and
 * return the text the box must show next, or nullopt when the text stays. TrimBlanks decides what
 * counts as empty.
 */
#include "monitor/AddressBook/SearchBoxRules.h"

const char16_t kSearchPlaceholder[] = u"查找联系人...";

std::u16string_view TrimBlanks(std::u16string_view text) {
    // Carriage returns, line feeds and the full-width space U+3000 are trimmed too, so a box
    // holding only full-width blanks counts as empty.
    const std::u16string_view blanks = u" \t\r\n\u3000";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::u16string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::optional<std::u16string> CSearchBoxRules::OnFocus(std::u16string_view text) {
    std::optional<std::u16string> next;
    // Only a box still showing the placeholder is emptied, so typed text that happens to match it
    // is kept once m_userText is set.
    if (!m_userText && TrimBlanks(text) == kSearchPlaceholder) {
        next = std::u16string();
        m_userText = true;
    }
    m_focusedSinceGroupChange = true;
    return next;
}

std::optional<std::u16string> CSearchBoxRules::OnBlur(std::u16string_view text) {
    std::optional<std::u16string> next;
    if (!TrimBlanks(text).empty()) {
        m_userText = true;
    } else {
        m_userText = false;
        next = std::u16string(kSearchPlaceholder);
    }
    // A blur with no focus since the last group change leaves m_userText false, whatever text the
    // box holds.
    if (!m_focusedSinceGroupChange) m_userText = false;
    m_focusedSinceGroupChange = true;
    return next;
}

std::optional<std::u16string> CSearchBoxRules::OnGroupChanged() {
    m_focusedSinceGroupChange = false;
    if (!m_userText) return std::nullopt;
    m_userText = false;
    return std::u16string(kSearchPlaceholder);
}
