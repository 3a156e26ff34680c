// A reply file read as text in pieces: its UTF-8 bytes in chunks that end on
// whole sequences, and their conversion to UTF-16.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/Files/FileCook.h"

constexpr uint32_t kReplyReadChunk = 1 << 20;

// The bytes of `chunk` that end on a whole sequence; the rest waits for the
// next chunk.
size_t WholeSequences(const std::string& chunk);

// UTF-8 to UTF-16 as plat::Utf8ToUtf16 converts it (an invalid byte becomes
// U+FFFD), written to `out`, or only counted when `out` is null. An ASCII byte
// always stands for itself, so a text may be converted from any ASCII byte on.
size_t DecodeUtf8(std::string_view bytes, char16_t* out);

// Reads up to `length` bytes, stopping at a NUL byte; each chunk is handed to
// `take` with the bytes that are a whole number of sequences. A reply cut by a
// NUL byte is then refused by the reader unless it was whole before it.
// Returns whether a NUL byte ended the reading.
template <typename Take>
inline bool ReadText(CFileCook& file, int64_t length, Take take) {
    std::string chunk;
    std::vector<char> buffer(kReplyReadChunk);
    int64_t left = length;
    while (left > 0) {
        uint32_t want = uint32_t(std::min<int64_t>(left, kReplyReadChunk));
        uint32_t got = file.Read(buffer.data(), want);
        if (got == 0) break;
        left -= got;
        const char* nul = static_cast<const char*>(std::memchr(buffer.data(), 0, got));
        chunk.append(buffer.data(), nul ? size_t(nul - buffer.data()) : got);
        if (nul) {
            take(std::string_view(chunk));
            return true;
        }
        size_t whole = WholeSequences(chunk);
        take(std::string_view(chunk).substr(0, whole));
        chunk.erase(0, whole);
    }
    take(std::string_view(chunk));
    return false;
}

