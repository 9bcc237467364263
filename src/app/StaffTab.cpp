/*
 * Shows the melody and its lyrics on the staff tab, two systems per page. StaffPanel paints the
 * fixed staff, clef and tick marks. StaffTab creates 64 slots each of lyric labels, note shapes
 * and sharp signs, once, on demand. draw asks staff::draw for a PageLayout from m_view and a
 * snapshot of the workspace, and place moves, shows and hides the slots to match. The paging
 * buttons repeat through Timer1 while held. During playback the red bar s6_taktzeiger follows the
 * play position and turns pages. The octave box moves the workspace's melody notes, with
 * m_view.octaveShift recording the shift already applied.
 */
#include "app/StaffTab.h"

#include "app/PageControl.h"
#include "app/PlayerPanel.h"
#include "app/TForm1.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "song/TempoList.h"
#include "song/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace versilla::app {

NoteShape::NoteShape(QWidget* parent) : QWidget(parent), m_fill(Qt::blue) {
    resize(7, 7);
}

void NoteShape::setFill(const QColor& colour) {
    m_fill = colour;
    update();
}

void NoteShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_fill);
    // The ellipse is inset by half a pixel so the 1-pixel outline falls on pixel centres and stays
    // inside the 7×7 widget.
    painter.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

StaffPanel::StaffPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("s6_panel"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
}

namespace {

// A treble clef drawn as a path around its G line (the second line from the
// bottom, y = gy), centred on x = cx; the staff spaces are 8 pixels.
void drawTrebleClef(QPainter& painter, double cx, double gy) {
    // All points are offsets from (cx, gy). The path starts at the inner curl around the G line,
    // winds up to the top loop near gy - 35, runs down the stem and ends in a tail finished by a
    // filled dot.
    QPainterPath clef;
    clef.moveTo(cx + 1, gy + 1);
    clef.cubicTo(cx - 4, gy + 1, cx - 4, gy - 6, cx + 1, gy - 7);
    clef.cubicTo(cx + 7, gy - 8, cx + 10, gy - 1, cx + 9, gy + 3);
    clef.cubicTo(cx + 8, gy + 9, cx - 1, gy + 12, cx - 6, gy + 8);
    clef.cubicTo(cx - 12, gy + 3, cx - 10, gy - 8, cx - 3, gy - 14);
    clef.cubicTo(cx + 4, gy - 20, cx + 8, gy - 28, cx + 5, gy - 35);
    clef.cubicTo(cx + 3, gy - 40, cx - 3, gy - 37, cx - 3, gy - 30);
    clef.cubicTo(cx - 3, gy - 22, cx + 1, gy - 5, cx + 3, gy + 18);
    clef.cubicTo(cx + 4, gy + 25, cx - 4, gy + 27, cx - 6, gy + 22);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clef);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(cx - 4.5, gy + 21.5), 2.3, 2.3);
    painter.restore();
}

} // namespace

void StaffPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The two systems are drawn the same way, 160 pixels apart. Black staff lines sit at y 45 to
    // 77, 8 pixels apart, with four grey guide lines above and four below. A frame runs from x 60
    // to 700, and a base line at y 140 carries 15 tick marks every 40 pixels from x 100 to 660.
    for (int system = 0; system < 2; ++system) {
        const int dy = system * 160;
        // The clef stands on the staff lines before the first bar line.
        painter.setPen(QPen(Qt::black, 1));
        for (int y : {45, 53, 61, 69, 77}) painter.drawLine(kClefLeft, y + dy, 60, y + dy);
        drawTrebleClef(painter, kClefLeft + 15, 69 + dy);
        painter.setPen(QPen(QColor(192, 192, 192), 1));
        for (int y : {13, 21, 29, 37, 85, 93, 101, 109}) painter.drawLine(60, y + dy, 700, y + dy);
        painter.drawLine(60, 13 + dy, 60, 140 + dy);
        painter.drawLine(700, 13 + dy, 700, 140 + dy);
        painter.setPen(QPen(Qt::black, 1));
        for (int y : {45, 53, 61, 69, 77}) painter.drawLine(60, y + dy, 700, y + dy);
        painter.drawLine(60, 45 + dy, 60, 77 + dy);
        painter.drawLine(700, 45 + dy, 700, 77 + dy);
        painter.drawLine(60, 140 + dy, 700, 140 + dy);
        // Each tick rises 11 pixels from the base line at y 140.
        for (int x = 100; x <= 660; x += 40) painter.drawLine(x, 140 + dy - 11, x, 140 + dy);
    }
}

