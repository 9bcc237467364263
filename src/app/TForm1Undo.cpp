// Undo and redo of the edits of the assignment list, and the snapping settings
// of the timing corrections: the history lives in ListUndo (over the plain
// history of src/lyrics); here it meets the menu, the buttons and the views.
#include "app/TForm1.h"

#include "app/AssignmentTab.h"
#include "app/DialogRunner.h"
#include "app/ListUndo.h"
#include "app/MainMenu.h"
#include "app/StaffTab.h"
#include "app/WordTableTab.h"
#include "song/Retime.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace versilla::app {

namespace {

constexpr int kStaffTab = 4;
constexpr int kEditRowStep = 15;

QString withoutMnemonic(QString text) {
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

} // namespace

QString TForm1::stepName(int number) const {
    return m_localizer.message(21, number).text;
}

void TForm1::setUpListUndo() {
    m_undo = std::make_unique<ListUndo>(m_workspace->list());
    m_undo->setDefaultName(stepName(kEditRowStep));
    // The taps of a run while the song plays become one step at Stop.
    m_undo->setHolding([this] { return m_state.playing; });
    connect(m_undo.get(), &ListUndo::historyChanged, this, &TForm1::updateUndoItems);
    connect(MainMenu1->Rueckgaengig1, &QAction::triggered, this, &TForm1::Rueckgaengig1Click);
    connect(MainMenu1->Wiederholen1, &QAction::triggered, this, &TForm1::Wiederholen1Click);
    connect(MainMenu1->Einrasttoleranz1, &QAction::triggered, this, &TForm1::Einrasttoleranz1Click);
    connect(TabSheet5->s5_einrasten, &QCheckBox::toggled, this, &TForm1::einrastenToggled);
    connect(TabSheet6->s6_einrasten, &QCheckBox::toggled, this, &TForm1::einrastenToggled);

    // Each command that changes the list names its step as its button is pressed.
    const QAbstractButton* const commands[] = {
        TabSheet2->s2_neuanlage,
        TabSheet2->s2_loeschen,
        TabSheet2->s2_zs,
        TabSheet2->s2_lz,
        TabSheet2->s2_kopieren,
        TabSheet2->s2_verschieben,
        TabSheet2->s2_blockloeschen,
        TabSheet2->s2_ersetzen,
        TabSheet5->s5_auto,
        TabSheet5->s5_synchro,
        TabSheet6->s6_auto,
    };
    for (const QAbstractButton* button : commands)
        connect(button, &QAbstractButton::pressed, this,
                [this, button] { m_undo->nameNext(withoutMnemonic(button->text())); });
    // "Löschen" alone would not say what went.
    connect(TabSheet5->s5_loeschen, &QAbstractButton::pressed, this,
            [this] { m_undo->nameNext(stepName(16)); });
    updateUndoItems();
}

void TForm1::readSnapSettings() {
    m_state.snap = m_settings.isBlank("EINRASTEN") || m_settings.boolean("EINRASTEN");
    const std::int64_t ms =
        m_settings.isBlank("EINRASTMS") ? song::kDefaultSnapToleranceMs : m_settings.integer("EINRASTMS");
    m_state.snapToleranceMs = ms < 1 || ms > 2000 ? song::kDefaultSnapToleranceMs : static_cast<int>(ms);
    for (QCheckBox* box : {TabSheet5->s5_einrasten, TabSheet6->s6_einrasten}) {
        const QSignalBlocker block(box);
        box->setChecked(m_state.snap);
    }
}

void TForm1::einrastenToggled(bool on) {
    for (QCheckBox* box : {TabSheet5->s5_einrasten, TabSheet6->s6_einrasten}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    if (m_state.snap == on)
        return;
    m_state.snap = on;
    store(m_settings.writeBoolean("EINRASTEN", on));
}

void TForm1::Einrasttoleranz1Click() {
    const std::optional<int> chosen = m_dialogs->chooseSnapTolerance(this, m_state.snapToleranceMs);
    if (!chosen || *chosen < 1 || *chosen > 2000)
        return;
    if (!store(m_settings.writeInteger("EINRASTMS", *chosen)))
        return;
    m_state.snapToleranceMs = *chosen;
}

void TForm1::updateUndoItems() {
    if (!m_undo)
        return;
    const lyrics::EditHistory& history = m_undo->history();
    const bool usable = songOpen() && !m_state.playing;
    const auto label = [this](const char* item, const std::string& step) {
        QString text = m_localizer.caption(1, QString::fromLatin1(item));
        if (text.isEmpty())
            text = QString::fromLatin1(item);
        if (!step.empty())
            text += QStringLiteral(": ") + QString::fromStdString(step);
        return text;
    };
    MainMenu1->Rueckgaengig1->setText(label("Item115", history.undoName()));
    MainMenu1->Wiederholen1->setText(label("Item116", history.redoName()));
    MainMenu1->Rueckgaengig1->setEnabled(usable && history.canUndo());
    MainMenu1->Wiederholen1->setEnabled(usable && history.canRedo());
}

void TForm1::Rueckgaengig1Click() { walkHistory(&ListUndo::undo); }

void TForm1::Wiederholen1Click() { walkHistory(&ListUndo::redo); }

void TForm1::walkHistory(bool (ListUndo::*step)(QString&)) {
    if (!m_undo || !songOpen() || m_state.playing)
        return;
    // An edit not yet saved is dropped first, as the cancel of the row would.
    m_workspace->list().cancel();
    QString error;
    const bool done = (m_undo.get()->*step)(error);
    if (!error.isEmpty())
        m_dialogs->showEngineError(this, error);
    if (done || !error.isEmpty())
        afterListRestored();
}

void TForm1::afterListRestored() {
    // The staff shown takes the rows at once; otherwise at its next showing.
    if (PageControl1->currentIndex() == kStaffTab) {
        TabSheet6->takeSnapshot();
        TabSheet6->draw(staff::kRedraw);
        m_workspace->list().marks().staffRefresh = false;
    }
    mirrorListMarks();
    updateUndoItems();
}

} // namespace versilla::app
