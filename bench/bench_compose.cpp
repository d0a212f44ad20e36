// The composer against the floor of any composer, a plain copy of as many
// bytes as the block it writes, measured in the same run; beside them the same
// lines and block built without escaping.
//
// With --reuse_buffers the allocator keeps what is freed mapped and hands it
// out again, so that at the largest sizes the composer and the copy are
// measured without the page faults of fresh buffers, which otherwise make up
// much of both.
#include "compose/modrating.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using quorvin::modRating;
using quorvin::TagFields;

std::u16string plainText(std::size_t n)
{
    std::u16string text(n, u' ');
    for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<char16_t>(u'a' + i % 26);
    return text;
}

// Every fourth character needs escaping: markup, a Latin-1 letter, a CJK one.
std::u16string escapeHeavyText(std::size_t n)
{
    static constexpr char16_t specials[] = {u'&', u'<', u'"', u'\u00e9', u'\u65e5', u'>'};
    std::u16string text = plainText(n);
    for (std::size_t i = 0; i < n; i += 4)
        text[i] = specials[(i / 4) % std::size(specials)];
    return text;
}

TagFields fourFields(std::u16string (*make)(std::size_t), std::size_t n)
{
    const std::u16string text = make(n);
    return {text, text, text, text};
}

std::size_t blockSize(const TagFields &fields)
{
    modRating state;
    state.StoreFieldTags(fields);
    return state.AssembleTagBlock().size();
}

// The composer lives as long as the program, as it does in Quorvin, so its
// lines keep their memory from one build to the next.
void composeBench(benchmark::State &state, std::u16string (*make)(std::size_t))
{
    const TagFields fields = fourFields(make, static_cast<std::size_t>(state.range(0)));
    modRating composer;
    for (auto _ : state) {
        composer.StoreFieldTags(fields);
        std::u16string block = composer.AssembleTagBlock();
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blockSize(fields) * sizeof(char16_t)));
}

void copyBench(benchmark::State &state, std::u16string (*make)(std::size_t))
{
    const std::u16string source(blockSize(fourFields(make, static_cast<std::size_t>(state.range(0)))), u'x');
    for (auto _ : state) {
        std::u16string copy = source;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size() * sizeof(char16_t)));
}

// The same five lines and the same block with the text copied as it is: what
// holding lines between the two phases costs before any escaping.
void unescapedBench(benchmark::State &state)
{
    const std::u16string text = plainText(static_cast<std::size_t>(state.range(0)));
    std::u16string lines[5];
    for (auto _ : state) {
        for (std::u16string &line : lines) {
            line.clear();
            line.reserve(text.size() + 40);
            line += u"<META name=\"keywords\" content=\"";
            line += text;
            line += u"\">\r\n";
        }
        std::size_t size = 0;
        for (const std::u16string &line : lines)
            size += line.size();
        std::u16string block;
        block.reserve(size + 200);
        for (const std::u16string &line : lines)
            block += line;
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
}

void BM_UnescapedPlain(benchmark::State &state) { unescapedBench(state); }
void BM_ComposePlain(benchmark::State &state) { composeBench(state, plainText); }
void BM_CopyPlain(benchmark::State &state) { copyBench(state, plainText); }
void BM_ComposeEscapes(benchmark::State &state) { composeBench(state, escapeHeavyText); }
void BM_CopyEscapes(benchmark::State &state) { copyBench(state, escapeHeavyText); }

} // namespace

BENCHMARK(BM_ComposePlain)->RangeMultiplier(10)->Range(1000, 10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnescapedPlain)->RangeMultiplier(10)->Range(1000, 10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyPlain)->RangeMultiplier(10)->Range(1000, 10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeEscapes)->RangeMultiplier(10)->Range(1000, 10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyEscapes)->RangeMultiplier(10)->Range(1000, 10'000'000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    int kept = 1;
    bool reuseBuffers = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--reuse_buffers")
            reuseBuffers = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
#if defined(__GLIBC__)
    // Every block from the heap, and the heap never given back.
    if (reuseBuffers) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, -1);
    }
#else
    if (reuseBuffers)
        return 2;
#endif

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
