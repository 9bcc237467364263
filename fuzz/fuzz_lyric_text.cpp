// libFuzzer target: any bytes as a lyric text file go through the reader, line
// ends, hyphenation (German rules and English patterns, with a preamble) and
// the assignment text, and the syllable walk over it always moves forward and
// ends; no crash, hang or sanitizer report.
#include "lyrics/AssignmentText.h"
#include "song/LyricTextFile.h"
#include "text/Hyphenation.h"
#include "text/LineEnds.h"
#include "text/TQuillonHyphenator.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& inputFile()
{
    static const fs::path path = fs::temp_directory_path() / ("versilla-fuzz-lyrics-" + std::to_string(::getpid()) + ".txt");
    return path;
}

void walk(const std::string& text)
{
    const int end = static_cast<int>(text.size());
    int position = 0;
    int steps = 0;
    int rows = 0;
    while (position < end) {
        const versilla::lyrics::SyllableStep step = versilla::lyrics::syllableStep(text, position);
        if (step.nextPosition <= position || step.nextPosition > end)
            __builtin_trap(); // the walk must move forward and stay inside the text
        if (step.selStart != position || step.selLength < 0 || step.selStart + step.selLength > end)
            __builtin_trap();
        if (!step.text.empty())
            ++rows;
        position = step.nextPosition;
        if (++steps > end + 1)
            __builtin_trap();
    }
    if (versilla::lyrics::countSyllablesLeft(text, 0) < 0)
        __builtin_trap();
    (void)rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // First byte: preamble length and language; the rest is the file.
    const std::size_t preamble = data[0] >> 1;
    const auto language = (data[0] & 1) ? versilla::text::HyphenLanguage::English : versilla::text::HyphenLanguage::German;
    {
        std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const versilla::song::LyricTextLoad load = versilla::song::loadLyricText(inputFile());
    if (!load.status || load.text.size() != size - 1)
        __builtin_trap(); // every byte is read, unchanged

    static const versilla::text::TQuillonHyphenator hyphenator;
    const std::string lines = versilla::text::bareLfToCrLf(load.text);
    const std::string hyphenated = versilla::text::hyphenateText(lines, preamble, language, hyphenator);
    if (hyphenated.compare(0, std::min(preamble, lines.size()), lines, 0, std::min(preamble, lines.size())) != 0)
        __builtin_trap(); // the preamble stays exactly as it was
    walk(versilla::lyrics::buildAssignmentText(hyphenated));
    walk(hyphenated);
    return 0;
}
