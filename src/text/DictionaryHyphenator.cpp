#include "text/DictionaryHyphenator.h"

#include "text/CodePage1252.h"

#include <hyphen.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace versilla::text {

namespace {

constexpr char kProtectedSpace = '\xB7';
constexpr char kProtectedHyphen = '\xAC';

bool isLetter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    case 0x8A: case 0x8C: case 0x8E: // Š Œ Ž
    case 0x9A: case 0x9C: case 0x9E: case 0x9F: // š œ ž Ÿ
        return true;
    default:
        return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

bool isVowel(unsigned char c) {
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y':
    case 0x8C: case 0x9C: case 0x9F: // Œ œ Ÿ
        return true;
    default:
        break;
    }
    // À..Æ, È..Ï, Ò..Ö, Ø..Ü, Ý and the lower-case forms.
    const unsigned char lower = (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<unsigned char>(c + 0x20) : c;
    return (lower >= 0xE0 && lower <= 0xE6) || (lower >= 0xE8 && lower <= 0xEF) ||
           (lower >= 0xF2 && lower <= 0xF6) || (lower >= 0xF8 && lower <= 0xFD) || lower == 0xFF;
}

char32_t toLower(char32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
        return cp + 0x20;
    switch (cp) {
    case 0x160: return 0x161; // Š
    case 0x152: return 0x153; // Œ
    case 0x17D: return 0x17E; // Ž
    case 0x178: return 0xFF;  // Ÿ
    default: return cp;
    }
}

std::string utf8Of(char32_t cp) {
    return cp1252ToUtf8(std::string(1, static_cast<char>(*codePointToCp1252(cp))));
}

std::string trimmed(const char* text) {
    std::string s(text);
    const auto notSpace = [](unsigned char c) { return c > ' '; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// One character (UTF-8) in a single-byte encoding; empty when it has none.
std::string convertOne(iconv_t cd, const std::string& utf8) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in = utf8;
    char out[8];
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return {};
    const std::size_t written = sizeof out - outLeft;
    if (written != 1) // one position per letter, or the marks would not line up
        return {};
    return std::string(out, written);
}

} // namespace

std::unique_ptr<DictionaryHyphenator> DictionaryHyphenator::load(const std::filesystem::path& file,
                                                                 std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": no such dictionary file";
        return nullptr;
    }
    HyphenDict* dict = hnj_hyphen_load(file.c_str());
    if (!dict) {
        error = file.string() + ": the dictionary cannot be read";
        return nullptr;
    }
    std::unique_ptr<DictionaryHyphenator> h(new DictionaryHyphenator);
    h->m_dict = dict;
    h->m_utf8 = dict->utf8 != 0;
    h->m_encoding = trimmed(dict->cset);

    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    if (!h->m_utf8) {
        cd = iconv_open(h->m_encoding.c_str(), "UTF-8");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            error = file.string() + ": unknown encoding '" + h->m_encoding + "'";
            return nullptr;
        }
    }
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (byte < 0x20 || byte == 0x7F || byte == kProtectedSpace || byte == kProtectedHyphen || byte == '-')
            continue;
        const std::string utf8 = utf8Of(toLower(cp1252ToCodePoint(byte)));
        h->m_encoded[byte] = h->m_utf8 ? utf8 : convertOne(cd, utf8);
    }
    if (!h->m_utf8)
        iconv_close(cd);
    return h;
}

std::shared_ptr<const DictionaryHyphenator> DictionaryHyphenator::shared(const std::filesystem::path& file,
                                                                         std::string& error) {
    static std::mutex lock;
    static std::map<std::filesystem::path, std::shared_ptr<const DictionaryHyphenator>> loaded;
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
    if (ec)
        key = file;
    const std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<const DictionaryHyphenator>& slot = loaded[key];
    if (!slot)
        slot = load(file, error);
    return slot;
}

DictionaryHyphenator::~DictionaryHyphenator() {
    if (m_dict)
        hnj_hyphen_free(m_dict);
}

