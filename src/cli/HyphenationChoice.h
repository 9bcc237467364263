#pragma once
// The hyphenation rules a command line names: "de" and "en" for the built-in
// German rules and English patterns, or the code of a dictionary language.
#include "text/DictionaryHyphenator.h"
#include "text/Hyphenation.h"
#include "text/TQuillonHyphenator.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace versilla::cli {

/// Rules chosen for one run; the dictionary is loaded once for the whole run.
class HyphenationChoice {
public:
    enum class Lookup {
        Found,      ///< ready to hyphenate
        Unknown,    ///< neither "de", "en" nor a dictionary of the folder (a command-line error)
        LoadFailed, ///< the dictionary is there but cannot be loaded (`error` says why)
    };

    /// Chooses the rules named `code`, looking for dictionaries in `folder`.
    Lookup choose(std::string_view code, const std::filesystem::path& folder, std::string& error);

    /// The hyphenation run over `text` (Windows-1252, CR LF) with the chosen
    /// rules; the first `preambleLength` bytes are kept. Never fails.
    std::string hyphenate(std::string_view text, std::size_t preambleLength) const;

    /// The "SPRACHE" value of the chosen rules (0 before any choice).
    int sprache() const { return m_sprache; }

private:
    std::optional<text::HyphenLanguage> m_builtIn;
    std::unique_ptr<text::TQuillonHyphenator> m_patterns;
    std::unique_ptr<text::DictionaryHyphenator> m_dictionary;
    int m_sprache = 0;
};

/// The lines "code<TAB>name<TAB>file" (UTF-8) of the built-in rules ("de", "en",
/// no file) and of every dictionary in `folder`, one line each.
std::string hyphenationLanguageList(const std::filesystem::path& folder);

} // namespace versilla::cli
