/*
 * Builds the lyric text tab: a plain-text box that refuses characters outside Windows-1252, red
 * column rulers above and below it, and a row of eight command buttons. The box's text leaves
 * either as Windows-1252 bytes with CR LF line ends through text() (for clearing and hyphenation)
 * or as UTF-8 with CR LF through textUtf8() (for writing files). It comes back through setText()
 * or setTextUtf8(), which turn CR LF, CR or LF into one line end. Loading a file keeps its name
 * and encoding in m_currentFile and m_encoding, so Save writes the same file in the same encoding.
 * Questions and errors go through the window that host() finds; without one, ask() answers No and
 * the commands that need a dialog return early.
 */
#include "app/LyricTextTab.h"

#include "app/DialogRunner.h"
#include "app/TForm1.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "core/Prompter.h"
#include "player/KaraokePanes.h"
#include "song/LyricTextFile.h"
#include "song/Workspace.h"
#include "text/CodePage1252.h"
#include "text/DictionaryHyphenator.h"
#include "text/HyphenDictionaries.h"
#include "text/Hyphenation.h"
#include "text/TQuillonHyphenator.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <cstdio>

namespace versilla::app {

namespace {

// The number of columns a karaoke line holds; it sets the font size, the wrap width and both
// rulers.
constexpr int kRulerColumns = 38;

// The four line ends are LF, CR and the Unicode paragraph (U+2029) and line (U+2028) separators
// that QTextDocument puts between and inside blocks.
bool isLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x2028;
}

// A box text (paragraph separators or "\n" between lines) as lyric text bytes
// with CR LF line ends.
std::string boxTextToBytes(const QString& boxText) {
    QString text = boxText;
    // Both separators become "\n" first, so the loop below only has to handle LF.
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    std::string bytes = fromQString(text);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    // Each LF gets a CR before it, so "ab\ncd" becomes "ab\r\ncd". The reserve above allows for
    // one added CR per 16 bytes.
    for (const char c : bytes) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Asks one question through the window's Prompter. With no window it answers No, so a caller that
// waits for Yes treats that as declined.
Answer ask(TForm1* form, MessageId message, PromptIcon icon, PromptButtons buttons, Answer defaultAnswer) {
    if (!form) return Answer::No;
    Prompt prompt;
    prompt.message = message;
    prompt.icon = icon;
    prompt.buttons = buttons;
    prompt.defaultAnswer = defaultAnswer;
    return form->prompter().ask(prompt);
}

// The user gets only an Ok button, and the answer is ignored.
void inform(TForm1* form, MessageId message) {
    ask(form, message, PromptIcon::Information, PromptButtons::Ok, Answer::Ok);
}

// QFile::encodeName gives the name in the 8-bit encoding that Qt uses for file system calls, so
// the path names the file that Qt would open.
std::filesystem::path toPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

} // namespace

// ---- s4_text ----------------------------------------------------------------

LyricTextEdit::LyricTextEdit(QWidget* parent) : QTextEdit(parent) {
    // Only plain text may enter the box; formatting from rich sources is never kept.
    setAcceptRichText(false);
}

// The check runs on code points, not UTF-16 units, so a character above U+FFFF counts as one
// dropped character. Example: "a\r\nb" followed by U+4E2D gives "a\nb" with a dropped count of 1.
QString LyricTextEdit::filtered(const QString& text, int* dropped) {
    QString out;
    out.reserve(text.size());
    int removed = 0;
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t cp = points[i];
        // Only code points below 0x10000 can be line ends; the bound keeps the cast to char16_t
        // from cutting a larger value down to one of them.
        if (cp < 0x10000 && isLineEnd(static_cast<char16_t>(cp))) {
            // CR LF counts as one line end.
            if (cp == U'\r' && i + 1 < points.size() && points[i + 1] == U'\n') ++i;
            out += QLatin1Char('\n');
            continue;
        }
        if (text::codePointToCp1252(cp)) {
            out += QChar(static_cast<char16_t>(cp));
        } else {
            ++removed;
        }
    }
    if (dropped) *dropped = removed;
    return out;
}

void LyricTextEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // A typed text is only checked, not rewritten: a key whose text holds any character outside
    // the code page is swallowed whole with a beep. Ctrl combinations pass unchecked so shortcuts
    // still reach QTextEdit, and a paste is filtered later in insertFromMimeData.
    if (!typed.isEmpty() && !(event->modifiers() & Qt::ControlModifier)) {
        int dropped = 0;
        filtered(typed, &dropped);
        if (dropped > 0) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void LyricTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    int dropped = 0;
    const QString commit = filtered(event->commitString(), &dropped);
    if (dropped > 0) {
        QApplication::beep();
        // Input methods deliver committed text here, not through keyPressEvent. The event is
        // rebuilt with the filtered commit string, keeping the preedit, the attributes and the
        // replacement range, so the allowed part of a composition still goes in.
        QInputMethodEvent replaced(event->preeditString(), event->attributes());
        replaced.setCommitString(commit, event->replacementStart(), event->replacementLength());
        QTextEdit::inputMethodEvent(&replaced);
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

bool LyricTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    // Any source with text is accepted here, because filtering happens on insert; a drop of mixed
    // text still inserts what the code page holds.
    return source->hasText();
}

void LyricTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    int dropped = 0;
    // Unlike a key press, a paste keeps its allowed characters and loses only the others, with a
    // single beep; its line ends arrive as "\n".
    const QString text = filtered(source->text(), &dropped);
    if (dropped > 0) QApplication::beep();
    textCursor().insertText(text);
    ensureCursorVisible();
}

// ---- tab 3 --------------------------------------------------------------------

