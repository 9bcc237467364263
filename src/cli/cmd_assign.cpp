// versilla-cli assign SONG LYRICS -o OUT [--melody N] [--text-channel N] [--gleich]
//                    [--intro-lines K] [--hyphenate de|en|CODE] [--dict-dir DIR]
//                    [--encoding auto|utf-8|cp1252|CP] [--as lyric|text|both]
// The automatic assignment without a window: opens SONG, takes the lyric text
// of LYRICS, optionally splits it into syllables, gives every syllable the time of
// the next note of the melody channel, writes the lyrics into the song as
// "Eintragen" does and saves the result as OUT (replaced atomically).
#include "Command.h"
#include "HyphenationChoice.h"
#include "LyricKindOption.h"
#include "SongInput.h"
#include "SongSession.h"

#include "lyrics/AssignmentText.h"
#include "lyrics/Marks.h"
#include "song/AutoAssign.h"
#include "song/LyricTextFile.h"
#include "song/SongWriter.h"
#include "song/WorkingCopies.h"
#include "text/CodePage1252.h"
#include "text/Encoding.h"
#include "text/LineEnds.h"
#include "text/HyphenDictionaries.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace versilla::cli {
namespace {

// The command name used in every message and in the registration.
constexpr const char* kName = "assign";

// Printed for a lone --help or -h. The defaults it states are the ones the parser below sets.
constexpr const char* kHelp =
    "usage: versilla-cli assign SONG LYRICS -o OUT [--melody N] [--text-channel N] [--gleich]\n"
    "                           [--intro-lines K] [--hyphenate de|en|CODE] [--dict-dir DIR]\n"
    "                           [--encoding auto|utf-8|cp1252|CP] [--as lyric|text|both] [--salvage]\n"
    "\n"
    "Gives every syllable of the lyric text LYRICS the time of one note of the\n"
    "melody channel, in order, writes the syllables into SONG as lyric events and\n"
    "saves the result as OUT (SONG itself is never changed).\n"
    "\n"
    "  --melody N         melody channel 1..16 (default 1)\n"
    "  --text-channel N   the lyrics go to the first track with a note-on of channel N\n"
    "                     (default: the melody channel)\n"
    "  --gleich           notes starting at the same tick as the previous note take\n"
    "                     a syllable too (default: they are skipped)\n"
    "  --intro-lines K    the first K lines (title, artist ...) are not sung: their\n"
    "                     words are placed at one quarter note and they are never\n"
    "                     hyphenated (default 0)\n"
    "  --hyphenate de|en|CODE\n"
    "                     split the words into syllables with German or English\n"
    "                     rules or a hyphenation dictionary (CODE as \"versilla-cli\n"
    "                     hyphenate --list\" prints it) first; without it the\n"
    "                     text's own \"-\" marks count\n"
    "  --dict-dir DIR     the folder of the dictionaries (default /usr/share/hyphen)\n"
    "  --encoding E       the encoding of LYRICS: auto (the default: a byte order\n"
    "                     mark, else UTF-8 when the file is valid UTF-8, else\n"
    "                     Windows-1252), utf-8, utf-16le, utf-16be, or an 8-bit\n"
    "                     code page (cp1252, cp1250, cp1251, koi8-r, iso-8859-2 ...)\n"
    "  --as K             write the syllables as lyric events (lyric, the default),\n"
    "                     as Soft Karaoke text events (text, the .kar layout) or both\n"
    "  --salvage          write even when SONG is damaged: what could be read of it\n"
    "                     (without it a damaged SONG is refused, its faults listed)\n"
    "\n"
    "Lines may end in CR LF or a bare LF (a bare LF is read as CR LF).\n"
    "Before assigning, a line \"S syllables, N melody notes\" on standard error\n"
    "compares the syllables after the intro with the notes they will take.\n"
    "Prints one JSON line: {\"rows\":R,\"notesWithoutSyllable\":E,\"syllablesLeft\":S}\n"
    "R rows were written (syllables, line breaks and intro words), E melody notes\n"
    "found no syllable, S syllables were left over when the notes ran out.\n"
    "\n"
    "Exit status: 0 done; 1 refused or failed (a damaged SONG without --salvage, a\n"
    "text without any syllable, no notes on the melody channel, an\n"
    "empty line in the text, a row the save rules refuse, a character outside\n"
    "Windows-1252, a file error) with the reason on standard error and OUT not\n"
    "written; 2 wrong command line.\n";

// Prints the reason as "versilla-cli assign: ..." and gives exit status 1.
int fail(const std::string& message)
{
    std::fprintf(stderr, "versilla-cli %s: %s\n", kName, message.c_str());
    return 1;
}

// Accepts only the whole string as a decimal integer within lo..hi, so "7x", "", " 7" and
// out-of-range values all fail.
bool parseInt(const std::string& text, int lo, int hi, std::int32_t& out)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

// Byte length of the first `lines` lines of a CR LF text, without the last one's
// line end; the whole text when it has fewer line ends.
std::size_t lengthOfLines(std::string_view text, int lines)
{
    std::size_t pos = 0;
    for (int n = 0; n < lines; ++n) {
        const std::size_t cr = text.find('\r', pos);
        if (cr == std::string_view::npos)
            return text.size();
        if (n + 1 == lines)
            return cr;
        pos = cr + 1;
    }
    return 0;
}

// Answers 1/74 with Yes; remembers the message that stopped the run.
class CliPrompter : public Prompter {
public:
    // Every yes/no prompt is answered Yes so the run goes on. Any other prompt is answered Ok and
    // kept in `stop`, except message 1/77; a later prompt replaces an earlier one.
    Answer ask(const Prompt& prompt) override
    {
        if (prompt.buttons == PromptButtons::YesNo)
            return Answer::Yes;
        if (!(prompt.message == MessageId{1, 77}))
            stop = prompt;
        return Answer::Ok;
    }
    std::optional<Prompt> stop;
};

// Parses the options, checks the hyphenation rules, then decodes and prepares the lyric text. It
// then opens SONG in a fresh session, applies the damaged-song rule, runs the automatic
// assignment, writes the lyrics and saves the working copy as OUT. On success it prints one JSON
// line and returns 0; refusals and failures return 1 through fail(), and command-line errors go
// through usageError.
int assignCommand(const std::vector<std::string>& args, const DamagedSongRule& rule)
{
    // --help is recognised only as the sole argument; anywhere else it is an unknown option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    std::vector<std::string> paths;
    std::string out;
    song::WorkspaceSettings settings;
    settings.melodie = 1;
    std::int32_t textChannel = 0;
    std::int32_t introLines = 0;
    std::optional<std::string> hyphenate;
    std::filesystem::path dictFolder = text::systemDictionaryFolder();
    std::optional<text::TextEncoding> encoding; // nullopt: detected
    // Options may come in any order and mix with the two paths. An option that takes a value
    // consumes the next argument whatever it looks like, so "-o --melody" names a file "--melody".
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "-o") {
            if (!hasValue)
                return usageError(kName, "-o takes the output file");
            out = args[++i];
        } else if (arg == "--melody") {
            if (!hasValue || !parseInt(args[i + 1], 1, 16, settings.melodie))
                return usageError(kName, "--melody takes a channel from 1 to 16");
            ++i;
        } else if (arg == "--text-channel") {
            if (!hasValue || !parseInt(args[i + 1], 1, 16, textChannel))
                return usageError(kName, "--text-channel takes a channel from 1 to 16");
            ++i;
        } else if (arg == "--gleich") {
            settings.gleich = true;
        } else if (arg == "--as") {
            if (!hasValue || !parseLyricKind(args[i + 1], settings.lyricKind))
                return usageError(kName, "--as takes lyric, text or both");
            ++i;
        } else if (arg == "--intro-lines") {
            if (!hasValue || !parseInt(args[i + 1], 0, 1000000, introLines))
                return usageError(kName, "--intro-lines takes a number of lines (0 or more)");
            ++i;
        } else if (arg == "--hyphenate") {
            if (!hasValue)
                return usageError(kName, "--hyphenate takes de, en or a dictionary code");
            hyphenate = args[++i];
        } else if (arg == "--dict-dir") {
            if (!hasValue)
                return usageError(kName, "--dict-dir takes a folder");
            dictFolder = args[++i];
        } else if (arg == "--encoding") {
            if (!hasValue || !text::knownEncodingName(args[i + 1]))
                return usageError(kName, "--encoding takes auto, utf-8, utf-16le, utf-16be or an 8-bit code page "
                                         "such as cp1252, cp1250, cp1251, koi8-r, iso-8859-2");
            encoding = text::encodingFromName(args[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(kName, "unknown option '" + arg + "'");
        } else {
            paths.push_back(arg);
        }
    }
    // Exactly two paths are needed: SONG first, then LYRICS.
    if (paths.size() != 2 || out.empty())
        return usageError(kName, "expected SONG, LYRICS and -o OUT");
    // 0 means --text-channel was not given, so the lyrics follow the melody channel; for example,
    // --melody 4 alone gives textspur 4.
    settings.textspur = textChannel != 0 ? textChannel : settings.melodie;

    // The rules are checked before any file is read; the dictionary is loaded once.
    HyphenationChoice hyphenation;
    if (hyphenate) {
        std::string error;
        // An unknown code is a command-line error, while a dictionary that will not load is a run
        // failure.
        switch (hyphenation.choose(*hyphenate, dictFolder, error)) {
        case HyphenationChoice::Lookup::Found:
            break;
        case HyphenationChoice::Lookup::Unknown:
            return usageError(kName, "--hyphenate: " + error);
        case HyphenationChoice::Lookup::LoadFailed:
            return fail(error);
        }
        settings.sprache = hyphenation.sprache(); // the "@L" line of Soft Karaoke texts
    }

    // The lyric text as the editor would hold it.
    const song::LyricTextLoad load = song::loadLyricText(paths[1]);
    if (!load.status)
        return fail(load.status.message());
    // Only an explicit utf-8 choice is checked strictly; detection alone falls back to
    // Windows-1252 for invalid UTF-8.
    if (encoding && encoding->kind == text::TextEncoding::Kind::Utf8 && !text::isValidUtf8(load.text)) {
        std::size_t at = 0;
        // Walks the text with nextCodePoint until it stops, then reports the byte before that
        // point.
        while (at < load.text.size() && text::nextCodePoint(load.text, at))
            ;
        char where[64];
        std::snprintf(where, sizeof where, "invalid UTF-8 near byte %zu", at == 0 ? 0 : at - 1);
        return fail(paths[1] + ": " + where);
    }
    // Without --encoding the encoding is detected, and the one found is named in the error below.
    const text::DecodedText decoded = text::decodeText(load.text, encoding);
    // The working text is still held in Windows-1252.
    const text::Cp1252Result converted = text::utf8ToCp1252(decoded.utf8);
    if (!converted.ok) {
        char where[96];
        // For example, a Greek letter has no Windows-1252 byte and stops the run here, with its
        // code point and byte offset.
        std::snprintf(where, sizeof where, "the character U+%04X at byte %zu has no Windows-1252 byte",
                      static_cast<unsigned>(converted.offending), converted.offendingAt);
        return fail(paths[1] + " (" + decoded.encoding.displayName() + "): " + where);
    }
    std::string lyricText = converted.bytes;
    // Line ends become CR LF before hyphenation, because lengthOfLines counts intro lines by CR.
    lyricText = text::bareLfToCrLf(lyricText);
    // The byte length of the intro is passed as the kept preamble, so the intro lines are never
    // hyphenated.
    if (hyphenate)
        lyricText = hyphenation.hyphenate(lyricText, lengthOfLines(lyricText, introLines));

    // The assignment text, with the intro lines selected from its beginning.
    const std::string assignmentText = lyrics::buildAssignmentText(lyricText);
    // Assigning nothing would write the song back without any of its lyrics.
    if (lyrics::countSyllablesLeft(assignmentText, 0) == 0)
        return fail(paths[1] + ": the lyric text holds no syllable; nothing written");
    // selLength is the byte length of the intro in the assignment text: it ends after K line-break
    // marks, each followed by a line feed. For example, K = 1 with the first mark at byte 10 gives
    // selLength 12.
    int selLength = 0;
    if (introLines > 0) {
        std::size_t pos = 0;
        for (int n = 0; n < introLines; ++n) {
            const std::size_t mark = assignmentText.find(lyrics::kLineBreak, pos);
            // Fewer than K marks stops the run before any song is opened.
            if (mark == std::string::npos)
                return fail(paths[1] + ": --intro-lines " + std::to_string(introLines) +
                            ": the text has fewer lines after the intro");
            pos = mark + 2; // the mark and its line feed
        }
        // min keeps selLength inside the text should a mark end it.
        selLength = static_cast<int>(std::min(pos, assignmentText.size()));
    }

    std::string error;
    // From here on the session folder exists, and every return below removes it through the
    // session's destructor.
    auto session = SongSession::create(error);
    if (!session)
        return fail(error);
    song::Workspace& ws = session->workspace();
    ws.setSettings(settings);
    const song::CommandResult opened = ws.openFile(paths[0]);
    // Failed carries an error text; Refused carries a message id whose text is looked up.
    if (opened.outcome == song::Outcome::Failed)
        return fail(opened.error);
    if (opened.outcome == song::Outcome::Refused)
        return fail(paths[0] + ": " + messageText(opened.message->message, opened.message->appendText));
    // Checked after opening, since the faults come from reading SONG. With --salvage the run goes
    // on with what could be read.
    if (rule.refuses(kName, paths[0], opened.faults))
        return 1;

    // The check the editor shows on entering tab 4.
    const song::SyllableNoteCount check = song::countSyllablesAndNotes(ws.song(), settings.melodie, settings.gleich,
                                                                       assignmentText, selLength);
    // Printed only when a note count is known. The comparison is for information and never stops
    // the run.
    if (check.notes)
        std::fprintf(stderr, "versilla-cli %s: %d syllables, %d melody notes%s\n", kName, check.syllables, *check.notes,
                     check.matches() ? "" : " (they differ)");

    CliPrompter prompter;
    song::AutoAssignInput input;
    input.text = assignmentText;
    // The selection covers the intro at the start of the text, bytes 0 to selLength.
    input.selStart = 0;
    input.selLength = selLength;
    const song::AutoAssignResult run = song::autoAssign(ws, input, prompter);
    switch (run.outcome) {
    case song::AutoAssignOutcome::Done:
        break;
    case song::AutoAssignOutcome::Stopped:
        if (prompter.stop)
            return fail(messageText(prompter.stop->message, prompter.stop->appendText));
        return fail("the assignment stopped");
    case song::AutoAssignOutcome::Refused:
        return fail(messageText(run.refusal->message, run.refusal->appendText));
    case song::AutoAssignOutcome::Failed:
        return fail(run.error);
    }
    // Counted from the assignment list before the lyrics are written.
    const int rows = static_cast<int>(ws.list().rows().size());
    // Syllables from the position where the assignment ended onward are the leftovers reported in
    // the JSON.
    const int left = lyrics::countSyllablesLeft(assignmentText, run.nextPosition);

    // The lyrics are written into the working copy, so SONG itself is left unchanged.
    const song::CommandResult written = ws.writeLyrics();
    if (written.outcome == song::Outcome::Failed)
        return fail(written.error);
    if (written.outcome == song::Outcome::Refused)
        return fail(messageText(written.message->message, written.message->appendText));

    std::string bytes;
    // OUT receives the bytes of the working copy sylo1 after writing.
    if (song::SongStatus s = song::readFileBytes(ws.workingCopies().sylo1(), bytes); !s)
        return fail(s.message());
    if (song::SongStatus s = song::writeFileAtomically(out, bytes); !s)
        return fail(s.message());
    // emptySyllables is reported as the number of melody notes that got no syllable.
    std::printf("{\"rows\":%d,\"notesWithoutSyllable\":%d,\"syllablesLeft\":%d}\n", rows, run.emptySyllables, left);
    return 0;
}

// Registered during static initialisation. The usage line leaves out [--salvage], which the
// program adds for song-writing commands.
const SongWritingCommand reg(kName,
                  "SONG LYRICS -o OUT [--melody N] [--text-channel N] [--gleich] [--intro-lines K] "
                  "[--hyphenate de|en|CODE] [--dict-dir DIR] [--encoding auto|utf-8|cp1252|CP] [--as lyric|text|both]   "
                  "(--help for details)",
                  &assignCommand);

} // namespace
} // namespace versilla::cli
