/*
 * Tests song::writeSong, which builds a MIDI file from a parsed TMidiFile, one WriteList per
 * track, a tempo list, a time-signature list and SongWriteOptions. It also tests the file helpers
 * writeFileAtomically and writeSongFile. A WriteList names, in order, which of a track's events to
 * write and at which tick, and can add lyric items between them. The tempo and time-signature
 * lists give new data to the song's tempo and time-signature events. Results are compared as hex
 * text of single track bodies cut out by trackBody, and several tests parse the output again. A
 * failure comes back as a SongStatus that tests false and carries a message, with the output
 * string left empty.
 */
#include "SmfBytes.h"

#include "core/TMidiFile.h"
#include "song/SongWriter.h"
#include "song/TempoList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace versilla;
using namespace songtest;

namespace {

// Pairs the status of one writeSong call with the bytes it produced, so a test can check both.
struct Written {
    song::SongStatus status;
    std::string bytes;
};

/// Writes `midi` back with one write list per track holding its events.
Written rewrite(const core::TMidiFile& midi, song::SongWriteOptions options = {})
{
    Written w;
    // The write lists, tempo list and time signatures all come from the same song. With default
    // options, the output repeats the song's own events with their own tempi and signatures.
    w.status = song::writeSong(midi, song::writeListsOfSong(midi), song::buildTempoList(midi),
                               song::readTimeSignatures(midi), options, w.bytes);
    return w;
}

/// Body of track `index` in a written file (the bytes after its length field).
std::string trackBody(const std::string& file, int index)
{
    // Track chunks start at offset 14, right after a header chunk with six data bytes, which is
    // the header size the writer produces in the header test.
    std::size_t pos = 14;
    for (int t = 0;; ++t) {
        // When a file is too short for the next chunk head, the test fails and gets an empty body
        // instead of reading past the end.
        EXPECT_LE(pos + 8, file.size());
        if (pos + 8 > file.size())
            return {};
        EXPECT_EQ(file.substr(pos, 4), "MTrk");
        const auto* b = reinterpret_cast<const unsigned char*>(file.data() + pos + 4);
        // The chunk length is a big-endian 32-bit value; the bytes 00 00 01 02, for example, give
        // 258.
        const std::size_t len = std::size_t(b[0]) << 24 | std::size_t(b[1]) << 16 | std::size_t(b[2]) << 8 | b[3];
        if (t == index)
            return file.substr(pos + 8, len);
        pos += 8 + len;
    }
}

// Prints each byte as two lowercase hex digits and a space, so a mismatch shows in the gtest
// message at the byte where it starts.
std::string hex(const std::string& s)
{
    std::ostringstream o;
    for (unsigned char c : s)
        o << std::hex << (c < 16 ? "0" : "") << int(c) << ' ';
    return o.str();
}

} // namespace

