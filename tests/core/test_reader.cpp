/*
 * Checks how TMidiFile reads song bytes built by the SmfBytes helpers: tracks counted against the
 * header, events decoded with running status, meta, sysex and escape data, ticks summed from
 * variable-length deltas, and the tempo taken from the last tempo event read. Each test passes
 * bytes to ReadBytes, or a file on disk to ReadFile, and then inspects tracks, events, tempo and
 * faults. A second read on the same object must replace what the first one left.
 * TMidiTrack::AddEvent is also tested on its own for tick sums and overflow.
 */
#include "SmfBytes.h"

#include "core/TMidiFile.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace versilla::coretest;
using versilla::core::EventText;
using versilla::core::TMidiEvent;
using versilla::core::TMidiFile;
using versilla::core::TMidiTrack;

// Turns bytes into lowercase hex, two digits per byte, so event data can be compared with a
// readable string.
std::string hex(std::string_view data) {
    std::string out;
    char buf[4];
    for (char c : data) {
        // The cast to unsigned char keeps bytes above 0x7F printing as two digits, e.g. 0xF7 as
        // "f7" rather than a sign-extended value; buf holds the two digits and the terminating
        // zero.
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(c));
        out += buf;
    }
    return out;
}

TEST(ReaderTest, FormatZeroTrackTakesLastTrackName) {
    TMidiFile song;
    // Two track-name meta events: "Old" first, then 5 bytes "Neu", a zero and "x" after a note at
    // delta 0x10.
    song.ReadBytes(header(0, 1, 96)
                   + track(bytes({0x00, 0xFF, 0x03, 0x03, 'O', 'l', 'd', 0x00, 0x90, 0x3C, 0x40, 0x10, 0xFF, 0x03,
                                  0x05, 'N', 'e', 'u', 0x00, 'x'})
                           + kEndOfTrack));
    EXPECT_EQ(song.Format(), 0);
    EXPECT_EQ(song.TrackCount(), 1);
    EXPECT_EQ(song.Division(), 96);
    ASSERT_NE(song.GetTrack(0), nullptr);
    // The name is the event text: the data up to the first zero byte.
    EXPECT_EQ(song.GetTrack(0)->GetName(), "Neu");
    // Four events: both names, the note and the end of track.
    EXPECT_EQ(song.GetTrack(0)->EventCount(), 4);
    // Indexes past the end and below zero both give nullptr.
    EXPECT_EQ(song.GetTrack(1), nullptr);
    EXPECT_EQ(song.GetTrack(-1), nullptr);
}

struct CountCase {
    const char* name;
    int announced;
    int present;
    int expected;
};

class TrackCountTest : public ::testing::TestWithParam<CountCase> {};

