/*
 * Builds the quantisation chooser by passing ListDialog a description of it: caption table of form
 * 18, a list named "Quantisierung", four entries with their object names, a minimum list width and
 * "&Start" as the save button's text. The constructor then publishes the prompt label and the list
 * under the form's member names, and choose runs the dialog modally and returns ListDialog's
 * chosen entry.
 */
#include "app/dialogs/TForm18.h"

namespace versilla::app {

TForm18::TForm18(QWidget* parent, int current, const Localizer* localizer, std::optional<QColor> background)
    : ListDialog(parent,
                 {.className = "TForm18",
                  .form = 18,
                  .title = QStringLiteral("Text mit Takt synchronisieren"),
                  .listName = "Quantisierung",
                  .width = 226,
                  .height = 115,
                  .lines = {QStringLiteral("Legen Sie die Quantisierung fest:")},
                  .entries = {QStringLiteral("Viertel"), QStringLiteral("Achtel"), QStringLiteral("Achteltriolen"),
                              QStringLiteral("Sechzehntel")},
                  .entryObjects = {QStringLiteral("viertel"), QStringLiteral("achtel"),
                                   QStringLiteral("achteltriolen"), QStringLiteral("sechzehntel")},
                  .minListWidth = 150,
                  .saveText = QStringLiteral("&Start")},
                 current, localizer, background, {}) {
    // Exactly one prompt line is passed, so front() is that line's label.
    Label1 = lineLabels().front();
    Quantisierung = list();
}

std::optional<int> TForm18::choose(QWidget* parent, int current, const Localizer* localizer,
                                   std::optional<QColor> background) {
    TForm18 dialog(parent, current, localizer, background);
    // The return value of exec() is not used; result() carries the choice and stays nullopt when
    // the dialog was cancelled.
    dialog.exec();
    return dialog.result();
}

} // namespace versilla::app
