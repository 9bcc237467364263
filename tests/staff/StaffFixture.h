#pragma once
// A workspace over a small song built in code, with rows put into the list as
// the staff finds them.
#include "AssignFixture.h"

#include "core/TimeText.h"
#include "song/TempoList.h"

#include <utility>
#include <vector>

namespace stafftest {

using namespace versilla;

/// (TEXT, GESTICKS, START, MEHRFACH) of a row to put into the list.
struct Entry {
    std::string text;
    std::int32_t tick;
    std::int32_t start = 0;
    std::int32_t mehrfach = 1;
};

class StaffTest : public assigntest::AssignTest {
protected:
    /// Stores `entries` (times from their ticks) as rows, as opening or an
    /// earlier assignment leaves them, and takes the snapshot the staff draws.
    void putRows(const std::vector<Entry>& entries) {
        lyrics::AssignmentList& list = ws->list();
        list.marks().bulkUpdate = true;
        for (const Entry& e : entries) {
            lyrics::Row r;
            r.text = e.text;
            r.gesticks = e.tick;
            r.zeit = song::ticksToMs(ws->tempoList(), e.tick);
            r.strzeit = core::MsToTimeText(r.zeit);
            r.start = e.start;
            r.mehrfach = e.mehrfach;
            ASSERT_FALSE(list.appendRow(r).has_value()) << e.text;
        }
        list.marks().bulkUpdate = false;
        list.takeSnapshot(ws->rowSnapshot(), lyrics::SnapshotMode::Other);
        list.marks().listChanged = false;
        list.marks().writeUndoEnabled = false;
    }

    /// (TEXT, GESTICKS, START, MEHRFACH) of every row in list order.
    std::vector<std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>> rows() const {
        std::vector<std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>> out;
        for (const lyrics::Row& r : ws->list().rows()) out.emplace_back(r.text, r.gesticks, r.start, r.mehrfach);
        return out;
    }
    std::vector<std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>> snapshotRows() const {
        std::vector<std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>> out;
        for (const lyrics::TLyrics& r : ws->rowSnapshot()) out.emplace_back(r.text, r.gesticks, r.start, r.mehrfach);
        return out;
    }
};

} // namespace stafftest