// The expected count is the smaller of announced and present, so a zero announcement reads nothing
// even with chunks present.
TEST_P(TrackCountTest, ReadsAtMostTheAnnouncedTracksThatArePresent) {
    const auto& c = GetParam();
    std::string file = header(1, c.announced, 480);
    for (int i = 0; i < c.present; ++i)
        file += track(bytes({0x00, 0xFF, 0x03, 0x01, 'A' + i}) + kEndOfTrack);
    TMidiFile song;
    song.ReadBytes(file);
    EXPECT_EQ(song.TrackCount(), c.expected);
    for (int i = 0; i < c.expected; ++i)
        EXPECT_EQ(song.GetTrack(i)->GetName(), std::string(1, char('A' + i)));
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackCountTest,
                         ::testing::Values(CountCase{"three_of_four", 3, 4, 3}, CountCase{"four_of_three", 4, 3, 3},
                                           CountCase{"none_announced", 0, 2, 0},
                                           CountCase{"max_announced", 65535, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderTest, ForeignChunkIsSkippedAndNotCounted) {
    TMidiFile song;
    // The "Junk" chunk between the tracks is stepped over by its 3-byte length and does not take a
    // track slot.
    song.ReadBytes(header(1, 2, 480) + track(kEndOfTrack) + chunk("Junk", 3, "abc") + track(kEndOfTrack));
    EXPECT_EQ(song.TrackCount(), 2);
}

TEST(ReaderTest, FileStartingWithTrackChunkYieldsOneTrack) {
    TMidiFile song;
    // Without a header only the first track chunk is read; its single note counts as one event
    // even with no end-of-track event.
    song.ReadBytes(track(bytes({0x00, 0x90, 0x3C, 0x40})) + track(kEndOfTrack));
    EXPECT_EQ(song.TrackCount(), 1);
    EXPECT_EQ(song.GetTrack(0)->EventCount(), 1);
}

// One event per row: bytes of a track, then what the last event of it must be.
const std::string kLongSysexHex = [] {
    // 0x81 0x00 is the variable-length form of 128: 1 × 128 + 0; then 127 data bytes and the
    // closing F7.
    std::string s = "8100";
    for (int i = 0; i < 127; ++i)
        s += "01";
    return s + "f7";
}();

struct EventCase {
    const char* name;
    std::string trackData;
    int eventCount;
    // Index of the event whose fields are compared; the count is checked first so this index is in
    // range.
    int lastIndex;  // which event to check
    int ticks, status, data1, data2;
    const char* dataHex;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventTest, ReadsEvent) {
    const auto& c = GetParam();
    TMidiFile song;
    song.ReadBytes(header(0, 1, 480) + track(c.trackData));
    ASSERT_EQ(song.TrackCount(), 1);
    const TMidiTrack& t = *song.GetTrack(0);
    ASSERT_EQ(t.EventCount(), c.eventCount);
    const TMidiEvent& ev = *t.GetEvent(c.lastIndex);
    EXPECT_EQ(ev.Ticks, c.ticks);
    EXPECT_EQ(ev.Status, c.status);
    EXPECT_EQ(ev.Data1, c.data1);
    EXPECT_EQ(ev.Data2, c.data2);
    // Data is compared as hex, so the empty string means the event keeps no data bytes.
    EXPECT_EQ(hex(ev.Data), c.dataHex);
}

// Worked deltas: 0x81 0x00 is 128, so pitch_bend lands at tick 128; padded_quantity 0x80 0x80 0x81
// 0x00 is also 128; ticks_sum adds 10 + 20 + 128 = 158; sysex_split_packet reads its 3 counted
// bytes, then delta 0x10 puts the note at 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventTest,
    ::testing::Values(
        // Delta, status, two data bytes; delta, two data bytes under the running status.
        EventCase{"running_status", bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x3C, 0x00}), 2, 1, 0, 0x90, 0x3C, 0, ""},
        // Meta events do not change the running status.
        EventCase{"running_status_after_meta", bytes({0x00, 0x90, 0x3C, 0x40, 0x05, 0xFF, 0x01, 0x01, 'x', 0x05,
                                                      0x3C, 0x00}),
                  3, 2, 10, 0x90, 0x3C, 0, ""},
        EventCase{"key_signature_zero_bytes", bytes({0x00, 0xFF, 0x59, 0x02, 0x00, 0x00}), 1, 0, 0, 0xFF, 0x59, 0,
                  "0000"},
        EventCase{"program_change_one_byte", bytes({0x00, 0xC1, 0x05, 0x00, 0xD1, 0x40}), 2, 1, 0, 0xD1, 0x40, 0, ""},
        EventCase{"pitch_bend_two_bytes", bytes({0x81, 0x00, 0xE0, 0x00, 0x40}), 1, 0, 128, 0xE0, 0x00, 0x40, ""},
        EventCase{"song_select_one_byte", bytes({0x00, 0xF3, 0x03, 0x00, 0x90, 0x3C, 0x40}), 2, 0, 0, 0xF3, 0x03, 0,
                  ""},
        EventCase{"tune_request_no_data", bytes({0x00, 0xF6, 0x00, 0x90, 0x3C, 0x40}), 2, 0, 0, 0xF6, 0, 0, ""},
        EventCase{"sysex_keeps_count_and_f7", bytes({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), 1, 0, 0, 0xF0,
                  0, 0, "057e7f0901f7"},
        // A sysex packet without F7 ends at its byte count; the next event survives.
        EventCase{"sysex_split_packet", bytes({0x00, 0xF0, 0x03, 0x43, 0x12, 0x00, 0x10, 0x90, 0x3C, 0x40}), 2, 1,
                  16, 0x90, 0x3C, 0x40, ""},
        // Escape event: the count and its bytes are its data; nothing after it is garbled.
        EventCase{"escape_event", bytes({0x00, 0xF7, 0x02, 0xF3, 0x03, 0x00, 0x90, 0x3C, 0x40}), 2, 0, 0, 0xF7, 0, 0,
                  "02f303"},
        EventCase{"escape_then_note", bytes({0x00, 0xF7, 0x02, 0xF3, 0x03, 0x00, 0x90, 0x3C, 0x40}), 2, 1, 0, 0x90,
                  0x3C, 0x40, ""},
        // Sysex length as a two-byte quantity (128 bytes: 127 of data and the F7).
        EventCase{"sysex_long_count", bytes({0x00, 0xF0, 0x81, 0x00}) + std::string(127, '\x01') + bytes({0xF7}), 1,
                  0, 0, 0xF0, 0, 0, kLongSysexHex.c_str()},
        // Quantities may carry redundant leading 0x80 bytes.
        EventCase{"padded_quantity", bytes({0x80, 0x80, 0x81, 0x00, 0x90, 0x3C, 0x40}), 1, 0, 128, 0x90, 0x3C, 0x40,
                  ""},
        // Ticks are the running sum of the deltas.
        EventCase{"ticks_sum", bytes({0x0A, 0x90, 0x3C, 0x40, 0x14, 0x3C, 0x00, 0x81, 0x00, 0xFF, 0x2F, 0x00}), 3, 2,
                  158, 0xFF, 0x2F, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderTest, EventTextStopsAtFirstZeroByte) {
    const std::string data = bytes({'a', 'b', 0x00, 'c'});
    TMidiEvent ev;
    ev.Data = data;
    EXPECT_EQ(EventText(ev), "ab");
    // A data view without any zero byte gives all of it as text.
    ev.Data = std::string_view(data).substr(0, 2);
    EXPECT_EQ(EventText(ev), "ab");
    ev.Data = {};
    EXPECT_EQ(EventText(ev), "");
}

TEST(ReaderTest, TempoSetsBpmAndUsPerTick) {
    TMidiFile song;
    // 0x07A120 is 500000 microseconds per quarter note: 60000000 / 500000 = 120 BPM, spread over
    // 480 ticks.
    song.ReadBytes(header(1, 1, 480) + track(bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) + kEndOfTrack));
    EXPECT_EQ(song.Bpm(), 120);
    EXPECT_DOUBLE_EQ(song.UsPerTick(), 500000.0 / 480.0);
}

TEST(ReaderTest, LastTempoReadDecidesAcrossTracks) {
    TMidiFile song;
    // Track 0 ends at 60 BPM, track 1 (read later, though earlier in time) says 100 BPM.
    song.ReadBytes(header(1, 2, 480)
                   + track(bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40})
                           + kEndOfTrack)
                   + track(bytes({0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}) + kEndOfTrack));
    // Read order decides, not tick position: track 1 is read last, so its 100 BPM wins.
    EXPECT_EQ(song.Bpm(), 100);
    EXPECT_DOUBLE_EQ(song.UsPerTick(), 600000.0 / 480.0);
}

