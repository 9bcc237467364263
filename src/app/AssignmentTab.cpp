/*
 * Builds the lyric assignment tab from widgets placed at fixed positions. These include a
 * read-only view of the assignment text with a syllable/note count under it, manual assignment
 * controls, a two-column grid with a navigator, and the automatic assignment buttons. enterTab
 * loads new text from m_textState and resets the cursor. updateSyllableCount recounts syllables
 * against melody notes on every selection change and colours the result. s5_autoClick copies the
 * current MELODIE and GLEICH values into the workspace and runs song::autoAssign on the text,
 * switching to the next tab before the report. It then shows the returned selection and any
 * refusal.
 */
#include "app/AssignmentTab.h"

#include "app/DialogRunner.h"
#include "app/PageControl.h"
#include "app/TForm1.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "app/controls/TDBNavigatorVelk.h"
#include "core/Prompter.h"
#include "song/AutoAssign.h"
#include "song/Workspace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QCheckBox>
#include <QTextEdit>

#include <algorithm>

namespace versilla::app {

AssignmentTab::AssignmentTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet5"));

    Panel5 = placePanel(this, "Panel5", 4, 4, 410, 300);
    s5_text = placed<QTextEdit>(Panel5, "s5_text", 5, 5, 400, 270);
    s5_text->setReadOnly(true);
    s5_text->setAcceptRichText(false);
    s5_text->setFont(courierFont(16, true));
    {
        // The syllable being assigned stays highlighted while the focus is elsewhere.
        QPalette palette = s5_text->palette();
        // Inactive highlight colours are copied from the active ones.
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        s5_text->setPalette(palette);
    }

    // The syllable-to-note check under the text, seen before assigning.
    s5_silben = placed<QLabel>(Panel5, "s5_silben", 7, 277, 396, 18);
    {
        QFont bold = s5_silben->font();
        bold.setBold(true);
        s5_silben->setFont(bold);
    }
    // Each selection change recounts; a selection that starts at position 0 is counted as the
    // intro.
    connect(s5_text, &QTextEdit::selectionChanged, this, &AssignmentTab::updateSyllableCount);

    Panel8 = placed<QFrame>(this, "Panel8", 4, 308, 410, 58);
    Panel8->setAutoFillBackground(true);
    s5_eintragen =
        placeButton(Panel8, "s5_eintragen", QStringLiteral("Wort/Silbe manuell &zuordnen"), 0, 4, 410, 32);
    s5_einrasten = placed<QCheckBox>(Panel8, "s5_einrasten", 6, 38, 398, 18);
    s5_einrasten->setText(QStringLiteral("An Melodienoten einrasten"));
    s5_einrasten->setChecked(true);

    Panel6 = placePanel(this, "Panel6", 418, 4, 332, 246);
    s5_grid = placed<QTableView>(Panel6, "s5_grid", 5, 5, 322, 180);
    // The grid uses a plain two-column standard model of its own, not AssignmentModel.
    gridModel = new QStandardItemModel(0, 2, s5_grid);
    s5_grid->setModel(gridModel);
    s5_grid->setAlternatingRowColors(true);
    readableWhileLocked(s5_grid);
    s5_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    s5_grid->verticalHeader()->setDefaultSectionSize(18);
    gridModel->setHorizontalHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("Text")});
    wwDBNavigator1 = placed<TDBNavigatorVelk>(Panel6, "wwDBNavigator1", 5, 188, 322, 25);
    s5_zeit = placeButton(Panel6, "s5_zeit", QStringLiteral("als Startzeit"), 5, 216, 158, 24);
    s5_loeschen = placeButton(Panel6, "s5_loeschen", QStringLiteral("Löschen"), 169, 216, 158, 24);

    Panel7 = placePanel(this, "Panel7", 418, 254, 332, 112);
    s5_auto = placeButton(Panel7, "s5_auto",
                          QStringLiteral("Text nach den Noten der Melodiespur automatisch zuordnen"), 5, 5, 322, 32);
    s5_synchro = placeButton(Panel7, "s5_synchro",
                             QStringLiteral("zugeordneten Text mit dem Takt synchronisieren"), 5, 40, 322, 32);
    s5_abbrechen = placeButton(Panel7, "s5_abbrechen", QStringLiteral("Textzuordnung beenden"), 5, 75, 322, 32);
    for (QPushButton* b : {s5_auto, s5_synchro}) {
        b->setToolTip(b->text());
    }
    s5_abbrechen->setEnabled(false);
    connect(s5_auto, &QPushButton::clicked, this, &AssignmentTab::s5_autoClick);
}

TForm1* AssignmentTab::host() const {
    // Null when the tab sits in a window that is not a TForm1; callers then do nothing.
    return qobject_cast<TForm1*>(window());
}

