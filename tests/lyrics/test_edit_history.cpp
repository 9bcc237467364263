// Undo and redo of the edits of the assignment list.
#include "ListFixture.h"

#include "lyrics/EditHistory.h"

namespace versilla::lyrics::test {
namespace {

// The list and its helpers (makeRow, restoreRows, sameRows, texts, reread) come from ListTest.
class EditHistoryTest : public ListTest {
protected:
    // appendRow returns a value only when it refuses the row, so any refusal fails the test, named
    // by the row's text.
    void put(std::int32_t ms, const std::string& text) {
        ASSERT_FALSE(list.appendRow(makeRow(ms, text)).has_value()) << text;
    }
};

TEST_F(EditHistoryTest, UndoAndRedoWalkTheStepsAndPutTheRowsBackExactly) {
    EditHistory history;
    put(1000, "a");
    // reset takes the first snapshot, so there is nothing to undo until a commit differs from it.
    history.reset(list.rows());
    EXPECT_FALSE(history.canUndo());

    put(1500, "b");
    ASSERT_TRUE(history.commit("new", list.rows()));
    const std::vector<Row> afterNew = list.rows();
    // A row whose tick does not follow from its time (a staff drag) keeps it.
    ASSERT_TRUE(list.setCurrentPosition(0));
    // The tick and time text are set by hand, so the undo and redo checks below show that the
    // stored rows keep GESTICKS 7 and STRZEIT "drag" as written.
    ASSERT_TRUE(list.setGesticks(7));
    ASSERT_TRUE(list.setStrzeit("drag"));
    list.marks().bulkUpdate = true;
    ASSERT_FALSE(list.post().has_value());
    list.marks().bulkUpdate = false;
    ASSERT_TRUE(history.commit("drag", list.rows()));
    const std::vector<Row> afterDrag = list.rows();
    EXPECT_EQ(history.undoName(), "drag");

    // undo hands back the rows of the step before, and the caller restores them. It gives no value
    // once the oldest step is reached.
    auto rows = history.undo();
    ASSERT_TRUE(rows.has_value());
    ASSERT_TRUE(restoreRows(list, *rows));
    EXPECT_TRUE(sameRows(list.rows(), afterNew));
    EXPECT_EQ(history.undoName(), "new");
    EXPECT_EQ(history.redoName(), "drag");

    rows = history.undo();
    ASSERT_TRUE(rows.has_value());
    ASSERT_TRUE(restoreRows(list, *rows));
    EXPECT_EQ(texts(), std::vector<std::string>{"a"});
    EXPECT_FALSE(history.undo().has_value());

    // Each redo replays one step in order, and a third finds nothing more.
    ASSERT_TRUE(restoreRows(list, *history.redo()));
    ASSERT_TRUE(restoreRows(list, *history.redo()));
    EXPECT_TRUE(sameRows(list.rows(), afterDrag));
    EXPECT_EQ(list.rows()[0].gesticks, 7);
    EXPECT_EQ(list.rows()[0].strzeit, "drag");
    EXPECT_FALSE(history.redo().has_value());
    // What a reopened table holds is the same.
    EXPECT_TRUE(sameRows(reread(), afterDrag));
}

TEST_F(EditHistoryTest, ANewStepDropsTheRedoStepsAndAnUnchangedListAddsNone) {
    EditHistory history;
    history.reset(list.rows());
    put(1000, "a");
    ASSERT_TRUE(history.commit("one", list.rows()));
    // An unchanged list makes commit return false and adds no step.
    EXPECT_FALSE(history.commit("nothing changed", list.rows()));
    EXPECT_EQ(history.undoCount(), 1u);
    ASSERT_TRUE(restoreRows(list, *history.undo()));
    EXPECT_TRUE(history.canRedo());
    put(2000, "b");
    // A new step after an undo empties the redo side.
    ASSERT_TRUE(history.commit("two", list.rows()));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoName(), "two");
}

TEST_F(EditHistoryTest, RebaseKeepsTheStepsAndResetForgetsThem) {
    EditHistory history;
    history.reset(list.rows());
    put(1000, "a");
    ASSERT_TRUE(history.commit("one", list.rows()));
    // Writing reads the list back: no step, the history stays.
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.setStrzeit("0:00:01.000"));
    ASSERT_FALSE(list.post().has_value());
    // rebase takes the written rows as the new snapshot without adding a step, so the commit that
    // follows sees no change and "one" stays undoable.
    history.rebase(list.rows());
    EXPECT_FALSE(history.commit("after writing", list.rows()));
    EXPECT_EQ(history.undoCount(), 1u);
    EXPECT_EQ(history.undoName(), "one");

    history.reset(list.rows());
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

TEST_F(EditHistoryTest, AHundredStepsAreKeptAndTheOldestGoFirst) {
    EditHistory history;
    EXPECT_GE(history.limit(), 100u);
    history.reset(list.rows());
    // Five steps more than the limit push the five oldest out. With a limit of 100, 105 steps
    // leave 100 undos, 5 rows, and "step 6" next to redo.
    const int steps = static_cast<int>(history.limit()) + 5;
    for (int i = 1; i <= steps; ++i) {
        put(i * 10, label("r", i));
        ASSERT_TRUE(history.commit(label("step", i), list.rows()));
    }
    EXPECT_EQ(history.undoCount(), history.limit());
    int undone = 0;
    while (auto rows = history.undo()) {
        ASSERT_TRUE(restoreRows(list, *rows));
        ++undone;
    }
    EXPECT_EQ(undone, static_cast<int>(history.limit()));
    // Back to the state after the oldest step still kept.
    EXPECT_EQ(list.rowCount(), steps - static_cast<int>(history.limit()));
    EXPECT_EQ(history.redoName(), label("step", steps - static_cast<int>(history.limit()) + 1));
}

TEST_F(EditHistoryTest, RestoreKeepsTheOrderOfRowsWithTheSameTime) {
    // Two rows share 1000 ms, and restoring must keep their appended order after sorting the 900
    // ms row first.
    put(1000, "lo");
    put(1000, "\xB6");
    put(900, "Hal\xA4");
    const std::vector<Row> rows = list.rows();
    ASSERT_TRUE(list.zap());
    ASSERT_TRUE(restoreRows(list, rows));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Hal\xA4", "lo", "\xB6"}));
    EXPECT_TRUE(list.marks().listChanged);
    EXPECT_TRUE(list.marks().staffRefresh);
}

} // namespace
} // namespace versilla::lyrics::test