StaffTab::StaffTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet6"));
    s6_panel = new StaffPanel(this);
    s6_panel->setGeometry(0, 0, 754, 368);
    QPalette palette = s6_panel->palette();
    palette.setColor(QPalette::Window, colourFromInt(14087678));
    s6_panel->setPalette(palette);

    QFont bold = font();
    bold.setBold(true);
    // These start texts are replaced with layout.achtel1 and achtel2 whenever a page is placed.
    s6_achtel1 = placeLabel(s6_panel, "s6_achtel1", QStringLiteral("1"), 5, 133, 50, 14);
    s6_achtel2 = placeLabel(s6_panel, "s6_achtel2", QStringLiteral("17"), 5, 294, 50, 14);
    for (QLabel* label : {s6_achtel1, s6_achtel2}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(bold);
    }
    s6_taktzeiger = placed<QFrame>(s6_panel, "s6_taktzeiger", 60, 13, 1, 142);
    s6_taktzeiger->setAutoFillBackground(true);
    QPalette red = s6_taktzeiger->palette();
    red.setColor(QPalette::Window, Qt::red);
    s6_taktzeiger->setPalette(red);
    // The bar stays hidden until playCursorUpdate moves it.
    s6_taktzeiger->hide();

    int x = 8;
    // Lays the buttons out from left to right, each 4 pixels after the last. The first three start
    // at x 8, 78 and 148. The octave box sits at 218, the next three buttons at 266, 336 and 406,
    // and s6_auto starts at 476.
    auto pagingButton = [&](const char* name, const char* caption, int w) {
        QPushButton* button = placeButton(s6_panel, name, QString::fromUtf8(caption), x, 310, w, 23);
        x += w + 4;
        return button;
    };
    s6_abAnfang = pagingButton("s6_abAnfang", "zum Anfang", 66);
    s6_seiterueck = pagingButton("s6_seiterueck", "Seite zurück", 66);
    s6_zeilerueck = pagingButton("s6_zeilerueck", "Zeile zurück", 66);
    s6_oktave = placed<QComboBox>(s6_panel, "s6_oktave", x, 310, 44, 23);
    s6_oktave->addItems({QStringLiteral("+1"), QStringLiteral(" 0"), QStringLiteral("-1")});
    // Item 1 is " 0", no octave shift.
    s6_oktave->setCurrentIndex(1);
    x += 48;
    s6_zeilevor = pagingButton("s6_zeilevor", "Zeile vor", 66);
    s6_seitevor = pagingButton("s6_seitevor", "Seite vor", 66);
    s6_zumEnde = pagingButton("s6_zumEnde", "zum Ende", 66);
    // s6_auto fills the row up to x 746. Its full text is repeated as a tooltip in case the button
    // clips it.
    s6_auto = placeButton(s6_panel, "s6_auto", QStringLiteral("Zuordnung automatisch nach Noten aktualisieren"), x,
                          310, 746 - x, 23);
    s6_auto->setToolTip(s6_auto->text());
    s6_hilfetext = placeLabel(s6_panel, "s6_hilfetext",
                              QStringLiteral("HILFE: Doppelklick: Als Startzeit übernehmen          Mausklick "
                                             "rechts auf Wort: Wort bearbeiten          Mausklick rechts auf freie "
                                             "Stelle über Linie: Wort neu"),
                              8, 335, 738, 30);
    s6_hilfetext->setWordWrap(true);
    // Between the two systems, clear of the syllables and the staff lines.
    s6_einrasten = placed<QCheckBox>(s6_panel, "s6_einrasten", 500, 146, 200, 20);
    s6_einrasten->setText(QStringLiteral("An Melodienoten einrasten"));
    s6_einrasten->setChecked(true);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &StaffTab::Timer1Timer);
    // The jump buttons act on click and stop any repeat still running.
    connect(s6_abAnfang, &QPushButton::clicked, this, [this] {
        Timer1->stop();
        draw(staff::kToStart);
    });
    connect(s6_zumEnde, &QPushButton::clicked, this, [this] {
        Timer1->stop();
        draw(staff::kToEnd);
    });
    const std::pair<QPushButton*, int> repeating[] = {{s6_zeilevor, staff::kSystemForward},
                                                      {s6_zeilerueck, staff::kSystemBack},
                                                      {s6_seitevor, staff::kPageForward},
                                                      {s6_seiterueck, staff::kPageBack}};
    for (const auto& [button, command] : repeating) {
        // command is copied into the lambda so each button keeps its own step.
        connect(button, &QPushButton::pressed, this, [this, command = command] { pagingPressed(command); });
        connect(button, &QPushButton::released, this, &StaffTab::pagingReleased);
    }
    connect(s6_oktave, &QComboBox::currentIndexChanged, this, &StaffTab::s6_oktaveChange);
    connect(s6_auto, &QPushButton::clicked, this, &StaffTab::s6_autoClick);
    s6_panel->installEventFilter(this);
}

