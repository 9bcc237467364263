// Dictionary hyphenation for singing: the installed system dictionaries, the
// singing minimums on small hand-written dictionaries, encodings and the search
// for dictionaries in a folder.
#include "text/DictionaryHyphenator.h"
#include "text/HyphenDictionaries.h"
#include "text/Hyphenation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

using namespace versilla::text;
namespace fs = std::filesystem;

namespace {

const fs::path kTestDictionaries = fs::path(VERSILLA_SOURCE_DIR) / "tests/text/dictionaries";

std::unique_ptr<DictionaryHyphenator> loadFile(const fs::path& file) {
    std::string error;
    auto h = DictionaryHyphenator::load(file, error);
    EXPECT_TRUE(h) << error;
    return h;
}

// The dictionary of an installed language (scripts/setup installs them); loaded once.
const DictionaryHyphenator& dict(std::string_view code) {
    static std::map<std::string, std::unique_ptr<DictionaryHyphenator>> loaded;
    auto& slot = loaded[std::string(code)];
    if (!slot) {
        const std::vector<InstalledDictionary> installed = findDictionaries(systemDictionaryFolder());
        const InstalledDictionary* d = dictionaryByCode(installed, code);
        if (!d)
            throw std::runtime_error("the dictionary " + std::string(code) + " is not installed (scripts/setup)");
        std::string error;
        slot = DictionaryHyphenator::load(d->file, error);
        if (!slot)
            throw std::runtime_error(error);
    }
    return *slot;
}

std::string withoutHyphens(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
    return s;
}

struct WordCase {
    const char* code;
    const char* word; // Windows-1252
    const char* expected;
};

} // namespace

