/*
 * Reads and writes karaoke lyrics that are stored as MIDI text events (Soft Karaoke: '@' headers,
 * syllable texts, and '/' or '\' markers for line and paragraph breaks), and lyric events written
 * the same way. findSoftKaraoke chooses the syllable track. importSoftKaraoke turns that track's
 * events into rows, adding line-break rows and ending each syllable with a blank or the no-space
 * mark. softKaraokeItems turns rows back into text events. checkLyricKinds compares the syllable
 * ticks of both kinds, and the remaining functions build headers, titles, file names and LRC text.
 */
#include "song/SoftKaraoke.h"

#include "text/HyphenDictionaries.h"

#include "core/TMidiFile.h"
#include "lyrics/AssignmentList.h"
#include "lyrics/Marks.h"
#include "song/LyricForms.h"
#include "song/SongScan.h"
#include "text/CodePage1252.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace versilla::song {

namespace {

// Text events (0x01) carry Soft Karaoke; lyric events (0x05) carry lyrics.
constexpr std::uint8_t kMetaText = 0x01;
constexpr std::uint8_t kMetaLyric = 0x05;

bool isHeader(std::string_view text) { return !text.empty() && text.front() == '@'; }
// A marker at the start of a text begins a new line ('/') or a new paragraph ('\').
bool isMarker(char c) { return c == '\\' || c == '/'; }

/// The text of a syllable event without control characters (a line feed some
/// files end their texts with would otherwise refuse the row).
std::string cleanText(const core::TMidiEvent& ev)
{
    // Decodes via fromSongEncoding into a local buffer, then drops bytes below 0x20; the unsigned
    // cast keeps bytes above 0x7F, which would be negative as plain char.
    std::string buffer;
    const std::string_view text = fromSongEncoding(core::EventText(ev), buffer);
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    return out;
}

// findSoftKaraoke's per-track result: the event indices of its syllable texts, whether any of them
// opens with a marker, and whether the track held an @K header.
struct TrackScan {
    std::vector<std::int32_t> syllables;
    bool markers = false;
    bool karHeader = false;
};

// Only A to Z change; every other byte passes through.
std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

bool isTrackLabel(std::string_view text)
{
    // A blank text or one that starts with a marker is never a label. Example: "Lyric Track "
    // trims to "lyric track", which ends in "track" with a blank before it, so it is a label.
    // "Track" alone is too short and "soundtrack" has no separator, so both stay syllables.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos || isMarker(text[first]))
        return false;
    const std::size_t last = text.find_last_not_of(' ');
    const std::string label = lowerAscii(text.substr(first, last - first + 1));
    // "note track", "lyric track", "notes/lyric track": words, then "track". (A
    // text that is just the track's name may well be the first word sung.)
    constexpr std::string_view kTrack = "track";
    if (label.size() <= kTrack.size() + 1 || label.compare(label.size() - kTrack.size(), kTrack.size(), kTrack) != 0)
        return false;
    const char before = label[label.size() - kTrack.size() - 1];
    return before == ' ' || before == '/';
}

namespace {

/// Whether a syllable text begins a new word: a space or a marker first.
bool beginsWord(std::string_view text) { return !text.empty() && (text.front() == ' ' || isMarker(text.front())); }

// Uses std::filesystem, so the directory is dropped along with the extension: "songs/a.kar" gives
// "a".
std::string withoutExtension(std::string_view path)
{
    return std::filesystem::path(std::string(path)).stem().string();
}

} // namespace

LyricKind lyricKindOf(std::int64_t value)
{
    // Every value other than 1 or 2, including out-of-range ones, means lyric events.
    switch (value) {
    case 1:
        return LyricKind::SoftKaraoke;
    case 2:
        return LyricKind::Both;
    default:
        return LyricKind::LyricEvents;
    }
}

bool hasLyricEvents(const core::TMidiFile& song)
{
    for (std::int32_t t = 0; t < song.TrackCount(); ++t)
        if (const core::TMidiTrack* track = song.GetTrack(t))
            for (const core::TMidiEvent& ev : track->Events)
                if (ev.isMeta(kMetaLyric))
                    return true;
    return false;
}

std::optional<SoftKaraokeSet> findSoftKaraoke(const core::TMidiFile& song)
{
    SoftKaraokeSet set;
    // Indexed by track number; a negative track count gives an empty vector.
    std::vector<TrackScan> scans(static_cast<std::size_t>(std::max(song.TrackCount(), 0)));
    bool karHeader = false;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        if (!track)
            continue;
        TrackScan& scan = scans[static_cast<std::size_t>(t)];
        for (std::int32_t i = 0; i < track->EventCount(); ++i) {
            const core::TMidiEvent& ev = track->Events[static_cast<std::size_t>(i)];
            if (!ev.isMeta(kMetaText))
                continue;
            const std::string_view text = core::EventText(ev);
            // Headers from every track are kept in file order; an '@K' or '@k' header marks both
            // this track and the file.
            if (isHeader(text)) {
                set.headers.emplace_back(text);
                if (text.size() > 1 && (text[1] == 'K' || text[1] == 'k'))
                    scan.karHeader = karHeader = true;
                continue;
            }
            // A converter's label naming the track is no syllable.
            if (scan.syllables.empty() && isTrackLabel(text))
                continue;
            scan.syllables.push_back(i);
            if (!text.empty() && isMarker(text.front()))
                scan.markers = true;
        }
    }

