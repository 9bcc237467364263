#pragma once
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct _HyphenDict;

namespace versilla::text {

/// Syllable splitting with a hyphenation dictionary file (the pattern files of
/// the hyphenation library, one per language), tuned for singing: a syllable may
/// be a single letter at the start of a word (A-bend, O-ma) but the last one
/// holds at least two, and no syllable is left without a vowel.
///
/// Words are Windows-1252 bytes. The dictionary declares its own encoding in
/// its first line (ISO-8859-x or UTF-8); words are converted into it letter by
/// letter (lower-cased) and the marks come back at the same letters, so the
/// word keeps its exact bytes and case.
class DictionaryHyphenator {
public:
    /// Words longer than this many characters are left whole.
    static constexpr std::size_t MaxWordLength = 100;

    /// Loads the dictionary `file`. Null when the file cannot be read, the
    /// library refuses it or its encoding is unknown; `error` then says why.
    static std::unique_ptr<DictionaryHyphenator> load(const std::filesystem::path& file, std::string& error);

    /// The dictionary `file` loaded once per process: later calls for the same
    /// file share it (loading a large dictionary takes seconds). A failed load
    /// is tried again by the next call. Null with `error` as load().
    static std::shared_ptr<const DictionaryHyphenator> shared(const std::filesystem::path& file,
                                                              std::string& error);

    ~DictionaryHyphenator();
    DictionaryHyphenator(const DictionaryHyphenator&) = delete;
    DictionaryHyphenator& operator=(const DictionaryHyphenator&) = delete;

    /// The encoding the dictionary declares (e.g. "ISO8859-1", "UTF-8").
    const std::string& encoding() const { return m_encoding; }

    /// `word` with "-" between its sung syllables. Left whole: a word holding
    /// "-" or the protected hyphen 0xAC, a word with a letter the dictionary's
    /// encoding cannot hold, a word longer than MaxWordLength. Characters that
    /// are not letters at the start and end of the word (quotes, brackets) stay
    /// outside; a protected space 0xB7 joins two words that are split on their
    /// own, with no break at the join. Never fails.
    std::string hyphenateWord(std::string_view word) const;

private:
    DictionaryHyphenator() = default;
    /// Appends `core` (letters inside, no 0xB7) with its marks to `out`.
    void hyphenateCore(std::string_view core, std::string& out) const;

    _HyphenDict* m_dict = nullptr;
    bool m_utf8 = false;
    std::string m_encoding;
    /// Per Windows-1252 byte: its lower-case form in the dictionary's encoding;
    /// empty when the dictionary cannot hold it.
    std::array<std::string, 256> m_encoded;
};

} // namespace versilla::text