LyricTextTab::LyricTextTab(QWidget* parent)
    : QWidget(parent), m_dictionaryFolder(text::systemDictionaryFolder()) {
    setObjectName(QStringLiteral("TabSheet4"));
    Panel12 = placed<QFrame>(this, "Panel12", 0, 0, 754, 368);
    Panel12->setAutoFillBackground(true);

    s4_text = placed<LyricTextEdit>(Panel12, "s4_text", 12, 12, 730, 295);
    s4_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s4_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    s4_text->document()->setDocumentMargin(2);
    s4_text->setToolTip(QStringLiteral("Geben Sie hier den Midifile-Text ein"));
    {
        // The box shows 38 columns, as many as a karaoke line holds. Where the
        // local frame and scroll bar leave less room than 38 columns of the
        // 32-pixel font, the font goes down a pixel at a time until they fit.
        const int room = 730 - 2 * s4_text->frameWidth() - s4_text->verticalScrollBar()->sizeHint().width() -
                         2 * static_cast<int>(s4_text->document()->documentMargin()) - 2;
        QFont font = courierFont(32, true);
        // The loop stops at 16 pixels even if 38 columns still do not fit. Example: an advance of
        // 20 pixels needs 760 > 705, so the size keeps dropping.
        while (font.pixelSize() > 16 &&
               QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')) * kRulerColumns > room)
            font.setPixelSize(font.pixelSize() - 1);
        s4_text->setFont(font);
        // Lines wrap after column 38, so the box never scrolls sideways and
        // the rulers stay over their columns.
        const double advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
        s4_text->setLineWrapMode(QTextEdit::FixedPixelWidth);
        // The wrap width is 38 advances plus both margins, rounded up, plus one pixel, so a full
        // 38-character line fits and the 39th character wraps. Example: an advance of 18.2 gives
        // 691.6 + 4 = 695.6, which becomes 696 + 1 = 697.
        s4_text->setLineWrapColumnOrWidth(
            static_cast<int>(std::ceil(advance * kRulerColumns + 2 * s4_text->document()->documentMargin())) + 1);
    }

    QFont rulerFont = windowFont();
    rulerFont.setPixelSize(8);
    // Each ruler gets 38 labels numbered 1 to 38. They belong to the panel, not the box, so they
    // sit outside the text area; placeRulers() positions them.
    for (std::vector<QLabel*>* ruler : {&rulerAbove, &rulerBelow}) {
        for (int column = 1; column <= kRulerColumns; ++column) {
            auto* label = new QLabel(QString::number(column), Panel12);
            label->setFont(rulerFont);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            label->setPalette(palette);
            ruler->push_back(label);
        }
    }
    // This must come after the font is set, because the positions depend on the box's final
    // character advance.
    placeRulers();

    struct ButtonDef {
        const char* name;
        const char* caption;
        const char* hint;
        QPushButton** slot;
        void (LyricTextTab::*handler)();
    };
    // One table creates all eight buttons: each entry gives the name, caption, tooltip, the member
    // to fill and the click handler.
    const ButtonDef buttons[] = {
        {"s3_lz", "geschütztes &Leerzeichen", "Fügt an aktueller Stelle ein geschütztes Leerzeichen ein", &s3_lz,
         &LyricTextTab::s3_lzClick},
        {"s3_bs", "geschützter &Bindestrich", "Fügt an aktueller Stelle einen geschützten Bindestrich ein", &s3_bs,
         &LyricTextTab::s3_bsClick},
        {"s3_tl", "Text löschen", "Löscht den gesamten Text", &s3_tl, &LyricTextTab::s3_tlClick},
        {"s3_st", "Silbentrennung", "Führt die automatische Silbentrennung durch", &s3_st,
         &LyricTextTab::s3_stClick},
        {"s4_ladenmidifile", "Text aus Midifile", "Lädt den eingetragenen Text des Midifiles", &s4_ladenmidifile,
         &LyricTextTab::s4_ladenmidifileClick},
        {"s3_laden", "Text aus Datei", "Lädt den Text aus einer Textdatei", &s3_laden,
         &LyricTextTab::s3_ladenClick},
        {"s4_speichern", "Text speichern", "Speichert den Text in der aktuellen Textdatei", &s4_speichern,
         &LyricTextTab::s4_speichernClick},
        {"s4_speichernunter", "Speichern unter", "Speichert den Text in einer zu wählenden Textdatei",
         &s4_speichernunter, &LyricTextTab::s4_speichernunterClick},
    };
    for (const ButtonDef& def : buttons) {
        // Every button starts at x 0 and is 80 pixels wide; only its y of 329 and its height last,
        // because layoutButtons() sets x and width.
        QPushButton* button = placeButton(Panel12, def.name, QString::fromUtf8(def.caption), 0, 329, 80, 32);
        button->setToolTip(QString::fromUtf8(def.hint));
        *def.slot = button;
        connect(button, &QPushButton::clicked, this, def.handler);
    }
    // This runs only after all eight members are filled, since layoutButtons() reads them.
    layoutButtons();
}

LyricTextTab::~LyricTextTab() = default;

void LyricTextTab::placeRulers() {
    // Each number stands centred over its character column: the box's frame,
    // the document margin, then one character advance per column. The upper
    // ruler would start one pixel above the panel; it starts at 0 to stay visible.
    const QFontMetricsF metrics(s4_text->font());
    const double advance = metrics.horizontalAdvance(QLatin1Char('M'));
    const double left = s4_text->x() + s4_text->frameWidth() + s4_text->document()->documentMargin();
    // Each label is the advance rounded up plus 2 pixels, centred on its column. Example: left 15
    // and advance 18 put column 1's centre at 24, so a 20-pixel label starts at x 14.
    const int labelWidth = static_cast<int>(std::ceil(advance)) + 2;
    for (int i = 0; i < kRulerColumns; ++i) {
        const double centre = left + (i + 0.5) * advance;
        const int x = static_cast<int>(std::lround(centre - labelWidth / 2.0));
        rulerAbove[static_cast<std::size_t>(i)]->setGeometry(x, 0, labelWidth, 11);
        // The lower ruler at y 308 sits just under the box, which covers y 12 to 306.
        rulerBelow[static_cast<std::size_t>(i)]->setGeometry(x, 308, labelWidth, 11);
    }
}

void LyricTextTab::layoutButtons() {
    // The row spans the editor's width; each button gets room in proportion to its caption.
    QPushButton* row[] = {s3_lz, s3_bs, s3_tl, s3_st, s4_ladenmidifile, s3_laden, s4_speichern, s4_speichernunter};
    const int gap = 2;
    // The row has fixed size eight, with seven 2-pixel gaps; 730 - 14 = 716 pixels are shared in
    // proportion to the caption widths.
    const int total = 730 - gap * 7;
    int textWidth = 0;
    int widths[8];
    for (int i = 0; i < 8; ++i) {
        // A caption is measured without its '&' mnemonic marks, plus 12 pixels of padding.
        widths[i] = row[i]->fontMetrics().horizontalAdvance(QString(row[i]->text()).remove(QLatin1Char('&'))) + 12;
        textWidth += widths[i];
    }
    int x = 12;
    for (int i = 0; i < 8; ++i) {
        // The last button takes everything up to x 742, the box's right edge, so integer rounding
        // never leaves a ragged end. Example: widths summing to 800 give a 100-pixel caption 100 *
        // 716 / 800 = 89 pixels.
        const int w = i == 7 ? 742 - x : widths[i] * total / textWidth;
        row[i]->setGeometry(x, row[i]->y(), w, 32);
        x += w + gap;
    }
}

TForm1* LyricTextTab::host() const {
    // Null when the tab is not inside a TForm1 window; callers then skip their dialogs.
    return qobject_cast<TForm1*>(window());
}

bool LyricTextTab::isShown() const {
    // True only when this widget itself is the current page of the nearest enclosing QTabWidget;
    // with no tab widget above it, false.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs->currentWidget() == this;
    return false;
}

std::string LyricTextTab::text() const {
    // toRawText keeps the U+2029 and U+2028 separators, and boxTextToBytes turns each of them into
    // CR LF.
    return boxTextToBytes(s4_text->document()->toRawText());
}

std::string LyricTextTab::textUtf8() const {
    // This handles line ends like text() but uses no code page, so every character survives as
    // UTF-8. Example: "ab", U+2029, "cd" gives "ab\r\ncd".
    QString text = s4_text->document()->toRawText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8().toStdString();
}

std::optional<char32_t> LyricTextTab::firstBeyondCodePage() const {
    for (const char32_t cp : s4_text->toPlainText().toUcs4())
        if (!text::codePointToCp1252(cp) && cp != 0x2029 && cp != 0x2028) return cp;
    return std::nullopt;
}

void LyricTextTab::setTextUtf8(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // CR LF must be replaced before lone CR; otherwise "a\r\nb" would become "a\n\nb", with an
    // empty line in between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s4_text->setPlainText(text);
}

void LyricTextTab::setText(std::string_view bytes) {
    // toQString decodes the bytes; line ends are then handled as in setTextUtf8.
    QString text = toQString(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s4_text->setPlainText(text);
}

void LyricTextTab::insertProtected(unsigned char byte) {
    // The byte is mapped through the code page to the character that the box holds, so text()
    // turns it back into the same byte. Focus returns to the box so typing continues at the
    // cursor.
    s4_text->insertPlainText(QString(QChar(static_cast<char16_t>(text::cp1252ToCodePoint(byte)))));
    s4_text->setFocus();
}

void LyricTextTab::s3_lzClick() {
    insertProtected(0xB7);
}

void LyricTextTab::s3_bsClick() {
    insertProtected(0xAC);
}

void LyricTextTab::s3_tlClick() {
    // song::clearTextAsks judges the current bytes; when it returns false, nothing is cleared and
    // no question is asked.
    if (!song::clearTextAsks(text())) return;
    if (ask(host(), MessageId{1, 67}, PromptIcon::Question, PromptButtons::YesNo, Answer::Yes) != Answer::Yes)
        return;
    s4_text->clear();
    s4_text->setFocus();
}

void LyricTextTab::s3_stClick() {
    hyphenationCommand();
}

void LyricTextTab::hyphenationCommand() {
    TForm1* form = host();
    if (!form) return;
    // Each check below ends the command with a message: the tab is not shown (the message depends
    // on whether a song is open), then a bad selection, then a character beyond the code page.
    if (!isShown()) {
        const bool songOpen = m_workspace && m_workspace->flags().songOpen;
        inform(form, songOpen ? MessageId{1, 79} : MessageId{1, 80});
        return;
    }
    const QTextCursor cursor = s4_text->textCursor();
    // A selection starting at offset 0 marks a preamble at the top of the text; its length goes to
    // hyphenateText.
    if (cursor.hasSelection() && cursor.selectionStart() != 0) {
        inform(form, MessageId{1, 78});
        return;
    }
    // Hyphenation works on Windows-1252 text; a character beyond it (a loaded
    // Cyrillic or Polish text) would come back as "?", so the text is left alone.
    if (const std::optional<char32_t> beyond = firstBeyondCodePage()) {
        Prompt prompt;
        prompt.message = MessageId{1, 207};
        // 16 bytes hold " U+" plus up to eight hex digits and the terminator; a Unicode code point
        // needs at most six. Example: U+0416 gives " U+0416".
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(*beyond));
        prompt.appendText = code;
        prompt.icon = PromptIcon::Information;
        prompt.buttons = PromptButtons::Ok;
        prompt.defaultAnswer = Answer::Ok;
        form->prompter().ask(prompt);
        return;
    }
    // The preamble in bytes: a line end in the box is CR LF in the text.
    const std::size_t preamble = cursor.hasSelection() ? boxTextToBytes(cursor.selectedText()).size() : 0;

    Settings& settings = form->settings();
    // A blank setting opens the dialog on choice 0.
    const int current = settings.isBlank("SPRACHE") ? 0 : static_cast<int>(settings.integer("SPRACHE"));
    const std::vector<text::InstalledDictionary> installed = text::findDictionaries(m_dictionaryFolder);
    std::vector<HyphenationEntry> entries;
    for (const text::InstalledDictionary& d : installed)
        entries.push_back(HyphenationEntry{d.language->number, toQString(d.language->name)});
    // nullopt means the dialog was cancelled; nothing is stored or changed.
    const std::optional<int> language = form->dialogs().chooseHyphenationLanguage(form, current, entries);
    if (!language) return;

    // A dictionary is loaded before the choice is stored: one that fails leaves
    // the setting and the text as they were.
    std::shared_ptr<const text::DictionaryHyphenator> dictionary;
    // Choices 0 and 1 are the built-in rules (1 is English, 0 is German, as chosen below); any
    // other number must match an installed dictionary.
    if (*language != 0 && *language != 1) {
        std::string error;
        if (const text::InstalledDictionary* d = text::dictionaryByNumber(installed, *language)) {
            // The first use of a large dictionary takes a few seconds.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            dictionary = text::DictionaryHyphenator::shared(d->file, error);
            QApplication::restoreOverrideCursor();
        } else {
            // A number with no installed dictionary is reported with the folder's search pattern.
            error = (m_dictionaryFolder / "hyph_*.dic").string() + ": no dictionary for this language";
        }
        if (!dictionary) {
            Prompt prompt;
            prompt.message = MessageId{1, 172};
            prompt.appendText = " " + error;
            prompt.icon = PromptIcon::Error;
            prompt.buttons = PromptButtons::Ok;
            prompt.defaultAnswer = Answer::Ok;
            form->prompter().ask(prompt);
            return;
        }
    }
    // If the choice cannot be stored, the command stops before the text changes.
    if (const auto status = settings.writeInteger("SPRACHE", *language); !status) {
        form->dialogs().showEngineError(form, QString::fromStdString(status.message()));
        return;
    }
    if (dictionary) {
        setText(text::hyphenateText(text(), preamble, *dictionary));
        return;
    }
    // The built-in hyphenator is created on first use and kept for later runs; it marks breaks
    // with '-'.
    if (!m_hyphenator) {
        m_hyphenator = std::make_unique<text::TQuillonHyphenator>();
        m_hyphenator->SetMark('-');
    }
    const auto lang = *language == 1 ? text::HyphenLanguage::English : text::HyphenLanguage::German;
    // Both branches replace the whole box through setText() with the hyphenated bytes.
    setText(text::hyphenateText(text(), preamble, lang, *m_hyphenator));
}

void LyricTextTab::setDictionaryFolder(std::filesystem::path folder) {
    // The folder is scanned again on each hyphenation, so a change takes effect on the next one.
    m_dictionaryFolder = std::move(folder);
}

bool LyricTextTab::loadFromSong(const std::vector<std::string>& items, bool ask) {
    // The parameter `ask` hides the free function, so the helper is called by its full name.
    if (ask && versilla::app::ask(host(), MessageId{1, 35}, PromptIcon::Question, PromptButtons::YesNo,
                                  Answer::Yes) != Answer::Yes)
        return false;
    setText(song::lyricTextFromSong(items));
    return true;
}

void LyricTextTab::s4_ladenmidifileClick() {
    // What the song holds, not the working rows of the assignment.
    const std::vector<std::string> none;
    // Without a workspace an empty list is used: the question is still asked, and Yes fills the
    // box with the text made from no items.
    loadFromSong(player::songLyricListOfTexts(m_workspace ? m_workspace->songLyrics() : none), true);
}

void LyricTextTab::s3_ladenClick() {
    TForm1* form = host();
    if (!form) return;
    const std::optional<QString> chosen = form->dialogs().chooseTextToOpen(form);
    if (!chosen) return;
    loadTextFile(*chosen);
}

void LyricTextTab::loadTextFile(const QString& path) {
    TForm1* form = host();
    if (!form) return;
    // The name is kept before reading, so after a failed read Save still targets this file.
    m_currentFile = QString::fromStdString(song::textFileNameAfterLoad(path.toStdString()));
    // Emptied first, so a file that cannot be read leaves an empty box.
    s4_text->clear();
    m_encoding.reset();
    const song::DecodedLyricText load = song::loadLyricTextFile(toPath(path));
    if (!load.status) {
        form->dialogs().showEngineError(form, QString::fromStdString(load.status.message()));
        return;
    }
    // Saving writes the encoding the file came in, so other tools read it as before.
    m_encoding = load.encoding;
    setTextUtf8(load.utf8);
}

void LyricTextTab::s4_speichernClick() {
    // With no current file, Save works like Save as.
    if (m_currentFile.isEmpty()) {
        s4_speichernunterClick();
        return;
    }
    writeTo(m_currentFile);
}

void LyricTextTab::s4_speichernunterClick() {
    TForm1* form = host();
    if (!form) return;
    const std::optional<QString> chosen = form->dialogs().chooseTextSaveName(form, m_currentFile);
    if (!chosen) return;
    // The name is normalised by textFileNameForSave before the overwrite check, so the question is
    // about the file actually written; it stays the current file even when the user answers No.
    m_currentFile = QString::fromStdString(song::textFileNameForSave(chosen->toStdString()));
    if (song::saveAsAsksOverwrite(toPath(m_currentFile)) &&
        ask(form, MessageId{1, 27}, PromptIcon::Warning, PromptButtons::YesNo, Answer::Yes) != Answer::Yes)
        return;
    writeTo(m_currentFile);
}

bool LyricTextTab::writeTo(const QString& path) {
    const std::string utf8 = textUtf8();
    // A loaded file keeps its encoding; a new text gets one chosen from its own content. The UTF-8
    // form is passed so that choice sees every character.
    const text::TextEncoding encoding = m_encoding ? *m_encoding : song::encodingForNewText(utf8);
    const song::SongStatus status = song::saveLyricTextFile(toPath(path), utf8, encoding);
    if (status) return true;
    if (TForm1* form = host()) form->dialogs().showEngineError(form, QString::fromStdString(status.message()));
    return false;
}

} // namespace versilla::app
