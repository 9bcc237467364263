// The main window: construction, look and texts. Start-up and closing are in
// TForm1Startup.cpp, keys and menu commands in TForm1Commands.cpp.
#include "app/TForm1.h"

#include "app/AssignmentTab.h"
#include "app/KaraokeTab.h"
#include "app/LyricTextTab.h"
#include "app/ListUndo.h"
#include "app/MainMenu.h"
#include "app/PlaybackControl.h"
#include "app/PlayerPanel.h"
#include "app/QtDialogRunner.h"
#include "app/QtPrompter.h"
#include "app/QtTranslations.h"
#include "app/SongFactsPanel.h"
#include "app/SongFileDialogs.h"
#include "app/StaffTab.h"
#include "app/TForm5.h"
#include "app/TMidi.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "app/WordTableTab.h"
#include "app/WritingPanel.h"
#include "core/TMidiFile.h"
#include "player/TMidiOutput.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

namespace versilla::app {

namespace {

// The window background: a small tile of the program's own, drawn in code.
QPixmap backgroundTile() {
    // A fresh 32 x 32 grey tile is painted on every call and returned by value; its tiling comes
    // from the brush in BackgroundPanel.
    QPixmap tile(32, 32);
    tile.fill(QColor(192, 192, 192));
    QPainter painter(&tile);
    painter.setPen(QColor(178, 178, 186));
    painter.drawLine(0, 31, 31, 0);
    painter.drawLine(0, 15, 15, 0);
    painter.drawLine(16, 31, 31, 16);
    painter.setPen(QColor(205, 205, 210));
    painter.drawEllipse(QPoint(8, 8), 2, 2);
    painter.drawEllipse(QPoint(24, 24), 2, 2);
    return tile;
}

// Panel10: fills the client area and paints the background image tiled.
class BackgroundPanel : public QWidget {
public:
    // The hidden label only serves as the pixmap source and is not owned here. The brush built
    // from its pixmap repeats it over the whole panel.
    BackgroundPanel(QWidget* parent, QLabel* image) : QWidget(parent), m_image(image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(m_image->pixmap()));
    }

private:
    QLabel* m_image;
};

// Only direct child widgets that are not windows of their own are shifted; grandchildren move
// along with their parents. With (-3, -3), a child at (10, 20) ends up at (7, 17).
void moveChildren(QWidget* panel, int dx, int dy) {
    for (QObject* child : panel->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            widget->move(widget->pos() + QPoint(dx, dy));
}

// Without autoFillBackground, the Window colour set in the palette would not be painted for child
// widgets.
void setWindowColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// Each service not supplied is replaced by a default owned by the window (the m_own members), and
// the plain pointers refer to whichever one is in use. The dialog runner asks for the background
// colour through the lambda on every call, so later theme changes reach it. The screen-width
// fallback gives 0 when the window has no screen.
TForm1::TForm1(Services services)
    : m_dataDir(services.dataDir),
      m_localizer(services.dataDir),
      m_prompter(services.prompter),
      m_dialogs(services.dialogs),
      m_port(std::move(services.port)),
      m_screenWidth(std::move(services.screenWidth)),
      m_playbackSetup(std::move(services.playback)),
      m_chooser(services.chooser) {
    setObjectName(QStringLiteral("TForm1"));
    if (!m_prompter) {
        m_ownPrompter = std::make_unique<QtPrompter>(m_localizer, this);
        m_prompter = m_ownPrompter.get();
    }
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtDialogRunner>(m_localizer, [this] { return dialogBackground(); });
        m_dialogs = m_ownDialogs.get();
    }
    if (!m_port) m_port = std::make_unique<player::TMidiOutput>();
    if (!m_screenWidth) m_screenWidth = [this] {
        const QScreen* screen = this->screen();
        return screen ? screen->geometry().width() : 0;
    };
    if (!m_chooser) {
        m_ownChooser = std::make_unique<QtSongFileChooser>(this);
        m_chooser = m_ownChooser.get();
    }
    // buildWindow must come before the connect calls, because they use MainMenu1 and the tab pages
    // it creates.
    buildWindow();
    connectMenu();
    connectSongCommands();
    connectWordTableCommands();
    m_info = new TForm5(m_localizer, this);
    // Songs and lyric texts may be dropped anywhere on the window.
    setAcceptDrops(true);
    // The window sees every key before its controls do.
    qApp->installEventFilter(this);
}

// The application-wide filter is removed first, so no more events reach a window being torn down.
// Playback stops before the undo history and the workspace go. The observer and list listener are
// detached before the workspace is freed, and the output port closes last.
TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    if (m_play) m_play->stopForClose();
    m_play.reset();
    m_undo.reset();
    if (m_workspace) {
        m_workspace->setObserver(nullptr);
        m_workspace->list().removeListener(m_observer.get());
        m_workspace.reset();
    }
    // Without a close (start-up failure, forced end) the working copies stay.
    if (m_port) m_port->close();
}

