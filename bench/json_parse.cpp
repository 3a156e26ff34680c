// The sync reads a whole address book reply with CJsonValue. This parses a
// getAddresses reply (UTF-16, as the callbacks hand it over) and walks every
// node, reading each leaf's text, the way the result processing does.
//
// The reply comes from QN_JSON_REPLY (a UTF-8 file, see
// tools/gen/make_addresses_reply.py); bench/json_vs_python.sh makes one and
// compares with Python's json.loads.
//
// Memory is counted, not sampled: this program replaces the global operator
// new and delete and keeps the live and the peak number of heap bytes. The
// counters give the peak during parse and walk, with and without the UTF-16
// text itself, as a multiple of the text's size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "monitor/Text/JsonValue.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace {

std::atomic<long long> g_liveBytes{0};
std::atomic<long long> g_peakBytes{0};

constexpr size_t kHeader = 16;  // keeps the caller's block aligned as malloc's

// Not inlined: the compiler must not pair these mallocs and frees with new and delete.
[[gnu::noinline]] void* CountedAlloc(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block) return nullptr;
    *static_cast<size_t*>(block) = size;
    long long live =
        g_liveBytes.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = g_peakBytes.load();
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kHeader;
}

[[gnu::noinline]] void CountedFree(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    g_liveBytes.fetch_sub(static_cast<long long>(*static_cast<size_t*>(block)));
    std::free(block);
}

}  // namespace

void* operator new(size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

struct WalkCount {
    size_t nodes = 0;
    size_t textChars = 0;
    long long numbers = 0;
};

// Every node: its kind and name; every leaf: its text (and a number's value);
// every object and array: its members. An explicit stack, so that the depth of
// the reply does not matter.
void Walk(const CJsonValue& root, WalkCount& count) {
    std::vector<const CJsonValue*> stack{&root};
    while (!stack.empty()) {
        const CJsonValue* v = stack.back();
        stack.pop_back();
        ++count.nodes;
        count.textChars += v->Name().size();
        int type = v->Type();
        if (type == CJsonValue::kObject || type == CJsonValue::kArray) {
            const auto& members = v->Members();
            for (auto it = members.rbegin(); it != members.rend(); ++it) stack.push_back(&*it);
        } else {
            count.textChars += v->AsString().size();
            if (type == CJsonValue::kNumber) count.numbers += v->AsInt();
        }
    }
}

const std::u16string* Reply() {
    static std::u16string text;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const char* path = std::getenv("QN_JSON_REPLY");
        std::string bytes;
        if (path && plat::ReadFile(plat::Utf8ToUtf16(path), bytes))
            plat::MultiByteToWide(plat::CP_UTF8, bytes, text);
    }
    return text.empty() ? nullptr : &text;
}

void BM_ParseAndWalkReply(benchmark::State& state) {
    const std::u16string* reply = Reply();
    if (!reply) {
        state.SkipWithError("set QN_JSON_REPLY to a getAddresses reply (bench/json_vs_python.sh)");
        return;
    }
    const double textBytes = double(reply->size() * sizeof(char16_t));
    WalkCount count;
    long long peakWithText = 0, peakReader = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::u16string text = *reply;  // the callers hand their converted text over
        long long before = g_liveBytes.load();
        g_peakBytes.store(before);
        state.ResumeTiming();

        count = WalkCount();
        {
            CJsonValue root = CJsonValue::Parse(std::move(text));
            Walk(root, count);
            benchmark::DoNotOptimize(count);
        }

        state.PauseTiming();
        long long peak = g_peakBytes.load();
        // `before` holds the text; the reader cleans it in place and keeps it.
        peakWithText = std::max(peakWithText, peak - before + (long long)textBytes);
        peakReader = std::max(peakReader, peak - before);
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(count.nodes);
    state.counters["text_MB"] = textBytes / 1e6;
    state.counters["peak_x_text"] = double(peakWithText) / textBytes;
    state.counters["reader_x_text"] = double(peakReader) / textBytes;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(textBytes));
}

BENCHMARK(BM_ParseAndWalkReply)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The shapes that cost the reader most for their size, each about 8 MB of
// UTF-8: the peak heap while one is parsed and walked whole (every node kept
// expanded, the UTF-16 text included) as a multiple of the UTF-16 text and of
// the UTF-8 input.
enum Shape {
    kZeros,         // [0,0,0,...]
    kEmptyArrays,   // [[],[],...]
    kEmptyObjects,  // [{},{},...]
    kManyKeys,      // {"a":0,"b":0,...}
    kLongString,    // ["xxxx..."]
    kEscapedStrings,  // ["\n","\n",...]
    kDeepArrays,    // [[[[...]]]]
    kDeepObjects,   // {"a":{"a":{...}}}
    kShapeCount
};

