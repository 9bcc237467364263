/*
 * Edits or creates one lyric word with the wort field, the zs and Silbe buttons, the start-word
 * checkbox, the mehrfach note count and Speichern/Abbrechen. An event filter on wort turns typed
 * hyphens and spaces into protected marks, and the buttons write line-break or no-space marks
 * through staff helpers. speichernClick() lets staff::checkWord choose between refusing, asking
 * whether to delete, or accepting, and builds the WordEntry result only after that. Refusals go
 * through the Prompter and focus the field they name. The mode chooses the titles and prompt texts
 * and is passed on to the check.
 */
#include "app/dialogs/TForm16.h"

#include "app/controls/TNumEditVelk.h"

#include "app/Localizer.h"
#include "app/Text.h"
#include "core/Prompter.h"
#include "lyrics/Marks.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cstdint>

namespace versilla::app {

namespace {

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Casting through unsigned char keeps a char mark above 127 from becoming negative when it is
// widened to QChar.
QChar mark(char c) { return QChar(static_cast<unsigned char>(c)); }

} // namespace

TForm16::TForm16(QWidget* parent, Prompter& prompter, staff::WordMode mode, const staff::WordEntry& initial,
                 const Localizer* localizer, std::optional<QColor> background)
    : OptionDialog(parent, "TForm16", 252, 198, background), m_prompter(prompter), m_mode(mode) {
    const bool edit = mode == staff::WordMode::Edit;
    setWindowTitle(edit ? QStringLiteral("Wort bearbeiten") : QStringLiteral("Neues Wort"));
    text1 = named(new QLabel(edit ? QStringLiteral("Ändern Sie das Wort oder die Silbe:")
                                  : QStringLiteral("Geben Sie das neue Wort oder die Silbe ein:"),
                             this),
                  "text1");
    wort = named(new QLineEdit(toQString(initial.word), this), "wort");
    wort->setMaxLength(99);
    // Without this filter, eventFilter() would never see the key presses typed into wort.
    wort->installEventFilter(this);
    zs = named(new QPushButton(QStringLiteral("zs"), this), "zs");
    schaltersilbe = named(new QPushButton(QStringLiteral("Silbe"), this), "schaltersilbe");
    startwort = named(new QCheckBox(QStringLiteral("Erstes gesungenes Wort nach dem Vorspann"), this), "startwort");
    startwort->setChecked(initial.startWord);
    anzahl = named(new QLabel(QStringLiteral("Anzahl Noten für dieses Wort"), this), "anzahl");
    // The editor's numeric field: up to 10 digits, no decimals, minimum 0.
    mehrfach = named(new TNumEditVelk(this), "mehrfach");
    mehrfach->setVorkommastellen(10);
    mehrfach->setNachkommastellen(0);
    mehrfach->setMinimum(0);
    mehrfach->setText(QString::number(initial.mehrfach));
    addSaveCancel(speichern, abbrechen);
    // Turning off auto-default keeps a focused zs or Silbe button from taking over the Enter key.
    for (QPushButton* b : {zs, schaltersilbe}) b->setAutoDefault(false);
    connect(speichern, &QPushButton::clicked, this, &TForm16::speichernClick);
    connect(abbrechen, &QPushButton::clicked, this, &TForm16::abbrechenClick);
    connect(zs, &QPushButton::clicked, this, &TForm16::zsClick);
    connect(schaltersilbe, &QPushButton::clicked, this, &TForm16::schaltersilbeClick);

    if (localizer) {
        localizer->applyCaptions(16, this);
        // Edit mode reads Caption1 and text1, new-word mode Caption2 and text2; an empty caption
        // keeps the built-in text.
        const QString caption = localizer->caption(16, edit ? QStringLiteral("Caption1") : QStringLiteral("Caption2"));
        const QString prompt = localizer->caption(16, edit ? QStringLiteral("text1") : QStringLiteral("text2"));
        if (!caption.isEmpty()) setWindowTitle(caption);
        if (!prompt.isEmpty()) text1->setText(prompt);
    }

    const int line = lineHeight();
    // The three extra "M" widths leave room next to the checkbox text for its box.
    growTo(std::max(252, textWidth({text1->text(), startwort->text() + QStringLiteral("MMM")}) + 16), 198);
    const int w = width() - 16;
    int y = 8;
    text1->setGeometry(8, y, w, line);
    y += line + 4;
    wort->setGeometry(8, y, w - 100, 22);
    zs->setGeometry(8 + w - 96, y, 44, 22);
    schaltersilbe->setGeometry(8 + w - 48, y, 48, 22);
    y += 30;
    startwort->setGeometry(8, y, w, line + 4);
    y += line + 10;
    anzahl->setGeometry(8, y, w - 70, 22);
    mehrfach->setGeometry(8 + w - 64, y, 64, 22);
    // The buttons sit at the bottom of the designed height (or below the fields when they need more).
    growTo(width(), y + 34 + 25 + 8);
    y = height() - 25 - 8;
    speichern->setGeometry(8, y, 100, 25);
    abbrechen->setGeometry(8 + w - 100, y, 100, 25);
    wort->setFocus();
}

bool TForm16::eventFilter(QObject* watched, QEvent* event) {
    if (watched == wort && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Hyphens and spaces typed into a syllable stay inside it.
        if (key->text() == QStringLiteral("-")) {
            // insert() writes at the cursor and replaces any selection; returning true consumes
            // the key, so no plain "-" appears.
            wort->insert(QString(mark(lyrics::kProtectedHyphen)));
            return true;
        }
        if (key->text() == QStringLiteral(" ")) {
            wort->insert(QString(mark(lyrics::kProtectedSpace)));
            return true;
        }
    }
    return OptionDialog::eventFilter(watched, event);
}

void TForm16::refuse(const Refusal& refusal) {
    showRefusal(m_prompter, refusal);
    // Any focus field other than "mehrfach" sends the focus to wort.
    QLineEdit* field = refusal.focusField == "mehrfach" ? mehrfach : wort;
    field->setFocus();
}

// Replaces the whole word with the single line-break mark instead of appending it.
void TForm16::zsClick() { wort->setText(QString(mark(lyrics::kLineBreak))); }

void TForm16::schaltersilbeClick() {
    const staff::SyllableButton result = staff::appendNoSpaceMark(fromQString(wort->text()));
    // On a refusal, wort keeps its text; otherwise the helper's word replaces it.
    if (result.refusal) {
        refuse(*result.refusal);
        return;
    }
    wort->setText(toQString(result.word));
}

void TForm16::speichernClick() {
    const std::string word = fromQString(wort->text());
    const staff::WordCheck check = staff::checkWord(word, fromQString(mehrfach->text()), m_mode);
    switch (check.verdict) {
    case staff::WordVerdict::Refuse:
        refuse(*check.refusal);
        return;
    // Asks message 16/2 with Yes as the default; Yes goes on to save the checked word.
    case staff::WordVerdict::AskDelete: {
        Prompt question;
        question.message = MessageId{16, 2};
        question.icon = PromptIcon::Question;
        question.buttons = PromptButtons::YesNo;
        question.defaultAnswer = Answer::Yes;
        // Any answer other than Yes returns to the word and keeps the dialog open.
        if (m_prompter.ask(question) != Answer::Yes) {
            wort->setFocus();
            return;
        }
        break;
    }
    case staff::WordVerdict::Accept:
        break;
    }
    staff::WordEntry entry;
    entry.word = word;
    entry.startWord = startwort->isChecked();
    // The count is clamped to 0 to INT32_MAX before narrowing, so a 10-digit 9999999999 becomes
    // 2147483647 instead of wrapping.
    entry.mehrfach = static_cast<std::int32_t>(std::clamp<std::int64_t>(staff::noteCountOf(fromQString(mehrfach->text())), 0, INT32_MAX));
    // The result is set only here, so a refused or declined save leaves it empty.
    m_result = entry;
    accept();
}

void TForm16::abbrechenClick() {
    m_result.reset();
    reject();
}

} // namespace versilla::app
