/*
 * Maps a yes/no setting onto ListDialog's two-entry list. The constructor preselects entry 1 for
 * true and entry 0 for false, and result() reads true back only when entry 1 was saved. TForm17
 * and TForm19 pass only their design, with entry 0 as the false text and entry 1 as the true text,
 * and choose() wraps construction, modal exec() and result() in one call. The entries lookup
 * passes straight through to ListDialog, which falls back to the form's caption table when it is
 * empty.
 */
#include "app/dialogs/ChoiceDialog.h"

#include <QComboBox>

namespace versilla::app {

ChoiceDialog::ChoiceDialog(QWidget* parent, const ListDialogDesign& design, bool current, const Localizer* localizer,
                           std::optional<QColor> background, CaptionLookup entries)
    : ListDialog(parent, design, current ? 1 : 0, localizer, background, std::move(entries)) {}

std::optional<bool> ChoiceDialog::result() const {
    const std::optional<int> entry = chosenEntry();
    if (!entry) return std::nullopt;
    // Any index other than 1 reads as false; with these two-entry lists, index 0 is the only other
    // choice.
    return *entry == 1;
}

// Entry 0 ("OHNE") stands for false and entry 1 ("MIT") for true, so a current value of true
// preselects the running-events text.
TForm17::TForm17(QWidget* parent, bool current, const Localizer* localizer, std::optional<QColor> background,
                 CaptionLookup entries)
    : ChoiceDialog(parent,
                   {.className = "TForm17",
                    .form = 17,
                    .title = QStringLiteral("Running Mode festlegen"),
                    .listName = "runevents",
                    .width = 252,
                    .height = 115,
                    .lines = {QStringLiteral("Legen Sie die Art der Erzeugung des Midifiles fest:")},
                    .entries = {QStringLiteral("Midifile wird OHNE Running Events erzeugt"),
                                QStringLiteral("Midifile wird MIT Running Events erzeugt")}},
                   current, localizer, background, std::move(entries)) {
    // runevents points to the list the base created, under this form's own name.
    runevents = list();
}

std::optional<bool> TForm17::choose(QWidget* parent, bool current, const Localizer* localizer,
                                    std::optional<QColor> background) {
    TForm17 dialog(parent, current, localizer, background);
    dialog.exec();
    return dialog.result();
}

// Here true (entry 1) means that simultaneous notes are used, and false means they are hidden.
TForm19::TForm19(QWidget* parent, bool current, const Localizer* localizer, std::optional<QColor> background,
                 CaptionLookup entries)
    : ChoiceDialog(parent,
                   {.className = "TForm19",
                    .form = 19,
                    .title = QStringLiteral("Verhalten bei zeitgleichen Noten"),
                    .listName = "gleich",
                    .width = 226,
                    .height = 158,
                    .lines = {QStringLiteral("Zeitgleiche Noten in der Melodiespur sind"),
                              QStringLiteral("wahrscheinlich eine oder mehrere zusätzliche"),
                              QStringLiteral("Stimmen. Diese Noten können Sie bei der"),
                              QStringLiteral("automatischen Textzuordnung ausblenden.")},
                    .entries = {QStringLiteral("Zeitgleiche Noten ausblenden"),
                                QStringLiteral("Zeitgleiche Noten verwenden")}},
                   current, localizer, background, std::move(entries)) {
    // gleich points to the base's list, like runevents in TForm17.
    gleich = list();
}

std::optional<bool> TForm19::choose(QWidget* parent, bool current, const Localizer* localizer,
                                    std::optional<QColor> background) {
    TForm19 dialog(parent, current, localizer, background);
    dialog.exec();
    return dialog.result();
}

} // namespace versilla::app