TEST(SongWriter, RunningStatusOnlyForRepeatedNoteEvents)
{
    // Note-on, note-on, controller, note-on, note-off, note-off, end; a lyric item
    // goes in before the fourth event.
    const std::string body = bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3E, 0x40, 0x00, 0xB0, 0x07, 0x64,
                                    0x10, 0x90, 0x40, 0x40, 0x10, 0x80, 0x40, 0x00, 0x00, 0x80, 0x3C, 0x00}) +
                             endOfTrack();
    core::TMidiFile midi;
    midi.ReadBytes(header(0, 1, 96) + track(body));
    ASSERT_EQ(midi.GetTrack(0)->EventCount(), 7);

    // Events 0 to 6 are listed at the ticks they were read with. The lyric at tick 16 goes in just
    // before event 3, the note-on that also sits at tick 16.
    std::vector<song::WriteList> lists(1);
    for (int i = 0; i < 7; ++i) {
        if (i == 3)
            lists[0].addLyric("la ", 16);
        lists[0].addEvent(i, midi.GetTrack(0)->Events[std::size_t(i)].Ticks);
    }
    const std::string lyric = bytes({0x10, 0xFF, 0x05, 0x03}) + "la ";

    std::string on;
    // The first option turns running status on. The second note-on and the second note-off repeat
    // the status of the channel event right before them and lose it. The controller, the note-on
    // after it and the first note-off each differ from their predecessor and keep their status
    // byte.
    ASSERT_TRUE(song::writeSong(midi, lists, song::buildTempoList(midi), {}, {true, std::nullopt, std::nullopt}, on));
    EXPECT_EQ(hex(trackBody(on, 0)),
              hex(bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x3E, 0x40, 0x00, 0xB0, 0x07, 0x64}) + lyric +
                  bytes({0x00, 0x90, 0x40, 0x40, 0x10, 0x80, 0x40, 0x00, 0x00, 0x3C, 0x00}) + endOfTrack()));

    std::string off;
    // With default options every status byte is written.
    ASSERT_TRUE(song::writeSong(midi, lists, song::buildTempoList(midi), {}, {}, off));
    EXPECT_EQ(hex(trackBody(off, 0)),
              hex(bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3E, 0x40, 0x00, 0xB0, 0x07, 0x64}) + lyric +
                  bytes({0x00, 0x90, 0x40, 0x40, 0x10, 0x80, 0x40, 0x00, 0x00, 0x80, 0x3C, 0x00}) +
                  endOfTrack()));

    // Both read back to the same events, the lyric in between.
    for (const std::string* file : {&on, &off}) {
        core::TMidiFile back;
        back.ReadBytes(*file);
        ASSERT_EQ(back.GetTrack(0)->EventCount(), 8);
        const auto& ev = back.GetTrack(0)->Events;
        EXPECT_EQ(ev[1].Status, 0x90);
        EXPECT_EQ(ev[1].Data1, 0x3E);
        EXPECT_TRUE(ev[3].isMeta(0x05));
        EXPECT_EQ(ev[3].Data, "la ");
        EXPECT_EQ(ev[3].Ticks, 16);
        EXPECT_EQ(ev[4].Ticks, 16);
        EXPECT_EQ(ev[6].Status, 0x80);
        EXPECT_EQ(ev[6].Data1, 0x3C);
        EXPECT_EQ(ev[6].Ticks, 32);
    }
}

TEST(SongWriter, StatusByteWhereDataBelongsEndsTheTrackBeforeIt)
{
    // A note-on whose first data byte is 0x80: the track ends there, and
    // rewriting gives back the note before it rather than invented events.
    const std::string body = bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x80, 0x40}) + endOfTrack();
    core::TMidiFile midi;
    midi.ReadBytes(header(0, 1, 96) + track(body));
    // The reader records one fault for the status byte found where data should be.
    ASSERT_EQ(midi.Faults().size(), 1u);
    for (bool rs : {false, true}) {
        const Written w = rewrite(midi, {rs, std::nullopt, std::nullopt});
        ASSERT_TRUE(w.status) << w.status.message();
        // The expected body holds only the first note, without even an end-of-track event: the
        // writer emits just the events that were read.
        EXPECT_EQ(hex(trackBody(w.bytes, 0)), hex(bytes({0x00, 0x90, 0x3C, 0x40}))) << rs;
    }
}