bool AssignmentTab::enterTab(const std::string& lyricText) {
    // When m_textState reports nothing new, the edit keeps its text, cursor and selection.
    if (!m_textState.enterTab(lyricText)) {
        updateSyllableCount(); // the song, "MELODIE" or "GLEICH" may have changed
        return false;
    }
    // Each byte is one character and the line feed one block separator, so the
    // edit's positions are the assignment text's byte positions.
    s5_text->setPlainText(toQString(m_textState.text()));
    QTextCursor cursor = s5_text->textCursor();
    cursor.setPosition(0);
    s5_text->setTextCursor(cursor);
    // New text disables manual assignment and turns manual mode off.
    s5_eintragen->setEnabled(false);
    if (TForm1* form = host()) form->state().manualMode = false;
    updateSyllableCount();
    return true;
}

void AssignmentTab::updateSyllableCount() {
    TForm1* form = host();
    // No count in manual mode, while playing, or without a workspace; the label keeps its last
    // text.
    if (!form || !m_workspace || form->state().manualMode || form->state().playing) return;
    const QTextCursor cursor = s5_text->textCursor();
    // Selecting the first 12 characters gives an intro of 12; a selection that starts anywhere
    // else, or none, gives 0.
    const int intro = cursor.hasSelection() && cursor.selectionStart() == 0 ? cursor.selectionEnd() : 0;
    const std::string& text = m_textState.text();
    m_count = song::countSyllablesAndNotes(m_workspace->song(), static_cast<std::int32_t>(form->settings().integer("MELODIE")),
                                           form->state().gleich, text, intro);
    const Localizer& localizer = form->localizer();
    // Message 1/170 is used when the count includes notes, 1/171 otherwise.
    const QString shown = m_count.notes ? localizer.message(1, 170).text.arg(m_count.syllables).arg(*m_count.notes)
                                        : localizer.message(1, 171).text.arg(m_count.syllables);
    s5_silben->setText(shown);
    QPalette palette = s5_silben->palette();
    // Green when syllables and notes match, red otherwise.
    palette.setColor(QPalette::WindowText, m_count.matches() ? QColor(0, 128, 0) : QColor(Qt::red));
    s5_silben->setPalette(palette);
}

void AssignmentTab::showSelection(int start, int length) {
    // characterCount includes the final block separator, so end is the last cursor position. For
    // example, a count of 101 gives end 100; start 95 with length 10 then selects 95..100.
    const int end = std::max(0, s5_text->document()->characterCount() - 1);
    start = std::clamp(start, 0, end);
    QTextCursor cursor = s5_text->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + length, start, end), QTextCursor::KeepAnchor);
    s5_text->setTextCursor(cursor);
    s5_text->ensureCursorVisible();
}

void AssignmentTab::s5_autoClick() {
    TForm1* form = host();
    if (!form || !m_workspace) return;
    // The melody channel and "GLEICH" may have been changed since the song was
    // opened: the run takes the settings as they are now, as the count shows them.
    song::WorkspaceSettings settings = m_workspace->settings();
    settings.melodie = static_cast<std::int32_t>(form->settings().integer("MELODIE"));
    settings.gleich = form->state().gleich;
    m_workspace->setSettings(settings);
    const QTextCursor cursor = s5_text->textCursor();
    song::AutoAssignInput input;
    input.text = m_textState.text();
    // Without a selection, the input keeps its default start and length.
    if (cursor.hasSelection()) {
        input.selStart = cursor.selectionStart();
        input.selLength = cursor.selectionEnd() - cursor.selectionStart();
    }
    // The run continues from where the previous one stopped.
    input.nextPosition = m_textState.nextPosition();
    input.beforeReport = [this] {
        // Clicks s5_abbrechen only while it is enabled.
        if (s5_abbrechen->isEnabled()) s5_abbrechen->click();
        emit autoAssignFinishing();
        // Switched as if the user had clicked the tab: a song is open and nothing
        // plays, so no question comes up, and tab 5 gets its set-up (fresh row
        // snapshot, player buttons).
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                // A tab missing from the widget gives -1, so next is 0 and the switch stops, as it
                // does on the last tab.
                const int next = tabs->indexOf(this) + 1;
                if (next <= 0 || next >= tabs->count()) break;
                // PageControl's userSwitch is preferred; a plain QTabWidget just sets its index.
                if (auto* pages = qobject_cast<PageControl*>(tabs))
                    pages->userSwitch(next);
                else
                    tabs->setCurrentIndex(next);
                break;
            }
        }
    };
    const song::AutoAssignResult result = song::autoAssign(*m_workspace, input, form->prompter());
    switch (result.outcome) {
    // A stopped run changes nothing; a failed one shows the engine error and keeps the old
    // position.
    case song::AutoAssignOutcome::Stopped:
        return;
    case song::AutoAssignOutcome::Failed:
        form->dialogs().showEngineError(form, QString::fromStdString(result.error));
        return;
    case song::AutoAssignOutcome::Done:
    case song::AutoAssignOutcome::Refused:
        break;
    }
    // Done and Refused both store the next position and show the returned selection.
    m_textState.setNextPosition(result.nextPosition);
    showSelection(result.selStart, result.selLength);
    if (result.refusal) {
        showRefusal(form->prompter(), *result.refusal);
        // The refused row would stay half-edited with no editor open for it on
        // this tab; drop it so the list and both grids show the saved rows only.
        if (m_workspace->list().isEditing()) m_workspace->list().cancel();
    }
}

} // namespace versilla::app
