// The main window's commands for lyric kinds: the writing choice, the export of
// timed lyrics, and the information line saying which kinds the song holds.
#include "app/TForm1.h"

#include "app/DialogRunner.h"
#include "app/Localizer.h"
#include "app/Settings.h"
#include "app/Text.h"
#include "core/Prompter.h"
#include "player/KaraokePanes.h"
#include "song/LyricTextFile.h"
#include "song/SongWriter.h"
#include "song/Workspace.h"

#include <QDir>
#include <QLabel>
#include <QFileInfo>

namespace versilla::app {

namespace {

QString messageText(const Localizer& localizer, MessageId id) {
    // Only the text of the localizer's message is used.
    return localizer.message(id.group, id.number).text;
}

} // namespace

// Each argument fills the lowest-numbered remaining %n in turn. Example: the text "%1 of %2" with
// the arguments {"3", "8"} becomes "3 of 8".
QString TForm1::confirmationText(int number, const QStringList& args) const {
    QString text = messageText(m_localizer, MessageId{1, number});
    for (const QString& arg : args) text = text.arg(arg);
    return text;
}

void TForm1::confirm(const QString& text) {
    const QString kinds = lyricKindsText();
    // The confirmation comes first, then a middle dot, then the lyric kinds. With no kinds to
    // list, only the confirmation is shown.
    s1_liedtextinfo->setText(kinds.isEmpty() ? text : text + QStringLiteral("  \u00B7  ") + kinds);
}

void TForm1::LiedtextSchreiben1Click() {
    const int current = static_cast<int>(m_settings.integer("LIEDTEXT"));
    // A cancelled dialog gives no value, and the stored setting stays as it was.
    const std::optional<int> kind = m_dialogs->chooseLyricKind(this, current);
    if (kind) store(m_settings.writeInteger("LIEDTEXT", *kind));
}

void TForm1::LiedtextExportieren1Click() {
    // Without an open song, or with an empty assignment list, a refusal is shown and nothing is
    // written.
    if (!m_workspace || !songOpen()) {
        showRefusal(*m_prompter, Refusal{MessageId{1, 166}, {}, {}, PromptIcon::Information});
        return;
    }
    if (m_workspace->list().rowCount() == 0) {
        showRefusal(*m_prompter, Refusal{MessageId{1, 167}, {}, {}, PromptIcon::Information});
        return;
    }
    const QFileInfo song(QString::fromStdString(m_workspace->facts().path));
    // The proposed name is the song's folder plus its base name plus ".lrc". completeBaseName
    // keeps inner dots: "/x/a.b.kar" becomes "/x/a.b.lrc".
    const QString proposed = song.dir().filePath(song.completeBaseName() + QStringLiteral(".lrc"));
    std::optional<QString> chosen = m_dialogs->chooseLyricsExportName(this, proposed);
    if (!chosen) return;
    QString name = *chosen;
    const QString suffix = QFileInfo(name).suffix().toLower();
    std::string bytes;
    // The suffix was lowered, so "X.TXT" also gets the lyric text format.
    if (suffix == QStringLiteral("txt")) {
        // The lyric text file of the lyric text editor: Windows-1252, CR LF.
        std::vector<std::string> texts;
        for (const lyrics::Row& row : m_workspace->list().rows()) texts.push_back(row.text);
        bytes = song::lyricTextFromSong(player::songLyricListOfTexts(texts));
    } else {
        // A name with no suffix gets ".lrc" added. Any other suffix receives the LRC content under
        // the name as given.
        if (suffix.isEmpty()) name += QStringLiteral(".lrc");
        bytes = m_workspace->lrc();
    }
    // If the write fails, the error box shows the status message appended after a space.
    if (const song::SongStatus status = song::writeFileAtomically(name.toStdString(), bytes); !status)
        showRefusal(*m_prompter, Refusal{MessageId{1, 165}, " " + status.message(), {}, PromptIcon::Error});
}

QString TForm1::lyricKindsText() const {
    // The text is empty when no song is open, and confirm then shows its text alone.
    if (!m_workspace || !songOpen()) return {};
    const song::LyricKindsReport& report = m_workspace->lyricKinds();
    QStringList parts;
    for (const song::LyricKindCount& kind : report.lyricEvents)
        parts << messageText(m_localizer, MessageId{1, 160}).arg(kind.track + 1).arg(kind.syllables);
    if (report.softKaraoke)
        parts << messageText(m_localizer, MessageId{1, 161})
                     .arg(report.softKaraoke->track + 1)
                     .arg(report.softKaraoke->syllables);
    // This message is used only when neither kind was found.
    if (parts.isEmpty()) parts << messageText(m_localizer, MessageId{1, 162});
    if (report.disagree)
        parts << (report.firstDifference > 0
                      ? messageText(m_localizer, MessageId{1, 163}).arg(report.firstDifference)
                      : messageText(m_localizer, MessageId{1, 164}));
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace versilla::app
