// Hyphenation speed: 100 000 English words through the pattern hyphenator, the
// German rules on the same words, and the plain group search for comparison;
// 100 000 German and English words through the system's hyphenation
// dictionaries (loaded once, before the timing).
#include "text/DictionaryHyphenator.h"
#include "text/HyphenDictionaries.h"
#include "text/Hyphenation.h"
#include "text/TQuillonHyphenator.h"

#include "EnglishWordSample.h"
#include "LinearHyphenator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace versilla::text;

const std::vector<std::string>& words() {
    static const std::vector<std::string> sample = testing::englishWordSample(100000);
    return sample;
}

void BM_HyphenateEnglish(benchmark::State& state) {
    const TQuillonHyphenator hyphenator;
    const auto& list = words();
    for (auto _ : state) {
        for (const std::string& w : list)
            benchmark::DoNotOptimize(hyphenator.hyphenateWord(w, '-'));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_HyphenateEnglish)->Unit(benchmark::kMillisecond);

void BM_HyphenateGerman(benchmark::State& state) {
    const auto& list = words();
    for (auto _ : state) {
        for (const std::string& w : list)
            benchmark::DoNotOptimize(hyphenateWordGerman(w));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_HyphenateGerman)->Unit(benchmark::kMillisecond);

// The lyric text run: the 100 000 words as lines of eight words.
void BM_HyphenateTextEnglish(benchmark::State& state) {
    const TQuillonHyphenator hyphenator;
    std::string text;
    const auto& list = words();
    for (std::size_t i = 0; i < list.size(); ++i)
        text += list[i] + (i % 8 == 7 ? "\r\n" : " ");
    for (auto _ : state)
        benchmark::DoNotOptimize(hyphenateText(text, 0, HyphenLanguage::English, hyphenator));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_HyphenateTextEnglish)->Unit(benchmark::kMillisecond);

// The plain search through each first-letter group, on the first 2 000 words.
void BM_HyphenateEnglishLinearSearch(benchmark::State& state) {
    const TQuillonHyphenator hyphenator;
    const testing::LinearHyphenator linear(hyphenator);
    const std::vector<std::string> list(words().begin(), words().begin() + 2000);
    for (auto _ : state) {
        for (const std::string& w : list)
            benchmark::DoNotOptimize(linear.hyphenateWord(w, '-'));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_HyphenateEnglishLinearSearch)->Unit(benchmark::kMillisecond);

// German words of songs, with umlauts, compounds and capitals, drawn in a fixed
// pseudo-random order like the English sample.
const std::vector<std::string>& germanWords() {
    static const std::vector<std::string> sample = [] {
        static const char* const base[] = {
            "alle", "meine", "Entchen", "schwimmen", "auf", "dem", "See", "K\xF6pfchen", "in", "das", "Wasser",
            "Schw\xE4nzchen", "H\xF6h", "H\xE4nschen", "klein", "ging", "allein", "weite", "Welt", "hinein",
            "Stock", "Hut", "steht", "gut", "wohlgemut", "aber", "Mutter", "weinet", "sehr", "besinnt", "Kind",
            "kehrt", "nach", "Haus", "geschwind", "Abend", "Oma", "Ufer", "Weihnachtsbaum", "Tannenbaum",
            "gr\xFCn", "Bl\xE4tter", "Sommerzeit", "Winter", "wenn", "schneit", "fr\xF6hlich", "Weihnacht",
            "\xFC" "berall", "Glocken", "Vogel", "geflogen", "nieder", "Zettel", "Schnabel", "Gru\xDF", "Liebe",
            "Herz", "Schmerz", "Sonnenschein", "Regenbogen", "Fr\xFChling", "Lieder", "singen", "tanzen",
            "M\xE4" "dchen", "Kinder", "Geburtstag", "Freundschaft", "Abendbrot", "Morgenrot", "Himmel",
            "Sternlein", "Mondenschein", "Schlaf", "Kindlein", "Schafe", "Wiese", "Bienchen", "Sonne", "Wolken"};
        static const char* const endings[] = {"", "", "", "", "n", "e", "en", "er", "chen", "lein"};
        std::vector<std::string> out;
        std::uint32_t state = 0x1234567u;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        for (std::size_t i = 0; i < 100000; ++i) {
            std::string w = base[next() % (sizeof base / sizeof base[0])];
            w += endings[next() % (sizeof endings / sizeof endings[0])];
            out.push_back(std::move(w));
        }
        return out;
    }();
    return sample;
}

// The installed dictionary of `code`; null (the benchmark is skipped) without it.
const DictionaryHyphenator* dictionary(std::string_view code) {
    static std::vector<std::unique_ptr<DictionaryHyphenator>> kept;
    const auto installed = findDictionaries(systemDictionaryFolder());
    const InstalledDictionary* d = dictionaryByCode(installed, code);
    if (!d)
        return nullptr;
    std::string error;
    kept.push_back(DictionaryHyphenator::load(d->file, error));
    return kept.back().get();
}

void runDictionary(benchmark::State& state, std::string_view code, const std::vector<std::string>& list) {
    const DictionaryHyphenator* h = dictionary(code);
    if (!h) {
        state.SkipWithError("dictionary not installed (scripts/setup)");
        return;
    }
    for (auto _ : state) {
        for (const std::string& w : list)
            benchmark::DoNotOptimize(h->hyphenateWord(w));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

void BM_HyphenateDictionaryGerman(benchmark::State& state) {
    runDictionary(state, "de_DE", germanWords());
}
BENCHMARK(BM_HyphenateDictionaryGerman)->Unit(benchmark::kMillisecond);

void BM_HyphenateDictionaryEnglish(benchmark::State& state) {
    runDictionary(state, "en_US", words());
}
BENCHMARK(BM_HyphenateDictionaryEnglish)->Unit(benchmark::kMillisecond);

// The lyric text run with the German dictionary: 100 000 words, eight to a line.
// The run sends each distinct word (about 850 here) through the dictionary once;
// the word benchmarks above show the cost of every word going through it.
void BM_HyphenateTextDictionaryGerman(benchmark::State& state) {
    const DictionaryHyphenator* h = dictionary("de_DE");
    if (!h) {
        state.SkipWithError("dictionary not installed (scripts/setup)");
        return;
    }
    std::string text;
    const auto& list = germanWords();
    for (std::size_t i = 0; i < list.size(); ++i)
        text += list[i] + (i % 8 == 7 ? "\r\n" : " ");
    for (auto _ : state)
        benchmark::DoNotOptimize(hyphenateText(text, 0, *h));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_HyphenateTextDictionaryGerman)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
