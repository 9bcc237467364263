// The help pages against the editor they describe: every menu command and
// every dialog has its place in both languages, and the help window and F1
// follow the interface language and the dialog they are pressed in.
#include "ShellFixture.h"

#include "app/MainMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

namespace versilla::app::testing {
namespace {

// Returns an empty string when the page cannot be opened, so the callers' isEmpty checks also
// catch a missing file; bytes are read as Latin-1.
QString pageText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

bool hasAnchor(const QString& page, const QString& name) {
    // The name is escaped so that characters with a special meaning in regular expressions match
    // literally inside id="…".
    return page.contains(
        QRegularExpression(QStringLiteral("id=\"%1\"").arg(QRegularExpression::escape(name))));
}

TEST_F(ShellTest, EveryMenuCommandHasAHelpAnchorInBothLanguages) {
    auto window = startedWindow();
    int commands = 0;
    // Languages 0 and 1 each have their own help folder; both are checked against the same menus
    // of one window.
    for (const char* language : {"0", "1"}) {
        const QString menus =
            pageText(QDir(data()).filePath(QStringLiteral("help/%1/1007.html").arg(language)));
        ASSERT_FALSE(menus.isEmpty()) << language;
        for (QAction* top : window->MainMenu1->actions()) {
            // Every top-level action must open a menu, since its commands are taken from that
            // menu.
            ASSERT_NE(top->menu(), nullptr);
            for (QAction* action : top->menu()->actions()) {
                if (action->isSeparator())
                    continue;
                ++commands;
                EXPECT_TRUE(hasAnchor(menus, action->objectName()))
                    << "help/" << language << "/1007.html lacks " << action->objectName().toStdString();
            }
        }
    }
    // commands counts over both languages, so this asks for at least 16 commands per language.
    EXPECT_GE(commands, 2 * 16);
}

TEST_F(ShellTest, EveryDialogHasAHelpAnchorInBothLanguages) {
    // The dialog object names that 1008.html must carry as anchors; F1 in a dialog leads to the
    // same anchor.
    const char* const dialogs[] = {"TForm2",  "TForm3",  "TForm4",  "TForm6",  "TForm11", "TForm12",
                                   "TForm13", "TForm15", "TForm16", "TForm17", "TForm18", "TForm19",
                                   "TForm22", "TForm23", "TForm24", "TForm25"};
    for (const char* language : {"0", "1"}) {
        const QString page =
            pageText(QDir(data()).filePath(QStringLiteral("help/%1/1008.html").arg(language)));
        ASSERT_FALSE(page.isEmpty()) << language;
        for (const char* dialog : dialogs)
            EXPECT_TRUE(hasAnchor(page, QString::fromLatin1(dialog))) << language << " " << dialog;
    }
}

// The help's links all lead to pages that exist.
TEST_F(ShellTest, HelpLinksLeadToExistingPagesAndAnchors) {
    for (const char* language : {"0", "1"}) {
        const QDir folder(QDir(data()).filePath(QStringLiteral("help/%1").arg(language)));
        for (const QString& name : folder.entryList({QStringLiteral("*.html")})) {
            const QString page = pageText(folder.filePath(name));
            // Only links to numerically named pages are matched, with an optional anchor of
            // letters, digits and underscores; any other href goes unchecked.
            const QRegularExpression link(QStringLiteral("href=\"([0-9]+\\.html)(?:#([A-Za-z0-9_]+))?\""));
            for (auto it = link.globalMatch(page); it.hasNext();) {
                const auto match = it.next();
                // A link target is looked up in the folder of the page that holds it, so each
                // language is checked against its own pages.
                const QString target = folder.filePath(match.captured(1));
                EXPECT_TRUE(QFile::exists(target)) << name.toStdString() << " -> " << target.toStdString();
                if (!match.captured(2).isEmpty()) {
                    EXPECT_TRUE(hasAnchor(pageText(target), match.captured(2)))
                        << name.toStdString() << " -> " << match.captured(0).toStdString();
                }
            }
        }
    }
}

TEST_F(ShellTest, HelpPageFollowsALanguageChange) {
    // Set before start-up, so the window starts with language 0.
    setSetting("INSTLANG", "0");
    auto window = startedWindow();
    EXPECT_EQ(window->helpPage(), QDir(data()).filePath("help/0/1001.html"));
    dialogs.language = 1;
    window->SpracheEinstellen1Click();
    EXPECT_EQ(window->helpPage(), QDir(data()).filePath("help/1/1001.html"));
    // The help command passes the current page to showHelp, which the fake dialogs record.
    window->Hilfe1Click();
    ASSERT_EQ(dialogs.helpPages.size(), 1u);
    EXPECT_EQ(dialogs.helpPages.back(), QDir(data()).filePath("help/1/1001.html"));
}

TEST_F(ShellTest, F1InADialogOpensItsHelpPage) {
    setSetting("INSTLANG", "1");
    auto window = startedWindow();
    // The dialog is a child of the editor window, and its object name picks the anchor of its help
    // page.
    QDialog dialog(window.get());
    dialog.setObjectName(QStringLiteral("TForm18"));
    auto* field = new QLineEdit(&dialog);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers the key synchronously, so the recorded page can be checked right after.
    QCoreApplication::sendEvent(field, &f1);
    ASSERT_EQ(dialogs.helpPages.size(), 1u);
    EXPECT_EQ(dialogs.helpPages.back(), QDir(data()).filePath("help/1/1008.html#TForm18"));
    // A window that is not the editor's gets nothing.
    QDialog stranger;
    // A dialog with no parent does not belong to the editor, so the count stays at one.
    auto* other = new QLineEdit(&stranger);
    QCoreApplication::sendEvent(other, &f1);
    EXPECT_EQ(dialogs.helpPages.size(), 1u);
}

} // namespace
} // namespace versilla::app::testing