TEST(DictionaryHyphenation, SungSyllablesInTheShippedLanguages) {
    const WordCase cases[] = {
        // German as it is sung: a first syllable may be a single vowel.
        {"de_DE", "Alle", "Al-le"},
        {"de_DE", "Entchen", "Ent-chen"},
        {"de_DE", "Abend", "A-bend"},
        {"de_DE", "Oma", "O-ma"},
        {"de_DE", "Ufer", "U-fer"},
        {"de_DE", "Aber", "A-ber"},
        {"de_DE", "K\xF6pfchen", "K\xF6pf-chen"},
        {"de_DE", "H\xE4nschen", "H\xE4ns-chen"},
        {"de_DE", "Weihnachtsbaum", "Weih-nachts-baum"},
        {"de_DE", "meine", "mei-ne"},
        {"de_DE", "schwimmen", "schwim-men"},
        {"de_DE", "See", "See"},
        {"en_US", "twinkle", "twin-kle"},
        {"en_US", "little", "lit-tle"},
        {"en_US", "diamond", "di-a-mond"},
        {"en_US", "beautiful", "beau-ti-ful"},
        {"fr", "dormez", "dor-mez"},
        {"fr", "sonnez", "son-nez"},
        {"fr", "chanson", "chan-son"},
        {"it_IT", "martino", "mar-ti-no"},
        {"it_IT", "campane", "cam-pa-ne"},
        {"it_IT", "amore", "a-mo-re"},
        {"es_ES", "campanas", "cam-pa-nas"},
        {"es_ES", "coraz\xF3n", "co-ra-z\xF3n"},
        {"es_ES", "canci\xF3n", "can-ci\xF3n"},
        {"nl_NL", "vader", "va-der"},
        {"nl_NL", "klokken", "klok-ken"},
        {"nl_NL", "luiden", "lui-den"},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(dict(c.code).hyphenateWord(c.word), c.expected) << c.code << " " << c.word;
}

TEST(DictionaryHyphenation, WordsKeepTheirBytesThroughTheDictionaryEncoding) {
    // ISO-8859-1 (German) and UTF-8 (Spanish) dictionaries: capitals and
    // umlauts go in lower case and come back exactly as they were.
    EXPECT_EQ(dict("de_DE").encoding(), "ISO8859-1");
    EXPECT_EQ(dict("es_ES").encoding(), "UTF-8");
    const WordCase cases[] = {
        {"de_DE", "K\xD6PFCHEN", "K\xD6PF-CHEN"},
        {"de_DE", "ALLE", "AL-LE"},
        {"de_DE", "M\xE4" "dchen", "M\xE4" "d-chen"},
        {"es_ES", "CORAZ\xD3N", "CO-RA-Z\xD3N"},
        {"fr", "Sonnez", "Son-nez"},
    };
    for (const WordCase& c : cases) {
        const std::string out = dict(c.code).hyphenateWord(c.word);
        EXPECT_EQ(out, c.expected) << c.code << " " << c.word;
        EXPECT_EQ(withoutHyphens(out), c.word);
    }
}

TEST(DictionaryHyphenation, WordsLeftWholeAndWordsAroundMarks) {
    const DictionaryHyphenator& de = dict("de_DE");
    const WordCase cases[] = {
        {"", "Al-le", "Al-le"},                  // already marked
        {"", "Al\xACle", "Al\xACle"},            // protected hyphen
        {"", "Al\x80le", "Al\x80le"},            // the euro sign has no ISO-8859-1 byte
        {"", "\x8A" "alle", "\x8A" "alle"},      // nor has the letter S caron
        {"", "\"Alle\"", "\"Al-le\""},           // quotes stay outside the word
        {"", "(Entchen)", "(Ent-chen)"},
        {"", "Alle\x80", "Al-le\x80"},           // a trailing sign is outside too
        {"", "Alle\xB7meine", "Al-le\xB7mei-ne"}, // a protected space joins two split words
        {"", "\xB7" "Alle", "\xB7" "Al-le"},
        {"", "mein'", "mein'"},
        {"", "a", "a"},
        {"", "", ""},
        {"", "123", "123"},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(de.hyphenateWord(c.word), c.expected) << c.word;

    std::string longest, tooLong;
    for (int i = 0; i < 25; ++i)
        longest += "alle";
    tooLong = longest + "a";
    ASSERT_EQ(longest.size(), DictionaryHyphenator::MaxWordLength);
    EXPECT_NE(de.hyphenateWord(longest).find('-'), std::string::npos);
    EXPECT_EQ(de.hyphenateWord(tooLong), tooLong);
}

TEST(DictionaryHyphenation, SingingMinimums) {
    // Patterns that break before every b and c.
    const auto h = loadFile(kTestDictionaries / "hyph_xx.dic");
    ASSERT_TRUE(h);
    const WordCase cases[] = {
        {"", "oboe", "o-boe"},    // a first syllable of one letter
        {"", "abab", "a-bab"},    // never a last syllable of one letter
        {"", "abcba", "abc-ba"},  // "b" and "c" alone have no vowel: they join the syllable before
        {"", "bcaba", "bca-ba"},  // a first fragment without a vowel joins the next one
        {"", "Abcba", "Abc-ba"},
        {"", "bcbcb", "bcbcb"},   // no vowel at all: no break
        {"", "ybyby", "y-by-by"}, // y counts as a vowel
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(h->hyphenateWord(c.word), c.expected) << c.word;
}

TEST(DictionaryHyphenation, EveryFragmentOfRealWordsHasAVowelAndTheLastTwoLetters) {
    const char* words[] = {"Alle",      "meine",    "Entchen",  "schwimmen", "Weihnachtsbaum", "Strumpf",
                           "Pfingsten", "Angstschweiss", "Herbststurm", "Obst", "Abendbrot", "Erdbeere"};
    for (const char* w : words) {
        const std::string out = dict("de_DE").hyphenateWord(w);
        std::size_t start = 0;
        for (;;) {
            const std::size_t dash = out.find('-', start);
            const std::string fragment = out.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
            EXPECT_NE(fragment.find_first_of("aeiouyAEIOUY\xE4\xF6\xFC\xC4\xD6\xDC"), std::string::npos)
                << w << " -> " << out;
            if (dash == std::string::npos) {
                EXPECT_GE(fragment.size(), out.size() == fragment.size() ? 1u : 2u) << w << " -> " << out;
                break;
            }
            start = dash + 1;
        }
    }
}

TEST(DictionaryHyphenation, IsoLatin9LettersLineUp) {
    // A break after every oe ligature; the ligature sits at 0xBD in ISO-8859-15
    // and at 0x9C (0x8C capital) in Windows-1252.
    const auto h = loadFile(kTestDictionaries / "hyph_yy.dic");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->encoding(), "ISO8859-15");
    EXPECT_EQ(h->hyphenateWord("c\x9Cur"), "c\x9C-ur");
    EXPECT_EQ(h->hyphenateWord("C\x8CUR"), "C\x8C-UR");
    // The currency sign 0xA4 has no ISO-8859-15 byte: the word stays whole.
    EXPECT_EQ(h->hyphenateWord("c\x9C\xA4ur"), "c\x9C\xA4ur");
}

TEST(DictionaryHyphenation, LoadFailures) {
    std::string error;
    EXPECT_FALSE(DictionaryHyphenator::load(kTestDictionaries / "hyph_none.dic", error));
    EXPECT_NE(error.find("hyph_none.dic"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(DictionaryHyphenator::load(kTestDictionaries / "hyph_zz.dic", error));
    EXPECT_NE(error.find("FOO-BAR-9"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(DictionaryHyphenator::load(kTestDictionaries, error)); // a folder
    EXPECT_FALSE(error.empty());
}

TEST(DictionaryHyphenation, TextRunKeepsPreamblePunctuationAndLineEnds) {
    const DictionaryHyphenator& de = dict("de_DE");
    const std::string text = "Al-le mei-ne\r\nAlle meine Entchen, schwimmen auf dem See!\r\nK\xF6p-f-chen in das Wasser"
                             "\r\nalle ALLE alle Wasser";
    const std::string out = hyphenateText(text, 12, de);
    EXPECT_EQ(out, "Al-le mei-ne\r\nAl-le mei-ne Ent-chen, schwim-men auf dem See!\r\nK\xF6pf-chen in das Was-ser"
                   "\r\nal-le AL-LE al-le Was-ser");
    EXPECT_EQ(hyphenateText(out, 12, de), out); // running twice changes nothing
}

TEST(HyphenDictionaries, FolderSearch) {
    const fs::path folder = fs::temp_directory_path() / ("versilla_dicts_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    EXPECT_TRUE(findDictionaries(folder).empty());
    EXPECT_TRUE(findDictionaries(folder / "missing").empty());

    // Region files stand for their language; languages outside the list are not offered.
    for (const char* name : {"hyph_fr_FR.dic", "hyph_de.dic", "hyph_ru_RU.dic", "hyph_it_IT.txt"})
        fs::copy_file(kTestDictionaries / "hyph_xx.dic", folder / name);
    const std::vector<InstalledDictionary> found = findDictionaries(folder);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].language->code, "de_DE");
    EXPECT_EQ(found[0].language->number, 2);
    EXPECT_EQ(found[0].file, folder / "hyph_de.dic");
    EXPECT_EQ(found[1].language->code, "fr");
    EXPECT_EQ(found[1].language->number, 4);
    EXPECT_EQ(dictionaryByCode(found, "fr_FR"), &found[1]);
    EXPECT_EQ(dictionaryByCode(found, "de"), &found[0]);
    EXPECT_EQ(dictionaryByCode(found, "ru_RU"), nullptr);
    EXPECT_EQ(dictionaryByNumber(found, 4), &found[1]);
    EXPECT_EQ(dictionaryByNumber(found, 1), nullptr);
    fs::remove_all(folder);
}

TEST(HyphenDictionaries, NumbersAreUniqueAndAboveTheBuiltInRules) {
    std::vector<int> numbers;
    for (const DictionaryLanguage& l : dictionaryCatalog()) {
        EXPECT_GE(l.number, 2) << l.code;
        EXPECT_LE(l.number, 99) << l.code; // "SPRACHE" holds two digits
        numbers.push_back(l.number);
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}
