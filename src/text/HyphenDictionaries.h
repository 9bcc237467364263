#pragma once
// The hyphenation dictionaries the system knows how to offer: a fixed list of
// languages written in the Latin alphabet, each with the number it is stored
// under in the setting "SPRACHE" (0 and 1 are the built-in German and English
// rules), and the search for their files in a dictionary folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace versilla::text {

/// One language a dictionary can be offered for.
struct DictionaryLanguage {
    int number;                          ///< value of "SPRACHE" (2 and up; never changes)
    std::string_view code;               ///< command-line code, e.g. "de_DE", "fr"
    std::string_view name;               ///< name shown in the list (Windows-1252), e.g. "Français"
    std::vector<std::string_view> stems; ///< file names "hyph_<stem>.dic" that hold it, preferred first
};

/// A dictionary found in a folder.
struct InstalledDictionary {
    const DictionaryLanguage* language = nullptr;
    std::filesystem::path file;
};

/// Every language the system can offer a dictionary for, in the order the
/// language list shows them.
const std::vector<DictionaryLanguage>& dictionaryCatalog();

/// The system's hyphenation folder, where the Debian packages "hyphen-*" put
/// their dictionaries.
std::filesystem::path systemDictionaryFolder();

/// The dictionaries of `folder`, one per language of the catalog that has a file
/// "hyph_<stem>.dic" there (the first stem present wins), in catalog order.
/// Files of other languages are not offered. A missing or unreadable folder
/// gives an empty list. Never fails.
std::vector<InstalledDictionary> findDictionaries(const std::filesystem::path& folder);

/// The dictionary of `list` with the "SPRACHE" number `number`; null when none.
const InstalledDictionary* dictionaryByNumber(const std::vector<InstalledDictionary>& list, int number);

/// The dictionary of `list` whose language code or one of whose file stems is
/// `code` (so "fr" and "fr_FR" find the same one); null when none.
const InstalledDictionary* dictionaryByCode(const std::vector<InstalledDictionary>& list, std::string_view code);

} // namespace versilla::text
