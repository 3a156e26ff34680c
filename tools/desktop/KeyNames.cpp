/*
 * Turns key names and "+"-joined combinations into a virtual-key code plus modifier flags.
 * ParseKeyCombo splits the text at each "+" and collects the modifier words. It hands the single
 * remaining part to KeyOf, which tries the named table, then a lone letter or digit, then F1 to
 * F24. Matching ignores case.
 */
#include "tools/desktop/KeyNames.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/window/WindowDefs.h"

namespace qndesk {

using namespace plat;

namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    // Goes through unsigned char, so bytes above 127 never reach tolower as negative values.
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
    return r;
}

struct NamedKey {
    const char* name;
    UINT vk;
};

constexpr NamedKey kKeys[] = {
    {"enter", VK_RETURN},  {"return", VK_RETURN},  {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
    {"tab", VK_TAB},       {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"del", VK_DELETE},
    {"insert", VK_INSERT}, {"space", VK_SPACE},    {"up", VK_UP},         {"down", VK_DOWN},
    {"left", VK_LEFT},     {"right", VK_RIGHT},    {"home", VK_HOME},     {"end", VK_END},
    {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
};

std::optional<UINT> KeyOf(std::string_view part) {
    std::string p = Lower(part);
    for (const NamedKey& k : kKeys)
        if (p == k.name) return k.vk;
    // Letters and digits use their uppercase character code as the key code, so "a" and "A" both
    // give 'A'.
    if (p.size() == 1 && std::isalnum(static_cast<unsigned char>(p[0])))
        return UINT(std::toupper(static_cast<unsigned char>(p[0])));
    // "f5" gives VK_F1 + 4. "f0" and "f25" give nothing, and a lone "f" already matched as a
    // letter.
    if (p.size() >= 2 && p[0] == 'f' && std::all_of(p.begin() + 1, p.end(), ::isdigit)) {
        int n = std::stoi(p.substr(1));
        if (n >= 1 && n <= 24) return UINT(VK_F1 + n - 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<KeyCombo> ParseKeyCombo(std::string_view text) {
    KeyCombo combo;
    bool haveKey = false;
    size_t from = 0;
    // The test is <= so the part after the last "+" is read too. Empty text or a trailing "+"
    // yields an empty part, which KeyOf rejects.
    while (from <= text.size()) {
        size_t plus = text.find('+', from);
        // "Ctrl++" would name the plus key; not needed, and not accepted.
        std::string_view part = text.substr(from, plus == text.npos ? text.npos : plus - from);
        // Past the end once no "+" is left, which ends the loop.
        from = plus == text.npos ? text.size() + 1 : plus + 1;
        std::string p = Lower(part);
        if (p == "ctrl" || p == "control") {
            combo.modifiers |= MOD_CONTROL;
        } else if (p == "alt") {
            combo.modifiers |= MOD_ALT;
        } else if (p == "shift") {
            combo.modifiers |= MOD_SHIFT;
        } else if (p == "win") {
            combo.modifiers |= MOD_WIN;
        } else {
            // A second key fails, for example "A+B"; repeated modifiers are only ORed together
            // again.
            if (haveKey) return std::nullopt;
            auto vk = KeyOf(part);
            if (!vk) return std::nullopt;
            combo.vk = *vk;
            haveKey = true;
        }
    }
    // Modifiers alone, such as "Ctrl+Shift", name no key.
    if (!haveKey) return std::nullopt;
    return combo;
}

}  // namespace qndesk
