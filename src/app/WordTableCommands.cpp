// The commands of the word table: clicks into calls of the list's operations,
// their refusals into boxes, and the marks of the grid kept across them.
#include "app/WordTableTab.h"

#include "app/Text.h"
#include "core/Prompter.h"
#include "lyrics/AssignmentList.h"
#include "lyrics/SearchReplace.h"
#include "lyrics/WordCommands.h"

#include <QPushButton>

namespace versilla::app {

namespace {

/// The number in a numeric field as typed; empty (or unreadable) counts as 0.
qint64 fieldValue(const QLineEdit* field) {
    // Whitespace around the number is ignored; text such as "12a" fails toLongLong and yields 0,
    // the same as an empty field.
    const QString text = field->text().trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

/// Runs `command` on the list and the marked rows, then marks the same rows
/// again: the command resets the views.
template <class Command>
void keepingMarks(WordTableTab& tab, int confirmation, Command command) {
    // An open edit is posted first; with no bound list or prompter, or when the post fails, the
    // command does not run.
    if (!tab.saveBeforeCommand()) return;
    lyrics::AssignmentList& list = *tab.gridModel->list();
    // The marked rows become record numbers before the command and positions again after it, so
    // the marks follow the same records even when the command shifts rows.
    const std::vector<std::uint32_t> marked = lyrics::recNosAt(list, tab.gridBinding->markedRows());
    const lyrics::WordCommandResult result = command(list, tab.gridBinding->markedRows());
    tab.gridBinding->setMarkedRows(lyrics::positionsOf(list, marked));
    // The confirmation carries the number of rows marked before the command; for example, three
    // marked rows give confirmed(confirmation, 3).
    if (result.done) emit tab.confirmed(confirmation, static_cast<int>(marked.size()));
    if (result.message) tab.showMessage(*result.message);
}

/// Searches the word typed into `s2_suchwort` from `from`, multi-selection off.
void findTypedWord(WordTableTab& tab, lyrics::SearchFrom from) {
    if (!tab.saveBeforeCommand()) return;
    // Multi-selection goes off before the search moves the current row.
    tab.switchMultiSelect(false);
    lyrics::AssignmentList& list = *tab.gridModel->list();
    const lyrics::WordCommandResult result = lyrics::findWord(list, fromQString(tab.s2_suchwort->text()), from);
    // The position reported is one-based: a match at list position 0 is confirmed as 1.
    if (result.done) emit tab.confirmed(198, list.currentPosition() + 1);
    if (result.message) tab.showMessage(*result.message);
}

} // namespace

void WordTableTab::setMultiSelectTexts(const QString& onCaption, const QString& onHint, const QString& offCaption,
                                       const QString& offHint) {
    m_multiOnCaption = onCaption;
    m_multiOnHint = onHint;
    m_multiOffCaption = offCaption;
    m_multiOffHint = offHint;
    // The captions are kept for setMultiSelect, and the button is relabelled at once with the
    // caption for the opposite of the present state, so while multi-selection is on it offers
    // switching it off.
    const bool on = multiSelectOn();
    s2_multiselect->setText(on ? m_multiOffCaption : m_multiOnCaption);
    s2_multiselect->setToolTip(on ? m_multiOffHint : m_multiOnHint);
}

void WordTableTab::switchMultiSelect(bool on) { setMultiSelect(on); }

bool WordTableTab::multiSelectOn() const { return gridBinding->multiSelect(); }

bool WordTableTab::saveBeforeCommand() {
    lyrics::AssignmentList* list = gridModel->list();
    if (!list || !gridModel->prompter()) return false;
    // A row not in editing needs no save; an edited row must post successfully before any command
    // may run.
    return !list->isEditing() || gridModel->post();
}

void WordTableTab::showMessage(const Refusal& message) {
    if (Prompter* prompter = gridModel->prompter()) showRefusal(*prompter, message);
    // The shift field is focused directly, since focusField maps only ZEIT and TEXT to the record
    // editors.
    if (message.focusField == "s2_schiebenzeit")
        s2_schiebenzeit->setFocus(Qt::OtherFocusReason);
    else if (!message.focusField.empty())
        focusField(QString::fromStdString(message.focusField));
}

// ---- current row ------------------------------------------------------------------------

void WordTableTab::s2_neuanlageClick() {
    if (!saveBeforeCommand()) return;
    // The Zeit editor gets the focus only when newWord reports success.
    if (lyrics::newWord(*gridModel->list())) recordFields[0]->setFocus(Qt::OtherFocusReason);
}

void WordTableTab::s2_loeschenClick() {
    lyrics::AssignmentList* list = gridModel->list();
    if (!list || !gridModel->prompter()) return;
    // Unlike the other commands, no save is attempted first; the prompter and the multi-selection
    // state go to deleteWord.
    const lyrics::WordCommandResult result = lyrics::deleteWord(*list, *gridModel->prompter(), multiSelectOn());
    if (result.message) showMessage(*result.message);
}

void WordTableTab::s2_zsClick() {
    if (lyrics::AssignmentList* list = gridModel->list()) lyrics::lineChange(*list);
}

void WordTableTab::s2_lzClick() {
    lyrics::AssignmentList* list = gridModel->list();
    if (!list) return;
    const lyrics::WordCommandResult result = lyrics::noSpace(*list);
    if (result.message) showMessage(*result.message);
}

void WordTableTab::s2_alsstartzeitClick() {
    const lyrics::AssignmentList* list = gridModel->list();
    // With no list, or no current row (position below 0), there is no time to hand on.
    if (!list || list->currentPosition() < 0) return;
    emit startTimeTaken(list->editRow().zeit);
}

void WordTableTab::s2_multiselectClick() { switchMultiSelect(!multiSelectOn()); }

// ---- marked rows ----------------------------------------------------------------------------

void WordTableTab::s2_kopierenClick() {
    keepingMarks(*this, 186, [this](lyrics::AssignmentList& list, const std::vector<int>& rows) {
        // An empty or unreadable target field counts as 0 through fieldValue.
        return lyrics::copyRows(list, rows, fieldValue(s2_zielzeit));
    });
}

void WordTableTab::s2_verschiebenClick() {
    keepingMarks(*this, 187, [this](lyrics::AssignmentList& list, const std::vector<int>& rows) {
        return lyrics::moveRows(list, rows, fieldValue(s2_schiebenzeit));
    });
}

void WordTableTab::s2_blockloeschenClick() {
    if (!saveBeforeCommand()) return;
    const std::vector<int> marked = gridBinding->markedRows();
    // Unlike keepingMarks, the marks are not restored here; on success multi-selection ends and
    // the count of rows marked before the delete is confirmed.
    const lyrics::WordCommandResult result = lyrics::deleteRows(*gridModel->list(), marked, *gridModel->prompter());
    if (result.done) {
        switchMultiSelect(false);
        emit confirmed(188, static_cast<int>(marked.size()));
    }
    if (result.message) showMessage(*result.message);
}

// ---- search -------------------------------------------------------------------------------

void WordTableTab::s2_vomanfangClick() { findTypedWord(*this, lyrics::SearchFrom::Start); }

void WordTableTab::s2_abpositionClick() { findTypedWord(*this, lyrics::SearchFrom::AfterCurrent); }

void WordTableTab::replaceUmlautsKey() {
    if (!saveBeforeCommand()) return;
    const lyrics::ReplaceResult result = lyrics::replaceUmlauts(*gridModel->list(), *gridModel->prompter());
    // A confirmation is sent only when at least one replacement happened, carrying the replacement
    // count.
    if (result.replaced > 0) emit confirmed(189, result.replaced);
    if (result.message) showMessage(*result.message);
}

} // namespace versilla::app
