/*
 * Picks hyphenation rules by code and applies them. choose() first clears the earlier choice. It
 * then either sets a built-in language with the pattern hyphenator, or loads a dictionary found in
 * the folder. hyphenate() uses a loaded dictionary if there is one, else the built-in rules, else
 * returns the text as it is.
 */
#include "HyphenationChoice.h"

#include "text/CodePage1252.h"
#include "text/HyphenDictionaries.h"

namespace versilla::cli {

HyphenationChoice::Lookup HyphenationChoice::choose(std::string_view code, const std::filesystem::path& folder,
                                                    std::string& error) {
    // Clearing first means a failed lookup leaves no earlier dictionary or language active, so
    // hyphenate() then returns the text unchanged.
    m_builtIn.reset();
    m_dictionary.reset();
    m_sprache = 0;
    if (code == "de" || code == "en") {
        m_builtIn = code == "de" ? text::HyphenLanguage::German : text::HyphenLanguage::English;
        // SPRACHE is 0 for German and 1 for English; dictionaries bring their own language number.
        m_sprache = code == "de" ? 0 : 1;
        m_patterns = std::make_unique<text::TQuillonHyphenator>();
        return Lookup::Found;
    }
    const std::vector<text::InstalledDictionary> installed = text::findDictionaries(folder);
    const text::InstalledDictionary* dictionary = text::dictionaryByCode(installed, code);
    if (!dictionary) {
        error = "unknown language '" + std::string(code) + "' (de, en or a dictionary of --list)";
        return Lookup::Unknown;
    }
    m_dictionary = text::DictionaryHyphenator::load(dictionary->file, error);
    m_sprache = dictionary->language->number;
    return m_dictionary ? Lookup::Found : Lookup::LoadFailed;
}

std::string HyphenationChoice::hyphenate(std::string_view text, std::size_t preambleLength) const {
    if (m_dictionary)
        return text::hyphenateText(text, preambleLength, *m_dictionary);
    if (m_builtIn && m_patterns)
        return text::hyphenateText(text, preambleLength, *m_builtIn, *m_patterns);
    return std::string(text);
}

std::string hyphenationLanguageList(const std::filesystem::path& folder) {
    // The built-in rules come first. Their file column is empty, which is why each line ends in a
    // tab.
    std::string list = "de\tDeutsch\t\nen\tEnglish\t\n";
    for (const text::InstalledDictionary& d : text::findDictionaries(folder)) {
        list += std::string(d.language->code) + "\t" + text::cp1252ToUtf8(d.language->name) + "\t" +
                d.file.string() + "\n";
    }
    return list;
}

} // namespace versilla::cli
