/*
 * Provides a fixed catalog of hyphenation languages and looks for their "hyph_<stem>.dic" files in
 * a folder. findDictionaries walks the catalog in order and stores in each InstalledDictionary a
 * pointer to an element of the function-local static catalog, so those pointers stay valid for the
 * rest of the program. dictionaryByNumber and dictionaryByCode search such a list and return
 * pointers into the caller's vector, so those pointers last only as long as that vector is left
 * unchanged.
 */
#include "text/HyphenDictionaries.h"

#include <algorithm>
#include <system_error>

namespace versilla::text {

const std::vector<DictionaryLanguage>& dictionaryCatalog() {
    // The numbers are stored in the settings row: never renumber, only append.
    // Names are each language's own name, as a singer looks for it.
    static const std::vector<DictionaryLanguage> catalog = {
        {2, "de_DE", "Deutsch (W\xF6rterbuch)", {"de_DE", "de", "de_AT", "de_CH"}},
        {3, "en_US", "English (dictionary)", {"en_US", "en"}},
        {4, "fr", "Fran\xE7" "ais", {"fr", "fr_FR"}},
        {5, "it_IT", "Italiano", {"it_IT", "it"}},
        {6, "es_ES", "Espa\xF1ol", {"es_ES", "es"}},
        {7, "nl_NL", "Nederlands", {"nl_NL", "nl"}},
        {8, "en_GB", "English (GB, dictionary)", {"en_GB"}},
        {9, "pt_PT", "Portugu\xEAs", {"pt_PT", "pt"}},
        {10, "pt_BR", "Portugu\xEAs (Brasil)", {"pt_BR"}},
        {11, "ca", "Catal\xE0", {"ca", "ca_ES"}},
        {12, "da_DK", "Dansk", {"da_DK", "da"}},
        {13, "sv", "Svenska", {"sv", "sv_SE"}},
        {14, "nb_NO", "Norsk bokm\xE5l", {"nb_NO", "nb", "no_NO", "no"}},
        {15, "nn_NO", "Norsk nynorsk", {"nn_NO", "nn"}},
        {16, "is", "\xCDslenska", {"is", "is_IS"}},
        {17, "ga_IE", "Gaeilge", {"ga_IE", "ga"}},
        {18, "gl", "Galego", {"gl", "gl_ES"}},
        {19, "af_ZA", "Afrikaans", {"af_ZA", "af"}},
        {20, "eu", "Euskara", {"eu", "eu_ES"}},
        {21, "id_ID", "Bahasa Indonesia", {"id_ID", "id"}},
        {22, "sq_AL", "Shqip", {"sq_AL", "sq"}},
        {23, "et_EE", "Eesti", {"et_EE", "et"}},
        {24, "oc_FR", "Occitan", {"oc_FR", "oc"}},
        {25, "la", "Latina", {"la"}},
    };
    // The catalog is built on the first call and kept for the program's lifetime;
    // InstalledDictionary::language relies on this.
    return catalog;
}

std::filesystem::path systemDictionaryFolder() {
    return "/usr/share/hyphen";
}

std::vector<InstalledDictionary> findDictionaries(const std::filesystem::path& folder) {
    std::vector<InstalledDictionary> found;
    for (const DictionaryLanguage& language : dictionaryCatalog()) {
        for (const std::string_view stem : language.stems) {
            // Example: the stem "de_AT" in folder F gives F/"hyph_de_AT.dic".
            std::filesystem::path file = folder / ("hyph_" + std::string(stem) + ".dic");
            // With the error_code overload, is_regular_file reports false instead of throwing for
            // a missing or unreadable folder, which is why such a folder gives an empty list.
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec)) { // follows the links between regions
                found.push_back(InstalledDictionary{&language, std::move(file)});
                // Only the first stem present in a language's list is taken: with both
                // hyph_de_DE.dic and hyph_de.dic present, German is offered once, from
                // hyph_de_DE.dic.
                break;
            }
        }
    }
    return found;
}

const InstalledDictionary* dictionaryByNumber(const std::vector<InstalledDictionary>& list, int number) {
    // Linear search. findDictionaries adds each catalog language at most once, so at most one
    // entry can carry a given number.
    const auto it = std::find_if(list.begin(), list.end(),
                                 [number](const InstalledDictionary& d) { return d.language->number == number; });
    return it == list.end() ? nullptr : &*it;
}

const InstalledDictionary* dictionaryByCode(const std::vector<InstalledDictionary>& list, std::string_view code) {
    for (const InstalledDictionary& d : list) {
        // The language code is checked before the stems, and entries are tested in list order, so
        // the first match wins. Example: "no" is no language's code but is a stem of Norsk bokmål,
        // so it finds that dictionary.
        if (d.language->code == code)
            return &d;
        const auto& stems = d.language->stems;
        if (std::find(stems.begin(), stems.end(), code) != stems.end())
            return &d;
    }
    return nullptr;
}

} // namespace versilla::text
