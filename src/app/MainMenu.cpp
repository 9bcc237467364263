/*
 * Builds the window's menu bar in code: three menus (Datei, Bearbeiten, Info) whose items are kept
 * in named members, each with an object name, and whose separators are named N1 to N8. menu(m) and
 * item(m, k) find entries by position. k counts every action of menu m in order, separators
 * included, but skips any action with the kUnnumbered property, so the recent-files submenu does
 * not shift the items after it. Undo and Redo start disabled and get their shortcuts here.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QMenu>

namespace versilla::app {

namespace {

// The property name that marks an action item() leaves out of its count.
const char* const kUnnumbered = "versillaUnnumbered";

// The object name lets other code find the action by name; an empty key sequence leaves it without
// a shortcut.
QAction* addItem(QMenu* menu, const char* name, const QString& text, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) action->setShortcut(keys);
    return action;
}

void addSeparatorItem(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

} // namespace

MainMenu::MainMenu(QWidget* parent) : QMenuBar(parent) {
    setObjectName(QStringLiteral("MainMenu1"));
    // The bar is drawn inside the window on every platform instead of moving into a native global
    // menu bar.
    setNativeMenuBar(false);

    QMenu* datei = addMenu(QStringLiteral("&Datei"));
    datei->setObjectName(QStringLiteral("Datei1"));
    Oeffnen1 = addItem(datei, "Oeffnen1", QStringLiteral("Ö&ffnen"), QKeySequence(Qt::CTRL | Qt::Key_O));
    ZuletztGeoeffnet1 = new QMenu(QStringLiteral("&Zuletzt geöffnet"), datei);
    ZuletztGeoeffnet1->setObjectName(QStringLiteral("ZuletztGeoeffnet1"));
    // The submenu's entry in Datei is its own action; it gets the submenu's object name and the
    // unnumbered mark.
    QAction* recent = datei->addMenu(ZuletztGeoeffnet1);
    recent->setObjectName(QStringLiteral("ZuletztGeoeffnet1"));
    recent->setProperty(kUnnumbered, true);
    Schliessen1 = addItem(datei, "Schliessen1", QStringLiteral("S&chließen"));
    Speichern1 = addItem(datei, "Speichern1", QStringLiteral("&Speichern"), QKeySequence(Qt::CTRL | Qt::Key_S));
    LiedtextExportieren1 = addItem(datei, "LiedtextExportieren1", QStringLiteral("Liedtext &exportieren …"));
    AudioExportieren1 = addItem(datei, "AudioExportieren1", QStringLiteral("&Audio exportieren …"));
    addSeparatorItem(datei, "N1");
    Beenden1 = addItem(datei, "Beenden1", QStringLiteral("&Beenden"));

    QMenu* bearbeiten = addMenu(QStringLiteral("&Bearbeiten"));
    bearbeiten->setObjectName(QStringLiteral("Bearbeiten1"));
    MidiAusgabegeraet1 = addItem(bearbeiten, "MidiAusgabegeraet1", QStringLiteral("&Midi-Ausgabegerät festlegen"));
    FarbeSchreibgeschuetzt1 =
        addItem(bearbeiten, "FarbeSchreibgeschuetzt1", QStringLiteral("&Farbe schreibgeschützte Felder"));
    RunningMode1 = addItem(bearbeiten, "RunningMode1", QStringLiteral("&Running Mode"));
    addSeparatorItem(bearbeiten, "N2");
    TextAusgabekanal1 = addItem(bearbeiten, "TextAusgabekanal1", QStringLiteral("&Text-Ausgabekanal im Format 1"));
    Melodiekanal1 = addItem(bearbeiten, "Melodiekanal1", QStringLiteral("M&elodiekanal festlegen"));
    addSeparatorItem(bearbeiten, "N3");
    AutomatischeSilbentrennung1 =
        addItem(bearbeiten, "AutomatischeSilbentrennung1", QStringLiteral("&Automatische Silbentrennung"));
    addSeparatorItem(bearbeiten, "N4");
    GleicheZeit1 = addItem(bearbeiten, "GleicheZeit1", QStringLiteral("Melodienoten mit gleicher &Zeit"));
    addSeparatorItem(bearbeiten, "N5");
    SpracheEinstellen1 = addItem(bearbeiten, "SpracheEinstellen1", QStringLiteral("&Sprache einstellen"));
    addSeparatorItem(bearbeiten, "N6");
    LiedtextSchreiben1 = addItem(bearbeiten, "LiedtextSchreiben1", QStringLiteral("&Liedtext schreiben als …"));
    addSeparatorItem(bearbeiten, "N7");
    // Undo and redo of the edits of the assignment list; their texts name the step.
    Rueckgaengig1 = addItem(bearbeiten, "Rueckgaengig1", QStringLiteral("&Rückgängig"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    Wiederholen1 = addItem(bearbeiten, "Wiederholen1", QStringLiteral("&Wiederholen"));
    // Redo answers both Ctrl+Shift+Z and Ctrl+Y; setShortcuts sets both at once.
    Wiederholen1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Both start disabled; this class never enables them.
    Rueckgaengig1->setEnabled(false);
    Wiederholen1->setEnabled(false);
    addSeparatorItem(bearbeiten, "N8");
    Einrasttoleranz1 = addItem(bearbeiten, "Einrasttoleranz1", QStringLiteral("&Einrasttoleranz für Melodienoten …"));

    QMenu* info = addMenu(QStringLiteral("&Info"));
    info->setObjectName(QStringLiteral("Info1"));
    Hilfe1 = addItem(info, "Hilfe1", QStringLiteral("&Hilfe"));
    UeberVersilla1 = addItem(info, "UeberVersilla1", QStringLiteral("ü&ber Versilla"));

    // This order fixes the index m for menu() and item(): 0 is Datei, 1 is Bearbeiten and 2 is
    // Info.
    m_menus = {datei, bearbeiten, info};
}

QMenu* MainMenu::menu(int m) const {
    // An index outside 0 to 2 gives null instead of failing.
    if (m < 0 || m >= static_cast<int>(m_menus.size())) return nullptr;
    return m_menus[static_cast<std::size_t>(m)];
}

QAction* MainMenu::item(int m, int k) const {
    QMenu* top = menu(m);
    if (!top || k < 0) return nullptr;
    // Example in Datei: k 0 is Oeffnen1, the recent entry is skipped, k 1 is Schliessen1, k 5 is
    // separator N1 and k 6 is Beenden1; k 7 gives null.
    int n = 0;
    for (QAction* action : top->actions()) {
        if (action->property(kUnnumbered).toBool()) continue;
        if (n++ == k) return action;
    }
    return nullptr;
}

} // namespace versilla::app