// Does nothing if the slots already exist. Each slot starts hidden at the origin. Only the lyric
// labels get this object as event filter, and the panel has it as well; slotOf maps a label back
// to its slot.
void StaffTab::createSlots() {
    if (hasSlots()) return;
    const QFont arial = arialFont(8);
    for (int n = 1; n <= 64; ++n) {
        auto* lyric = new QLabel(s6_panel);
        lyric->setObjectName(QStringLiteral("s6_lyric%1").arg(n));
        lyric->setFont(arial);
        lyric->move(0, 0);
        lyric->setAutoFillBackground(true);
        lyric->installEventFilter(this);
        lyric->hide();
        // Slot n is stored at index n - 1, because layouts number slots from 1.
        m_lyrics[static_cast<std::size_t>(n - 1)] = lyric;

        auto* note = new NoteShape(s6_panel);
        note->setObjectName(QStringLiteral("s6_note%1").arg(n));
        note->setGeometry(0, 0, 7, 7);
        note->hide();
        m_notes[static_cast<std::size_t>(n - 1)] = note;

        auto* sharp = new QLabel(QStringLiteral("#"), s6_panel);
        sharp->setObjectName(QStringLiteral("s6_vorz%1").arg(n));
        sharp->move(0, 0);
        sharp->hide();
        m_sharps[static_cast<std::size_t>(n - 1)] = sharp;
    }
}

// Resets the highlighted note first, so no later highlight refers to a deleted shape. The arrays
// are set to null, and hasSlots then reports no slots.
void StaffTab::freeSlots() {
    m_highlightedNote = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        delete m_lyrics[i];
        delete m_notes[i];
        delete m_sharps[i];
        m_lyrics[i] = nullptr;
        m_notes[i] = nullptr;
        m_sharps[i] = nullptr;
    }
}

TForm1* StaffTab::host() const {
    // The tab finds its form through the top-level window; the result is null when that window is
    // not a TForm1.
    return qobject_cast<TForm1*>(window());
}

bool StaffTab::playing() const {
    const TForm1* form = host();
    return form && const_cast<TForm1*>(form)->state().playing;
}

QWidget* StaffTab::noteShape(int slot) const {
    // slot counts from 1, so it must lie in 1..64.
    return m_notes[static_cast<std::size_t>(slot - 1)];
}

staff::StaffInput StaffTab::input() const {
    staff::StaffInput in;
    in.playing = playing();
    in.panelColour = colourToInt(s6_panel->palette().color(QPalette::Window));
    if (TForm1* form = host()) in.themeMode = form->state().themeMode;
    // Without a workspace the note and row pointers keep their defaults.
    if (m_workspace) {
        in.notes = &m_workspace->melodyNotes();
        in.rows = &m_workspace->rowSnapshot();
        in.ticksPerEighth = m_workspace->facts().ticksPerEighth;
        in.eighthCount = m_workspace->facts().eighthCount;
        // The song's start time is stored in milliseconds but converted to ticks through the tempo
        // list, because the staff works in ticks.
        in.startTick = song::msToTicks(m_workspace->tempoList(), m_workspace->startTimeMs());
    }
    return in;
}

void StaffTab::resetView() {
    Timer1->stop();
    m_view = staff::freshView();
    // The blocker keeps the reset from calling s6_oktaveChange, which would shift the melody notes
    // again.
    const QSignalBlocker block(s6_oktave);
    s6_oktave->setCurrentIndex(1);
}