    // Among the tracks the filter accepts, picks the one with the most syllables; the strict
    // comparison keeps the lower track on a tie, and -1 means no accepted track has syllables.
    auto pick = [&](auto accept) {
        std::int32_t best = -1;
        for (std::size_t t = 0; t < scans.size(); ++t)
            if (accept(scans[t]) && !scans[t].syllables.empty() &&
                (best < 0 || scans[t].syllables.size() > scans[static_cast<std::size_t>(best)].syllables.size()))
                best = static_cast<std::int32_t>(t);
        return best;
    };
    // Marker use decides first. Only when no track uses markers does an @K header let a track in,
    // preferring tracks that carry the header and then any track.
    std::int32_t track = pick([](const TrackScan& s) { return s.markers; });
    if (track < 0 && karHeader) {
        track = pick([](const TrackScan& s) { return s.karHeader; });
        if (track < 0)
            track = pick([](const TrackScan&) { return true; });
    }
    // Without markers and without an @K header the song is not Soft Karaoke. With an @K header but
    // no syllables anywhere, a set with track -1 still carries the headers.
    if (track < 0 && !karHeader)
        return std::nullopt;
    set.track = track;
    if (track >= 0)
        set.syllableEvents = scans[static_cast<std::size_t>(track)].syllables;
    return set;
}

bool lyricEventsFollowKaraokeConvention(const core::TMidiFile& song)
{
    std::int64_t texts = 0;
    std::int64_t wordStarts = 0;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        if (!track)
            continue;
        for (const core::TMidiEvent& ev : track->Events) {
            if (!ev.isMeta(kMetaLyric))
                continue;
            const std::string text = cleanText(ev);
            if (text.find_first_not_of(' ') == std::string::npos)
                continue; // a line break of this system's own, or nothing
            // One text that ends in a blank settles the matter for the whole song, even after
            // control characters are stripped: "word \n" cleans to "word ".
            if (text.back() == ' ')
                return false; // a word ended by a blank: this system's own way
            // Example: 40 non-blank texts with 10 word starts pass (40 >= 40); with 9 word starts
            // they fail.
            ++texts;
            if (beginsWord(text))
                ++wordStarts;
        }
    }
    // Words run a syllable or two: a song whose texts seldom start with a blank
    // or marker writes its words some other way (or not at all).
    return wordStarts > 0 && wordStarts * 4 >= texts;
}