void TForm1::buildWindow() {
    setFont(windowFont());
    setWindowColour(this, QColor(192, 192, 192));

    MainMenu1 = new MainMenu(this);
    setMenuBar(MainMenu1);

    // BackgroundPanel gets the hidden label holding the tile. Panel10 is fixed at 762 x 485 as the
    // whole client area.
    Panel10 = nullptr;
    BackgroundImage = new QLabel(this);
    BackgroundImage->setObjectName(QStringLiteral("BackgroundImage"));
    BackgroundImage->setPixmap(backgroundTile());
    BackgroundImage->hide();
    Panel10 = new BackgroundPanel(this, BackgroundImage);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setFixedSize(762, 485);
    setCentralWidget(Panel10);

    Panel1 = new SongFactsPanel(Panel10);
    Panel2 = new PlayerPanel(Panel10);
    Panel9 = new WritingPanel(Panel10);
    for (QWidget* panel : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel2),
                           static_cast<QWidget*>(Panel9)})
        setWindowColour(panel, QColor(192, 192, 192));

    // The tabs start at y 89, below the three panels, and take the remaining height: 485 - 89 =
    // 396.
    PageControl1 = placed<PageControl>(Panel10, "PageControl1", 0, 89, 762, 396);
    // All five tab captions fit in one row without scroll buttons.
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px 3px 5px; }"));
    PageControl1->setUsesScrollButtons(false);
    // The pages are created without a parent; addTab reparents them into PageControl1.
    TabSheet1 = new KaraokeTab(nullptr);
    TabSheet2 = new WordTableTab(nullptr);
    TabSheet4 = new LyricTextTab(nullptr);
    TabSheet5 = new AssignmentTab(nullptr);
    TabSheet6 = new StaffTab(nullptr);
    bindAssignmentGrid(TabSheet5->s5_grid, TabSheet2->gridModel, TabSheet5->wwDBNavigator1, 13)->setFocusOnRefusal(true);
    PageControl1->addTab(TabSheet1, QStringLiteral("Karaoke mit Text aus Midifile (&1)"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Wörter bearbeiten (&2)"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Text bearbeiten (&3)"));
    PageControl1->addTab(TabSheet5, QStringLiteral("Text zuordnen (&4)"));
    PageControl1->addTab(TabSheet6, QStringLiteral("Zuordnungstabelle grafisch bearbeiten (&5)"));
    for (QWidget* page : {static_cast<QWidget*>(TabSheet2), static_cast<QWidget*>(TabSheet5)})
        setWindowColour(page, QColor(192, 192, 192));
    for (QWidget* panel : {static_cast<QWidget*>(TabSheet2->Panel3), static_cast<QWidget*>(TabSheet2->Panel4),
                           static_cast<QWidget*>(TabSheet2->Panel11), static_cast<QWidget*>(TabSheet4->Panel12),
                           static_cast<QWidget*>(TabSheet5->Panel5), static_cast<QWidget*>(TabSheet5->Panel6),
                           static_cast<QWidget*>(TabSheet5->Panel7), static_cast<QWidget*>(TabSheet5->Panel8)})
        setWindowColour(panel, QColor(192, 192, 192));

    // The information line below the tabs: which lyric kinds the song holds.
    // A label of its own, so the status tips of the menus do not wipe it out.
    statusBar()->setSizeGripEnabled(false);
    s1_liedtextinfo = new QLabel(statusBar());
    s1_liedtextinfo->setObjectName(QStringLiteral("s1_liedtextinfo"));
    statusBar()->addWidget(s1_liedtextinfo, 1);

    // Fixed client area of 762 x 485 below the menu, centred on the screen.
    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::connectMenu() {
    connect(MainMenu1->Beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);
    connect(MainMenu1->MidiAusgabegeraet1, &QAction::triggered, this, &TForm1::MidiAusgabegeraet1Click);
    connect(MainMenu1->FarbeSchreibgeschuetzt1, &QAction::triggered, this, &TForm1::FarbeSchreibgeschuetzt1Click);
    connect(MainMenu1->RunningMode1, &QAction::triggered, this, &TForm1::RunningMode1Click);
    connect(MainMenu1->TextAusgabekanal1, &QAction::triggered, this, &TForm1::TextAusgabekanal1Click);
    connect(MainMenu1->Melodiekanal1, &QAction::triggered, this, &TForm1::Melodiekanal1Click);
    connect(MainMenu1->GleicheZeit1, &QAction::triggered, this, &TForm1::GleicheZeit1Click);
    connect(MainMenu1->SpracheEinstellen1, &QAction::triggered, this, &TForm1::SpracheEinstellen1Click);
    connect(MainMenu1->LiedtextSchreiben1, &QAction::triggered, this, &TForm1::LiedtextSchreiben1Click);
    connect(MainMenu1->LiedtextExportieren1, &QAction::triggered, this, &TForm1::LiedtextExportieren1Click);
    connect(MainMenu1->AudioExportieren1, &QAction::triggered, this, &TForm1::AudioExportieren1Click);
    connect(MainMenu1->Hilfe1, &QAction::triggered, this, &TForm1::Hilfe1Click);
    connect(MainMenu1->UeberVersilla1, &QAction::triggered, this, &TForm1::UeberVersilla1Click);
    connect(MainMenu1->AutomatischeSilbentrennung1, &QAction::triggered, TabSheet4,
            &LyricTextTab::hyphenationCommand);
}