std::string DictionaryHyphenator::hyphenateWord(std::string_view word) const {
    if (word.find('-') != std::string_view::npos || word.find(kProtectedHyphen) != std::string_view::npos)
        return std::string(word);
    std::string out;
    out.reserve(word.size() + word.size() / 2);
    std::size_t start = 0;
    for (;;) {
        const std::size_t join = word.find(kProtectedSpace, start);
        const std::string_view piece =
            word.substr(start, join == std::string_view::npos ? std::string_view::npos : join - start);
        std::size_t first = 0, last = piece.size();
        while (first < last && !isLetter(static_cast<unsigned char>(piece[first])))
            ++first;
        while (last > first && !isLetter(static_cast<unsigned char>(piece[last - 1])))
            --last;
        out.append(piece.substr(0, first));
        hyphenateCore(piece.substr(first, last - first), out);
        out.append(piece.substr(last));
        if (join == std::string_view::npos)
            break;
        out += kProtectedSpace;
        start = join + 1;
    }
    return out;
}

void DictionaryHyphenator::hyphenateCore(std::string_view core, std::string& out) const {
    const std::size_t n = core.size();
    if (n < 2 || n > MaxWordLength) {
        out.append(core);
        return;
    }
    // The word in the dictionary's encoding, lower case.
    char encoded[MaxWordLength * 4 + 1];
    std::size_t size = 0;
    for (const char c : core) {
        const std::string& e = m_encoded[static_cast<unsigned char>(c)];
        if (e.empty()) { // a character the dictionary cannot take: left whole
            out.append(core);
            return;
        }
        for (const char b : e)
            encoded[size++] = b;
    }
    encoded[size] = '\0';

    char hyphens[MaxWordLength * 4 + 8] = {};
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    // Left minimum 1, right minimum 2: A-bend, O-ma, but never a last syllable
    // of one letter. The compound minimums stay the dictionary's own.
    const int failed = hnj_hyphen_hyphenate3(m_dict, encoded, static_cast<int>(size), hyphens, nullptr, &rep, &pos,
                                             &cut, 1, 2, 0, 0);

    // breakAfter[i]: a "-" follows letter i. The marks are per character for
    // UTF-8 dictionaries too, so they line up with the Windows-1252 letters.
    // A break that would change the spelling (a replacement) is not taken.
    bool breakAfter[MaxWordLength] = {};
    if (!failed) {
        for (std::size_t i = 0; i + 2 < n; ++i) // the last two letters stay together
            breakAfter[i] = (hyphens[i] & 1) && !(rep && rep[i]);
    }
    if (rep) {
        for (std::size_t i = 0; i < size; ++i)
            std::free(rep[i]);
        std::free(rep);
        std::free(pos);
        std::free(cut);
    }

    // Never a syllable without a vowel: such a fragment joins the one before it
    // (the first fragment joins the next one).
    std::size_t breaks[MaxWordLength];
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (breakAfter[i])
            breaks[count++] = i;
    const auto hasVowel = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (isVowel(static_cast<unsigned char>(core[i])))
                return true;
        return false;
    };
    std::size_t j = 0; // fragment j runs from after breaks[j - 1] to breaks[j]
    while (count > 0 && j <= count) {
        const std::size_t from = j == 0 ? 0 : breaks[j - 1] + 1;
        const std::size_t to = j == count ? n : breaks[j] + 1;
        if (hasVowel(from, to)) {
            ++j;
            continue;
        }
        const std::size_t drop = j == 0 ? 0 : j - 1;
        breakAfter[breaks[drop]] = false;
        std::copy(breaks + drop + 1, breaks + count, breaks + drop);
        --count;
        // j > 0: the merged fragment keeps the vowel of the one before, and the
        // next fragment is now number j. j == 0: the merged first one is checked again.
    }

    for (std::size_t i = 0; i < n; ++i) {
        out += core[i];
        if (breakAfter[i])
            out += '-';
    }
}

} // namespace versilla::text