std::vector<SoftKaraokeSet> karaokeLyricSets(const core::TMidiFile& song)
{
    std::vector<SoftKaraokeSet> sets;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        if (!track)
            continue;
        SoftKaraokeSet set;
        set.track = t;
        for (std::int32_t i = 0; i < track->EventCount(); ++i) {
            const core::TMidiEvent& ev = track->Events[static_cast<std::size_t>(i)];
            if (!ev.isMeta(kMetaLyric))
                continue;
            // As in findSoftKaraoke, only the first lyric event of a track may be taken as a
            // label.
            if (set.syllableEvents.empty() && isTrackLabel(core::EventText(ev)))
                continue;
            set.syllableEvents.push_back(i);
        }
        // Tracks without lyric events get no set, so the sets' tracks ascend but may skip numbers.
        if (!set.syllableEvents.empty())
            sets.push_back(std::move(set));
    }
    return sets;
}

SoftKaraokeImport importSoftKaraoke(const core::TMidiFile& song, const SoftKaraokeSet& set,
                                    const TempoList& tempoList)
{
    SoftKaraokeImport out;
    // A negative or absent track yields an empty import, and rowsPerEvent is empty too.
    const core::TMidiTrack* track = set.track >= 0 ? song.GetTrack(set.track) : nullptr;
    if (!track)
        return out;
    std::vector<std::string> texts;
    std::vector<std::int32_t> ticks;
    // Holds one count per entry of syllableEvents; an index outside the track is skipped and its
    // count stays 0.
    out.rowsPerEvent.assign(set.syllableEvents.size(), 0);
    std::vector<std::size_t> eventOfText; // entry of syllableEvents each text came from
    for (std::size_t e = 0; e < set.syllableEvents.size(); ++e) {
        const std::int32_t index = set.syllableEvents[e];
        if (index < 0 || index >= track->EventCount())
            continue;
        eventOfText.push_back(e);
        const core::TMidiEvent& ev = track->Events[static_cast<std::size_t>(index)];
        texts.push_back(cleanText(ev));
        ticks.push_back(ev.Ticks);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // CountRows' destructor stores how many rows this text produced, even when the loop
        // continues early. A text yields at most two rows (a line break and a syllable), so the
        // uint8_t count always holds it.
        const std::size_t rowsBefore = out.rows.size();
        // Counted however this text's turn ends.
        struct CountRows {
            SoftKaraokeImport& out;
            std::size_t before;
            std::size_t event;
            ~CountRows() { out.rowsPerEvent[event] = static_cast<std::uint8_t>(out.rows.size() - before); }
        } countRows{out, rowsBefore, eventOfText[i]};
        std::string_view text = texts[i];
        // Soft Karaoke keeps no times of its own: the ms come from the tick through the tempo
        // list, and a line-break row shares its tick and time with its syllable.
        const std::int32_t ms = ticksToMs(tempoList, ticks[i]);
        bool lineBreak = false;
        bool paragraph = false;
        // Several leading markers still give only one line-break row, and any '\' among them makes
        // it a paragraph. paragraphs gets one entry per line-break row, in order.
        while (!text.empty() && isMarker(text.front())) {
            lineBreak = true;
            paragraph = paragraph || text.front() == '\\';
            text.remove_prefix(1);
        }
        if (lineBreak) {
            out.rows.push_back({ms, std::string(lyrics::kLineBreakText), ticks[i], 0, 1});
            out.paragraphs.push_back(paragraph);
        }
        const std::size_t first = text.find_first_not_of(' ');
        // A text made only of markers or blanks gives at most its line-break row.
        if (first == std::string_view::npos)
            continue;
        text.remove_prefix(first);
        const bool trailingSpace = text.back() == ' ';
        text = trimTrailingBlanks(text);
        // The next text that says anything decides whether this word goes on.
        bool wordEnds = trailingSpace;
        if (!wordEnds) {
            wordEnds = true;
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                // Only fully empty texts are skipped; a text of blanks counts as starting a word.
                if (texts[j].empty())
                    continue;
                wordEnds = beginsWord(texts[j]);
                break;
            }
        }
        std::string row = protectSyllable(text);
        row += wordEnds ? ' ' : lyrics::kNoSpace;
        out.rows.push_back({ms, std::move(row), ticks[i], 0, 1});
    }
    return out;
}