void StaffTab::draw(int command) {
    if (!hasSlots()) return;
    const staff::StaffInput in = input();
    staff::PageLayout layout = staff::draw(m_view, command, in);
    // When not paging and not playing, the buttons follow the page shown. Back is enabled past
    // eighth 1. Forward is enabled while firstEighth lies before eighthCount - kEighthsPerPage +
    // 1, the first eighth of the last page. max(1, ...) keeps a song shorter than one page at 1,
    // so forward stays disabled.
    if (!layout.paging && !in.playing) {
        // A redraw sets the paging buttons from the page shown, as paging does,
        // so they never stay as the player left them.
        layout.backEnabled = m_view.firstEighth > 1;
        layout.forwardEnabled = m_view.firstEighth < std::max(1, in.eighthCount - (staff::kEighthsPerPage - 1));
    }
    place(layout);
    // Only a placed layout is remembered. A layout that only pages or hides slots clears the
    // stored one.
    if (layout.placed) m_layout = std::move(layout);
    else if (layout.paging || layout.hideLyricsUpTo > 0) m_layout = staff::PageLayout{};
}

// Shows and moves the slots the layout names. The other slots, from the count used now up to each
// hide limit, are hidden and moved back to the origin.
void StaffTab::place(const staff::PageLayout& layout) {
    const auto hide = [](QWidget* w) {
        w->hide();
        w->move(0, 0);
    };
    highlightNote(std::nullopt); // the page is placed anew
    const auto hideRange = [&](auto& controls, std::size_t from, int upTo) {
        // The upper end is capped at kSlotsPerKind. With 10 lyrics placed and hideLyricsUpTo 25,
        // indexes 10 to 24 (slots 11 to 25) are hidden.
        for (std::size_t i = from; i < static_cast<std::size_t>(std::min(upTo, staff::kSlotsPerKind)); ++i)
            hide(controls[i]);
    };
    if (layout.placed) {
        s6_achtel1->setText(QString::number(layout.achtel1));
        s6_achtel2->setText(QString::number(layout.achtel2));
        for (const staff::LyricSlot& slot : layout.lyrics) {
            QLabel* label = m_lyrics[static_cast<std::size_t>(slot.slot - 1)];
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, colourFromInt(slot.background));
            palette.setColor(QPalette::WindowText, colourFromInt(slot.textColour));
            label->setPalette(palette);
            label->setText(toQString(slot.text));
            QString hint = toQString(slot.hint);
            // Carriage returns in the hint become line feeds so the tooltip breaks its lines.
            hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            label->setToolTip(hint);
            // Sizing comes before moving, so the second pass can read each syllable's real width.
            label->adjustSize();
            label->move(slot.left, slot.top);
            label->show();
        }
        // A line break stands right after its syllable's label, not on top of it.
        for (const staff::LyricSlot& slot : layout.lyrics) {
            if (slot.follows < 1) continue;
            const QLabel* syllable = m_lyrics[static_cast<std::size_t>(slot.follows - 1)];
            QLabel* label = m_lyrics[static_cast<std::size_t>(slot.slot - 1)];
            // The break label moves right only as far as needed to clear its syllable; otherwise
            // it keeps its own left edge.
            label->move(std::max(slot.left, syllable->x() + syllable->width()), slot.top);
        }
        for (const staff::ShapeSlot& slot : layout.notes) {
            NoteShape* note = m_notes[static_cast<std::size_t>(slot.slot - 1)];
            note->move(slot.left, slot.top);
            note->show();
            note->raise();
        }
        for (const staff::ShapeSlot& slot : layout.sharps) {
            QLabel* sharp = m_sharps[static_cast<std::size_t>(slot.slot - 1)];
            sharp->adjustSize();
            sharp->move(slot.left, slot.top);
            sharp->show();
            sharp->raise();
        }
    }
    hideRange(m_lyrics, layout.lyrics.size(), layout.hideLyricsUpTo);
    hideRange(m_notes, layout.notes.size(), layout.hideNotesUpTo);
    hideRange(m_sharps, layout.sharps.size(), layout.hideSharpsUpTo);

    // An unset optional leaves these buttons as they are.
    if (layout.backEnabled)
        for (QPushButton* b : {s6_abAnfang, s6_seiterueck, s6_zeilerueck}) b->setEnabled(*layout.backEnabled);
    if (layout.forwardEnabled)
        for (QPushButton* b : {s6_zeilevor, s6_seitevor, s6_zumEnde}) b->setEnabled(*layout.forwardEnabled);
    if (layout.paging) {
        if (TForm1* form = host()) {
            form->Panel2->s1_weiter->setEnabled(false);
            // The bar is hidden only while s1_abspielen is enabled.
            if (form->Panel2->s1_abspielen->isEnabled()) s6_taktzeiger->hide();
        }
    }
    // The bar is raised again so the shapes raised above stay beneath it.
    if (s6_taktzeiger->isVisible()) s6_taktzeiger->raise();
}

