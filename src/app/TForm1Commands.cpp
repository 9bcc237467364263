// Keys and menu commands of the main window.
#include "app/TForm1.h"

#include "app/AssignmentTab.h"
#include "app/DialogRunner.h"
#include "app/PlaybackControl.h"
#include "app/SongFactsPanel.h"
#include "app/WordTableTab.h"
#include "core/Prompter.h"
#include "player/TMidiOutput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

namespace versilla::app {

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_firstActivationPending) {
        // Let the window finish showing before the first boxes appear.
        QMetaObject::invokeMethod(this, [this] { firstActivation(); }, Qt::QueuedConnection);
    }
    // Every event, the activation included, still goes on to the base class; the queued call only
    // adds the first-activation checks.
    return QMainWindow::event(event);
}

// Drag events go to handleDrop first. F1 is then tried against the editor's dialogs, and only
// after that does handleKey see keys, and only for widgets inside this window.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) && handleDrop(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && dialogHelp(widget)) return true;
        if (widget && widget->window() == this && handleKey(widget, static_cast<QKeyEvent*>(event))) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::handleKey(QWidget* target, QKeyEvent* key) {
    // In manual mode every key goes to the playback's manual assignment. Before the playback
    // exists the result is false, so the key goes on to its widget.
    if (m_state.manualMode) return m_play && m_play->manualKey(key);
    // The keypad flag is removed so that keypad keys match like the main ones. `all` requires
    // exactly Shift+Ctrl+Alt, with no other modifier.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

    // F1 is consumed even while the song plays, but the help opens only when it is not playing.
    if (key->key() == Qt::Key_F1) {
        if (!m_state.playing) showHelp();
        return true;
    }
    if (mods == all && key->key() == Qt::Key_C) {
        toggleCopyright();
        return true;
    }
    if (mods == all && key->key() == Qt::Key_X) {
        backgroundColourDialog();
        return true;
    }
    // Ctrl+Shift+Alt+U counts only on the word table tab and not during play; in any other case
    // the key falls through to the checks below.
    if (mods == all && key->key() == Qt::Key_U && PageControl1->currentWidget() == TabSheet2 && !m_state.playing) {
        TabSheet2->replaceUmlautsKey();
        return true;
    }
    // This matches Ctrl+V with any further modifiers. An empty or missing clipboard text shows
    // 1/61 and swallows the key; real text returns false so the focused widget pastes it.
    if ((mods & Qt::ControlModifier) && key->key() == Qt::Key_V) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (!data || !data->hasText() || data->text().isEmpty()) {
            Prompt prompt;
            prompt.message = MessageId{1, 61};
            prompt.icon = PromptIcon::Information;
            m_prompter->ask(prompt);
            return true;
        }
        return false;
    }

    // Enter in a grid counts as Down; Up and Down move the focus between edit
    // fields and grids.
    QWidget* focus = QApplication::focusWidget();
    if (!focus) focus = target;
    const bool isGrid = qobject_cast<QAbstractItemView*>(focus) != nullptr;
    const bool isEdit = qobject_cast<QLineEdit*>(focus) != nullptr;
    // Example: Enter without modifiers in a grid becomes Down, so it moves the focus to the next
    // field just as the Down key does.
    int code = key->key();
    if (isGrid && mods == Qt::NoModifier && (code == Qt::Key_Return || code == Qt::Key_Enter)) code = Qt::Key_Down;
    if ((isGrid || isEdit) && mods == Qt::NoModifier && (code == Qt::Key_Up || code == Qt::Key_Down)) {
        QWidget* next = code == Qt::Key_Up ? focus->previousInFocusChain() : focus->nextInFocusChain();
        // The loop skips widgets without tab focus, hidden or disabled ones, and those of other
        // windows. It stops when the chain comes back to the start, so it cannot loop endlessly.
        while (next && next != focus && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() ||
                                         !next->isEnabled() || next->window() != this))
            next = code == Qt::Key_Up ? next->previousInFocusChain() : next->nextInFocusChain();
        if (next && next != focus) next->setFocus(code == Qt::Key_Up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        // Up and Down are consumed even when no other field was found.
        return true;
    }
    return false;
}

void TForm1::showHelp() {
    m_dialogs->showHelp(this, m_helpPage);
}

QString TForm1::helpPageFor(const QString& page) const {
    // Example: page "1008.html#TForm25" gives "<dataDir>/help/<language>/1008.html#TForm25".
    return QDir(m_dataDir).filePath(QStringLiteral("help/%1/").arg(m_state.language) + page);
}

bool TForm1::dialogHelp(QWidget* target) {
    // F1 in one of the editor's dialogs opens the dialog's own part of the help.
    auto* dialog = qobject_cast<QDialog*>(target->window());
    if (!dialog) return false;
    // The dialog's parent chain must reach this window; dialogs of other owners keep their own F1.
    QWidget* owner = dialog->parentWidget();
    while (owner && owner != this) owner = owner->parentWidget();
    if (owner != this) return false;
    // The editor's own dialogs are named by their form; boxes and the
    // toolkit's file and colour dialogs have no page of their own.
    const QString name = dialog->objectName();
    if (!name.startsWith(QLatin1String("TForm"))) return false;
    m_dialogs->showHelp(dialog, helpPageFor(QStringLiteral("1008.html#") + name));
    return true;
}

