#pragma once
#include <QMenuBar>

#include <array>

class QAction;
class QMenu;

namespace versilla::app {

/// The main menu `MainMenu1`: "&Datei", "&Bearbeiten", "&Info" with their items
/// in order; separators count as items, as the caption keys number them.
class MainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit MainMenu(QWidget* parent);

    /// Top-level menu m (0..2); null when out of range.
    QMenu* menu(int m) const;
    /// Item k of menu m, separators counted; null when out of range.
    QAction* item(int m, int k) const;

    QAction* Oeffnen1;
    QAction* Schliessen1;
    QAction* Speichern1;
    QAction* LiedtextExportieren1;
    QAction* AudioExportieren1;
    QAction* Beenden1;
    QAction* MidiAusgabegeraet1;
    QAction* FarbeSchreibgeschuetzt1;
    QAction* RunningMode1;
    QAction* TextAusgabekanal1;
    QAction* Melodiekanal1;
    QAction* AutomatischeSilbentrennung1;
    QAction* GleicheZeit1;
    QAction* SpracheEinstellen1;
    QAction* LiedtextSchreiben1;
    QAction* Rueckgaengig1;    ///< undo of the last edit of the assignment list
    QAction* Wiederholen1;     ///< redo
    QAction* Einrasttoleranz1; ///< the snapping tolerance in ms
    /// "Zuletzt geöffnet": the recent songs. Its item is not numbered: the
    /// caption keys count the items around it.
    QMenu* ZuletztGeoeffnet1;
    QAction* Hilfe1;
    QAction* UeberVersilla1;

private:
    std::array<QMenu*, 3> m_menus{};
};

} // namespace versilla::app
