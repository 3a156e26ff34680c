// Every reading of a Chinese character, for the pinyin search: unlike
// PinyinOf, which gives a GB2312 character the one syllable the sort uses, a
// polyphone has all of its readings here (单: dan, shan, chan). The table
// covers CJK extension A, the unified ideographs and the compatibility
// ideographs, GBK's hanzi among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The syllables, lower case without tone, u-umlaut written v ("lv", "nve"):
// indexes run from 0 to PinyinSyllableCount().
size_t PinyinSyllableCount();
std::string_view PinyinSyllable(size_t index);

// The syllable indexes of the character's readings, the most common first;
// empty for a character without any. Static data.
std::span<const uint16_t> PinyinReadingsOf(char16_t c);