void TForm1::toggleCopyright() {
    const bool value = !m_state.copyright;
    if (!store(m_settings.writeBoolean("COPYRIGHT", value))) return;
    m_state.copyright = value;
    applySettingsToWorkspace();
    Panel1->caus->setVisible(!value);
}

void TForm1::backgroundColourDialog() {
    const std::optional<qint64> colour = m_dialogs->chooseBackgroundColour(this, m_state.backgroundColour);
    if (!colour) return;
    if (!store(m_settings.writeInteger("FARBEBACK", *colour))) return;
    // The panels keep their colour until the next start; dialogs use it at once.
    m_state.backgroundColour = *colour;
}

void TForm1::Beenden1Click() {
    // Ends through the close query, so unwritten lyrics and unsaved songs are
    // asked about and the working copies are cleaned up.
    close();
}

void TForm1::MidiAusgabegeraet1Click() {
    std::optional<int> current;
    // A blank "DEVICENR" means the dialog preselects no device.
    if (!m_settings.isBlank("DEVICENR")) current = static_cast<int>(m_settings.integer("DEVICENR"));
    const std::optional<int> device = m_dialogs->chooseDevice(this, *m_port, current, [this] {
        // A cancel puts the device that was open back.
        openOutput(m_state.deviceNr);
    });
    // The dialog works on the port itself, so whether it is open is read again even after a
    // cancel.
    m_state.portOpen = m_port->isOpen();
    if (!device) return;
    if (!store(m_settings.writeInteger("DEVICENR", *device))) return;
    m_state.deviceNr = *device;
    m_state.deviceChosen = true;
    // The old device is closed before the chosen one is selected and opened.
    m_port->close();
    openOutput(*device);
}

bool TForm1::openOutput(int device) {
    // The && stops at a failed selection, so open is not tried then.
    m_state.portOpen = m_port->selectDevice(device) && m_port->open();
    if (!m_state.portOpen) {
        // The editor stays open without a device: the message says so and
        // how to get one (1/3 is the start-up message that ends the program).
        Prompt prompt;
        prompt.message = MessageId{1, 180};
        prompt.icon = PromptIcon::Error;
        m_prompter->ask(prompt);
    }
    return m_state.portOpen;
}

void TForm1::FarbeSchreibgeschuetzt1Click() {
    const std::optional<qint64> colour = m_dialogs->chooseReadOnlyColour(this, m_state.readOnlyColour);
    if (!colour) return;
    if (!store(m_settings.writeInteger("FARBE", *colour))) return;
    m_state.readOnlyColour = *colour;
    applyReadOnlyColour(*colour);
}

void TForm1::RunningMode1Click() {
    const std::optional<bool> value = m_dialogs->chooseRunningMode(this, m_settings.boolean("RUNEVENTS"));
    // Cancel or a failed write leaves the workspace as it was; otherwise the next command uses the
    // new mode.
    if (value && store(m_settings.writeBoolean("RUNEVENTS", *value))) applySettingsToWorkspace();
}

void TForm1::TextAusgabekanal1Click() {
    const std::optional<int> channel =
        m_dialogs->chooseTextChannel(this, static_cast<int>(m_settings.integer("TEXTSPUR")));
    if (channel && store(m_settings.writeInteger("TEXTSPUR", *channel))) applySettingsToWorkspace();
}

void TForm1::Melodiekanal1Click() {
    const std::optional<int> channel =
        m_dialogs->chooseMelodyChannel(this, static_cast<int>(m_settings.integer("MELODIE")));
    // A new melody channel also changes the syllable count shown on the assignment tab, so that
    // count is refreshed after the workspace.
    if (channel && store(m_settings.writeInteger("MELODIE", *channel))) {
        applySettingsToWorkspace();
        TabSheet5->updateSyllableCount();
    }
}

void TForm1::GleicheZeit1Click() {
    const std::optional<bool> value = m_dialogs->chooseEqualTime(this, m_settings.boolean("GLEICH"));
    if (!value) return;
    if (!store(m_settings.writeBoolean("GLEICH", *value))) return;
    m_state.gleich = *value;
    applySettingsToWorkspace();
    TabSheet5->updateSyllableCount();
}

void TForm1::SpracheEinstellen1Click() {
    const int current = static_cast<int>(m_settings.integer("INSTLANG"));
    const std::optional<int> language = m_dialogs->chooseLanguage(this, current);
    // Cancel, or choosing the language already set, does nothing; otherwise the window texts are
    // rebuilt from the stored language.
    if (!language || *language == current) return;
    if (!store(m_settings.writeInteger("INSTLANG", *language))) return;
    mainWindowTexts();
}

void TForm1::Hilfe1Click() {
    showHelp();
}

void TForm1::UeberVersilla1Click() {
    m_dialogs->showAbout(this);
}

} // namespace versilla::app