TEST(ReaderTest, WithoutTempoTheDefaultHolds) {
    TMidiFile song;
    song.ReadBytes(header(1, 1, 480) + track(bytes({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) + kEndOfTrack));
    ASSERT_EQ(song.Bpm(), 60);
    // A new read without a tempo event does not keep the previous song's tempo.
    song.ReadBytes(header(0, 1, 96) + track(kEndOfTrack));
    // 120 BPM and 500000 microseconds per quarter are the defaults, divided here by the new
    // division of 96.
    EXPECT_EQ(song.Bpm(), 120);
    EXPECT_DOUBLE_EQ(song.UsPerTick(), 500000.0 / 96.0);
}

TEST(ReaderTest, ReadFileReadsFromDiskAndMissingFileGivesNoTracks) {
    const auto path = std::filesystem::temp_directory_path() / "versilla_core_readfile.mid";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string file = header(0, 1, 120) + track(bytes({0x00, 0x90, 0x3C, 0x40}) + kEndOfTrack);
        // Binary mode keeps the bytes as written; the inner scope closes the stream so the file is
        // complete before ReadFile opens it.
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    TMidiFile song;
    song.SetFileName(path.string());
    EXPECT_EQ(song.FileName(), path.string());
    EXPECT_TRUE(song.ReadFile());
    EXPECT_EQ(song.TrackCount(), 1);
    // Two events: the note and the end of track.
    EXPECT_EQ(song.GetTrack(0)->EventCount(), 2);
    std::filesystem::remove(path);

    // Reading again discards what was there.
    EXPECT_FALSE(song.ReadFile());
    EXPECT_EQ(song.TrackCount(), 0);
    EXPECT_EQ(song.GetTrack(0), nullptr);
}

TEST(ReaderTest, NotAMidiFileKeepsFormat) {
    TMidiFile song;
    song.ReadBytes(header(1, 1, 480) + track(kEndOfTrack));
    ASSERT_EQ(song.Format(), 1);
    // Text with no chunk heads yields no tracks, yet Format still holds the 1 from the previous
    // read.
    song.ReadBytes("this is plain text, not a song file");
    EXPECT_EQ(song.TrackCount(), 0);
    EXPECT_EQ(song.Format(), 1);
}

TEST(TrackTest, AddEventSetsTicksNameAndRefusesOverflow) {
    TMidiTrack track;
    const std::string name = "Lied";
    TMidiEvent ev;
    ev.Status = 0xFF;
    ev.Data1 = 0x03;
    ev.Data = name;
    ev.DeltaTicks = 5;
    // AddEvent sets Ticks to EndTicks plus DeltaTicks (0 + 5), and a 0xFF 0x03 meta event gives
    // the track its name.
    ASSERT_TRUE(track.AddEvent(ev));
    EXPECT_EQ(track.GetName(), "Lied");
    EXPECT_EQ(track.GetEvent(0)->Ticks, 5);
    EXPECT_EQ(track.EndTicks, 5);

    TMidiEvent big;
    big.DeltaTicks = std::numeric_limits<std::int32_t>::max();
    // 5 + INT32_MAX would pass the 32-bit range, so the event is refused and nothing changes.
    EXPECT_FALSE(track.AddEvent(big));
    EXPECT_EQ(track.EventCount(), 1);
    EXPECT_EQ(track.EndTicks, 5);
    EXPECT_EQ(track.GetEvent(1), nullptr);
}

} // namespace

