#include "song/Workspace.h"

#include "core/TMidiFile.h"
#include "core/TimeText.h"
#include "song/LyricForms.h"
#include "song/LyricWriting.h"
#include "song/SongWriter.h"
#include "song/TempoChange.h"

#include <algorithm>
#include <unordered_set>

namespace versilla::song {

namespace {

constexpr std::uint8_t kMetaLyric = 0x05;
constexpr std::size_t kSongNameMax = 50;

/// Shows the information window for the life of a command; idle() on every way out.
class BusyScope {
public:
    BusyScope(WorkspaceObserver* observer, std::string_view key, bool disable) : m_observer(observer)
    {
        if (m_observer)
            m_observer->busy(key, disable);
    }
    ~BusyScope()
    {
        if (m_observer)
            m_observer->idle();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    WorkspaceObserver* m_observer;
};

/// The views of the list get one reset instead of a call per row.
class ViewBracket {
public:
    explicit ViewBracket(lyrics::AssignmentList& list) : m_list(list) { m_list.beginBulk(); }
    ~ViewBracket() { m_list.endBulk(); }
    ViewBracket(const ViewBracket&) = delete;
    ViewBracket& operator=(const ViewBracket&) = delete;

private:
    lyrics::AssignmentList& m_list;
};

/// The bulk-update mark is set from here to the end of the scope, whatever way it is left.
class BulkMark {
public:
    explicit BulkMark(lyrics::AssignmentList& list) : m_list(list) { m_list.marks().bulkUpdate = true; }
    ~BulkMark() { m_list.marks().bulkUpdate = false; }
    BulkMark(const BulkMark&) = delete;
    BulkMark& operator=(const BulkMark&) = delete;

private:
    lyrics::AssignmentList& m_list;
};

std::string_view withoutFinalNoSpace(std::string_view text)
{
    if (!text.empty() && text.back() == lyrics::kNoSpace)
        text.remove_suffix(1);
    return text;
}

std::string fileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string folderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

} // namespace


// ---- facts ------------------------------------------------------------------------

std::string SongFacts::formatText() const { return std::to_string(format); }
std::string SongFacts::dauerText() const { return core::MsToTimeText(songLengthMs); }
std::string SongFacts::tempoText() const { return std::to_string(shownBpm); }

// ---- construction ----------------------------------------------------------------

std::optional<Refusal> timeBaseRefusal(std::int32_t division)
{
    if (division == 0)
        return Refusal{MessageId{1, 153}, {}, {}, PromptIcon::Error};
    if ((division & 0x8000) == 0)
        return std::nullopt;
    const int fps = 256 - (division >> 8);
    const int perFrame = division & 0xFF;
    return Refusal{MessageId{1, 152}, std::to_string(fps) + " / " + std::to_string(perFrame), {}, PromptIcon::Error};
}

Workspace::Workspace(core::TMidiFile& song, std::filesystem::path dataFolder)
    : m_song(song), m_copies(std::move(dataFolder))
{
    lyrics::SaveContext context;
    context.songLengthMs = [this] { return m_facts.songLengthMs; };
    context.msToTicks = [this](std::int32_t ms) { return song::msToTicks(m_tempoList, ms); };
    m_list.setSaveContext(std::move(context));
}

Workspace::~Workspace() = default;

storage::Status Workspace::createList() { return m_list.create(m_copies.folder()); }

double Workspace::achtelOf(std::int32_t ticks) const
{
    return m_facts.ticksPerEighth > 0 ? static_cast<double>(ticks) / m_facts.ticksPerEighth : 0.0;
}

void Workspace::rebuildMelodyNotes()
{
    m_melodyNotes = collectMelodyNotes(m_song, melodyStatusByte(m_settings.melodie), m_settings.gleich);
}

std::optional<Refusal> Workspace::appendImported(const ImportRow& row)
{
    lyrics::Row r;
    r.zeit = row.zeit;
    r.text = row.text;
    r.strzeit = core::MsToTimeText(row.zeit);
    r.gesticks = row.gesticks;
    r.start = row.start;
    r.mehrfach = row.mehrfach;
    r.achtel = achtelOf(row.gesticks);
    auto refusal = m_list.appendRow(r);
    if (refusal)
        m_list.cancel();
    return refusal;
}

void Workspace::takeFreshSnapshot()
{
    m_rowSnapshot.clear();
    m_list.takeSnapshot(m_rowSnapshot, lyrics::SnapshotMode::Other);
}

// Right after the list was made to match the song: its texts are the song's lyrics.
void Workspace::takeSongLyrics()
{
    m_songLyrics.clear();
    m_songLyrics.reserve(m_rowSnapshot.size());
    for (const lyrics::TLyrics& entry : m_rowSnapshot)
        m_songLyrics.push_back(entry.text);
}

void Workspace::dropRows(const std::unordered_set<std::uint32_t>& recNos)
{
    for (int pos = m_list.rowCount() - 1; pos >= 0 && !recNos.empty(); --pos)
        if (recNos.count(m_list.row(pos).recNo) != 0)
            (void)m_list.removeAt(pos);
}

// The list now holds what the song holds: nothing to write, nothing to undo, and
// the staff must take it again.
void Workspace::listMatchesSong()
{
    lyrics::ListMarks& marks = m_list.marks();
    marks.listChanged = false;
    marks.staffRefresh = true;
    marks.writeUndoEnabled = false;
    m_list.first();
    m_list.notifyMarksChanged();
}

void Workspace::deriveTempoFacts()
{
    m_facts.endTick = endTick(m_song);
    const std::int32_t perEighth = m_facts.ticksPerEighth;
    // Rounded up in 64 bits: an end tick near the top of the 32-bit range must not wrap.
    m_facts.eighthCount =
        perEighth > 0 && m_facts.endTick > 0
            ? static_cast<std::int32_t>((std::int64_t{m_facts.endTick} + perEighth - 1) / perEighth)
            : 0;
    m_facts.songLengthMs = songLengthMs(m_tempoList, m_facts.endTick);
}

// The lists writing and undo take again from the song: time signatures, the tempo
// list (the list as read at opening stays), end tick, length, format, name.
void Workspace::rebuildFromSong(bool undoMode)
{
    TimeSignatureScan scan = scanTimeSignatures(m_song);
    m_timeSignatures = std::move(scan.list);
    m_facts.timeSignature = scan.last;
    if (!scan.firstShown.empty())
        m_facts.taktart = scan.firstShown;
    m_facts.format = m_song.Format();
    m_facts.trackCount = m_song.TrackCount();
    m_tempoList = buildTempoList(readTempoList(m_song), m_song.Division());
    deriveTempoFacts();
    m_facts.songName = shownSongName(m_song);
    if (undoMode) {
        m_facts.shownBpm = m_tempoList.front().bpm;
        m_facts.bpmOffset = 0;
    }
}

// ---- lyric kinds ------------------------------------------------------------------------

void Workspace::findLyricKinds() { m_lyricKinds = checkLyricKinds(m_song); }

std::string Workspace::songTitle() const
{
    static const std::vector<std::string> kNone;
    return song::songTitle(m_song, m_karaoke ? m_karaoke->headers : kNone, m_facts.path);
}

std::string Workspace::lrc() const { return lrcOfRows(m_list.rows(), songTitle()); }

// ---- open ---------------------------------------------------------------------------

CommandResult Workspace::open(Prompter& prompter, SongFileChooser& chooser)
{
    const Prompt guard{MessageId{1, 17}, {}, PromptIcon::Question, PromptButtons::YesNo, Answer::No};
    if (m_list.marks().listChanged) {
        if (prompter.ask(guard) != Answer::Yes)
            return CommandResult::cancelled();
    } else if (m_flags.songUnsaved) {
        Prompt unsaved = guard;
        unsaved.message = MessageId{1, 18};
        if (prompter.ask(unsaved) != Answer::Yes)
            return CommandResult::cancelled();
    }
    const auto chosen = chooser.chooseSongToOpen(m_copies.lastChosenPath().value_or(std::string()));
    if (!chosen)
        return CommandResult::cancelled();
    return openFile(*chosen);
}

CommandResult Workspace::openFile(const std::string& chosen)
{
    if (!m_list.isOpen())
        return CommandResult::failed("the assignment list \"texte\" is not open");
    // The preset of the next open dialog; a failure here costs only that convenience.
    (void)m_copies.rememberChosenPath(chosen);

    BusyScope busy(m_observer, " 5text2", true);
    std::string bytes;
    if (SongStatus s = readFileBytes(chosen, bytes); !s)
        return CommandResult::failed(s.message());

    // The song object reads the file; a refused or unusable file puts the previous
    // song back, so the open song, its working copy and its lists stay as they were.
    std::string previous(m_song.FileBytes());
    const std::string previousName = m_song.FileName();
    auto restorePrevious = [&] {
        m_song.AdoptBytes(std::move(previous));
        m_song.SetFileName(previousName);
    };
    m_song.AdoptBytes(std::move(bytes));
    // The user hears about a damaged file whatever becomes of it.
    core::ReadFaults faults = m_song.Faults();
    auto withFaults = [&faults](CommandResult result) {
        result.faults = std::move(faults);
        return result;
    };
    if (m_song.Format() == 2) {
        restorePrevious();
        return withFaults(CommandResult::refused(Refusal{MessageId{1, 19}, {}, {}, PromptIcon::Error}));
    }
    if (m_song.TrackCount() == 0) {
        restorePrevious();
        return withFaults(CommandResult::refused(Refusal{MessageId{1, 111}, " " + chosen, {}, PromptIcon::Error}));
    }
    // Every time of the song is counted from ticks per quarter note: a time base
    // in SMPTE frames, or none, would give times that are plainly wrong.
    if (std::optional<Refusal> refusal = timeBaseRefusal(m_song.Division())) {
        restorePrevious();
        return withFaults(CommandResult::refused(std::move(*refusal)));
    }
    if (SongStatus s = writeWorkingFile(m_copies.sylo1(), m_song.FileBytes()); !s) {
        restorePrevious();
        return withFaults(CommandResult::failed(s.message()));
    }
    m_song.SetFileName(m_copies.sylo1().string());
    askMelodyChannel();

    ViewBracket views(m_list);
    std::string leftOut; // time and text of every lyric the list refused
    {
        BulkMark bulk(m_list);

        // Facts.
        m_facts = SongFacts{};
        m_facts.path = withMidExtension(chosen);
        m_facts.format = m_song.Format();
        m_facts.trackCount = m_song.TrackCount();
        m_facts.ticksPerQuarter = m_song.Division();
        m_facts.ticksPerEighth = m_facts.ticksPerQuarter / 2;
        m_facts.songName = shownSongName(m_song);

        // Time signatures, tempo lists, length, melody notes.
        TimeSignatureScan scan = scanTimeSignatures(m_song);
        m_timeSignatures = std::move(scan.list);
        m_facts.timeSignature = scan.last;
        m_facts.taktart = scan.firstShown.empty() ? std::string(kNoTimeSignatureText) : scan.firstShown;
        // The tempo table only brings the entries into tick order; a stable sort in
        // memory gives the same order (equal ticks in reading order).
        m_tempoList = buildTempoList(m_song, &m_tempoAsRead);
        m_facts.openingBpm = m_tempoList.front().bpm;
        m_facts.bpmOffset = 0;
        m_facts.firstTempo = m_tempoList.front().tempo;
        m_facts.shownBpm = m_facts.firstTempo > 0 ? roundHalfEven(60000000.0 / m_facts.firstTempo) : 0;
        deriveTempoFacts();
        rebuildMelodyNotes();

        // The lyrics already in the song: its lyric events, or else its Soft Karaoke texts.
        m_copyrights.clear();
        m_paragraphs.clear();
        std::vector<ImportRow> rows = importSongLyrics(m_song, m_tempoList, &m_copyrights, &m_paragraphs);
        m_karaoke = findSoftKaraoke(m_song);
        m_listFromKaraoke = false;
        if (m_karaoke && m_karaoke->track >= 0 && !hasLyricEvents(m_song)) {
            SoftKaraokeImport kar = importSoftKaraoke(m_song, *m_karaoke, m_tempoList);
            rows = std::move(kar.rows);
            m_paragraphs = std::move(kar.paragraphs);
            m_listFromKaraoke = true;
            if (namesKaraokeFile(chosen))
                m_facts.path = chosen;
        }
        (void)m_list.zap();
        for (const ImportRow& row : rows)
            if (appendImported(row)) {
                leftOut += '\n';
                leftOut += core::MsToTimeText(row.zeit);
                leftOut += "   ";
                leftOut += row.text;
            }

        takeFreshSnapshot();
        m_undoSnapshot = m_rowSnapshot;
        takeSongLyrics();
    }

    findLyricKinds();

    // A fresh song.
    m_startTimeMs = 0;
    m_textTrack = -1;
    m_flags.songOpen = true;
    m_flags.lyricsWritten = false;
    m_flags.songUnsaved = false;
    m_flags.continueAllowed = false;
    m_undoHint = kUndoHintAfterOpen;
    listMatchesSong();

    CommandResult result;
    result.faults = std::move(faults);
    // Lyrics the list could not take would vanish from the song at the next
    // writing: the user is told which, also when the melody notice follows.
    if (!leftOut.empty())
        result.notices.push_back(Refusal{MessageId{1, 101}, std::move(leftOut), {}, PromptIcon::Warning});
    if (m_melodyNotes.empty())
        result.message = Refusal{MessageId{1, 20}, {}, {}, PromptIcon::Warning};
    return result;
}

// No melody channel chosen yet: the user is asked once, with the channel the
// song suggests, before the melody notes are collected.
void Workspace::askMelodyChannel()
{
    if (m_settings.melodie != 0 || !m_melodyChooser)
        return;
    const std::optional<MelodySuggestion> suggestion = suggestMelodyChannel(m_song);
    if (!suggestion)
        return;
    if (const std::optional<std::int32_t> chosen = m_melodyChooser->chooseMelodyChannel(*suggestion))
        if (*chosen >= 1 && *chosen <= 16)
            m_settings.melodie = *chosen;
}

void Workspace::songNameChanged(std::string name)
{
    if (name.size() > kSongNameMax)
        name.resize(kSongNameMax);
    m_facts.songName = std::move(name);
    lyrics::ListMarks& marks = m_list.marks();
    if (marks.bulkUpdate)
        return;
    marks.listChanged = true;
    marks.writeUndoEnabled = true;
    m_list.notifyMarksChanged();
}

// ---- writing the lyrics into the song ---------------------------------------------------

bool Workspace::textChannelFromMelody() const
{
    // Without a text channel a song of several tracks takes the melody's track.
    return (m_settings.textspur < 1 || m_settings.textspur > 16) && m_song.TrackCount() > 1 &&
           m_settings.melodie >= 1 && m_settings.melodie <= 16;
}

std::variant<std::int32_t, Refusal> Workspace::chooseWritingTrack() const
{
    const bool melodyTrack = textChannelFromMelody();
    auto choice = chooseTextTrack(m_song, melodyTrack ? m_settings.melodie : m_settings.textspur);
    // No track of the melody channel: the text channel is what is missing.
    if (melodyTrack && std::holds_alternative<Refusal>(choice))
        return Refusal{MessageId{1, 4}, {}, {}, PromptIcon::Information};
    return choice;
}

CommandResult Workspace::writeLyrics() { return writeLyricsImpl(m_settings.copyright); }

CommandResult Workspace::writeLyricsImpl(bool copyrightSetting)
{
    if (!m_flags.songOpen)
        return CommandResult::failed("no song is open");
    const LyricKind kind = m_settings.lyricKind;
    const bool writesLyricEvents = kind != LyricKind::SoftKaraoke;
    const bool writesText = kind != LyricKind::LyricEvents;
    const bool karTrackKnown = m_karaoke && m_karaoke->track >= 0;
    const bool melodyTrack = textChannelFromMelody();
    std::int32_t textTrack = -1;
    if (writesLyricEvents || !karTrackKnown) {
        auto choice = chooseWritingTrack();
        if (auto* refusal = std::get_if<Refusal>(&choice))
            return CommandResult::refused(std::move(*refusal));
        textTrack = std::get<std::int32_t>(choice);
    }
    // Soft Karaoke texts stay in the track they came from.
    const std::int32_t karTrack = karTrackKnown ? m_karaoke->track : textTrack;

    BusyScope busy(m_observer, " 5text1", true);
    ViewBracket views(m_list);

    // A writing that fails leaves everything as it was: the notice rows go
    // again, and the marks and the row snapshot come back.
    const lyrics::ListMarks marksBefore = m_list.marks();
    const lyrics::RowSnapshot snapshotBefore = m_rowSnapshot;
    const int positionBefore = m_list.currentPosition();
    std::unordered_set<std::uint32_t> noticeRecs;
    auto fail = [&](std::string text) {
        dropRows(noticeRecs);
        m_list.marks() = marksBefore;
        m_rowSnapshot = snapshotBefore;
        if (!m_list.setCurrentPosition(positionBefore))
            m_list.first();
        m_list.notifyMarksChanged();
        return CommandResult::failed(std::move(text));
    };

    // The rows before any notice is put back: START and MEHRFACH come back from it.
    m_list.takeSnapshot(m_rowSnapshot, lyrics::SnapshotMode::Other);
    const lyrics::RowSnapshot before = m_rowSnapshot;

    // Copyright notices the user deleted come back, each followed by a line break.
    std::optional<Refusal> noticeRefusal;
    if (copyrightSetting) {
        for (const CopyrightEntry& entry : m_copyrights) {
            const std::string_view wanted = trimTrailingBlanks(entry.text);
            bool present = false;
            for (int i = 0; i < m_list.rowCount() && !present; ++i)
                present = withoutFinalNoSpace(m_list.row(i).text) == wanted;
            if (present)
                continue;
            for (const std::string_view text : {std::string_view(entry.text), lyrics::kLineBreakText}) {
                lyrics::Row row;
                row.zeit = entry.ms;
                row.text = std::string(text);
                row.strzeit = core::MsToTimeText(entry.ms);
                row.gesticks = song::msToTicks(m_tempoList, entry.ms);
                row.mehrfach = 1;
                if (auto refusal = m_list.appendRow(row)) {
                    m_list.cancel();
                    if (!noticeRefusal)
                        noticeRefusal = std::move(refusal);
                    break;
                }
                noticeRecs.insert(m_list.row(m_list.currentPosition()).recNo);
            }
        }
    }
    const std::size_t added = noticeRecs.size();

    // Write lists: every row in list order goes into the text track.
    const std::vector<lyrics::Row> rows = m_list.rows();
    std::vector<RowToWrite> toWrite;
    toWrite.reserve(rows.size());
    for (const lyrics::Row& r : rows)
        toWrite.push_back({r.gesticks, r.text});
    bool noticesFirst = true;
    for (std::size_t i = 0; i < added && noticesFirst; ++i)
        noticesFirst = i < rows.size() && noticeRecs.count(rows[i].recNo) != 0;
    LyricWritePlan plan;
    plan.items.resize(static_cast<std::size_t>(std::max(m_song.TrackCount(), 0)));
    if (writesLyricEvents)
        plan.items[static_cast<std::size_t>(textTrack)] = lyricItems(toWrite);
    // The old Soft Karaoke syllables go when new ones replace them, or when the
    // list came from them (they would disagree with what is written now).
    if (karTrackKnown && (writesText || m_listFromKaraoke)) {
        plan.dropTrack = m_karaoke->track;
        plan.dropped = m_karaoke->syllableEvents;
    }
    if (writesText) {
        const std::vector<std::string> existing = m_karaoke ? m_karaoke->headers : std::vector<std::string>();
        const std::vector<std::string> headers =
            missingSoftKaraokeHeaders(existing, m_settings.sprache, songTitle());
        std::vector<MetaItem> karItems = softKaraokeItems(toWrite, m_paragraphs, headers);
        std::vector<MetaItem>& target = plan.items[static_cast<std::size_t>(karTrack)];
        // One track holding both kinds: merged by tick, the texts first at equal ticks.
        std::vector<MetaItem> merged;
        merged.reserve(target.size() + karItems.size());
        std::size_t a = 0;
        std::size_t b = 0;
        while (a < karItems.size() || b < target.size()) {
            if (b >= target.size() || (a < karItems.size() && karItems[a].ticks <= target[b].ticks))
                merged.push_back(std::move(karItems[a++]));
            else
                merged.push_back(std::move(target[b++]));
        }
        target = std::move(merged);
    }
    const std::vector<WriteList> lists = buildWriteLists(m_song, plan);

    // What each written lyric carries, for matching when the notices are not first.
    struct Written {
        std::int32_t ticks;
        std::string_view text;
        std::int32_t start;
        std::int32_t mehrfach;
    };
    std::vector<Written> written;
    if (!noticesFirst && writesLyricEvents) {
        const WriteList& textList = lists[static_cast<std::size_t>(textTrack)];
        written.reserve(textList.lyricCount());
        std::size_t n = 0; // lyric events are written one per row, in row order
        for (const WriteItem& item : textList.items()) {
            if (!item.isLyric() || textList.lyricType(item.lyricNumber()) != kMetaLyric || n >= rows.size())
                continue;
            written.push_back({item.ticks, textList.lyric(item.lyricNumber()), rows[n].start, rows[n].mehrfach});
            ++n;
        }
    }

    SongWriteOptions options;
    options.runningStatus = m_settings.runEvents;
    if (m_song.Format() == 0)
        options.trackName = m_facts.songName;
    // A song that states no tempo plays at the default one; once its tempo was
    // changed it needs a tempo event of its own to carry the change.
    const bool addTempo = m_tempoList.size() == 1 && m_tempoList.front().trackIndex < 0 &&
                          m_tempoList.front().tempo != kDefaultTempo;
    if (addTempo)
        options.leadingTempo = m_tempoList.front().tempo;
    std::string bytes;
    if (SongStatus s = writeSong(m_song, lists, m_tempoList, m_timeSignatures, options, bytes); !s)
        return fail(s.message());
    if (SongStatus s = writeWorkingFile(m_copies.sylo2(), bytes); !s)
        return fail(s.message());

    // The new song becomes the working copy and is read back.
    const std::string previous(m_song.FileBytes());
    const std::string previousName = m_song.FileName();
    if (SongStatus s = m_copies.rotate(); !s)
        return fail(s.message());
    m_song.SetFileName(m_copies.sylo1().string());
    if (!m_song.ReadFile()) {
        std::error_code ec;
        std::filesystem::rename(m_copies.sylo3(), m_copies.sylo1(), ec);
        m_song.AdoptBytes(std::string(previous));
        m_song.SetFileName(previousName);
        return fail(m_copies.sylo1().string() + ": cannot be read back after writing");
    }

    // The tempo values written already hold any tempo change.
    m_facts.bpmOffset = 0;
    if (addTempo) {
        // The event written stands for the default tempo the song was opened
        // with: restoring the opening tempo puts that back into it.
        m_tempoAsRead.assign(1, makeTempoEntry(kDefaultTempo, m_song.Division(), 0, 0, 0));
    }

    BulkMark bulk(m_list);
    rebuildFromSong(false);

    // The list is what the text track now holds.
    std::optional<Refusal> importRefusal;
    (void)m_list.zap();
    m_karaoke = findSoftKaraoke(m_song);
    m_listFromKaraoke = !writesLyricEvents;
    if (!writesLyricEvents) {
        // Written from these rows one for one: START and MEHRFACH come back by position.
        SoftKaraokeImport kar;
        if (m_karaoke && m_karaoke->track >= 0)
            kar = importSoftKaraoke(m_song, *m_karaoke, m_tempoList);
        m_paragraphs = std::move(kar.paragraphs);
        for (std::size_t k = 0; k < kar.rows.size(); ++k) {
            ImportRow& row = kar.rows[k];
            if (k < rows.size()) {
                row.start = rows[k].start;
                row.mehrfach = rows[k].mehrfach;
            }
            if (auto refusal = appendImported(row); refusal && !importRefusal)
                importRefusal = std::move(refusal);
        }
    } else if (const core::TMidiTrack* track = m_song.GetTrack(textTrack)) {
        std::vector<ImportedLyric> pieces;
        std::size_t n = 0;
        std::size_t cursor = 0;
        for (const core::TMidiEvent& ev : track->Events) {
            if (!ev.isMeta(kMetaLyric))
                continue;
            const std::string_view text = core::EventText(ev);
            std::int32_t start = 0;
            std::int32_t mehrfach = 1;
            if (noticesFirst) {
                if (n >= added && n - added < before.size()) {
                    start = before[n - added].start;
                    mehrfach = before[n - added].mehrfach;
                }
            } else {
                for (std::size_t j = cursor; j < written.size(); ++j) {
                    if (written[j].ticks == ev.Ticks && written[j].text == text) {
                        start = written[j].start;
                        mehrfach = written[j].mehrfach;
                        cursor = j + 1;
                        break;
                    }
                }
            }
            ++n;
            pieces.clear();
            importLyricText(text, false, pieces);
            const std::int32_t ms = ticksToMs(m_tempoList, ev.Ticks);
            for (std::size_t p = 0; p < pieces.size(); ++p) {
                // A line break split off the front of a text is a row of its own.
                const bool splitBreak = pieces.size() > 1 && p == 0;
                const ImportRow row{ms, std::move(pieces[p].text), ev.Ticks, splitBreak ? 0 : start,
                                    splitBreak ? 1 : mehrfach};
                if (auto refusal = appendImported(row); refusal && !importRefusal)
                    importRefusal = std::move(refusal);
            }
        }
    }

    takeFreshSnapshot();
    m_undoSnapshot = m_rowSnapshot;
    takeSongLyrics();

    findLyricKinds();
    m_textTrack = textTrack >= 0 ? textTrack : karTrack;
    m_flags.songOpen = true;
    m_flags.lyricsWritten = true;
    m_flags.songUnsaved = true;
    m_undoHint = kUndoHintAfterWrite;
    listMatchesSong();

    CommandResult result;
    result.message = noticeRefusal ? std::move(noticeRefusal) : std::move(importRefusal);
    if (melodyTrack && textTrack >= 0)
        result.textChannelFromMelody = m_settings.melodie;
    return result;
}

// ---- undo and close ----------------------------------------------------------------

CommandResult Workspace::undo(Prompter& prompter)
{
    if (!m_flags.songOpen)
        return CommandResult::failed("no song is open");
    const Prompt question{m_flags.lyricsWritten ? MessageId{1, 50} : MessageId{1, 49}, {}, PromptIcon::Question,
                          PromptButtons::YesNo, Answer::Yes};
    if (prompter.ask(question) != Answer::Yes)
        return CommandResult::cancelled();

    BusyScope busy(m_observer, " 5text4", false);
    ViewBracket views(m_list);
    std::optional<Refusal> refusal;
    {
        BulkMark bulk(m_list);
        rebuildFromSong(true);
        (void)m_list.zap();
        for (const lyrics::TLyrics& entry : m_undoSnapshot) {
            lyrics::Row r;
            r.zeit = entry.zeit;
            r.strzeit = entry.strzeit;
            r.text = entry.text;
            r.gesticks = entry.gesticks;
            r.achtel = achtelOf(entry.gesticks);
            r.start = entry.start;
            r.mehrfach = entry.mehrfach;
            if (auto rejected = m_list.appendRow(r)) {
                m_list.cancel();
                if (!refusal)
                    refusal = std::move(rejected);
            }
        }
        // The same rows as the undo snapshot, with the record numbers they have now.
        takeFreshSnapshot();
        takeSongLyrics();
    }

    m_startTimeMs = 0;
    m_flags.continueAllowed = false;
    m_flags.songOpen = true;
    m_flags.lyricsWritten = false;
    listMatchesSong();
    CommandResult result;
    result.message = std::move(refusal);
    return result;
}

CommandResult Workspace::close(Prompter& prompter)
{
    Prompt question{MessageId{1, 54}, {}, PromptIcon::Question, PromptButtons::YesNo, Answer::No};
    if (m_list.marks().listChanged && prompter.ask(question) != Answer::Yes)
        return CommandResult::cancelled();
    question.message = MessageId{1, 55};
    if (m_flags.songUnsaved && prompter.ask(question) != Answer::Yes)
        return CommandResult::cancelled();

    {
        ViewBracket views(m_list);
        (void)m_list.zap();
    }
    m_songLyrics.clear();
    m_flags.songOpen = false;
    m_flags.songUnsaved = false;
    m_flags.continueAllowed = false;
    lyrics::ListMarks& marks = m_list.marks();
    marks.listChanged = false;
    marks.staffRefresh = false;
    marks.writeUndoEnabled = false;
    m_list.notifyMarksChanged();

    CommandResult result;
    if (SongStatus s = m_copies.removeAll(); !s) {
        result.outcome = Outcome::Failed;
        result.error = s.message();
    }
    return result;
}

// ---- tempo --------------------------------------------------------------------------------

std::optional<Refusal> Workspace::rescaleRows(std::int32_t d, const std::vector<std::int32_t>& newStarts,
                                              const TempoList& oldList)
{
    std::optional<Refusal> refusal;
    ViewBracket views(m_list);
    BulkMark bulk(m_list);
    // Record order while the times change, so every row is visited once.
    (void)m_list.setIndexActive(false);
    for (int pos = 0; pos < m_list.rowCount(); ++pos) {
        if (!m_list.setCurrentPosition(pos))
            break;
        const std::int32_t zeit = rescaledTime(oldList, newStarts, m_list.row(pos).zeit, d);
        m_list.setZeit(zeit);
        m_list.setStrzeit(core::MsToTimeText(zeit));
        if (auto rejected = m_list.post()) {
            m_list.cancel();
            refusal = std::move(rejected);
            break;
        }
    }
    (void)m_list.setIndexActive(true);
    m_list.first();
    return refusal;
}

std::optional<Refusal> Workspace::tempoRefusal(std::int32_t newBpm) const
{
    const bool several = m_tempoList.size() != 1;
    const Refusal invalid{several ? MessageId{11, 1} : MessageId{3, 1}, {}, "NewTempo", PromptIcon::Error};
    if (newBpm < kMinTempo || newBpm > kMaxTempo)
        return invalid;
    // Every later tempo moves by the same amount and must stay a tempo.
    if (!tempoShiftPossible(m_tempoList, newBpm - m_facts.shownBpm))
        return invalid;
    return std::nullopt;
}

CommandResult Workspace::changeTempo(std::int32_t newBpm)
{
    if (!m_flags.songOpen)
        return CommandResult::failed("no song is open");
    if (std::optional<Refusal> invalid = tempoRefusal(newBpm))
        return CommandResult::refused(std::move(*invalid));
    const std::int32_t old = m_facts.shownBpm;
    const std::int32_t d = newBpm - old;
    // The change only holds once written: without a text track to write into,
    // nothing is rescaled.
    if (d != 0) {
        auto choice = chooseWritingTrack();
        if (auto* refusal = std::get_if<Refusal>(&choice))
            return CommandResult::refused(std::move(*refusal));
    }

    m_facts.shownBpm = newBpm;
    m_facts.bpmOffset = newBpm - m_facts.openingBpm;
    if (d == 0)
        return CommandResult::ended(Outcome::Unchanged);

    m_flags.continueAllowed = false;
    {
        BusyScope busy(m_observer, " 5text3", false);
        const TempoList oldList = m_tempoList;
        const std::vector<std::int32_t> newStarts = rescaledStartMs(oldList, d);
        if (auto refusal = rescaleRows(d, newStarts, oldList))
            return CommandResult::refused(std::move(*refusal));
        applyTempoShift(m_tempoList, newStarts, d, m_facts.ticksPerQuarter);
        m_facts.songLengthMs = rescaledSongLength(m_tempoList, m_facts.endTick);
    }
    CommandResult result = writeLyricsImpl(false);
    m_list.marks().writeUndoEnabled = false;
    m_list.notifyMarksChanged();
    return result;
}

// ---- save ------------------------------------------------------------------------------------

CommandResult Workspace::restoreOpeningTempo()
{
    const std::int32_t opening = m_facts.openingBpm;
    m_song.SetBpm(static_cast<std::uint32_t>(std::max(opening, 0)));
    const std::int32_t d = opening - m_facts.shownBpm;
    m_facts.shownBpm = opening;
    m_facts.bpmOffset = 0;
    m_flags.continueAllowed = false;

    BusyScope busy(m_observer, " 5text5", false);
    if (tempoShiftPossible(m_tempoList, d)) {
        const TempoList oldList = m_tempoList;
        const std::vector<std::int32_t> newStarts = rescaledStartMs(oldList, d);
        if (auto refusal = rescaleRows(d, newStarts, oldList))
            return CommandResult::refused(std::move(*refusal));
        applyTempoShift(m_tempoList, newStarts, d, m_facts.ticksPerQuarter);
        m_facts.songLengthMs = rescaledSongLength(m_tempoList, m_facts.endTick);
    }

    // The working copy gets the tempo bytes it had when the song was opened.
    std::string patched;
    if (SongStatus s = patchTempoBytes(m_song, m_tempoAsRead, patched); !s)
        return CommandResult::failed(s.message());
    if (SongStatus s = writeWorkingFile(m_copies.sylo1(), patched); !s)
        return CommandResult::failed(s.message());
    m_song.SetFileName(m_copies.sylo1().string());
    if (!m_song.ReadFile())
        m_song.AdoptBytes(std::move(patched));

    m_list.marks().listChanged = false;
    m_list.notifyMarksChanged();
    return {};
}

CommandResult Workspace::save(Prompter& prompter, SongFileChooser& chooser, std::string_view copyCaption)
{
    if (!m_flags.songOpen)
        return CommandResult::refused(Refusal{MessageId{1, 56}, {}, {}, PromptIcon::Information});

    // A writing into the melody's track is told whatever happens afterwards.
    std::optional<std::int32_t> fromMelody;
    const auto told = [&fromMelody](CommandResult result) {
        result.textChannelFromMelody = fromMelody;
        return result;
    };
    if (m_list.marks().listChanged) {
        const Prompt question{MessageId{1, 57}, {}, PromptIcon::Question, PromptButtons::YesNo, Answer::Yes};
        if (prompter.ask(question) != Answer::Yes)
            return CommandResult::cancelled();
        CommandResult written = writeLyrics();
        if (!written.done())
            return written;
        fromMelody = written.textChannelFromMelody;
    }

    if (m_facts.openingBpm != m_facts.shownBpm) {
        std::string append(1, ' ');
        append += std::to_string(m_facts.openingBpm);
        append += " (";
        append += std::to_string(m_facts.shownBpm);
        append += ')';
        const Prompt question{MessageId{1, 59}, append, PromptIcon::Question, PromptButtons::YesNo, Answer::Yes};
        if (prompter.ask(question) == Answer::Yes) {
            CommandResult restored = restoreOpeningTempo();
            if (!restored.done())
                return told(std::move(restored));
        }
    }

    const std::string proposed =
        std::string(copyCaption) + proposedSaveName(fileNameOf(m_facts.path), m_settings.lyricKind);
    const auto chosen = chooser.chooseSaveName(folderOf(m_facts.path), proposed);
    if (!chosen)
        return told(CommandResult::cancelled());
    const std::string target = savedSongName(*chosen, m_settings.lyricKind);
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) {
        const Prompt question{MessageId{1, 60}, {}, PromptIcon::Warning, PromptButtons::YesNo, Answer::No};
        if (prompter.ask(question) != Answer::Yes)
            return told(CommandResult::cancelled());
    }

    // The user's file is replaced only by a complete copy.
    std::string bytes;
    if (SongStatus s = readFileBytes(m_copies.sylo1(), bytes); !s)
        return told(CommandResult::failed(s.message()));
    if (SongStatus s = writeFileAtomically(target, bytes); !s)
        return told(CommandResult::failed(s.message()));
    m_facts.path = target;
    m_flags.songUnsaved = false;
    return told({});
}

} // namespace versilla::song
