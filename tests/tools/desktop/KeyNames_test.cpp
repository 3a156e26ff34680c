/*
 * Checks ParseKeyCombo, which turns a key name or a plus-joined combination of modifiers and one
 * key into modifier flags and a virtual-key code, or gives no value when the text names no single
 * key.
 */
#include "tools/desktop/KeyNames.h"

#include <gtest/gtest.h>

#include "platform/window/WindowDefs.h"

using namespace plat;
using qndesk::ParseKeyCombo;

TEST(KeyNames, NamesAndCombinations) {
    struct Case {
        const char* text;
        UINT modifiers, vk;
    };
    // Names and letters are read without regard to case: "escape" and "ctrl+a" parse like their
    // capitalised forms, and a letter's code is its upper-case character.
    const Case cases[] = {
        {"Enter", 0, VK_RETURN},
        {"escape", 0, VK_ESCAPE},
        {"Tab", 0, VK_TAB},
        {"Shift+Tab", MOD_SHIFT, VK_TAB},
        {"Backspace", 0, VK_BACK},
        {"Delete", 0, VK_DELETE},
        {"Down", 0, VK_DOWN},
        {"PageDown", 0, VK_NEXT},
        {"F1", 0, VK_F1},
        {"F12", 0, VK_F12},
        {"Ctrl+Alt+K", MOD_CONTROL | MOD_ALT, 'K'},
        {"ctrl+a", MOD_CONTROL, 'A'},
        {"Alt+4", MOD_ALT, '4'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto k = ParseKeyCombo(c.text);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->modifiers, c.modifiers);
        EXPECT_EQ(k->vk, c.vk);
    }
}

// Each of these is refused: empty text, modifiers with no key, two plain keys, misspelt names, F0,
// F25, a trailing plus and a non-ASCII character.
TEST(KeyNames, RefusesWhatNamesNoSingleKey) {
    for (const char* bad :
         {"", "Ctrl", "Ctrl+Alt", "Ctrl+K+L", "Enterr", "F0", "F25", "Ctrl+", "é"})
        EXPECT_FALSE(ParseKeyCombo(bad).has_value()) << bad;
}
