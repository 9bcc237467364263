// The writing choice "LIEDTEXT" (also in an older settings table without it),
// a .kar opened in the window with its information line, and the lyrics export.
#include "ShellFixture.h"

#include "app/MainMenu.h"
#include "app/Settings.h"
#include "song/Workspace.h"
#include "storage/Schemas.h"

#include <QAction>
#include <QFile>
#include <QLabel>

namespace versilla::app::testing {
namespace {

// An unreadable or missing file yields an empty string, so a failed export shows up as a failed
// prefix check further down rather than as an exception.
std::string readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

TEST_F(ShellTest, OldSettingsTableWithoutTheWritingChoiceOpensAndStoresIt) {
    // The settings table as an older version made it: every field but LIEDTEXT.
    storage::Schema old = storage::schemas::settings();
    // Removing only LIEDTEXT from the current schema rebuilds the older layout; the size check
    // right after proves exactly one field went, so a renamed field in the schema cannot make this
    // case quietly test nothing.
    std::erase_if(old.fields, [](const storage::FieldDef& f) { return f.name == "LIEDTEXT"; });
    ASSERT_EQ(old.fields.size() + 1, storage::schemas::settings().fields.size());
    ASSERT_TRUE(storage::createTable(folder(), storage::kSettingsAlias, old).ok());
    {
        storage::Table settings = openTable("Versilla");
        ASSERT_TRUE(settings.appendBlank().ok());
        ASSERT_TRUE(settings.replaceInteger("FARBE", 255).ok());
        ASSERT_TRUE(settings.replaceInteger("MELODIE", 7).ok());
        ASSERT_TRUE(settings.replaceBoolean("RUNEVENTS", true).ok());
        ASSERT_TRUE(settings.replaceInteger("INSTLANG", 0).ok());
        ASSERT_TRUE(settings.replaceInteger("DEVICENR", 0).ok());
        ASSERT_TRUE(settings.unlock().ok());
        ASSERT_TRUE(settings.close().ok());
    }
    {
        auto window = startedWindow();
        // The absent field reads as 0, while the values written into the old row come through
        // unchanged: melody 7, events on and colour 255.
        EXPECT_EQ(window->settings().integer("LIEDTEXT"), 0);
        EXPECT_EQ(window->settings().integer("MELODIE"), 7);
        EXPECT_TRUE(window->settings().boolean("RUNEVENTS"));
        EXPECT_EQ(window->state().readOnlyColour, 255);

        // The scripted dialog answers 2 and records what it was offered as current; it must be
        // offered 0, and the answer must reach the settings even though the table started without
        // the field.
        dialogs.lyricKind = 2;
        window->MainMenu1->LiedtextSchreiben1->trigger();
        EXPECT_EQ(dialogs.lyricKindCurrent, 0);
        EXPECT_EQ(window->settings().integer("LIEDTEXT"), 2);
        window->close();
    }
    // Reopened after the window closed, the file still has exactly one row and holds the new
    // LIEDTEXT value next to the values the old table already had.
    storage::Table settings = openTable("Versilla");
    settings.goTop();
    EXPECT_EQ(settings.rowCount(), 1u);
    EXPECT_EQ(settings.fieldAsInteger("LIEDTEXT"), 2);
    EXPECT_EQ(settings.fieldAsInteger("MELODIE"), 7);
    EXPECT_EQ(settings.fieldAsInteger("FARBE"), 255);
}

TEST_F(ShellTest, KaraokeFileShowsItsSyllablesAndExportsAsLrc) {
    auto window = startedWindow();
    // Opening the song raises message 1/20 once, so the prompter is told to expect it and does not
    // fail the test.
    prompter.expect(MessageId{1, 20}); // no melody channel chosen yet
    window->openSongFile(std::string(VERSILLA_CORPUS_DIR) + "/real/dmidiplayer/twinkle.kar");
    ASSERT_TRUE(window->workspace().flags().songOpen);
    // 96 list rows are the 84 syllables named in the information line plus 12 line-break rows.
    EXPECT_EQ(window->workspace().list().rowCount(), 96); // 84 syllables and 12 line breaks
    EXPECT_EQ(window->s1_liedtextinfo->text(), QStringLiteral("Soft-Karaoke-Texte in Spur 1: 84 Silben"));

    const QString lrc = data() + QStringLiteral("/twinkle.lrc");
    dialogs.exportName = lrc;
    window->MainMenu1->LiedtextExportieren1->trigger();
    EXPECT_TRUE(dialogs.exportProposed.endsWith(QStringLiteral("/twinkle.lrc")));
    const std::string text = readFile(lrc);
    // rfind with start position 0 can only match at the very beginning, so this checks that the
    // file opens with the title tag and the first lyric line; each syllable carries its own time
    // tag, 0.48 s apart here (01.92, 02.40, 02.88 …), and on failure the first 200 characters are
    // printed.
    EXPECT_EQ(text.rfind("[ti:Twinkle, Twinkle, Little Star]\n"
                         "[00:01.92]<00:01.92>Twin<00:02.40>kle, <00:02.88>Twin<00:03.36>kle <00:03.84>lit"
                         "<00:04.32>tle <00:04.80>star;\n",
                         0),
              0u)
        << text.substr(0, 200);
    window->close();
}

} // namespace
} // namespace versilla::app::testing