SoftKaraokeImport importKaraokeLyrics(const core::TMidiFile& song, const SoftKaraokeSet& set,
                                     const TempoList& tempoList)
{
    SoftKaraokeImport imported = importSoftKaraoke(song, set, tempoList);
    // The lyric event of a word before a line break carries no blank, which
    // reads back as the no-space mark: the rows are given that form at once, so
    // writing and reading the song again leaves them as they are.
    std::vector<ImportRow>& rows = imported.rows;
    // Example: the rows "love " and "¶" become "love" with the no-space mark, followed by the line
    // break; a syllable that already ends in the mark is left alone.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (isLineBreakText(rows[i + 1].text) && !rows[i].text.empty() && rows[i].text.back() == ' ')
            rows[i].text.back() = lyrics::kNoSpace;
    return imported;
}

std::vector<MetaItem> softKaraokeItems(const std::vector<RowToWrite>& rows, const std::vector<bool>& paragraphs,
                                       const std::vector<std::string>& headers)
{
    std::vector<MetaItem> items;
    items.reserve(headers.size() + rows.size());
    // Headers come first, at tick 0, in the order given.
    for (const std::string& header : headers)
        items.push_back({header, 0, kMetaText});

    std::size_t breaks = 0;
    bool pending = false;
    char marker = '/';
    std::int32_t markerTick = 0;
    // Writes a pending marker as a text of its own at its line break's tick.
    auto flushMarker = [&] {
        if (pending)
            items.push_back({std::string(1, marker), markerTick, kMetaText});
        pending = false;
    };
    for (const RowToWrite& row : rows) {
        if (isLineBreakText(row.text)) {
            // A second line break before any syllable writes the first one as a lone marker.
            flushMarker();
            pending = true;
            // The n-th line-break row takes the n-th paragraphs flag; when a flag is missing the
            // marker is '/'.
            marker = breaks < paragraphs.size() && paragraphs[breaks] ? '\\' : '/';
            markerTick = row.gesticks;
            ++breaks;
            continue;
        }
        std::string text = lyricEventText(row.text, false);
        // Example: a break and the next syllable both at tick 960 produce one text, "/Hel"; at
        // different ticks the marker is written on its own first, then the syllable.
        if (pending && markerTick == row.gesticks) {
            text.insert(text.begin(), marker);
            pending = false;
        }
        flushMarker();
        items.push_back({std::move(text), row.gesticks, kMetaText});
    }
    // A line break after the last syllable still gets its marker.
    flushMarker();
    return items;
}