// The first repeat comes after 500 ms. A release before then steps once in pagingReleased.
void StaffTab::pagingPressed(int command) {
    m_stepCommand = command;
    m_repeated = false;
    Timer1->start(500);
}

void StaffTab::Timer1Timer() {
    m_repeated = true;
    draw(m_stepCommand);
    // Repeats come every 100 ms from then on. m_repeated stops the release from adding one more
    // step.
    Timer1->start(100);
}

void StaffTab::pagingReleased() {
    Timer1->stop();
    if (!m_repeated) draw(m_stepCommand);
}

// Moves the workspace notes by the full shift shown, 12 semitones per octave: a shift of -1 moves
// them by -12.
void StaffTab::applyOctaveShiftToMelody() {
    if (!m_workspace || m_view.octaveShift == 0) return;
    song::MelodyNoteList notes = m_workspace->melodyNotes();
    staff::shiftOctave(notes, 12 * m_view.octaveShift);
    m_workspace->setMelodyNotes(std::move(notes));
}

void StaffTab::s6_oktaveChange(int index) {
    TForm1* form = host();
    // Acts only while this tab is the current page.
    if (!m_workspace || !form || form->PageControl1->currentWidget() != this) return;
    const int shift = staff::octaveOfItem(index);
    song::MelodyNoteList notes = m_workspace->melodyNotes();
    // Only the change from the shift already applied is added. Going from +1 to -1 moves the notes
    // by 12 × (-1 - 1) = -24, so the notes carry the shift once.
    staff::shiftOctave(notes, 12 * (shift - m_view.octaveShift));
    m_workspace->setMelodyNotes(std::move(notes));
    m_view.octaveShift = shift;
    draw(staff::kRedraw);
}

void StaffTab::playbackStarting(int startTick) {
    // Marking every slot as used makes the next draw hide them all, and the cursor starts on page
    // 1.
    m_view.usedLyrics = m_view.usedNotes = m_view.usedSharps = staff::kSlotsPerKind;
    m_view.cursorPage = 1;
    if (startTick > 0 && hasSlots()) {
        for (std::size_t i = 0; i < 64; ++i) {
            for (QWidget* w : {static_cast<QWidget*>(m_lyrics[i]), static_cast<QWidget*>(m_notes[i]),
                               static_cast<QWidget*>(m_sharps[i])}) {
                w->hide();
                w->move(0, 0);
            }
        }
        // repaint paints at once instead of waiting for the event loop.
        s6_panel->repaint();
    }
}

void StaffTab::playCursorUpdate(int playTick, bool soundOn) {
    // Without a workspace, 1 tick per eighth is passed.
    const int perEighth = m_workspace ? m_workspace->facts().ticksPerEighth : 1;
    const staff::CursorStep step = staff::cursorUpdate(m_view, playTick, perEighth, soundOn);
    if (step.pageForward) draw(staff::kPageForward);
    if (step.move) {
        s6_taktzeiger->move(step.left, step.top);
        s6_taktzeiger->raise();
    }
    // The stop button is enabled again on every cursor update.
    if (TForm1* form = host()) form->Panel2->s1_stopp->setEnabled(true);
}

// Returns the 1-based slot of a lyric label, or 0 for any other object, such as the panel.
int StaffTab::slotOf(QObject* label) const {
    for (std::size_t i = 0; i < m_lyrics.size(); ++i)
        if (m_lyrics[i] == label) return static_cast<int>(i) + 1;
    return 0;
}

} // namespace versilla::app