const char* const kShapeNames[] = {"zeros", "empty_arrays", "empty_objects", "many_keys",
                                   "long_string", "escaped_strings", "deep_arrays",
                                   "deep_objects"};

std::string ShapeText(int shape, size_t bytes) {
    std::string s;
    s.reserve(bytes + 64);
    auto repeat = [&](const char* open, const char* item, const char* close) {
        s = open;
        const size_t n = std::strlen(item);
        while (s.size() + n + 1 < bytes) {
            if (s.size() > std::strlen(open)) s += ',';
            s += item;
        }
        s += close;
    };
    switch (shape) {
        case kZeros:
            repeat("[", "0", "]");
            break;
        case kEmptyArrays:
            repeat("[", "[]", "]");
            break;
        case kEmptyObjects:
            repeat("[", "{}", "]");
            break;
        case kManyKeys: {
            s = "{";
            for (size_t i = 0; s.size() + 16 < bytes; ++i) {
                if (i) s += ',';
                s += "\"" + std::to_string(i) + "\":0";
            }
            s += "}";
            break;
        }
        case kLongString:
            s = "[\"" + std::string(bytes - 4, 'x') + "\"]";
            break;
        case kEscapedStrings:
            repeat("[", "\"\\n\"", "]");
            break;
        case kDeepArrays: {
            const size_t depth = bytes / 2 / 100;  // walking down splits each level's whole text
            s = std::string(depth, '[') + std::string(depth, ']');
            break;
        }
        case kDeepObjects: {
            const size_t depth = bytes / 6 / 100;
            for (size_t i = 0; i < depth; ++i) s += "{\"a\":";
            s += "0";
            s += std::string(depth, '}');
            break;
        }
    }
    return s;
}

// Every node, depth first, with a stack as deep as the tree (not as wide):
// the walk itself adds next to nothing to the peak.
struct Level {
    const std::vector<CJsonValue>* members;
    size_t next;
};

void WalkNarrow(const CJsonValue& root, WalkCount& count, std::vector<Level>& stack) {
    auto visit = [&](const CJsonValue& v) -> const std::vector<CJsonValue>* {
        ++count.nodes;
        count.textChars += v.Name().size();
        int type = v.Type();
        if (type == CJsonValue::kObject || type == CJsonValue::kArray) return &v.Members();
        count.textChars += v.AsStringView().size();
        if (type == CJsonValue::kNumber) count.numbers += v.AsInt();
        return nullptr;
    };
    stack.clear();
    if (const auto* members = visit(root)) stack.push_back({members, 0});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.members->size()) {
            stack.pop_back();
            continue;
        }
        const CJsonValue& child = (*level.members)[level.next++];
        if (const auto* members = visit(child)) stack.push_back({members, 0});
    }
}

void BM_WorstShapes(benchmark::State& state) {
    const int shape = int(state.range(0));
    const std::string utf8 = ShapeText(shape, 8u << 20);
    std::u16string converted;
    plat::MultiByteToWide(plat::CP_UTF8, utf8, converted);
    const double utf16Bytes = double(converted.size() * sizeof(char16_t));
    long long peak = 0;
    WalkCount count;
    for (auto _ : state) {
        state.PauseTiming();
        std::u16string text = converted;
        // The walk's own stack, as deep as the tree, is not the reader's.
        std::vector<Level> stack;
        stack.reserve(converted.size() / 2 + 1);
        const long long before = g_liveBytes.load();
        g_peakBytes.store(before);
        state.ResumeTiming();
        count = WalkCount();
        {
            CJsonValue root = CJsonValue::Parse(std::move(text));
            WalkNarrow(root, count, stack);
            benchmark::DoNotOptimize(count);
        }
        state.PauseTiming();
        // The text was counted in `before`; the reader keeps it.
        peak = std::max(peak, g_peakBytes.load() - before + (long long)utf16Bytes);
        state.ResumeTiming();
    }
    state.SetLabel(kShapeNames[shape]);
    state.counters["nodes"] = double(count.nodes);
    state.counters["utf8_MB"] = double(utf8.size()) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["x_utf16"] = double(peak) / utf16Bytes;
    state.counters["x_utf8"] = double(peak) / double(utf8.size());
}

BENCHMARK(BM_WorstShapes)->DenseRange(0, kShapeCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
