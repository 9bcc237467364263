// The snapping settings "EINRASTEN" and "EINRASTMS": an older settings table
// without them opens with snapping on at 120 ms, and both are kept when changed.
#include "ShellFixture.h"

#include "app/AssignmentTab.h"
#include "app/MainMenu.h"
#include "app/Settings.h"
#include "app/StaffTab.h"
#include "storage/Schemas.h"

#include <QAction>
#include <QCheckBox>

namespace versilla::app::testing {
namespace {

TEST_F(ShellTest, AnOlderSettingsTableSnapsAt120MsAndKeepsWhatIsChosen) {
    storage::Schema old = storage::schemas::settings();
    // Both snapping fields are dropped, and the size check proves that exactly two went.
    std::erase_if(old.fields,
                  [](const storage::FieldDef& f) { return f.name == "EINRASTEN" || f.name == "EINRASTMS"; });
    ASSERT_EQ(old.fields.size() + 2, storage::schemas::settings().fields.size());
    ASSERT_TRUE(storage::createTable(folder(), storage::kSettingsAlias, old).ok());
    {
        storage::Table settings = openTable("Versilla");
        ASSERT_TRUE(settings.appendBlank().ok());
        ASSERT_TRUE(settings.replaceInteger("FARBE", 255).ok());
        ASSERT_TRUE(settings.replaceInteger("INSTLANG", 0).ok());
        ASSERT_TRUE(settings.replaceInteger("DEVICENR", 0).ok());
        ASSERT_TRUE(settings.unlock().ok());
        ASSERT_TRUE(settings.close().ok());
    }
    {
        auto window = startedWindow();
        // Missing fields mean snapping on at 120 ms, and both tabs' checkboxes start checked.
        EXPECT_TRUE(window->state().snap);
        EXPECT_EQ(window->state().snapToleranceMs, 120);
        EXPECT_TRUE(window->TabSheet5->s5_einrasten->isChecked());
        EXPECT_TRUE(window->TabSheet6->s6_einrasten->isChecked());

        // Unchecking the box on tab 5 also unchecks the one on tab 6 and clears state.snap, so
        // both boxes follow a single setting.
        window->TabSheet5->s5_einrasten->setChecked(false);
        EXPECT_FALSE(window->TabSheet6->s6_einrasten->isChecked());
        EXPECT_FALSE(window->state().snap);
        // The tolerance dialog must be offered the current 120 and answers 80, which the state
        // takes over at once.
        dialogs.snapTolerance = 80;
        window->MainMenu1->Einrasttoleranz1->trigger();
        EXPECT_EQ(dialogs.snapToleranceCurrent, 120);
        EXPECT_EQ(window->state().snapToleranceMs, 80);
        window->close();
    }
    {
        // A second start reads back snapping off and 80 ms, which shows the window added both
        // fields to the old table and wrote them.
        auto window = startedWindow();
        EXPECT_FALSE(window->state().snap);
        EXPECT_FALSE(window->TabSheet6->s6_einrasten->isChecked());
        EXPECT_EQ(window->state().snapToleranceMs, 80);
        window->close();
    }
    // Read directly from the file: the old colour survived, and EINRASTMS holds the chosen 80.
    storage::Table settings = openTable("Versilla");
    settings.goTop();
    EXPECT_EQ(settings.fieldAsInteger("FARBE"), 255);
    EXPECT_EQ(settings.fieldAsInteger("EINRASTMS"), 80);
}

} // namespace
} // namespace versilla::app::testing
