// Damaged songs: the reader keeps what it could read and says, per fault, which
// track ended where, why, and how many of its events were kept.
#include "SmfBytes.h"

#include "core/TMidiFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace versilla::core {
void PrintTo(const ReadFault& f, std::ostream* os) { *os << describeFault(f) << " [" << faultKindName(f.kind) << "]"; }
} // namespace versilla::core

namespace {

using namespace versilla::coretest;
using versilla::core::ReadFault;
using versilla::core::ReadFaultKind;
using versilla::core::TMidiFile;
using K = ReadFaultKind;

const std::string kNote = bytes({0x00, 0x90, 0x3C, 0x40});
const std::string kLyric = bytes({0x00, 0xFF, 0x05, 0x03, 'L', 'a', ' '});
// A header (14 bytes) and a track chunk head (8 bytes): the first track's data
// starts at byte 22.
constexpr std::uint64_t kData0 = 22;

struct FaultCase {
    const char* name;
    std::string file;
    std::vector<int> eventCounts; // per track read
    std::vector<ReadFault> faults;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ReadFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ReadFaultTest, ListsEachFaultAndKeepsTheEventsBeforeIt) {
    const auto& c = GetParam();
    TMidiFile song;
    song.ReadBytes(c.file);
    ASSERT_EQ(song.TrackCount(), static_cast<int>(c.eventCounts.size()));
    for (int t = 0; t < song.TrackCount(); ++t)
        EXPECT_EQ(song.GetTrack(t)->EventCount(), c.eventCounts[static_cast<std::size_t>(t)]) << "track " << t;
    EXPECT_EQ(song.Faults(), c.faults);
}

const std::string kTrack0 = kNote + kLyric + kEndOfTrack; // 15 bytes
const std::string kTrack1 = kNote + kLyric + kNote + kLyric + kEndOfTrack; // 26 bytes
const std::uint64_t kChunk1 = kData0 + kTrack0.size(); // head of the second track chunk

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFaultTest,
    ::testing::Values(
        FaultCase{"sound_file", header(1, 2, 480) + track(kTrack0) + track(kTrack1), {3, 5}, {}},
        // Trailing bytes that are no chunk head are no damage.
        FaultCase{"padding_after_last_announced_track", header(1, 3, 480) + track(kTrack0) + bytes({0, 0}), {3}, {}},
        // The last track cut after its first note and lyric (11 of 26 bytes).
        FaultCase{"last_chunk_cut_by_end_of_file",
                  header(1, 2, 480) + track(kTrack0) + chunk("MTrk", 26, kTrack1.substr(0, 11)),
                  {3, 2},
                  {{K::ChunkCutShort, 1, kChunk1, 2, 15}}},
        // The cut falls inside the lyric: that event is part of the cut.
        FaultCase{"cut_inside_an_event",
                  header(1, 2, 480) + track(kTrack0) + chunk("MTrk", 26, kTrack1.substr(0, 8)),
                  {3, 1},
                  {{K::ChunkCutShort, 1, kChunk1, 1, 18}}},
        FaultCase{"chunk_head_cut", header(1, 2, 480) + track(kTrack0) + "MTr", {3}, {{K::ChunkCutShort, 1, kChunk1, 0, 0}}},
        FaultCase{"data_byte_before_any_status",
                  header(0, 1, 480) + track(bytes({0x00, 0x3C, 0x40}) + kNote + kEndOfTrack),
                  {0},
                  {{K::MissingStatus, 0, kData0 + 1, 0, 0x3C}}},
        // A system-exclusive message cancels the running status of the note before it.
        FaultCase{"running_status_after_sysex",
                  header(0, 1, 480) + track(kNote + bytes({0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x00}) + kEndOfTrack),
                  {2},
                  {{K::MissingStatus, 0, kData0 + 9, 2, 0x3C}}},
        FaultCase{"status_byte_as_first_data_byte",
                  header(0, 1, 480) + track(kNote + bytes({0x00, 0x90, 0x80, 0x40}) + kEndOfTrack),
                  {1},
                  {{K::UnexpectedStatus, 0, kData0 + 6, 1, 0x80}}},
        FaultCase{"status_byte_as_second_data_byte",
                  header(0, 1, 480) + track(kLyric + bytes({0x00, 0xB0, 0x07, 0xC0, 0x05}) + kEndOfTrack),
                  {1},
                  {{K::UnexpectedStatus, 0, kData0 + 10, 1, 0xC0}}},
        FaultCase{"status_byte_in_program_change",
                  header(0, 1, 480) + track(bytes({0x00, 0xC0, 0xFF, 0x2F, 0x00})), {0},
                  {{K::UnexpectedStatus, 0, kData0 + 2, 0, 0xFF}}},
        // The second track ends at its fault (a meta event sets no running
        // status); the third is read as usual.
        FaultCase{"fault_in_middle_track",
                  header(1, 3, 480) + track(kTrack0) + track(kLyric + bytes({0x00, 0x3C, 0x40}) + kEndOfTrack)
                      + track(kTrack0),
                  {3, 1, 3},
                  {{K::MissingStatus, 1, kChunk1 + 8 + 8, 1, 0x3C}}},
        FaultCase{"event_cut_by_its_chunk", header(0, 1, 480) + track(kNote + bytes({0x00, 0x90, 0x3C})), {1},
                  {{K::EventCutShort, 0, kData0 + 4, 1, 0}}},
        FaultCase{"delta_beyond_32_bits",
                  header(0, 1, 480) + track(kNote + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) + kNote), {1},
                  {{K::QuantityTooLarge, 0, kData0 + 4, 1, 0}}},
        // A fault before the cut: both are told.
        FaultCase{"fault_then_cut",
                  header(0, 1, 480) + chunk("MTrk", 40, kNote + bytes({0x00, 0x90, 0x90, 0x40}) + kNote), {1},
                  {{K::UnexpectedStatus, 0, kData0 + 6, 1, 0x90}, {K::ChunkCutShort, 0, 14, 1, 28}}},
        // Track chunks beyond the announced count are not read, and counted.
        FaultCase{"more_chunks_than_announced", header(1, 1, 480) + track(kTrack0) + track(kTrack1) + track(kTrack0),
                  {3},
                  {{K::ExtraTrackChunks, -1, kChunk1, 0, 2}}},
        FaultCase{"no_header", track(kTrack0) + track(kTrack0), {3},
                  {{K::HeaderMissing, -1, 0, 0, 0}, {K::ExtraTrackChunks, -1, 8 + kTrack0.size(), 0, 1}}},
        // A 2-byte header holds the format only: one track is read.
        FaultCase{"short_header", chunk("MThd", 2, bytes({0x00, 0x01})) + track(kTrack0) + track(kTrack0), {3},
                  {{K::HeaderShort, -1, 0, 0, 2}, {K::ExtraTrackChunks, -1, 10 + 8 + kTrack0.size(), 0, 1}}},
        FaultCase{"smpte_division", header(0, 1, 0xE728) + track(kTrack0), {3},
                  {{K::SmpteDivision, -1, 0, 0, 0xE728}}},
        // Quantities longer than four bytes are read, and told.
        FaultCase{"five_byte_delta",
                  header(0, 1, 480) + track(kNote + bytes({0x80, 0x80, 0x80, 0x80, 0x01, 0x3C, 0x40}) + kEndOfTrack),
                  {3},
                  {{K::OverlongQuantity, 0, kData0 + 4, 1, 5}}},
        FaultCase{"five_byte_meta_length",
                  header(0, 1, 480)
                      + track(kNote + bytes({0x00, 0xFF, 0x05, 0x80, 0x80, 0x80, 0x80, 0x01, 'a'}) + kEndOfTrack),
                  {3},
                  {{K::OverlongQuantity, 0, kData0 + 7, 1, 5}}},
        // A lyric after the end of its track is not part of the song.
        FaultCase{"lyric_after_end_of_track", header(0, 1, 480) + track(kNote + kEndOfTrack + kLyric), {2},
                  {{K::EventsAfterEnd, 0, kData0 + 8, 2, 7}}},
        // A vendor's chunk cut by the end of the file, between the tracks or
        // after the last one: not kept, and told.
        FaultCase{"foreign_chunk_cut_short", header(1, 2, 480) + track(kTrack0) + chunk("XYZW", 20, "abc"), {3},
                  {{K::ForeignChunkCutShort, -1, kChunk1, 0, 17}}},
        FaultCase{"foreign_chunk_after_the_last_track_cut_short",
                  header(1, 1, 480) + track(kTrack0) + chunk("XYZW", 20, "abc"), {3},
                  {{K::ForeignChunkCutShort, -1, kChunk1, 0, 17}}},
        // Stray bytes are no chunk.
        FaultCase{"stray_bytes_after_the_last_track", header(1, 1, 480) + track(kTrack0) + bytes({0, 1, 2, 3, 0, 0, 0, 9}),
                  {3}, {}},
        // A tempo of 0 is passed over: the track goes on after it.
        FaultCase{"zero_tempo",
                  header(1, 2, 480) + track(bytes({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}) + kNote + kEndOfTrack)
                      + track(kTrack0),
                  {3, 3},
                  {{K::ZeroTempo, 0, kData0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every system common and real-time status byte inside a track, each with its
// standard data bytes, between the notes of a melody: the track is read to its
// end, each kind is told once, and the notes keep their times.
TEST(ReadFaultTest, SystemMessagesInATrackArePassedOverAndTheTrackReadToItsEnd) {
    struct System {
        int status;
        std::string data;
    };
    const System systems[] = {{0xF1, bytes({0x21})}, {0xF2, bytes({0x10, 0x02})}, {0xF3, bytes({0x05})},
                              {0xF4, ""}, {0xF5, ""}, {0xF6, ""}, {0xF8, ""}, {0xF9, ""}, {0xFA, ""},
                              {0xFB, ""}, {0xFC, ""}, {0xFD, ""}, {0xFE, ""}};
    std::string data = bytes({0x00, 0x90, 0x3C, 0x40}); // note on, running status from here
    std::vector<ReadFault> expected;
    int notes = 1;
    int events = 1;
    for (const System& sys : systems) {
        expected.push_back({K::SystemMessage, 0, kData0 + data.size(), events, static_cast<std::uint32_t>(sys.status)});
        data += bytes({0x0A, sys.status}) + sys.data;
        ++events;
        // A real-time byte leaves the running status in force; after a system
        // common message the note needs its status again.
        if (sys.status < 0xF8)
            data += bytes({0x0A, 0x90, 0x3C + notes, 0x40});
        else
            data += bytes({0x0A, 0x3C + notes, 0x40});
        ++notes;
        ++events;
    }
    data += bytes({0x00, 0xF8}); // a second clock byte: the kind was told already
    data += kEndOfTrack;
    TMidiFile song;
    song.ReadBytes(header(0, 1, 480) + track(data));
    ASSERT_EQ(song.TrackCount(), 1);
    const auto& ev = song.GetTrack(0)->Events;
    ASSERT_EQ(static_cast<int>(ev.size()), events + 2);
    EXPECT_EQ(song.Faults(), expected);
    int noteNo = 0;
    for (const auto& e : ev)
        if (e.Status == 0x90) {
            EXPECT_EQ(e.Data1, 0x3C + noteNo);
            EXPECT_EQ(e.Ticks, noteNo * 20);
            ++noteNo;
        }
    EXPECT_EQ(noteNo, notes);
    // Song position keeps both data bytes, song select its one.
    EXPECT_EQ(ev[3].Status, 0xF2);
    EXPECT_EQ(ev[3].Data1, 0x10);
    EXPECT_EQ(ev[3].Data2, 0x02);
    EXPECT_EQ(ev[5].Status, 0xF3);
    EXPECT_EQ(ev[5].Data1, 0x05);
    EXPECT_EQ(ev.back().Data1, 0x2F);
    EXPECT_EQ(describeFault(expected[1]), "track 1, byte 33: system message 0xF2 inside the track; passed over");
}

TEST(ReadFaultTest, ANewReadForgetsTheFaultsOfTheLast) {
    TMidiFile song;
    song.ReadBytes(header(0, 1, 480) + chunk("MTrk", 100, kTrack0));
    ASSERT_EQ(song.Faults().size(), 1u);
    song.ReadBytes(header(0, 1, 480) + track(kTrack0));
    EXPECT_TRUE(song.Faults().empty());
}

TEST(ReadFaultTest, DescriptionNamesTrackPlaceCauseAndWhatWasKept) {
    const ReadFault cut{K::ChunkCutShort, 1, 37, 2, 15};
    EXPECT_EQ(describeFault(cut), "track 2, byte 37: the file ends 15 bytes before the end of the track chunk; "
                                  "2 events kept");
    const ReadFault status{K::MissingStatus, 0, 23, 0, 0x3C};
    EXPECT_EQ(describeFault(status), "track 1, byte 23: data byte 0x3C where a status byte is needed; 0 events kept");
    EXPECT_EQ(faultKindName(K::UnexpectedStatus), "unexpected-status");
    // Faults that reading goes on past lose no event: nothing is said about kept ones.
    EXPECT_EQ(describeFault(ReadFault{K::ZeroTempo, 0, 22, 0, 0}),
              "track 1, byte 22: a tempo of 0 is ignored; the tempo before it stays");
    EXPECT_EQ(describeFault(ReadFault{K::SmpteDivision, -1, 0, 0, 0xE728}),
              "byte 0: the time base is SMPTE (25 frames per second, 40 ticks per frame), not ticks per quarter note; "
              "times in quarter notes would be wrong");
    EXPECT_EQ(describeFault(ReadFault{K::ExtraTrackChunks, -1, 37, 0, 2}),
              "byte 37: 2 track chunks follow beyond the number the header announces; not read");
}

} // namespace
