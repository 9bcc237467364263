// The main window's part of the word table and the beat synchronisation: the
// commands that need the window's dialogs, settings or information window.
#include "app/TForm1.h"

#include "app/AssignmentTab.h"
#include "app/DialogRunner.h"
#include "app/PlayerPanel.h"
#include "app/TForm5.h"
#include "app/WordTableTab.h"
#include "core/Prompter.h"
#include "core/TimeText.h"
#include "lyrics/Quantise.h"
#include "lyrics/SearchReplace.h"
#include "song/TempoList.h"

#include <QLineEdit>
#include <QPushButton>

namespace versilla::app {

// Wires the word table's and assignment tab's signals to the window's commands. A taken start time
// goes to the workspace and into the player panel's start field. A confirmation from the table is
// shown with its count.
void TForm1::connectWordTableCommands() {
    connect(TabSheet2, &WordTableTab::startTimeTaken, this, [this](int ms) {
        if (!m_workspace) return;
        m_workspace->setStartTime(ms);
        Panel2->s1_startzeit->setText(QString::fromStdString(core::MsToTimeText(ms)));
    });
    connect(TabSheet2->s2_ersetzen, &QPushButton::clicked, this, &TForm1::s2_ersetzenClick);
    connect(TabSheet2, &WordTableTab::confirmed, this,
            [this](int number, int count) { confirm(confirmationText(number, {QString::number(count)})); });
    connect(TabSheet5->s5_synchro, &QPushButton::clicked, this, &TForm1::s5_synchroClick);
}

// Stops when a song plays or the pending row edit cannot be saved. Multi-select is switched off,
// so the word of the current row is the one replaced. Each submission from the dialog runs
// replaceText and adds to the total. The dialog stays open while the result asks for that. The
// read-only colour is passed only when FARBE holds a value. The confirmation appears only when at
// least one word was replaced.
void TForm1::s2_ersetzenClick() {
    if (!m_workspace || m_state.playing || !TabSheet2->saveBeforeCommand()) return;
    lyrics::AssignmentList& list = m_workspace->list();
    TabSheet2->switchMultiSelect(false);
    if (list.currentPosition() < 0) return;
    const std::string oldText = list.row(list.currentPosition()).text;
    std::optional<qint64> readOnly;
    if (!m_settings.isBlank("FARBE")) readOnly = m_settings.integer("FARBE");
    int replaced = 0;
    m_dialogs->replaceWord(
        this, *m_prompter, oldText,
        [this, &list, &replaced, oldText](const std::string& newText, int rule) {
            const lyrics::ReplaceResult result =
                lyrics::replaceText(list, oldText, newText, static_cast<lyrics::ReplaceRule>(rule), *m_prompter);
            replaced += result.replaced;
            if (result.message) showRefusal(*m_prompter, *result.message);
            return !result.keepDialogOpen;
        },
        readOnly);
    if (replaced > 0) confirm(confirmationText(189, {QString::number(replaced)}));
}

// The chosen grid is written to the settings before quantising, so it is kept even when quantising
// is refused. Ticks are turned into milliseconds through the song's tempo list.
void TForm1::s5_synchroClick() {
    if (!m_workspace || !songOpen() || m_state.playing || !TabSheet2->saveBeforeCommand()) return;
    const std::optional<int> grid =
        m_dialogs->chooseQuantisation(this, static_cast<int>(m_settings.integer("QUANTISIER")));
    if (!grid) return;
    store(m_settings.writeInteger("QUANTISIER", *grid));

    const song::SongFacts& facts = m_workspace->facts();
    const song::TempoList& tempo = m_workspace->tempoList();
    informationBusy(" 5text6", true);
    const lyrics::QuantiseResult result =
        lyrics::quantise(m_workspace->list(), *grid, facts.ticksPerQuarter, facts.endTick,
                         [&tempo](std::int32_t ticks) { return song::ticksToMs(tempo, ticks); });
    // The window, the cursor and the information window are back before any box.
    informationIdle();
    if (result.refusal) {
        showRefusal(*m_prompter, *result.refusal);
        return;
    }
    static const char* const kGrids[] = {"viertel", "achtel", "achteltriolen", "sechzehntel"};
    // Grid numbers 0 to 3 pick a caption from kGrids; any other number leaves the grid name empty
    // in the confirmation.
    const QString gridName = *grid >= 0 && *grid < 4 ? m_localizer.caption(18, QLatin1String(kGrids[*grid])) : QString();
    confirm(confirmationText(185, {QString::number(result.moved), QString::number(result.rows), gridName}));
}

} // namespace versilla::app