TEST(SongWriter, ShortestVariableLengthQuantities)
{
    // Delta times spelled with padding bytes (0x80 groups) come back in their
    // shortest form; each value below is one delta before a program change.
    const std::uint32_t values[] = {0, 0x7F, 0x80, 0x3FFF, 0x4000, 0x1FFFFF, 0x200000, 0x0FFFFFFF, 0x10000000};
    const std::string expected[] = {bytes({0x00}),
                                    bytes({0x7F}),
                                    bytes({0x81, 0x00}),
                                    bytes({0xFF, 0x7F}),
                                    bytes({0x81, 0x80, 0x00}),
                                    bytes({0xFF, 0xFF, 0x7F}),
                                    bytes({0x81, 0x80, 0x80, 0x00}),
                                    bytes({0xFF, 0xFF, 0xFF, 0x7F}),
                                    bytes({0x81, 0x80, 0x80, 0x80, 0x00})};
    std::string body, want;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // Each delta is preceded by 0x80 0x80, padding that adds nothing to its value. The writer
        // must drop the padding and also use the shortest form of the value itself: 0x80 becomes
        // 81 00, and 0x4000 becomes 81 80 00.
        body += bytes({0x80, 0x80}) + vlq(values[i]) + bytes({0xC0, 0x05});
        want += expected[i] + bytes({0xC0, 0x05});
    }
    // Padded lengths of a meta event too.
    body += bytes({0x00, 0xFF, 0x01, 0x80, 0x02, 'h', 'i'});
    want += bytes({0x00, 0xFF, 0x01, 0x02, 'h', 'i'});
    core::TMidiFile midi;
    midi.ReadBytes(header(0, 1, 96) + track(body));
    // Nine program changes plus the text event. The body has no end-of-track event, and the
    // expected output adds none either.
    ASSERT_EQ(midi.GetTrack(0)->EventCount(), int(std::size(values)) + 1);
    const Written w = rewrite(midi);
    ASSERT_TRUE(w.status) << w.status.message();
    EXPECT_EQ(hex(trackBody(w.bytes, 0)), hex(want));
}

TEST(SongWriter, LongTextGetsATwoByteLength)
{
    // 200 is 1×128 + 72, so both length fields here are the two bytes 81 48.
    const std::string text(200, 'x');
    core::TMidiFile midi;
    midi.ReadBytes(header(0, 1, 96) + track(bytes({0x00, 0xFF, 0x01, 0x81, 0x48}) + text + endOfTrack()));
    std::vector<song::WriteList> lists = song::writeListsOfSong(midi);
    // The lyric is appended after the end-of-track event, at tick 0. Its delta is therefore 0, and
    // its length is also written as 81 48.
    lists[0].addLyric(std::string(200, 'y'), 0);
    // The lyric item is after the end of track here only to check its bytes.
    std::string out;
    ASSERT_TRUE(song::writeSong(midi, lists, song::buildTempoList(midi), {}, {}, out));
    EXPECT_EQ(trackBody(out, 0), bytes({0x00, 0xFF, 0x01, 0x81, 0x48}) + text + endOfTrack() +
                                     bytes({0x00, 0xFF, 0x05, 0x81, 0x48}) + std::string(200, 'y'));
}

TEST(SongWriter, TrackNameOfAFormatZeroSongComesFromTheNameText)
{
    const std::string body = bytes({0x00, 0xFF, 0x03, 0x03, 'O', 'l', 'd', 0x00, 0x90, 0x3C, 0x40}) + endOfTrack();
    struct Case {
        unsigned format;
        std::string body;
        std::optional<std::string> name;
        std::string expected;
    } cases[] = {
        {0, body, "Neuer Titel",
         bytes({0x00, 0xFF, 0x03, 0x0B}) + "Neuer Titel" + bytes({0x00, 0x90, 0x3C, 0x40}) + endOfTrack()},
        {0, body, std::string(), bytes({0x00, 0xFF, 0x03, 0x00, 0x00, 0x90, 0x3C, 0x40}) + endOfTrack()},
        {0, body, std::nullopt, body},
        {1, body, "Neuer Titel", body}, // format 1: the event's own data
        // A song without a track-name event gets none.
        {0, bytes({0x00, 0x90, 0x3C, 0x40}) + endOfTrack(), "Titel", bytes({0x00, 0x90, 0x3C, 0x40}) + endOfTrack()},
    };
    for (const Case& c : cases) {
        core::TMidiFile midi;
        midi.ReadBytes(header(c.format, 1, 96) + track(c.body));
        // The second option is a new track name. In format 0 it replaces the text of the existing
        // track-name event (0x0B is the 11 bytes of the new text), and an empty string gives a
        // zero-length name. With nullopt, with format 1, or with no name event in the song, the
        // body comes back unchanged.
        const Written w = rewrite(midi, {false, c.name, std::nullopt});
        ASSERT_TRUE(w.status) << w.status.message();
        EXPECT_EQ(hex(trackBody(w.bytes, 0)), hex(c.expected)) << c.format << " " << c.name.value_or("(none)");
    }
}