namespace {

// The "@L" word for the hyphenation language: the built-in rules (0 German,
// 1 English) or a dictionary's language.
std::string softKaraokeLanguage(std::int32_t sprache)
{
    // sprache 1 means English without consulting the catalog. Any other number takes the catalog's
    // code for that number, with the last matching entry winning, or "de" when no entry matches.
    if (sprache == 1)
        return "ENGL";
    std::string_view code = "de";
    for (const text::DictionaryLanguage& language : text::dictionaryCatalog())
        if (language.number == sprache)
            code = language.code;
    static const std::pair<std::string_view, const char*> kWords[] = {
        {"de", "GERM"}, {"en", "ENGL"}, {"fr", "FREN"}, {"it", "ITAL"}, {"es", "SPAN"}, {"nl", "DUTC"}};
    for (const auto& [prefix, word] : kWords)
        if (code.substr(0, 2) == prefix)
            return word;
    // Other codes fall back to their first two letters in upper case: "pt" gives "PT".
    std::string word(code.substr(0, 2));
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

} // namespace

std::vector<std::string> missingSoftKaraokeHeaders(const std::vector<std::string>& existing, std::int32_t sprache,
                                                   std::string_view title)
{
    auto has = [&](char kind) {
        return std::any_of(existing.begin(), existing.end(), [kind](const std::string& line) {
            // kind - 'A' + 'a' is the lower-case letter, so "@k" counts as a 'K' header.
            return line.size() > 1 && line[0] == '@' && (line[1] == kind || line[1] == kind - 'A' + 'a');
        });
    };
    std::vector<std::string> out;
    // Only missing headers are produced, in the order K, V, L, T; the title header needs a
    // non-empty title.
    if (!has('K'))
        out.emplace_back("@KMIDI KARAOKE FILE");
    if (!has('V'))
        out.emplace_back("@V0100");
    if (!has('L'))
        out.push_back("@L" + softKaraokeLanguage(sprache));
    if (!has('T') && !title.empty())
        out.push_back("@T" + std::string(title));
    return out;
}

std::string songTitle(const core::TMidiFile& song, const std::vector<std::string>& headers, std::string_view path)
{
    // An "@T" header with text after it wins; otherwise the first track's name is used, and
    // otherwise the file name's stem.
    for (const std::string& line : headers)
        if (line.size() > 2 && line[0] == '@' && (line[1] == 'T' || line[1] == 't'))
            return line.substr(2);
    if (const core::TMidiTrack* first = song.GetTrack(0); first && !first->GetName().empty())
        return first->GetName();
    return withoutExtension(path);
}

LyricKindsReport checkLyricKinds(const core::TMidiFile& song)
{
    LyricKindsReport report;
    std::vector<std::int32_t> lyricTicks;
    std::vector<ImportedLyric> scratch;
    // Lyric-event ticks are gathered in one of two ways: as karaoke lyrics imported track by
    // track, or else as every non-line-break piece that importLyricText splits from an event, each
    // at that event's tick.
    const bool karaokeConvention = lyricEventsFollowKaraokeConvention(song);
    if (karaokeConvention) {
        // Counted as opening takes them: markers and labels are no syllables.
        const TempoList none;
        for (const SoftKaraokeSet& set : karaokeLyricSets(song)) {
            LyricKindCount count{set.track, 0};
            for (const ImportRow& row : importKaraokeLyrics(song, set, none).rows)
                if (!isLineBreakText(row.text)) {
                    ++count.syllables;
                    lyricTicks.push_back(row.gesticks);
                }
            report.lyricEvents.push_back(count);
        }
    }
    for (std::int32_t t = 0; t < song.TrackCount() && !karaokeConvention; ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        if (!track)
            continue;
        LyricKindCount count{t, 0};
        bool any = false;
        for (const core::TMidiEvent& ev : track->Events) {
            if (!ev.isMeta(kMetaLyric))
                continue;
            any = true;
            scratch.clear();
            importLyricText(core::EventText(ev), true, scratch);
            for (const ImportedLyric& piece : scratch)
                if (!isLineBreakText(piece.text)) {
                    ++count.syllables;
                    lyricTicks.push_back(ev.Ticks);
                }
        }
        if (any)
            report.lyricEvents.push_back(count);
    }
    // Sorted because the ticks were gathered track by track; the Soft Karaoke ticks come from a
    // single track in event order.
    std::stable_sort(lyricTicks.begin(), lyricTicks.end());

    const std::optional<SoftKaraokeSet> set = findSoftKaraoke(song);
    if (!set || set->track < 0)
        return report;
    TempoList none;
    const SoftKaraokeImport kar = importSoftKaraoke(song, *set, none);
    std::vector<std::int32_t> karTicks;
    for (const ImportRow& row : kar.rows)
        if (!isLineBreakText(row.text))
            karTicks.push_back(row.gesticks);
    report.softKaraoke = LyricKindCount{set->track, static_cast<std::int32_t>(karTicks.size())};
    // Without lyric events only the Soft Karaoke count is reported, and disagree stays false.
    if (report.lyricEvents.empty())
        return report;
    // Compares position by position, and firstDifference is 1-based. Example: 0, 480, 960 against
    // 0, 480, 1000 gives 3. When one list is a prefix of the other, the lengths differ, so the
    // report disagrees without a firstDifference.
    const std::size_t common = std::min(lyricTicks.size(), karTicks.size());
    for (std::size_t i = 0; i < common; ++i)
        if (lyricTicks[i] != karTicks[i]) {
            report.disagree = true;
            report.firstDifference = static_cast<std::int32_t>(i + 1);
            return report;
        }
    report.disagree = lyricTicks.size() != karTicks.size();
    return report;
}

namespace {
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}
} // namespace