// Dialogs get a background colour only in theme mode; otherwise they keep their default look.
std::optional<QColor> TForm1::dialogBackground() const {
    if (!m_state.themeMode) return std::nullopt;
    return colourFromInt(m_state.backgroundColour);
}

// Each framed panel gets a one-pixel plain box and the theme background. The child shifts are
// relative, so every call moves those controls again by the same offsets.
void TForm1::restyleForTheme() {
    const QColor background = colourFromInt(m_state.backgroundColour);
    QFrame* framed[] = {Panel1,           Panel2,           Panel9,           TabSheet2->Panel3,
                        TabSheet2->Panel4, TabSheet5->Panel5, TabSheet5->Panel6, TabSheet5->Panel7,
                        TabSheet2->Panel11, TabSheet6->s6_panel};
    for (QFrame* panel : framed) {
        panel->setFrameStyle(QFrame::Box | QFrame::Plain);
        panel->setLineWidth(1);
        setWindowColour(panel, background);
    }
    setWindowColour(TabSheet5->Panel8, background);
    setWindowColour(TabSheet4->Panel12, background);
    for (QWidget* panel : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel2),
                           static_cast<QWidget*>(TabSheet5->Panel5)})
        moveChildren(panel, -2, -3);
    for (QWidget* panel : {static_cast<QWidget*>(Panel9), static_cast<QWidget*>(TabSheet5->Panel6),
                           static_cast<QWidget*>(TabSheet5->Panel7), static_cast<QWidget*>(TabSheet2->Panel11),
                           static_cast<QWidget*>(TabSheet6->s6_panel)})
        moveChildren(panel, -3, -3);
    // s1_unten grows by 3 pixels in height on each call.
    TabSheet1->s1_unten->resize(TabSheet1->s1_unten->width(), TabSheet1->s1_unten->height() + 3);
}

// s1_spurname takes the colour only while no song is open. The grids set AlternateBase in all
// three palette groups, so alternating rows keep the colour when unfocused or disabled. Of the
// record fields, only the read-only ones are coloured.
void TForm1::applyReadOnlyColour(qint64 colour) {
    const QColor c = colourFromInt(colour);
    // The karaoke panes keep their white panel: they are a display, not fields.
    QWidget* fields[] = {Panel1->s1_tempo,   Panel1->s1_taktart,   Panel1->s1_dauer, Panel1->s1_format,
                         TabSheet5->s5_text, Panel2->s1_startzeit, Panel2->s1_aktzeit};
    for (QWidget* field : fields) setFieldColour(field, c);
    if (!songOpen()) setFieldColour(Panel1->s1_spurname, c);
    for (QTableView* grid : {TabSheet2->wwDBGrid2, TabSheet5->s5_grid}) {
        QPalette palette = grid->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::AlternateBase, c);
        grid->setPalette(palette);
    }
    for (QLineEdit* field : TabSheet2->recordFields)
        if (field->isReadOnly()) setFieldColour(field, c);
}