TEST(SongWriter, TempoEventsTakeTheirTrackEntriesInListOrder)
{
    // Track 0: three tempo changes; track 1: one; written with a rescaled tempo list.
    const std::string t0 =
        tempoEvent(0, 500000) + tempoEvent(480, 400000) + tempoEvent(480, 600000) + endOfTrack();
    const std::string t1 = tempoEvent(240, 300000) + endOfTrack();
    core::TMidiFile midi;
    midi.ReadBytes(header(1, 2, 480) + track(t0) + track(t1));
    song::TempoList list = song::buildTempoList(midi);
    ASSERT_EQ(list.size(), 4u); // ticks 0 (t0), 240 (t1), 480 (t0), 960 (t0)
    // Each entry keeps its track and event index, so the halved values go back into the events
    // they came from even though the list is in tick order. That gives 500000→250000,
    // 400000→200000, 600000→300000 and 300000→150000.
    for (song::TempoEntry& e : list)
        e.tempo = e.tempo / 2;

    std::string out;
    ASSERT_TRUE(song::writeSong(midi, song::writeListsOfSong(midi), list, {}, {}, out));
    EXPECT_EQ(hex(trackBody(out, 0)),
              hex(tempoEvent(0, 250000) + tempoEvent(480, 200000) + tempoEvent(480, 300000) + endOfTrack()));
    EXPECT_EQ(hex(trackBody(out, 1)), hex(tempoEvent(240, 150000) + endOfTrack()));
}

TEST(SongWriter, LeadingTempoOpensTheFirstTrackOnly)
{
    // A song without a tempo event, written with a tempo of its own.
    core::TMidiFile midi;
    const std::string body0 = bytes({0x00, 0xFF, 0x03, 0x01, 'A'}) + endOfTrack();
    const std::string body1 = bytes({0x10, 0x90, 0x3C, 0x40}) + endOfTrack();
    midi.ReadBytes(header(1, 2, 96) + track(body0) + track(body1));
    song::SongWriteOptions options;
    options.leadingTempo = 428571; // 0x068A1B
    const Written w = rewrite(midi, options);
    ASSERT_TRUE(w.status) << w.status.message();
    // The leading tempo is written first in track 0 at delta 0, and the name event keeps its own
    // delta. Track 1 gets no tempo event.
    EXPECT_EQ(hex(trackBody(w.bytes, 0)), hex(bytes({0x00, 0xFF, 0x51, 0x03, 0x06, 0x8A, 0x1B}) + body0));
    EXPECT_EQ(hex(trackBody(w.bytes, 1)), hex(body1));
    // Read back, it is the song's one tempo: first track, first event, tick 0.
    core::TMidiFile back;
    back.ReadBytes(w.bytes);
    const song::TempoList tempi = song::readTempoList(back);
    ASSERT_EQ(tempi.size(), 1u);
    EXPECT_EQ(tempi[0].trackIndex, 0);
    EXPECT_EQ(tempi[0].eventIndex, 0);
    EXPECT_EQ(tempi[0].tempo, 428571);
}