// Matches ".KAR" anywhere in the path, in any case, so "a.kar.bak" counts.
bool namesKaraokeFile(std::string_view path) { return upper(path).find(".KAR") != std::string::npos; }

std::string proposedSaveName(std::string_view fileName, LyricKind kind)
{
    const std::string up = upper(fileName);
    // The extension test ignores case. Example: "Song.MID" with SoftKaraoke gives "Song.kar";
    // "Song.KAR" with another kind gives "Song.mid"; "Song.mid" or "Song" is kept as it is for the
    // other kinds.
    const bool mid = up.size() >= 4 && up.compare(up.size() - 4, 4, ".MID") == 0;
    const bool kar = up.size() >= 4 && up.compare(up.size() - 4, 4, ".KAR") == 0;
    const std::string_view stem = mid || kar ? fileName.substr(0, fileName.size() - 4) : fileName;
    if (kind == LyricKind::SoftKaraoke)
        return std::string(stem) + ".kar";
    return kar ? std::string(stem) + ".mid" : std::string(fileName);
}

std::string savedSongName(std::string chosen, LyricKind kind)
{
    if (kind == LyricKind::LyricEvents)
        return withMidExtension(std::move(chosen));
    const std::string up = upper(chosen);
    // For SoftKaraoke and Both, a name that already holds .kar or .mid anywhere, in any case, is
    // kept; otherwise .kar or .mid is appended according to the kind.
    if (up.find(".KAR") != std::string::npos || up.find(".MID") != std::string::npos)
        return chosen;
    return chosen + (kind == LyricKind::SoftKaraoke ? ".kar" : ".mid");
}

std::string lrcTime(std::int32_t ms)
{
    // Clamps negative values to 0, then rounds to hundredths. Example: 61234 ms gives 6123
    // centiseconds, "01:01.23". Minutes have no cap, so 100 minutes print as "100:00.00".
    const std::int64_t centis = (static_cast<std::int64_t>(std::max(ms, 0)) + 5) / 10;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld.%02lld", static_cast<long long>(centis / 6000),
                  static_cast<long long>(centis / 100 % 60), static_cast<long long>(centis % 100));
    return buf;
}

std::string lrcOfRows(const std::vector<lyrics::Row>& rows, std::string_view title)
{
    std::string out;
    // The title and the syllables are converted from Windows-1252 to UTF-8.
    if (!title.empty())
        out += "[ti:" + text::cp1252ToUtf8(title) + "]\n";
    std::string line;
    bool open = false;
    // Closes the open line and drops its trailing blanks; with no open line nothing is written, so
    // consecutive line breaks give no empty lines.
    auto flush = [&] {
        if (!open)
            return;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line;
        out += '\n';
        line.clear();
        open = false;
    };
    for (const lyrics::Row& row : rows) {
        if (isLineBreakText(row.text)) {
            flush();
            continue;
        }
        const std::string time = lrcTime(row.zeit);
        // A line opens with its first syllable's time in square brackets, and each syllable, the
        // first included, is preceded by its own time in angle brackets.
        if (!open) {
            line = "[" + time + "]";
            open = true;
        }
        line += "<" + time + ">";
        line += text::cp1252ToUtf8(lyricEventText(row.text, false));
    }
    flush();
    return out;
}

} // namespace versilla::song