// Order matters: the song is closed first, then the language comes from the INSTLANG setting. The
// toolkit translations object is created once and reapplied on every change. Form 1's captions,
// then the menu, single and desktop texts, the undo names and the button layout follow.
void TForm1::mainWindowTexts() {
    // A language change closes an open song first (the user may still keep it).
    if (songOpen()) Schlieen1Click();
    m_state.language = static_cast<int>(m_settings.integer("INSTLANG"));
    m_localizer.setLanguage(m_state.language);
    m_helpPage = helpPageFor(QStringLiteral("1001.html"));
    // The toolkit's own dialogs and buttons speak the same language.
    if (!m_qtTranslations) m_qtTranslations = std::make_unique<QtTranslations>(m_localizer);
    m_qtTranslations->apply();
    m_localizer.applyCaptions(1, this);
    title = windowTitle();
    applyMenuTexts();
    applySingleTexts();
    applyDesktopTexts();
    if (m_undo) {
        m_undo->setDefaultName(stepName(15));
        updateUndoItems();
    }
    TabSheet4->layoutButtons();
    if (songOpen()) {
        setSongCaption();
        mirrorListMarks();
    }
}

// The character at index 4 of each object name is the menu digit. A name of exactly five
// characters sets that menu's title. A longer one takes the number after it as the item, so digit
// 3 followed by "12" means item 12 of menu 3. Names that fail either test are skipped.
void TForm1::applyMenuTexts() {
    for (const Localizer::Row& row : m_localizer.rows(1, QStringLiteral("Item"))) {
        const QString& name = row.object;
        if (name.size() < 5 || !name.at(4).isDigit()) continue;
        const int m = name.at(4).digitValue();
        if (name.size() == 5) {
            if (QMenu* menu = MainMenu1->menu(m)) menu->setTitle(row.caption);
            continue;
        }
        bool ok = false;
        const int k = name.mid(5).toInt(&ok);
        QAction* action = ok ? MainMenu1->item(m, k) : nullptr;
        if (!action) continue;
        if (!action->isSeparator()) action->setText(row.caption);
        // The hint's first character becomes a Ctrl shortcut, with lower case made upper case, so
        // a hint "s" gives Ctrl+S. Separators get no text but can still take a shortcut.
        if (!row.hint.isEmpty()) {
            QChar key = row.hint.at(0);
            if (key.isLower()) key = key.toUpper();
            action->setShortcut(QKeySequence(static_cast<int>(Qt::CTRL) | static_cast<int>(key.unicode())));
        }
    }
}

void TForm1::applySingleTexts() {
    // Both lambdas look up captions and hints of form 1 by object name.
    const auto caption = [this](const char* object) { return m_localizer.caption(1, QString::fromLatin1(object)); };
    const auto hint = [this](const char* object) { return m_localizer.hint(1, QString::fromLatin1(object)); };

    // The two captions are prefixed with the pilcrow sign and the currency sign.
    TabSheet2->s2_zs->setText(QString(QChar(0xB6)) + caption("s2_zs"));
    TabSheet2->s2_lz->setText(QString(QChar(0xA4)) + caption("s2_lz"));
    for (QPushButton* button : {TabSheet2->s2_vomanfang, TabSheet2->s2_abposition, TabSheet2->s2_ersetzen}) {
        // Each button's object name is the key for its caption and hint.
        const QByteArray name = button->objectName().toLatin1();
        button->setText(caption(name.constData()));
        button->setToolTip(hint(name.constData()));
    }
    // The caption and the trailing space together form the button text.
    TabSheet2->cancelButton->setText(caption("CBGlobals1Cancel") + QLatin1Char(' '));
    TabSheet2->saveButton->setText(caption("CBGlobals1Save") + QLatin1Char(' '));

    // The four multiselect texts are kept in texts as well as handed to the word table tab.
    texts.multiselectOnCaption = caption("s2_multiselectein");
    texts.multiselectOnHint = hint("s2_multiselectein");
    texts.multiselectOffCaption = caption("s2_multiselectaus");
    texts.multiselectOffHint = hint("s2_multiselectaus");
    TabSheet2->setMultiSelectTexts(texts.multiselectOnCaption, texts.multiselectOnHint, texts.multiselectOffCaption,
                                   texts.multiselectOffHint);
    texts.undoHint1 = hint("rueckgaengig_hint1");
    texts.undoHint2 = hint("rueckgaengig_hint2");
    texts.copyText = caption("copytext");

    TabSheet2->setColumns(caption("Spalte1"), caption("Spalte2"), caption("Spalte3"));
}

} // namespace versilla::app
