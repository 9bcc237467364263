// The word table's window commands on a real song: beat synchronisation,
// the replace dialog, the umlaut hot key and "als Startzeit".
#include "FlowFixture.h"

#include "app/AssignmentTab.h"
#include "app/PageControl.h"
#include "app/PlayerPanel.h"
#include "app/TForm5.h"
#include "app/WordTableTab.h"
#include "core/TimeText.h"
#include "song/TempoList.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace versilla::app::testing {
namespace {

TEST_F(FlowTest, BeatSynchronisationSnapsEveryRowAndStoresTheGrid) {
    auto window = openedWindow();
    const song::Workspace& ws = window->workspace();
    const std::vector<lyrics::Row> before = ws.list().rows();
    // Clearing the flag first lets the later checks show that only the confirmed run sets it, not
    // the cancelled one.
    window->workspace().list().marks().listChanged = false;

    // Cancelled: nothing changes.
    dialogs.quantisation.reset();
    window->TabSheet5->s5_synchro->click();
    EXPECT_EQ(dialogs.quantisationCalls, 1);
    // quantisationCurrent is the index the fake dialog was opened with; it is 0 on this first
    // open.
    EXPECT_EQ(dialogs.quantisationCurrent, 0);
    EXPECT_EQ(ws.list().rows().size(), before.size());
    EXPECT_FALSE(ws.list().marks().listChanged);

    // Index 1 matches the grid used below, half a quarter note (g = ticksPerQuarter / 2), and is
    // stored under QUANTISIER.
    dialogs.quantisation = 1;
    window->TabSheet5->s5_synchro->click();
    EXPECT_EQ(window->settings().integer("QUANTISIER"), 1);
    const std::int32_t g = ws.facts().ticksPerQuarter / 2;
    const std::vector<lyrics::Row> after = ws.list().rows();
    ASSERT_EQ(after.size(), before.size());
    int moved = 0;
    for (const lyrics::Row& row : after) {
        // ZEIT is the time of a grid point; GESTICKS may be one tick off it.
        const std::int32_t point = (row.gesticks + g / 2) / g * g;
        // ZEIT must be exactly the millisecond time of that grid point under the song's tempo
        // list.
        EXPECT_EQ(row.zeit, song::ticksToMs(ws.tempoList(), point)) << row.text;
        EXPECT_LE(std::abs(row.gesticks - point), 1) << row.text;
    }
    // The index-by-index comparison relies on the row count being unchanged, as asserted above; at
    // least one time must differ, or the snap did nothing.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i].zeit != before[i].zeit) ++moved;
    EXPECT_GT(moved, 0);
    EXPECT_TRUE(ws.list().marks().listChanged);
    EXPECT_TRUE(ws.list().indexActive());
    // Window and information window are back.
    EXPECT_TRUE(window->Panel10->isEnabled());
    EXPECT_FALSE(window->informationWindow().isVisible());

    // The next time the dialog opens at the stored grid.
    dialogs.quantisation.reset();
    window->TabSheet5->s5_synchro->click();
    // The second open starts from the grid the confirmed run stored, so the fake sees index 1.
    EXPECT_EQ(dialogs.quantisationCurrent, 1);
}

TEST_F(FlowTest, ReplaceDialogKeepsOpenOnARefusalAndReplacesEveryEqualRow) {
    auto window = openedWindow();
    lyrics::AssignmentList& list = window->workspace().list();
    int same = 0;
    const std::string old = list.row(0).text;
    // same counts every row equal to row 0's text, including row 0 itself.
    for (const lyrics::Row& r : list.rows()) same += r.text == old ? 1 : 0;
    ASSERT_TRUE(list.setCurrentPosition(0));
    window->TabSheet2->switchMultiSelect(true);

    // Each entry is a text and rule the fake dialog submits in turn. The first repeats the old
    // text, so the dialog has to stay open for the second press with "Xa".
    dialogs.replacePresses = {{old, 2}, {"Xa", 2}};
    prompter.expect({23, 3}).expect({23, 2});
    window->TabSheet2->s2_ersetzen->click();
    prompter.verify();
    EXPECT_EQ(dialogs.replaceCalls, 1);
    EXPECT_EQ(dialogs.replaceOldText, old);
    EXPECT_TRUE(dialogs.replaceClosed);
    EXPECT_FALSE(window->TabSheet2->multiSelectOn());
    int replaced = 0;
    for (const lyrics::Row& r : list.rows()) replaced += r.text == "Xa" ? 1 : 0;
    // Every row that held the old text now holds "Xa", not only the current or marked ones.
    EXPECT_EQ(replaced, same);
}

TEST_F(FlowTest, UmlautHotKeyWorksOnTab2Only) {
    auto window = openedWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The hot key is Shift+Ctrl+Alt+U.
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

    // On tab 1 the key does nothing (no question).
    QTest::keyClick(window.get(), Qt::Key_U, all);
    // verify() with nothing expected checks that the key asked no question.
    prompter.verify();

    // processEvents lets the page switch take effect before the key is sent to the grid.
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    QApplication::processEvents();
    // Answering No to message 1/140 leaves the text alone; only the question itself is checked.
    prompter.expect({1, 140}, Answer::No);
    QTest::keyClick(window->TabSheet2->wwDBGrid2, Qt::Key_U, all);
    prompter.verify();
}

TEST_F(FlowTest, AsStartTimeTakesTheCurrentRowsTime) {
    auto window = openedWindow();
    lyrics::AssignmentList& list = window->workspace().list();
    ASSERT_TRUE(list.setCurrentPosition(3));
    window->TabSheet2->s2_alsstartzeit->click();
    EXPECT_EQ(window->workspace().startTimeMs(), list.row(3).zeit);
    // The start time field shows the same ZEIT, formatted by MsToTimeText.
    EXPECT_EQ(window->Panel2->s1_startzeit->text().toStdString(), core::MsToTimeText(list.row(3).zeit));
}

} // namespace
} // namespace versilla::app::testing
