/*
 * Runs the replace-text dialog: the old text is shown but cannot be edited, and the new text is
 * typed into `wort`, with buttons that insert marks. "&Ersetzen" passes the new text, converted
 * with fromQString, and the checked rule index to the caller's Apply callback, and closes the
 * dialog only when that returns true. Localizer captions are applied before the layout is
 * computed, so every geometry is based on the final texts. An event filter on `wort` rewrites
 * typed hyphens and blanks and turns Return or Enter into a click on "&Ersetzen".
 */
#include "app/dialogs/TForm23.h"

#include "app/Localizer.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "core/Prompter.h"
#include "lyrics/Marks.h"
#include "lyrics/WordCommands.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace versilla::app {

TForm23::TForm23(QWidget* parent, Prompter& prompter, const std::string& oldText, Apply apply,
                 const Localizer* localizer, std::optional<QColor> background, std::optional<QColor> readOnly)
    : OptionDialog(parent, "TForm23", 360, 250, background), m_prompter(prompter), m_apply(std::move(apply)) {
    setWindowTitle(QStringLiteral("Text ersetzen"));
    const QList<QLabel*> labels = addLines({QStringLiteral("Alter Text:"), QStringLiteral("Neuer Text:")});
    Label1 = labels[0];
    Label2 = labels[1];
    Edit1 = new QLineEdit(toQString(oldText), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEnabled(false);
    // The read-only colour is set before the palette is read below, so the disabled-text override
    // keeps that background.
    if (readOnly) setFieldColour(Edit1, *readOnly);
    // Disabled, but the old text must stay readable on the read-only colour.
    QPalette palette = Edit1->palette();
    // Disabled text is drawn in the active text colour, so the old text looks like normal text
    // rather than greyed out.
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    Edit1->setPalette(palette);
    wort = new QLineEdit(toQString(oldText), this);
    wort->setObjectName(QStringLiteral("wort"));
    // The filter sees `wort`'s key presses before the line edit inserts them (see eventFilter).
    wort->installEventFilter(this);

    zs = new QPushButton(QString(QChar(0xB6)) + QStringLiteral("ZS"), this);
    zs->setObjectName(QStringLiteral("zs"));
    schaltersilbe = new QPushButton(QString(QChar(0xA4)) + QStringLiteral("Ohne LZ"), this);
    schaltersilbe->setObjectName(QStringLiteral("schaltersilbe"));
    schaltersilbe->setToolTip(QStringLiteral("Am Wortende kein Leerzeichen"));
    // NoFocus keeps the caret in `wort` when a mark button is clicked.
    for (QPushButton* b : {zs, schaltersilbe}) b->setFocusPolicy(Qt::NoFocus);

    regeln = new QGroupBox(QStringLiteral("Ersetzungsregeln"), this);
    regeln->setObjectName(QStringLiteral("regeln"));
    const QString designRules[3] = {QStringLiteral("nur aktuelles Vorkommen"),
                                    QStringLiteral("alle ersetzen mit Anfrage"),
                                    QStringLiteral("alle ersetzen ohne Anfrage")};
    for (int i = 0; i < 3; ++i) {
        regel[i] = new QRadioButton(designRules[i], regeln);
        regel[i]->setObjectName(QStringLiteral("regel%1").arg(i + 1));
    }
    // The third rule, replace all without asking, is checked at start; rule() also falls back to
    // it.
    regel[2]->setChecked(true);

    addSaveCancel(speichern, abbrechen);
    speichern->setText(QStringLiteral("&Ersetzen"));
    // Neither default nor auto-default, so Enter in the dialog does not press "&Ersetzen" by
    // itself; only the filter on `wort` turns Enter into speichernClick.
    speichern->setDefault(false);
    speichern->setAutoDefault(false);
    connect(speichern, &QPushButton::clicked, this, &TForm23::speichernClick);
    connect(abbrechen, &QPushButton::clicked, this, &TForm23::abbrechenClick);
    connect(zs, &QPushButton::clicked, this, &TForm23::zsClick);
    connect(schaltersilbe, &QPushButton::clicked, this, &TForm23::schaltersilbeClick);

    if (localizer) {
        localizer->applyCaptions(23, this);
        const QString title = localizer->caption(23, QStringLiteral("regelnueber"));
        // An empty caption keeps the design title of the group box.
        if (!title.isEmpty()) regeln->setTitle(title);
    }

    // Placed once the texts are final, so longer translations widen the dialog.
    const int line = lineHeight();
    const int labelWidth = textWidth({Label1->text(), Label2->text()}) + 8;
    QStringList rules;
    for (QRadioButton* r : regel) rules << r->text();
    // Worked example: labelWidth 70 gives 70+264 = 334, and rule texts 200 wide give 260, so the
    // width stays at 360.
    const int width = std::max({360, labelWidth + 240 + 24, textWidth(rules) + 60});
    const int rulesHeight = 24 + 3 * (line + 6);
    // With a line height of 16, rulesHeight = 24+3*22 = 90, and the requested height is
    // 12+56+30+90+12+25+12 = 237.
    growTo(width, 12 + 2 * 28 + 30 + rulesHeight + 12 + 25 + 12);
    // The field width uses the dialog's actual width after growTo, not the computed one. Example:
    // 360 wide with labelWidth 70 gives a field 266 wide.
    const int field = this->width() - 12 - labelWidth - 12;
    Label1->setGeometry(12, 14, labelWidth, line);
    Edit1->setGeometry(12 + labelWidth, 12, field, 22);
    Label2->setGeometry(12, 42, labelWidth, line);
    wort->setGeometry(12 + labelWidth, 40, field, 22);
    zs->setGeometry(12 + labelWidth, 68, 90, 24);
    schaltersilbe->setGeometry(12 + labelWidth + 96, 68, 110, 24);
    regeln->setGeometry(12, 100, this->width() - 24, rulesHeight);
    for (int i = 0; i < 3; ++i) regel[i]->setGeometry(10, 20 + i * (line + 6), regeln->width() - 20, line + 4);
    speichern->setGeometry(12, height() - 37, 100, 25);
    abbrechen->setGeometry(this->width() - 112, height() - 37, 100, 25);
    wort->setFocus();
    wort->selectAll();
}

// Index of the first checked radio button. If none is checked, 2 is returned, which matches the
// preselected rule.
int TForm23::rule() const {
    for (int i = 0; i < 3; ++i)
        if (regel[i]->isChecked()) return i;
    return 2;
}

void TForm23::speichernClick() {
    // Without a callback, or when it returns false, the dialog stays open and the focus goes back
    // to `wort`.
    if (m_apply && m_apply(fromQString(wort->text()), rule())) {
        accept();
        return;
    }
    wort->setFocus();
}

void TForm23::abbrechenClick() { reject(); }

void TForm23::zsClick() {
    wort->setText(toQString(lyrics::kLineBreakText));
    wort->setFocus();
}

void TForm23::schaltersilbeClick() {
    // withNoSpaceMark yields nullopt when the mark cannot be appended to the current text; the
    // field is then left unchanged.
    const std::optional<std::string> marked = lyrics::withNoSpaceMark(fromQString(wort->text()));
    if (!marked) {
        // Message 16/7 is shown with a blank and the no-space mark appended, an error icon and the
        // field name "wort".
        showRefusal(m_prompter, Refusal{MessageId{16, 7}, std::string(" ") + lyrics::kNoSpace, "wort",
                                        PromptIcon::Error});
    } else {
        wort->setText(toQString(*marked));
    }
    wort->setFocus();
}

bool TForm23::eventFilter(QObject* watched, QEvent* event) {
    if (watched == wort && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift and keypad are masked out so that a shifted or keypad key still matches. Ctrl or
        // Alt combinations fall through to normal handling.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods == Qt::NoModifier && (key->text() == QLatin1String("-") || key->text() == QLatin1String(" "))) {
            // Hyphens and blanks typed into a syllable stay inside it.
            wort->insert(key->text() == QLatin1String("-") ? QString(QChar(0xAC)) : QString(QChar(0xB7)));
            // Returning true swallows the key press, so the line edit never inserts the plain
            // character.
            return true;
        }
        if (mods == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            speichernClick();
            return true;
        }
    }
    // Every other event, including key presses on other widgets, goes through the base filter.
    return OptionDialog::eventFilter(watched, event);
}

} // namespace versilla::app