namespace {

TEST(ReaderTest, TrackDenserThanEstimatedKeepsEveryEvent) {
    // Two-byte events (a delta and a tune request): more events than bytes / 3.
    std::string data;
    // 15000 events of two bytes plus a 4-byte note make 30004 bytes; bytes / 3 is about 10001,
    // well under the 15001 events expected.
    for (int i = 0; i < 15000; ++i)
        data += versilla::coretest::bytes({0x01, 0xF6});
    data += versilla::coretest::bytes({0x00, 0x90, 0x3C, 0x40});
    TMidiFile song;
    song.ReadBytes(versilla::coretest::header(0, 1, 96) + versilla::coretest::track(data));
    const auto* t = song.GetTrack(0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->EventCount(), 15001);
    // 15000 deltas of 1 sum to 15000; the closing note has delta 0, so EndTicks is 15000 too.
    EXPECT_EQ(t->GetEvent(14999)->Ticks, 15000);  // every delta is 1
    EXPECT_EQ(t->GetEvent(14999)->Status, 0xF6);
    EXPECT_EQ(t->GetEvent(15000)->Status, 0x90);
    EXPECT_EQ(t->EndTicks, 15000);
    // A tune request does not belong in a file: told once, the track read on.
    ASSERT_EQ(song.Faults().size(), 1u);
    EXPECT_EQ(song.Faults()[0].kind, versilla::core::ReadFaultKind::SystemMessage);
}

} // namespace