TEST(SongWriter, TempoZeroIsWrittenBackUnchanged)
{
    // 500 000 µs, then a tempo event of value 0; the tempo list holds only the first.
    const std::string body = tempoEvent(0, 500000) + tempoEvent(10, 0);
    core::TMidiFile midi;
    midi.ReadBytes(header(0, 1, 480) + track(body));
    ASSERT_EQ(midi.GetTrack(0)->EventCount(), 2);
    song::TempoList list = song::buildTempoList(midi);
    // buildTempoList leaves out the tempo of 0, so the list has one entry. The zero event is still
    // written with its own bytes and delta.
    ASSERT_EQ(list.size(), 1u);
    list[0].tempo = 400000;
    std::string out;
    ASSERT_TRUE(song::writeSong(midi, song::writeListsOfSong(midi), list, {}, {}, out));
    EXPECT_EQ(hex(trackBody(out, 0)), hex(tempoEvent(0, 400000) + tempoEvent(10, 0)));
}

TEST(SongWriter, TimeSignaturesComeFromTheListCountedOverTheSong)
{
    const std::string ts44 = bytes({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    const std::string ts34 = bytes({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08});
    core::TMidiFile midi;
    midi.ReadBytes(header(1, 2, 480) + track(ts44 + ts34 + endOfTrack()) + track(ts44 + endOfTrack()));
    // The data of every time-signature event is listed: track 0's two come first, then track 1's
    // one. So entry 1 is track 0's 3/4, and entry 2 belongs to track 1.
    song::TimeSignatureList list = song::readTimeSignatures(midi);
    ASSERT_EQ(list.size(), 3u);
    list[1] = bytes({0x06, 0x03, 0x0C, 0x08});
    list[2] = bytes({0x05, 0x02, 0x18, 0x08});
    std::string out;
    ASSERT_TRUE(song::writeSong(midi, song::writeListsOfSong(midi), song::buildTempoList(midi), list, {}, out));
    EXPECT_EQ(hex(trackBody(out, 0)),
              hex(ts44 + bytes({0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x0C, 0x08}) + endOfTrack()));
    EXPECT_EQ(hex(trackBody(out, 1)), hex(bytes({0x00, 0xFF, 0x58, 0x04, 0x05, 0x02, 0x18, 0x08}) + endOfTrack()));

    // A list shorter than the song's signatures: the rest keep their own bytes.
    list.resize(1);
    // out is reused here. The track-0 check can only pass if this call replaces what the first
    // call wrote.
    ASSERT_TRUE(song::writeSong(midi, song::writeListsOfSong(midi), song::buildTempoList(midi), list, {}, out));
    EXPECT_EQ(hex(trackBody(out, 0)), hex(ts44 + ts34 + endOfTrack()));
}

TEST(SongWriter, SystemExclusiveEscapeAndSystemCommonEvents)
{
    const std::string body = bytes({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, // sysex
                                    0x00, 0xF7, 0x02, 0xF3, 0x03,                   // escape
                                    0x00, 0xF2, 0x10, 0x02,                         // song position: 2 bytes
                                    0x00, 0xF6,                                     // tune request
                                    0x00, 0xF8,                                     // clock
                                    0x00, 0x90, 0x3C, 0x40}) +
                             endOfTrack();
    core::TMidiFile midi;
    midi.ReadBytes(header(0, 1, 96) + track(body));
    // Every one of these event kinds must come back byte for byte, with and without running
    // status. None of them is shortened, and the note-on after the clock keeps its 0x90.
    for (bool rs : {false, true}) {
        const Written w = rewrite(midi, {rs, std::nullopt, std::nullopt});
        ASSERT_TRUE(w.status) << w.status.message();
        EXPECT_EQ(hex(trackBody(w.bytes, 0)), hex(body)) << rs;
    }
}

TEST(SongWriter, DataByteBeforeAnyStatusEndsTheTrack)
{
    // Delta 5 then a data byte with no status yet: nothing of the track can be
    // read, and nothing of it is written.
    core::TMidiFile midi;
    // Delta 5 is followed by 0x3C, a data byte with no status before it.
    midi.ReadBytes(header(0, 1, 96) + track(bytes({0x05, 0x3C, 0x90, 0x3C, 0x40}) + endOfTrack()));
    ASSERT_EQ(midi.GetTrack(0)->EventCount(), 0);
    ASSERT_EQ(midi.Faults().size(), 1u);
    EXPECT_EQ(midi.Faults()[0].kind, core::ReadFaultKind::MissingStatus);
    const Written w = rewrite(midi);
    ASSERT_TRUE(w.status) << w.status.message();
    // The track chunk is still written, but with an empty body and no end-of-track event added.
    EXPECT_EQ(hex(trackBody(w.bytes, 0)), "");
}

TEST(SongWriter, HeaderFormatAndDivisionCopiedTrackCountAsWritten)
{
    // Each case gives an input and the 14 bytes the output must begin with. Format and division
    // are copied from the header that decides them, and the track count is the number of track
    // chunks written. A header with more than six data bytes is written with six.
    struct Case {
        const char* what;
        std::string file;
        std::string expectedHeader;
    } cases[] = {
        {"announces more tracks than follow",
         "MThd" + be32(6) + bytes({0, 1, 0, 3, 0x01, 0xE0}) + track(endOfTrack()) + track(endOfTrack()),
         "MThd" + be32(6) + bytes({0, 1, 0, 2, 0x01, 0xE0})},
        {"longer header, division with the top bit set, odd high format byte",
         "MThd" + be32(8) + bytes({7, 0, 0, 1, 0xE7, 0x28, 0xAA, 0xBB}) + track(endOfTrack()),
         "MThd" + be32(6) + bytes({7, 0, 0, 1, 0xE7, 0x28})},
        {"a second header chunk between the tracks decides format and division",
         header(0, 2, 96) + track(endOfTrack()) + header(1, 2, 480) + track(endOfTrack()),
         "MThd" + be32(6) + bytes({0, 1, 0, 2, 0x01, 0xE0})},
        {"foreign chunk before the header",
         "XYZW" + be32(2) + bytes({1, 2}) + header(1, 1, 96) + track(endOfTrack()),
         "MThd" + be32(6) + bytes({0, 1, 0, 1, 0, 96})},
    };
    for (const Case& c : cases) {
        core::TMidiFile midi;
        midi.ReadBytes(c.file);
        const Written w = rewrite(midi);
        ASSERT_TRUE(w.status) << c.what << ": " << w.status.message();
        // The written file starts with its header even when a foreign chunk came before the header
        // in the input.
        EXPECT_EQ(hex(w.bytes.substr(0, 14)), hex(c.expectedHeader)) << c.what;
        core::TMidiFile back;
        back.ReadBytes(w.bytes);
        EXPECT_EQ(back.TrackCount(), midi.TrackCount()) << c.what;
        EXPECT_EQ(back.Division(), midi.Division()) << c.what;
        EXPECT_EQ(back.Format(), midi.Format()) << c.what;
    }
}

TEST(SongWriter, FailuresAreValuesAndLeaveNoOutput)
{
    core::TMidiFile midi;
    midi.ReadBytes(header(0, 1, 96) + track(bytes({0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x40}) + endOfTrack()));
    const song::TempoList tempo = song::buildTempoList(midi);

    // The track holds a note-on, a note-off and the end of track, three events, so index 5 is past
    // its end. The other lists step down from tick 16 to 0, or place a lyric at tick -1.
    std::vector<song::WriteList> badIndex(1);
    badIndex[0].addEvent(5, 0);
    std::vector<song::WriteList> goingDown(1);
    goingDown[0].addEvent(1, 16);
    goingDown[0].addEvent(0, 0);
    std::vector<song::WriteList> negative(1);
    negative[0].addLyric("x", -1);

    struct Case {
        const char* what;
        std::vector<song::WriteList> lists;
    } cases[] = {{"event index beyond the track", badIndex},
                 {"ticks go down", goingDown},
                 {"tick before 0", negative},
                 {"too few write lists", {}},
                 {"too many write lists", std::vector<song::WriteList>(2)}};
    for (const Case& c : cases) {
        // out starts out non-empty, so the test can see that a failure clears it.
        std::string out = "stale";
        const song::SongStatus s = song::writeSong(midi, c.lists, tempo, {}, {}, out);
        EXPECT_FALSE(s) << c.what;
        EXPECT_FALSE(s.message().empty()) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }

    // A file that starts with a track chunk has no header to copy.
    core::TMidiFile headerless;
    // The file is read with its one track but has no header chunk, and writeSong refuses to write
    // it without one.
    headerless.ReadBytes(track(bytes({0x00, 0x90, 0x3C, 0x40}) + endOfTrack()));
    ASSERT_EQ(headerless.TrackCount(), 1);
    const Written w = rewrite(headerless);
    EXPECT_FALSE(w.status);
    EXPECT_TRUE(w.bytes.empty());
}

// Uses the same per-test temporary folder as the CLI tests. entries counts what the folder holds,
// so a test can see whether a temporary file was left behind.
class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("versilla-song-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    static std::string slurp(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t entries() const
    {
        return std::size_t(std::distance(std::filesystem::directory_iterator(m_dir), {}));
    }

    std::filesystem::path m_dir;
};

TEST_F(AtomicWrite, ReplacesTheTargetWithTheWholeContent)
{
    const auto target = m_dir / "Sylo2.dbf";
    // An existing target with other content; afterwards it must hold exactly the new bytes.
    std::ofstream(target) << "old content that is longer than the new";
    const std::string content = bytes({0x4D, 0x54, 0x00, 0xFF}) + std::string(100000, 'z');
    ASSERT_TRUE(song::writeFileAtomically(target, content));
    EXPECT_EQ(slurp(target), content);
    EXPECT_EQ(entries(), 1u); // no temporary file left behind
}

TEST_F(AtomicWrite, FailureLeavesTheTargetAsItWas)
{
    // The target is a non-empty folder: the rename over it must fail.
    const auto target = m_dir / "out.mid";
    // A folder with an entry inside stands where the file should go.
    std::filesystem::create_directories(target / "inside");
    const song::SongStatus s = song::writeFileAtomically(target, "data");
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("out.mid"), std::string::npos) << s.message();
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    // Only out.mid is in the folder, so the failed write left no temporary file behind.
    EXPECT_EQ(entries(), 1u);

    // A folder that does not exist.
    const song::SongStatus missing = song::writeFileAtomically(m_dir / "nope" / "x.mid", "data");
    EXPECT_FALSE(missing);
    // Writing into a folder that does not exist fails without creating that folder.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "nope"));
}

TEST_F(AtomicWrite, WriteSongFileWritesWhatWriteSongProduces)
{
    core::TMidiFile midi;
    midi.ReadBytes(header(0, 1, 96) + track(tempoEvent(0, 500000) + endOfTrack()));
    const auto target = m_dir / "song.mid";
    ASSERT_TRUE(song::writeSongFile(target, midi, song::writeListsOfSong(midi), song::buildTempoList(midi), {}, {}));
    // With the song's own lists and default options, the written file equals the bytes midi holds:
    // a rewrite that changes nothing.
    EXPECT_EQ(slurp(target), midi.FileBytes());

    // A failing write (no header to copy) leaves the existing file alone.
    core::TMidiFile headerless;
    headerless.ReadBytes(track(endOfTrack()));
    EXPECT_FALSE(song::writeSongFile(target, headerless, song::writeListsOfSong(headerless),
                                     song::buildTempoList(headerless), {}, {}));
    EXPECT_EQ(slurp(target), midi.FileBytes());
    // Only song.mid remains in the folder after the failed write.
    EXPECT_EQ(entries(), 1u);
}
